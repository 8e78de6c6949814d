/*
 * Builds the scaled model, simulates it over the sweep and judges the output, handing back the
 * first failure as a problem instead of a check.
 */
#include "fit/as_built_check.h"

#include "simulation/sweep_parts.h"

namespace loopcalc {

std::variant<DesignCheck, CheckProblem> AsBuiltCheck(const AsBuilt& built,
                                                     const FrequencySweep& sweep, NecEngine& engine,
                                                     int jobs) {
    const auto model = BuildNecModel(built.parameters, built.sense, sweep, std::nullopt,
                                     built.factors, built.build);
    if (const auto* refusal = std::get_if<ModelRefusal>(&model)) {
        return CheckProblem{"the aerial as built: " + refusal->reason};
    }
    const NecModel& scaled = std::get<NecModel>(model);
    auto output = SimulateSweep(scaled, engine, jobs);
    if (auto* problem = std::get_if<CheckProblem>(&output)) {
        return std::move(*problem);
    }
    // The inductance enters only here, after the simulation, so it can alter the feed figures but
    // not the currents or pattern the engine worked out.
    return CheckDesign(scaled, sweep, std::get<NecOutput>(output), built.sense, built.lineOhm,
                       built.inductanceH);
}

}  // namespace loopcalc
