/*
 * Finds the design frequency to enter by running the caller's check again and again, correcting
 * the entry from where the target landed, and writes out the command line for a design's sheet.
 * TuneDesignFrequency drives the loop: it appends each check to the outcome's steps, asks
 * IsOnCentre whether to stop, and otherwise has NextEntered read those same steps for the next
 * entry, which TypedFrequency rounds before it is checked. So the figures returned belong to a
 * frequency that was itself checked, not to an unrounded ideal. SheetCommandLine is independent of
 * the search and quotes its values for a shell.
 */
#include "simulation/frequency_tuning.h"

#include <cmath>

#include "console/number_text.h"
#include "simulation/json_text.h"

namespace loopcalc {
namespace {

// Rounding to five digits moves a frequency by at most 0.005 %, a tenth of the 0.05 % tolerance,
// so it cannot by itself keep the search off the centre.
constexpr int kTypedDigits = 5;

// The next frequency to enter: scaled with the wavelength after one check, then the secant
// through the last two, falling back to scaling where they found the same frequency.
double NextEntered(const std::vector<TuneStep>& steps, double centreMHz) {
    const TuneStep& last = steps.back();
    const auto lastEntered = static_cast<double>(last.enteredMHz);
    if (steps.size() >= 2) {
        const TuneStep& before = steps[steps.size() - 2];
        const double enteredChange = lastEntered - static_cast<double>(before.enteredMHz);
        const double foundChange = last.foundMHz - before.foundMHz;
        // An unchanged found frequency would divide by zero, and an unchanged entry would give a
        // step of nothing.
        if (foundChange != 0.0 && enteredChange != 0.0) {
            // With centre 137.5, entries 137.5 and 132.21 found at 143 and 137.6042 give 132.21 -
            // 0.1042 * 5.29 / 5.3958, about 132.108.
            return lastEntered - (last.foundMHz - centreMHz) * enteredChange / foundChange;
        }
    }
    return lastEntered * centreMHz / last.foundMHz;
}

// A shell word: as it is where it holds no character the shell treats specially.
std::string ShellWord(const std::string& word) {
    // The search finds nothing special in an empty word, so emptiness is tested apart: unquoted,
    // the argument would vanish from the command line.
    if (!word.empty() &&
        word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                               "0123456789._+-/=:,") == std::string::npos) {
        return word;
    }
    std::string quoted = "'";
    for (const char character : word) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and reopens it.
        quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    }
    return quoted + "'";
}

}  // namespace

bool IsOnCentre(const SweepMinimum& minimum, double centreMHz) {
    return !minimum.atSweepEdge &&
           std::abs(minimum.frequencyMHz - centreMHz) <= kTuneTolerancePercent / 100.0 * centreMHz;
}

const SweepMinimum& TargetMinimum(const DesignCheck& check, TuneTarget target) {
    return target == TuneTarget::kSwr ? check.lowestSwr : check.bestAxialRatio;
}

float TypedFrequency(double frequencyMHz) {
    // The place value of the last digit kept: 1296.0449 has exponent 3, so the unit is 0.1 and the
    // result 1296.0. Zero gives a unit of zero and a NaN result.
    const double unit =
        std::pow(10.0, std::floor(std::log10(std::abs(frequencyMHz))) - (kTypedDigits - 1));
    return static_cast<float>(std::round(frequencyMHz / unit) * unit);
}

std::variant<TunedCheck, CheckProblem> TuneDesignFrequency(float centreMHz, TuneTarget target,
                                                           const CheckOfEntered& checkAt) {
    TunedCheck tuned;
    tuned.outcome.target = target;
    float entered = centreMHz;
    for (int checks = 0; checks < kMostTuneChecks; ++checks) {
        auto result = checkAt(entered);
        if (auto* problem = std::get_if<CheckProblem>(&result)) {
            return *problem;
        }
        // Moved before the target is looked up, because `found` refers into tuned.check.
        tuned.check = std::get<DesignCheck>(std::move(result));
        const SweepMinimum& found = TargetMinimum(tuned.check, target);
        tuned.outcome.steps.push_back({entered, found.frequencyMHz});
        tuned.outcome.enteredMHz = entered;
        if (IsOnCentre(found, static_cast<double>(centreMHz))) {
            tuned.outcome.converged = true;
            break;
        }
        const float next =
            TypedFrequency(NextEntered(tuned.outcome.steps, static_cast<double>(centreMHz)));
        // Entering the same frequency again would only repeat the check. The negated comparison
        // also stops on NaN, which `next <= 0` would let through.
        if (next == entered || !(next > 0.0F)) {
            break;  // the search cannot move any more
        }
        entered = next;
    }
    // Reached without convergence too; the outcome then holds the last entry checked, not the next
    // one proposed.
    return tuned;
}

namespace {

// The build's options as typed, each after a space.
std::string BuildOptionsText(const AerialBuild& build) {
    std::string text;
    for (const auto& [name, value] : {std::pair{"--bend-radius", build.bendRadiusMm},
                                      std::pair{"--insulation", build.insulationMm},
                                      std::pair{"--permittivity", build.permittivity},
                                      std::pair{"--feed-gap", build.feedGapMm}}) {
        // Tests whether the option was given, not its value, so a feed gap of 0 is still written.
        if (value) {
            text += std::string(" ") + name + ' ' + json::TwelveDigitNumber(*value);
        }
    }
    return text;
}

}  // namespace

std::string SheetCommandLine(const DesignParameters& parameters, const AerialBuild& build) {
    // The line input keeps a comma only inside double quotes.
    const std::string tube = parameters.tubeSizeText.find(',') == std::string::npos
                                 ? parameters.tubeSizeText
                                 : "\"" + parameters.tubeSizeText + "\"";
    return "loopcalc sheet --tube " + ShellWord(tube) + " --allowance " +
           ShellWord(NumberWithoutSignPlace(parameters.elbowAllowanceMm)) + " --frequency " +
           ShellWord(NumberWithoutSignPlace(parameters.centreFrequencyMHz)) + " --aspect " +
           ShellWord(NumberWithoutSignPlace(parameters.aspectRatio)) + " --mean " +
           ShellWord(NumberWithoutSignPlace(parameters.meanPerimeterRatio)) + " --deviation " +
           ShellWord(NumberWithoutSignPlace(parameters.deviationPercent)) + BuildOptionsText(build);
}

}  // namespace loopcalc
