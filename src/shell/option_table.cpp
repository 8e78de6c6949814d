/*
 * Declares the options, the checks on their values and the list of options each command takes. A
 * check gets the text as given and returns an empty string when it accepts it, or else the reason,
 * which ends up behind the option's name and quoted value. Most checks on numbers go through
 * NumberWhere, which reads the text as the prompts do and leaves the number in an OptionValue, so
 * that a command need not read it again. The lists hold the addresses of the declarations, joined
 * from shared groups, and each is built on the first call of its function. That call copies the
 * groups, so it must come after they are initialised.
 */
#include "shell/option_table.h"

#include <array>
#include <cmath>
#include <string_view>

#include "console/number_reading.h"
#include "shell/design_file.h"
#include "simulation/ground.h"

namespace loopcalc {
namespace {

// A number as the prompts read it, or the reason it is not; `value` is set when it is one.
std::string ReadAsNumber(const std::string& text, float& value) {
    const NumberReading reading = ReadNumber(text);
    // Copied before the outcome is looked at, so after a refusal the number means nothing; callers
    // must test the returned reason first.
    value = reading.value;
    switch (reading.outcome) {
        case NumberReading::Outcome::kAccepted:
            return "";
        case NumberReading::Outcome::kRefused:
            return "not a number";
        case NumberReading::Outcome::kOverflow:
            return "too large (Overflow)";
    }
    // Reached only by an outcome outside the cases above. With no default label, a compiler that
    // warns about switches can point out a newly added outcome.
    return "not a number";
}

// A number that must meet `rule`, else `what`; `typed` the number when it does.
template <typename Rule>
std::string NumberWhere(const std::string& text, OptionValue& typed, Rule rule, const char* what) {
    // The two refusals come in a fixed order: a text that is no number gets the reader's reason,
    // and only a number gets as far as `rule`. `typed` is written last, so a refusal leaves it as
    // it was.
    float value = 0.0F;
    if (std::string problem = ReadAsNumber(text, value); !problem.empty()) {
        return problem;
    }
    if (!rule(value)) {
        return what;
    }
    // Stores a float, also for options that count something: "--points 21" arrives as 21.0F, and
    // the command has to ask for that type.
    typed = value;
    return "";
}

// Keeps the text and not a number, since the diameter is shown as typed. The reader's text is
// stored, not the raw argument: "\"15, copper\"" becomes 15, copper without its quotes, while a
// bare "1,5" is refused for its comma.
std::string TubeProblem(const std::string& text, OptionValue& typed) {
    TextReading reading = ReadText(text);
    if (!reading.accepted) {
        return "not a text (a comma must stand inside double quotes)";
    }
    typed = std::move(reading.text);
    return "";
}

// An empty value gets here too, because --frequency takes one; it reads as 0 and is refused by
// this rule.
std::string FrequencyProblem(const std::string& text, OptionValue& typed) {
    return NumberWhere(
        text, typed, [](float value) { return value != 0.0F; },
        "must not be 0 (a frequency of 0 means no design)");
}

std::string AspectRangeProblem(const std::string& text, OptionValue& typed) {
    // The colon decides the type stored. "1.45" goes the way of a plain number and leaves a float,
    // "1.0:2.2" leaves a pair of floats, and the command must look at which one it holds.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return NumberProblem(text, typed);
    }
    float low = 0.0F;
    float high = 0.0F;
    // Either half failing gives the same reason, so the finer one is dropped: "1E39:2" is told
    // that it needs two numbers, not that one is too large.
    if (!ReadAsNumber(text.substr(0, colon), low).empty() ||
        !ReadAsNumber(text.substr(colon + 1), high).empty()) {
        return "LO:HI must be two numbers";
    }
    // Written as the negation of what must hold, so that a comparison with a NaN, which is false,
    // leads to a refusal. Equal ends are refused as well, since the range would have no width.
    if (!(low > 0.0F && high > low)) {
        return "LO:HI must be above 0, LO below HI";
    }
    typed = std::pair{low, high};
    return "";
}

// Has no `typed` to fill, so the stored value stays std::monostate and the command works from the
// text. The match is exact: "LHCP" is refused.
std::string SenseProblem(const std::string& text) {
    return text == "rhcp" || text == "lhcp" ? "" : "must be rhcp or lhcp";
}

std::string SpanProblem(const std::string& text, OptionValue& typed) {
    return NumberWhere(
        text, typed, [](float value) { return value >= kNarrowestSpanPercent && value < 100.0F; },
        "must be from 0.01 to below 100 (percent)");
}

std::string PointsProblem(const std::string& text, OptionValue& typed) {
    return NumberWhere(
        text, typed,
        [](float value) {
            // The first test refuses fractions such as 2.5, the second even numbers such as 40.
            // std::fmod keeps the sign of its first argument, so -3 gives -1 and is refused
            // without a lower bound of its own; 0 gives 0 and fails too.
            return std::floor(value) == value && std::fmod(value, 2.0F) == 1.0F &&
                   value <= static_cast<float>(kMostSweepPoints);
        },
        "must be an odd whole number from 1 to 401 (the centre is the middle point)");
}

// Serves both --impedance and --cable-ohm, so a change here moves the bound of both. The finite
// test is needed because infinity would pass the lower bound.
std::string LineOhmProblem(const std::string& text, OptionValue& typed) {
    return NumberWhere(
        text, typed, [](float value) { return value >= kLowestLineOhm && std::isfinite(value); },
        "must be at least 1 (ohms)");
}

// A count of processes is written in digits: "2.0" or "1e1" is a slip, not a count.
std::string JobsProblem(const std::string& text, OptionValue& typed) {
    // Four characters are enough for the highest count, 1024, and keep std::stoi far from
    // overflow. Leading zeros count as characters: "0012" is 12, but "00012" is refused.
    const bool digits =
        text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos;
    // Needs a text that is not empty, because std::stoi throws on one; --jobs does not take an
    // empty value, so the reader answers "needs a value" first. Anything with a character other
    // than a digit, "-1" included, becomes 0 and falls below the range.
    const int jobs = digits ? std::stoi(text) : 0;
    if (jobs < 1 || jobs > kMostJobs) {
        return "must be a whole number from 1 to " + std::to_string(kMostJobs);
    }
    typed = jobs;
    return "";
}

std::string GroundProblem(const std::string& text, OptionValue& typed) {
    return NumberWhere(
        text, typed, [](float value) { return value > 0.0F && std::isfinite(value); },
        "must be above 0 (metres from the ground to the lowest tube centre)");
}

// The words come from SoilNameList, so the message follows the kinds known there and needs no edit
// here when they change.
std::string SoilProblem(const std::string& text) {
    return SoilNamed(text) ? "" : "must be " + SoilNameList();
}

// An SWR of 1 is a perfect match and the lowest there is, so a limit has to lie above it: 1 is
// refused, 1.3 passes.
std::string MaxSwrProblem(const std::string& text, OptionValue& typed) {
    return NumberWhere(
        text, typed, [](float value) { return value > 1.0F && std::isfinite(value); },
        "must be above 1 (an SWR)");
}

std::string MastProblem(const std::string& text, OptionValue& typed) {
    return NumberWhere(
        text, typed, [](float value) { return value > 0.0F; },
        "the mast's diameter must be above 0");
}

// The words are also spelt out in the placeholder of --paper; a new size has to be added in both
// places.
std::string PaperProblem(const std::string& text) {
    return text == "a4" || text == "letter" || text == "full" ? "" : "must be a4, letter or full";
}

std::string CableProblem(const std::string& text, OptionValue& typed) {
    return NumberWhere(
        text, typed, [](float value) { return value > 0.0F && std::isfinite(value); },
        "must be above 0 (metres of coax)");
}

// The factor is the wave's speed in the cable as a share of the speed of light, so 1 is the most
// it can be. That upper bound also shuts out infinity, which is why no finite test is needed.
std::string VelocityProblem(const std::string& text, OptionValue& typed) {
    return NumberWhere(
        text, typed, [](float value) { return value > 0.0F && value <= 1.0F; },
        "must be above 0 and at most 1 (the coax's velocity factor)");
}

// Unlike the cable's length, its loss may be 0: that is a cable without loss, and the default the
// help names.
std::string CableLossProblem(const std::string& text, OptionValue& typed) {
    return NumberWhere(
        text, typed, [](float value) { return value >= 0.0F && std::isfinite(value); },
        "must be 0 or more (dB per 100 m at 100 MHz)");
}

// The build: a length in mm of 0 or more, or the insulation's permittivity.
std::string BuildLengthProblem(const std::string& text, OptionValue& typed) {
    // Shared by --bend-radius and --feed-gap. 0 must pass, as it is the default that the help of
    // both gives.
    return NumberWhere(
        text, typed, [](float value) { return value >= 0.0F && std::isfinite(value); },
        "must be 0 or more (mm)");
}

// A check sees the text of its own option alone, so a relation between two options, such as this
// diameter against the tube's, cannot be tested here.
std::string InsulationProblem(const std::string& text, OptionValue& typed) {
    return NumberWhere(
        text, typed, [](float value) { return value > 0.0F && std::isfinite(value); },
        "must be above 0 (the insulation's outer diameter in mm)");
}

std::string PermittivityProblem(const std::string& text, OptionValue& typed) {
    return NumberWhere(
        text, typed, [](float value) { return value >= 1.0F && value <= 10.0F; },
        "must be from 1 (air) to 10 (the insulation's relative permittivity)");
}

// For an option with words the reader does the refusing, so --tune needs no check. The placeholder
// "ar|swr" repeats the words by hand and must be kept in step.
constexpr std::array<std::string_view, 2> kTuneWords = {"ar", "swr"};

}  // namespace

std::string NumberProblem(const std::string& value, OptionValue& typed) {
    // The rule accepts each number that was read, so the empty reason is not a message anyone
    // sees; only the reader's own refusals come back.
    return NumberWhere(
        value, typed, [](float) { return true; }, "");
}

// clang-format off
const OptionDeclaration kTubeOption{"--tube", OptionKind::kValue, "MM", {}, TubeProblem, true,
    "tube outside diameter in mm, shown as typed", true};
// The `true` after the help text lets the value be empty: "--allowance=" then goes to the check,
// as an empty line at the prompt would, and is not refused as lacking a value.
const OptionDeclaration kAllowanceOption{"--allowance", OptionKind::kValue, "A", {},
    NumberProblem, true, "length in mm one elbow adds to a tube's centre line", true};
const OptionDeclaration kFrequencyOption{"--frequency", OptionKind::kValue, "F", {},
    FrequencyProblem, true, "centre frequency in MHz, not 0", true};
const OptionDeclaration kAspectOption{"--aspect", OptionKind::kValue, "AR", {}, NumberProblem,
    true, "aspect ratio of loop height to diameter", true};
const OptionDeclaration kMeanOption{"--mean", OptionKind::kValue, "MR", {}, NumberProblem, true,
    "mean ratio of loop perimeter to wavelength", true};
const OptionDeclaration kDeviationOption{"--deviation", OptionKind::kValue, "DEV", {},
    NumberProblem, true, "the two loops' ratios' deviation from it, percent", true};
// Has a supply function in place of a check: it reads the named file and fills a list of pairs of
// strings, or returns the reason it could not.
const OptionDeclaration kDesignOption{"--design", OptionKind::kValue, "FILE|-", {}, nullptr,
    false, "the design and build of a JSON output, - stdin", false, DesignFileOptions};
// Bears the same name as kAspectOption, so a command's list should hold one of the two, not both.
const OptionDeclaration kAspectRangeOption{"--aspect", OptionKind::kValue, "AR|LO:HI", {},
    AspectRangeProblem, true, "optimise: the aspect kept, or LO:HI for it chosen too", true};
const OptionDeclaration kSenseOption{"--sense", OptionKind::kValue, "rhcp|lhcp", {},
    SenseProblem, false, "the hand of circular polarisation (default rhcp)"};
// The help texts spell out defaults and bounds by hand, here 10, and 41 and 401 for --points; they
// do not follow the constants in the header, so change both together.
const OptionDeclaration kSpanOption{"--span", OptionKind::kValue, "PERCENT", {}, SpanProblem,
    false, "the sweep: F less to F plus PERCENT of it (10)"};
const OptionDeclaration kPointsOption{"--points", OptionKind::kValue, "N", {}, PointsProblem,
    false, "frequencies in the sweep, odd, at most 401 (41)"};
const OptionDeclaration kImpedanceOption{"--impedance", OptionKind::kValue, "OHM", {},
    LineOhmProblem, false, "the feed line's impedance, at least 1 (default 50)"};
const OptionDeclaration kJobsOption{"--jobs", OptionKind::kValue, "N", {}, JobsProblem, false,
    "nec2c runs at once, 1 to 1024 (default: processors)"};
const OptionDeclaration kEstimateOption{"--estimate", OptionKind::kFlag, "", {}, nullptr, false,
    "check: say how long it would take, and run nothing"};
const OptionDeclaration kGroundOption{"--ground", OptionKind::kValue, "H", {}, GroundProblem,
    false, "over ground, the lowest tube centre H metres above"};
const OptionDeclaration kSoilOption{"--soil", OptionKind::kValue, "KIND", {}, SoilProblem, false,
    "the ground's kind, with --ground (default average)"};
// The 100 in the help is kMostSurveyHeights written out.
const OptionDeclaration kGroundHeightsOption{"--ground-heights", OptionKind::kValue,
    "LO:HI:STEP", {}, GroundHeightsProblem, false,
    "check: a survey of heights over ground, at most 100"};
const OptionDeclaration kJsonOption{"--json", OptionKind::kFlag, "", {}, nullptr, false,
    "the outcome as one JSON object instead of the text"};
// Without a check any text that is not empty is taken as it stands; whether the file can be
// written does not show while the options are read.
const OptionDeclaration kSvgOption{"--svg", OptionKind::kValue, "FILE", {}, nullptr, false,
    "check: also the picture as SVG (- standard output)"};
const OptionDeclaration kOutputOption{"--output", OptionKind::kValue, "FILE", {}, nullptr, false,
    "the file written, replaced (- standard output)"};
const OptionDeclaration kPrinterOption{"--printer", OptionKind::kValue, "PRINTER", {}, nullptr,
    false, "cups:QUEUE, cups: (your default queue), a device or file"};
const OptionDeclaration kTuneOption{"--tune", OptionKind::kOptionalValue, "ar|swr", kTuneWords,
    nullptr, false, "check: the design frequency that lands it on F"};
const OptionDeclaration kMaxSwrOption{"--max-swr", OptionKind::kValue, "S", {}, MaxSwrProblem,
    false, "optimise: the highest SWR at F allowed (1.5)"};
const OptionDeclaration kMastOption{"--mast", OptionKind::kValue, "MM", {}, MastProblem, false,
    "template: the mast's diameter, for its drilling strip"};
const OptionDeclaration kPaperOption{"--paper", OptionKind::kValue, "a4|letter|full", {},
    PaperProblem, false, "template: the paper (default the system's)"};
const OptionDeclaration kWrapOption{"--wrap", OptionKind::kFlag, "", {}, nullptr, false,
    "template: strips to wind wire or coax on a pipe"};
const OptionDeclaration kCableOption{"--cable", OptionKind::kValue, "METRES", {}, CableProblem,
    false, "the coax between the analyser and the feed"};
const OptionDeclaration kVelocityOption{"--velocity", OptionKind::kValue, "VF", {},
    VelocityProblem, false, "the coax's velocity factor, above 0, at most 1"};
const OptionDeclaration kCableOhmOption{"--cable-ohm", OptionKind::kValue, "Z0", {},
    LineOhmProblem, false, "the coax's impedance, at least 1 (default 50)"};
const OptionDeclaration kCableLossOption{"--cable-loss", OptionKind::kValue, "DB", {},
    CableLossProblem, false, "the coax's loss per 100 m at 100 MHz (default 0)"};
const OptionDeclaration kS1pOption{"--s1p", OptionKind::kValue, "FILE", {}, nullptr, false,
    "the model's sweep as a Touchstone file (- stdout)"};
const OptionDeclaration kBendRadiusOption{"--bend-radius", OptionKind::kValue, "MM", {},
    BuildLengthProblem, false, "build: corners bent to this centre-line radius (0)"};
const OptionDeclaration kInsulationOption{"--insulation", OptionKind::kValue, "MM", {},
    InsulationProblem, false, "build: insulation or jacket, its outer diameter"};
const OptionDeclaration kPermittivityOption{"--permittivity", OptionKind::kValue, "ER", {},
    PermittivityProblem, false, "build: the insulation's permittivity, 1 to 10 (3)"};
const OptionDeclaration kFeedGapOption{"--feed-gap", OptionKind::kValue, "MM", {},
    BuildLengthProblem, false, "build: the feed's terminals this far apart (0)"};
// clang-format on

namespace {

// Holds addresses, so a command that takes this group shares the very declarations other commands
// use. --design belongs with the six values because it can stand in for typing them.
const OptionList kDesignGroup = {&kTubeOption, &kAllowanceOption, &kFrequencyOption, &kAspectOption,
                                 &kMeanOption, &kDeviationOption, &kDesignOption};
const OptionList kSweepGroup = {&kSpanOption, &kPointsOption};
const OptionList kGroundGroup = {&kGroundOption, &kSoilOption};
const OptionList kBuildGroup = {&kBendRadiusOption, &kInsulationOption, &kPermittivityOption,
                                &kFeedGapOption};

// Keeps the order of the lists and of the options within them, and that is the order the usage
// text shows. Duplicates are not removed: an option present in two of the lists would appear
// twice.
OptionList Joined(std::initializer_list<OptionList> lists) {
    OptionList joined;
    for (const OptionList& list : lists) {
        joined.insert(joined.end(), list.begin(), list.end());
    }
    return joined;
}

}  // namespace

// The empty command word stands for the program itself. As in the functions below, the list is a
// local static: built once, on the first call, and valid by reference until the program ends.
const CommandOptions& ProgramOptions() {
    static const CommandOptions options{"", "", {&kPrinterOption}, {}};
    return options;
}

const CommandOptions& SheetOptions() {
    static const CommandOptions options{
        "sheet", "", Joined({kDesignGroup, kBuildGroup, {&kPrinterOption, &kJsonOption}}), {}};
    return options;
}

// The group for the build comes last here but directly after the design for the other commands
// that take it; this changes the order of the usage text, not what is accepted.
const CommandOptions& NecOptions() {
    static const CommandOptions options{"nec",
                                        "",
                                        Joined({kDesignGroup,
                                                {&kSenseOption},
                                                kSweepGroup,
                                                kGroundGroup,
                                                {&kOutputOption},
                                                kBuildGroup}),
                                        {}};
    return options;
}

// The only list with the survey of heights, --tune, --estimate and --s1p. An option added here
// also needs a row in the test table, or the test that looks for one fails.
const CommandOptions& CheckOptions() {
    static const CommandOptions options{"check",
                                        "",
                                        Joined({kDesignGroup,
                                                kBuildGroup,
                                                {&kSenseOption},
                                                kSweepGroup,
                                                {&kImpedanceOption},
                                                {&kJsonOption},
                                                {&kSvgOption},
                                                {&kTuneOption},
                                                {&kJobsOption},
                                                {&kEstimateOption},
                                                kGroundGroup,
                                                {&kGroundHeightsOption},
                                                {&kS1pOption}}),
                                        {}};
    return options;
}

const CommandOptions& TemplateOptions() {
    static const CommandOptions options{
        "template",
        "",
        Joined({kDesignGroup,
                kBuildGroup,
                {&kMastOption, &kPaperOption, &kWrapOption, &kSenseOption, &kOutputOption,
                 &kPrinterOption}}),
        {}};
    return options;
}

const CommandOptions& OptimiseOptions() {
    static constexpr std::string_view kChosenBySearch =
        "the search chooses the mean ratio and the deviation";
    // Names the options one by one in place of kDesignGroup, because --aspect must be the variant
    // that takes a range and the mean ratio and deviation must be absent. Those two stand in the
    // refused list, so "--mean 1.07" is answered with "--mean is not taken:" and the reason, not
    // as an unknown option.
    static const CommandOptions options{
        "optimise",
        "",
        Joined({{&kTubeOption, &kAllowanceOption, &kFrequencyOption, &kAspectRangeOption,
                 &kDesignOption},
                kBuildGroup,
                {&kMaxSwrOption, &kSenseOption, &kImpedanceOption, &kJobsOption, &kJsonOption}}),
        {{kMeanOption.name, kChosenBySearch}, {kDeviationOption.name, kChosenBySearch}}};
    return options;
}

// The one command here with an operand: FILE has to be given once, and a second word is refused as
// unexpected.
const CommandOptions& FitOptions() {
    static const CommandOptions options{
        "fit",
        "FILE",
        Joined({kDesignGroup,
                kBuildGroup,
                {&kSenseOption, &kImpedanceOption, &kCableOption, &kVelocityOption,
                 &kCableOhmOption, &kCableLossOption, &kJobsOption, &kJsonOption, &kSvgOption}}),
        {}};
    return options;
}

}  // namespace loopcalc
