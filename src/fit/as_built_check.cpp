/*
 * Models the aerial with its fitted loop factors, simulates it over the sweep and has CheckDesign
 * judge the output, returning early with a CheckProblem if the model is refused or the simulation
 * fails.
 */
#include "fit/as_built_check.h"

#include "simulation/sweep_parts.h"

namespace loopcalc {

std::variant<DesignCheck, CheckProblem> AsBuiltCheck(const AsBuilt& built,
                                                     const FrequencySweep& sweep, NecEngine& engine,
                                                     int jobs) {
    const auto model =
        BuildNecModel(built.parameters, built.sense, sweep, std::nullopt, 0.0, built.factors);
    if (const auto* refusal = std::get_if<ModelRefusal>(&model)) {
        return CheckProblem{"the aerial as built: " + refusal->reason};
    }
    const NecModel& scaled = std::get<NecModel>(model);
    auto output =
        SimulateSweep(built.parameters, built.sense, sweep, scaled, engine, jobs, built.factors);
    if (auto* problem = std::get_if<CheckProblem>(&output)) {
        return std::move(*problem);
    }
    // The feed inductance enters only here, after the simulation, so the simulated output does not
    // depend on it.
    return CheckDesign(scaled, sweep, std::get<NecOutput>(output), built.sense, built.lineOhm,
                       built.inductanceH);
}

}  // namespace loopcalc
