/*
 * Gathers the reasons to doubt a fitted pair of loop factors and feed inductance: the residual
 * left over, values resting on a search bound, loops that would touch, and the largest reflection
 * at the feed. DoubtsOf works out each one separately, and Explained accepts a fit only when none
 * of them is raised.
 */
#include "fit/fit_doubts.h"

#include <cmath>

#include "console/number_reading.h"
#include "console/statement.h"
#include "design/helix_design.h"
#include "design/loop_clearance.h"
#include "measurement/measurement_reader.h"
#include "simulation/figure_text.h"

namespace loopcalc {
namespace {

// The search ends within its tolerance of a bound it rests on.
constexpr double kAtBoundFactor = 2.0 * kFactorTolerance;
// In henries: a fit within 0.05 nH of the upper bound counts as resting on it.
constexpr double kAtBoundInductanceH = 0.05e-9;

// The loops' bottom tubes clear each other, by the one rule the model refuses loops with.
class LoopsClear {
  public:
    explicit LoopsClear(const FitTarget& target)
        : design_(ComputeHelixDesign(target.parameters, runner_)),
          tubeMm_(static_cast<double>(ReadNumber(target.parameters.tubeSizeText).value)),
          build_(target.build) {}
    bool operator()(const LoopScale& scale) const {
        return BottomTubesClearance(design_, tubeMm_, build_, scale).clear;
    }

  private:
    // Must stay declared before design_, whose initialiser already runs statements through it.
    DirectRunner runner_;
    HelixDesign design_;
    double tubeMm_;
    AerialBuild build_;
};

// A range reaching both ends of the search box narrows nothing down, so it counts as unknown.
bool WholeBox(const FactorRange& range) {
    return range.low <= kLeastLoopFactor && range.high >= kMostLoopFactor;
}

}  // namespace

FitDoubts DoubtsOf(const FitTarget& target, const MeasuredReflections& measured,
                   const SweepFit& fit) {
    FitDoubts doubts;
    // Negated so that a residual or spread that is not a number raises the doubt too.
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
    // Only the upper bound is tested, so a fit of no inductance is not reported as pinned.
    if (fit.inductanceH >= kMostFeedInductanceH - kAtBoundInductanceH) {
        doubts.pinned.push_back("the feed inductance at " + Fixed(kMostFeedInductanceH * 1e9, 0) +
                                " nH");
    }
    // Touching: next to the fit, or within its ranges where they are known.
    const LoopsClear clear(target);
    // Tries the fit and its eight neighbours one step away, stopping at the first that touches.
    for (int i = -1; i <= 1 && !doubts.loopsTouch; ++i) {
        for (int j = -1; j <= 1 && !doubts.loopsTouch; ++j) {
            doubts.loopsTouch = !clear(
                {fit.factors.small + i * kCurvatureStep, fit.factors.large + j * kCurvatureStep});
        }
    }
    // The gap is the large loop's scaled height less the small one's, so over the two ranges it is
    // least at small high with large low and greatest at the opposite corner. Trying both covers
    // either loop being the taller.
    if (!doubts.loopsTouch && !WholeBox(fit.smallRange) && !WholeBox(fit.largeRange)) {
        doubts.loopsTouch = !clear({fit.smallRange.high, fit.largeRange.low}) ||
                            !clear({fit.smallRange.low, fit.largeRange.high});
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
