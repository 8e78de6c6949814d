#include "fit/fit_doubts.h"

#include <cmath>
#include <variant>

#include "measurement/measurement_reader.h"
#include "simulation/figure_text.h"

namespace loopcalc {
namespace {

// The search ends within its tolerance of a bound it rests on.
constexpr double kAtBoundFactor = 2.0 * kFactorTolerance;
constexpr double kAtBoundInductanceH = 0.05e-9;

// The loops' clearance, the model's one rule for loops built larger or smaller than designed:
// the model of loops whose bottom tubes would touch (or change places) is refused.
bool LoopsClear(const FitTarget& target, const FrequencySweep& sweep, const LoopScale& scale) {
    return std::holds_alternative<NecModel>(
        BuildNecModel(target.parameters, target.sense, sweep, std::nullopt, 0.0, scale));
}

bool WholeBox(const FactorRange& range) {
    return range.low <= kLeastLoopFactor && range.high >= kMostLoopFactor;
}

}  // namespace

FitDoubts DoubtsOf(const FitTarget& target, const MeasuredReflections& measured,
                   const SweepFit& fit) {
    FitDoubts doubts;
    doubts.residualTooLarge = !(fit.residualRms <= kExplainedResidualShare * fit.spreadRms);
    for (const auto& [name, factor] :
         {std::pair{"small", fit.factors.small}, std::pair{"large", fit.factors.large}}) {
        for (const double bound : {kLeastLoopFactor, kMostLoopFactor}) {
            if (std::abs(factor - bound) <= kAtBoundFactor) {
                doubts.pinned.push_back(std::string("the ") + name + " loop's factor at " +
                                        Fixed(bound, 2));
            }
        }
    }
    if (fit.inductanceH >= kMostFeedInductanceH - kAtBoundInductanceH) {
        doubts.pinned.push_back("the feed inductance at " + Fixed(kMostFeedInductanceH * 1e9, 0) +
                                " nH");
    }
    // Touching: next to the fit, or within its ranges where they are known.
    for (int i = -1; i <= 1 && !doubts.loopsTouch; ++i) {
        for (int j = -1; j <= 1 && !doubts.loopsTouch; ++j) {
            doubts.loopsTouch = !LoopsClear(
                target, fit.modelSweep,
                {fit.factors.small + i * kCurvatureStep, fit.factors.large + j * kCurvatureStep});
        }
    }
    if (!doubts.loopsTouch && !WholeBox(fit.smallRange) && !WholeBox(fit.largeRange)) {
        doubts.loopsTouch =
            !LoopsClear(target, fit.modelSweep, {fit.smallRange.high, fit.largeRange.low}) ||
            !LoopsClear(target, fit.modelSweep, {fit.smallRange.low, fit.largeRange.high});
    }
    for (std::size_t index = 0; index < measured.reflection.size(); ++index) {
        const double magnitude = std::abs(measured.reflection[index]);
        // An SWR the cable's loss cannot account for reads as no magnitude at all.
        if (!(magnitude <= doubts.largestReflection)) {
            doubts.largestReflection = magnitude;
            doubts.largestReflectionMHz = measured.frequencyMHz[index];
        }
    }
    doubts.implausibleAtFeed = !(doubts.largestReflection <= kMostPlausibleReflection);
    return doubts;
}

bool Explained(const FitDoubts& doubts) {
    return !doubts.residualTooLarge && doubts.pinned.empty() && !doubts.loopsTouch &&
           !doubts.implausibleAtFeed;
}

}  // namespace loopcalc
