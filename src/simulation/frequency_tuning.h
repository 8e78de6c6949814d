// The design frequency to enter so that the aerial lands on the frequency wanted. The aerial
// scales almost exactly with the wavelength, so the entered frequency that puts the target
// (best axial ratio or lowest SWR) on the centre is found by scaling once and then by the
// secant through the last two checks: two or three checks as a rule.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "design/aerial_build.h"
#include "design/design_parameters.h"
#include "simulation/design_check.h"

namespace loopcalc {

enum class TuneTarget { kAxialRatio, kSwr };

// The target must fall within this of the centre frequency.
inline constexpr double kTuneTolerancePercent = 0.05;
// Whether the minimum is on the centre frequency within that tolerance; one at the edge of the
// sweep never is, since the true minimum may lie beyond it.
bool IsOnCentre(const SweepMinimum& minimum, double centreMHz);
// After this many checks the search gives up.
inline constexpr int kMostTuneChecks = 8;

struct TuneStep {
    float enteredMHz = 0.0F;  // the design frequency of this check
    double foundMHz = 0.0;    // where the target fell
};

struct TuneOutcome {
    TuneTarget target = TuneTarget::kAxialRatio;
    bool converged = false;
    float enteredMHz = 0.0F;  // the last check's: the one to enter when converged
    std::vector<TuneStep> steps;
};

struct TunedCheck {
    TuneOutcome outcome;
    DesignCheck check;  // of the design entered at outcome.enteredMHz
};

// Checks the design entered at a frequency, over the sweep around the centre wanted.
using CheckOfEntered = std::function<std::variant<DesignCheck, CheckProblem>(float enteredMHz)>;

// Starts from the centre frequency itself as entered; the first problem of a check ends the
// search with that problem.
std::variant<TunedCheck, CheckProblem> TuneDesignFrequency(float centreMHz, TuneTarget target,
                                                           const CheckOfEntered& checkAt);

// Where the target falls in a check.
const SweepMinimum& TargetMinimum(const DesignCheck& check, TuneTarget target);

// The frequency as a user types it: 5 significant digits, in single precision.
float TypedFrequency(double frequencyMHz);

// The `loopcalc sheet` command line that prints the sheet of these values, and the build's
// options where any is given.
std::string SheetCommandLine(const DesignParameters& parameters, const AerialBuild& build = {});

}  // namespace loopcalc
