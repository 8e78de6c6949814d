/*
 * Works out how to correct loops that behave larger or smaller than designed, either by changing
 * their tubes or by building again from other design values. For a rebuild, the design's two loop
 * ratios are divided by their factors and turned back into a mean ratio and a deviation. Those
 * values are tried on the simulation model, and if it refuses them a search moves the deviation
 * alone until the model accepts. The remaining functions put the factors and the outcome into
 * words.
 */
#include "fit/rebuild_values.h"

#include <cmath>
#include <optional>
#include <variant>

#include "console/statement.h"
#include "design/helix_design.h"
#include "optimise/design_search.h"
#include "simulation/figure_text.h"
#include "simulation/frequency_tuning.h"

namespace loopcalc {
namespace {

LoopChange ChangeOf(const LoopDimensions& loop, double factor) {
    // A factor of 1.02 gives a share of -0.02, so a bottom tube of 360 mm changes by -7.2 mm and
    // each top half by -3.6 mm.
    const double share = 1.0 - factor;
    LoopChange change;
    change.eachHelixTubeMm = share * static_cast<double>(loop.helixLengthMm);
    change.bottomTubeMm = share * static_cast<double>(loop.diameterMm);
    change.eachTopHalfMm = change.bottomTubeMm / 2.0;
    change.totalMm =
        2.0 * change.eachHelixTubeMm + change.bottomTubeMm + 2.0 * change.eachTopHalfMm;
    return change;
}

// "1.2 % larger", "0.4 % smaller", or "as designed" where the factor rounds to 1.
std::string SizeWords(double factor, const char* designedWords) {
    const std::string percent = Fixed(std::abs(factor - 1.0) * 100.0, 1);
    if (percent == "0.0") {
        return "as designed";
    }
    return percent + " % " + (factor > 1.0 ? "larger" : "smaller") + designedWords;
}

// The deviations tried for the nearest rebuild: outward from the exact one in coarse steps,
// then the typed decimal's steps back towards it.
constexpr double kCoarseDeviationStep = 0.1;
constexpr double kFineDeviationStep = 0.01;
constexpr double kFurthestDeviationChange = 30.0;

// Why the model refuses the values, or nothing.
std::optional<std::string> RefusalOf(const DesignParameters& parameters,
                                     const RebuildCheck& check) {
    // No size factors are passed: the values are judged as designed, not as they would come out
    // with the building errors.
    const auto model =
        BuildNecModel(parameters, check.sense, check.sweep, std::nullopt, {}, check.build);
    if (const auto* refusal = std::get_if<ModelRefusal>(&model)) {
        return refusal->reason;
    }
    return std::nullopt;
}

DesignParameters WithDeviation(const DesignParameters& parameters, double deviationPercent) {
    DesignParameters changed = parameters;
    // Rounded before it is tried, so the deviation the model accepts is the very one that is
    // returned and typed.
    changed.deviationPercent = TypedValue(deviationPercent, kDeviationDecimals);
    return changed;
}

// The deviation nearest the exact one that the model takes, the mean ratio kept.
std::optional<DesignParameters> NearestBuildable(const DesignParameters& exact,
                                                 const RebuildCheck& check) {
    const auto deviation = static_cast<double>(exact.deviationPercent);
    const auto builds = [&](double d) {
        return !RefusalOf(WithDeviation(exact, d), check).has_value();
    };
    for (double change = kCoarseDeviationStep; change <= kFurthestDeviationChange;
         change += kCoarseDeviationStep) {
        // The larger deviation is tried first at each distance, so it wins where both directions
        // would build.
        for (const double direction : {1.0, -1.0}) {
            if (!builds(deviation + direction * change)) {
                continue;
            }
            // The nearest within the last coarse step.
            double nearest = deviation + direction * change;
            // Walks back from the accepted step towards the refused one before it: from 0.30 it
            // tries 0.29, 0.28 and so on, keeping the last that builds and stopping at the first
            // refusal.
            for (double fine = change - kFineDeviationStep; fine > change - kCoarseDeviationStep;
                 fine -= kFineDeviationStep) {
                if (!builds(deviation + direction * fine)) {
                    break;
                }
                nearest = deviation + direction * fine;
            }
            return WithDeviation(exact, nearest);
        }
    }
    return std::nullopt;
}

}  // namespace

LoopChanges ChangesFor(const DesignParameters& parameters, const LoopScale& factors) {
    DirectRunner runner;
    const HelixDesign design = ComputeHelixDesign(parameters, runner);
    return {ChangeOf(design.smallLoop, factors.small), ChangeOf(design.largeLoop, factors.large)};
}

Rebuild RebuildFor(const DesignParameters& parameters, const LoopScale& factors,
                   const RebuildCheck& check) {
    const auto mean = static_cast<double>(parameters.meanPerimeterRatio);
    const auto deviation = static_cast<double>(parameters.deviationPercent) / 100.0;
    // Worked through for mean 1.07, deviation 3.27 % and factors 0.975 and 1.025: small is 1.0350
    // / 0.975 = 1.0615, large is 1.1050 / 1.025 = 1.0780, giving a mean of 1.0698 and a deviation
    // of 0.77 %.
    const double small = mean * (1.0 - deviation) / factors.small;
    const double large = mean * (1.0 + deviation) / factors.large;
    Rebuild rebuild;
    rebuild.parameters = parameters;
    rebuild.parameters.meanPerimeterRatio = TypedValue((small + large) / 2.0, kMeanDecimals);
    rebuild.parameters.deviationPercent =
        TypedValue((large - small) / (large + small) * 100.0, kDeviationDecimals);
    if (std::optional<std::string> refusal = RefusalOf(rebuild.parameters, check)) {
        rebuild.exactRefusal = *refusal;
        const std::optional<DesignParameters> nearest = NearestBuildable(rebuild.parameters, check);
        if (!nearest) {
            // The parameters still hold the refused values here and the sheet command stays empty,
            // so `buildable` has to be looked at first.
            rebuild.buildable = false;
            return rebuild;
        }
        rebuild.parameters = *nearest;
        const auto builtMean = static_cast<double>(nearest->meanPerimeterRatio);
        const auto builtDeviation = static_cast<double>(nearest->deviationPercent) / 100.0;
        // Each loop's ratio after its error, over the ratio the design asked for. Had the search
        // in that example ended at 2.00 %, the small loop would give 1.0698 * 0.98 * 0.975 /
        // 1.0350 = 0.988, or 1.2 % smaller.
        rebuild.outcome = {
            builtMean * (1.0 - builtDeviation) * factors.small / (mean * (1.0 - deviation)),
            builtMean * (1.0 + builtDeviation) * factors.large / (mean * (1.0 + deviation))};
    }
    rebuild.sheetCommand = SheetCommandLine(rebuild.parameters, check.build);
    return rebuild;
}

std::string FactorWords(const LoopScale& factors) {
    // The comparison is spelled out once, with the first loop that differs; the large loop takes
    // it over when the small one is as designed.
    const std::string small = SizeWords(factors.small, " than designed");
    const std::string large =
        SizeWords(factors.large, small == "as designed" ? " than designed" : "");
    return "the small loop behaves " + small + ", the large loop " + large;
}

std::string OutcomeWords(const LoopScale& outcome) {
    const std::string small = SizeWords(outcome.small, " than the design asked for");
    const std::string large =
        SizeWords(outcome.large, small == "as designed" ? " than the design asked for" : "");
    return "its small loop comes out " + small + ", its large loop " + large;
}

}  // namespace loopcalc
