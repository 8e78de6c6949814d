/*
 * Turns fitted loop factors into advice: lengths to cut or add, design values for a rebuild, and a
 * sentence. The first two start from the design parameters, while the sentence needs the factors
 * alone.
 */
#include "fit/rebuild_values.h"

#include <cmath>

#include "console/statement.h"
#include "design/helix_design.h"
#include "optimise/design_search.h"
#include "simulation/figure_text.h"
#include "simulation/frequency_tuning.h"

namespace loopcalc {
namespace {

// A factor of 1.02 gives a share of -0.02, so a diameter of 360 mm loses 7.2 mm at the bottom and
// 3.6 mm from each top half. The total is two helix tubes and two diameters.
LoopChange ChangeOf(const LoopDimensions& loop, double factor) {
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
    // Rounded before the test, so 1.0004 gives "0.0" and counts as designed.
    const std::string percent = Fixed(std::abs(factor - 1.0) * 100.0, 1);
    if (percent == "0.0") {
        return "as designed";
    }
    return percent + " % " + (factor > 1.0 ? "larger" : "smaller") + designedWords;
}

}  // namespace

LoopChanges ChangesFor(const DesignParameters& parameters, const LoopScale& factors) {
    DirectRunner runner;
    const HelixDesign design = ComputeHelixDesign(parameters, runner);
    return {ChangeOf(design.smallLoop, factors.small), ChangeOf(design.largeLoop, factors.large)};
}

Rebuild RebuildFor(const DesignParameters& parameters, const LoopScale& factors) {
    const auto mean = static_cast<double>(parameters.meanPerimeterRatio);
    const auto deviation = static_cast<double>(parameters.deviationPercent) / 100.0;
    const double small = mean * (1.0 - deviation) / factors.small;
    const double large = mean * (1.0 + deviation) / factors.large;
    Rebuild rebuild;
    rebuild.parameters = parameters;
    // The sum and difference of M (1 - d) and M (1 + d) give back M and d. With 1.07, 3.27 % and
    // both factors 1.02 the ratios are 1.0147 and 1.0833, hence 1.049 and 3.27 %.
    rebuild.parameters.meanPerimeterRatio = TypedValue((small + large) / 2.0, kMeanDecimals);
    rebuild.parameters.deviationPercent =
        TypedValue((large - small) / (large + small) * 100.0, kDeviationDecimals);
    // Built from the rounded values, so the command and the parameters agree.
    rebuild.sheetCommand = SheetCommandLine(rebuild.parameters);
    return rebuild;
}

std::string FactorWords(const LoopScale& factors) {
    const std::string small = SizeWords(factors.small, " than designed");
    // "than designed" is said once, by the first loop that has a percentage.
    const std::string large =
        SizeWords(factors.large, small == "as designed" ? " than designed" : "");
    return "the small loop behaves " + small + ", the large loop " + large;
}

}  // namespace loopcalc
