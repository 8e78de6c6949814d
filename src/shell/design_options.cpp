#include "shell/design_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

#include "console/number_reading.h"

namespace loopcalc {

namespace {

enum Value : std::size_t { kTube, kAllowance, kFrequency, kAspect, kMean, kDeviation, kCount };

constexpr std::array<std::string_view, kCount> kValueNames = {
    "--tube", "--allowance", "--frequency", "--aspect", "--mean", "--deviation"};

using DesignValues = std::array<std::optional<std::string>, kCount>;

std::optional<Value> FindDesignValue(std::string_view argument) {
    for (std::size_t index = 0; index < kCount; ++index) {
        if (kValueNames[index] == argument) {
            return static_cast<Value>(index);
        }
    }
    return std::nullopt;
}

const CommandOption* FindOwnOption(const std::vector<CommandOption>& options,
                                   std::string_view argument) {
    const auto found =
        std::find_if(options.begin(), options.end(),
                     [&](const CommandOption& option) { return option.name == argument; });
    return found == options.end() ? nullptr : &*found;
}

bool IsOptionWord(std::string_view word) {
    return word.starts_with("--");
}

bool IsOneOf(const std::vector<std::string>& words, const std::string& text) {
    return std::find(words.begin(), words.end(), text) != words.end();
}

// Fills the parameters from the values once every one is there, stopping at the first
// problem.
void ConvertValues(const DesignValues& values, DesignArguments& read) {
    for (Value required : {kTube, kAllowance, kFrequency, kAspect, kMean, kDeviation}) {
        if (!values[required]) {
            read.problem = std::string(kValueNames[required]) + " is missing";
            return;
        }
    }
    const TextReading tube = ReadText(*values[kTube]);
    if (!tube.accepted) {
        read.problem = "--tube " + Quoted(*values[kTube]) +
                       ": not a text (a comma must stand inside double quotes)";
        return;
    }
    DesignParameters& parameters = read.parameters;
    parameters.tubeSizeText = tube.text;
    const std::pair<Value, float DesignParameters::*> numbers[] = {
        {kAllowance, &DesignParameters::elbowAllowanceMm},
        {kFrequency, &DesignParameters::centreFrequencyMHz},
        {kAspect, &DesignParameters::aspectRatio},
        {kMean, &DesignParameters::meanPerimeterRatio},
        {kDeviation, &DesignParameters::deviationPercent},
    };
    for (const auto& [value, field] : numbers) {
        parameters.*field = ReadNumberOption(kValueNames[value], *values[value], read.problem);
        if (!read.problem.empty()) {
            return;
        }
    }
    if (!parameters.RequirementsEntered()) {
        read.problem = "--frequency " + Quoted(*values[kFrequency]) +
                       ": must not be 0 (a frequency of 0 means no design)";
    }
}

}  // namespace

double DecimalOf(float value) {
    char text[32];
    const std::to_chars_result written = std::to_chars(std::begin(text), std::end(text), value);
    double decimal = 0.0;
    std::from_chars(text, written.ptr, decimal);
    return decimal;
}

// Appended to a string of its own: GCC 12 at -O3 takes "literal" + std::string for an
// overlapping copy (-Wrestrict), a known false alarm of its string inlining.
std::string Quoted(std::string_view text) {
    return std::string(1, '"').append(CutForMessage(text)).append(1, '"');
}

bool DesignArguments::Given(std::string_view name) const {
    return given.find(name) != given.end();
}

std::optional<std::string> DesignArguments::Value(std::string_view name) const {
    const auto found = given.find(name);
    if (found == given.end()) {
        return std::nullopt;
    }
    return found->second;
}

DesignArguments ReadDesignArguments(const std::vector<std::string>& arguments,
                                    const std::vector<CommandOption>& ownOptions) {
    DesignArguments read;
    DesignValues values;
    const auto noteProblem = [&read](std::string problem) {
        if (read.problem.empty()) {
            read.problem = std::move(problem);
        }
    };
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--help" || argument == "-h") {
            read.help = true;
            continue;
        }
        const std::optional<Value> designValue = FindDesignValue(argument);
        const CommandOption* own = designValue ? nullptr : FindOwnOption(ownOptions, argument);
        if (!designValue && own == nullptr) {
            noteProblem("unknown option " + Quoted(argument));
            continue;
        }
        const bool hasNext = index + 1 < arguments.size();
        if (own != nullptr && own->kind == OptionKind::kFlag) {
            read.given[own->name] = "";
            continue;
        }
        if (own != nullptr && own->kind == OptionKind::kOptionalValue) {
            const bool takesNext = hasNext && IsOneOf(own->words, arguments[index + 1]);
            read.given[own->name] = takesNext ? arguments[++index] : "";
            continue;
        }
        // A missing value must not take the next option with it.
        if (!hasNext || IsOptionWord(arguments[index + 1])) {
            noteProblem(argument + " needs a value");
            continue;
        }
        if (designValue) {
            values[*designValue] = arguments[++index];
        } else {
            read.given[own->name] = arguments[++index];
        }
    }
    if (read.help) {
        read.problem.clear();
        return read;
    }
    if (read.problem.empty()) {
        ConvertValues(values, read);
    }
    return read;
}

float ReadNumberOption(std::string_view option, const std::string& text, std::string& problem) {
    const NumberReading reading = ReadNumber(text);
    if (reading.outcome == NumberReading::Outcome::kRefused) {
        problem = std::string(option) + " " + Quoted(text) + ": not a number";
    } else if (reading.outcome == NumberReading::Outcome::kOverflow) {
        problem = std::string(option) + " " + Quoted(text) + ": too large (Overflow)";
    }
    return reading.value;
}

std::optional<FrequencySweep> ReadSweepOptions(const DesignArguments& arguments, float centreMHz,
                                               std::string& problem, int fewestPoints) {
    double spanPercent = kDefaultSpanPercent;
    int points = kDefaultSweepPoints;
    if (const std::optional<std::string> span = arguments.Value(kSpanOption.name)) {
        const float value = ReadNumberOption(kSpanOption.name, *span, problem);
        if (!problem.empty()) {
            return std::nullopt;
        }
        if (!(value >= kNarrowestSpanPercent && value < 100.0F)) {
            problem = "--span " + Quoted(*span) + ": must be from 0.01 to below 100 (percent)";
            return std::nullopt;
        }
        spanPercent = DecimalOf(value);
    }
    if (const std::optional<std::string> count = arguments.Value(kPointsOption.name)) {
        const float value = ReadNumberOption(kPointsOption.name, *count, problem);
        if (!problem.empty()) {
            return std::nullopt;
        }
        const bool oddWhole = std::floor(value) == value && std::fmod(value, 2.0F) == 1.0F;
        if (!(oddWhole && value >= static_cast<float>(fewestPoints) &&
              value <= static_cast<float>(kMostSweepPoints))) {
            problem = "--points " + Quoted(*count) + ": must be an odd whole number from " +
                      std::to_string(fewestPoints) + " to " + std::to_string(kMostSweepPoints) +
                      " (the centre is the middle point)";
            return std::nullopt;
        }
        points = static_cast<int>(value);
    }
    return CentredSweep(DecimalOf(centreMHz), spanPercent, points);
}

std::optional<TwistSense> ReadSenseOption(const DesignArguments& arguments, std::string& problem) {
    const std::optional<std::string> sense = arguments.Value(kSenseOption.name);
    if (!sense || *sense == "rhcp") {
        return TwistSense::kRightHand;
    }
    if (*sense == "lhcp") {
        return TwistSense::kLeftHand;
    }
    problem = "--sense " + Quoted(*sense) + ": must be rhcp or lhcp";
    return std::nullopt;
}

}  // namespace loopcalc
