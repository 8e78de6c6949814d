/*
 * Turns options that have been read and checked into the values the design commands calculate
 * with. ReadDesignArguments() fills the design parameters, and SweepOf() and SenseOf() read the
 * rest from the same options afterwards.
 */
#include "shell/design_options.h"

#include <charconv>

#include "console/number_reading.h"
#include "console/number_text.h"

namespace loopcalc {

// Goes by way of the shortest text, since widening a float keeps its binary error: 0.1F widened is
// 0.10000000149, but through "0.1" it becomes the double 0.1.
double DecimalOf(float value) {
    const std::string text = ShortestRoundTripText(value);
    double decimal = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), decimal);
    return decimal;
}

DesignArguments ReadDesignArguments(const std::vector<std::string>& arguments,
                                    const CommandOptions& command) {
    DesignArguments read;
    // Assigns the base part only; parameters keeps its defaults, also on the early return below.
    static_cast<OptionValues&>(read) = ReadOptions(arguments, command);
    if (read.help || read.version || !read.problem.empty()) {
        return read;
    }
    DesignParameters& parameters = read.parameters;
    if (std::optional<std::string> tube = read.As<std::string>(kTubeOption.name)) {
        parameters.tubeSizeText = std::move(*tube);
    }
    const std::pair<const OptionDeclaration*, float DesignParameters::*> numbers[] = {
        {&kAllowanceOption, &DesignParameters::elbowAllowanceMm},
        {&kFrequencyOption, &DesignParameters::centreFrequencyMHz},
        {&kAspectOption, &DesignParameters::aspectRatio},
        {&kMeanOption, &DesignParameters::meanPerimeterRatio},
        {&kDeviationOption, &DesignParameters::deviationPercent},
    };
    // An option without a single number leaves its field at the default.
    for (const auto& [option, field] : numbers) {
        // The optimiser's --aspect LO:HI is its own to read.
        if (const std::optional<float> number = read.As<float>(option->name)) {
            parameters.*field = *number;
        }
    }
    return read;
}

// An absent option gives 0, so SweepOf() asks Given() first; otherwise a missing --span would mean
// a span of 0, not the default.
float NumberOf(const OptionValues& read, const OptionDeclaration& option) {
    return read.As<float>(option.name).value_or(0.0F);
}

FrequencySweep SweepOf(const OptionValues& read, float centreMHz) {
    const double spanPercent =
        read.Given(kSpanOption.name) ? DecimalOf(NumberOf(read, kSpanOption)) : kDefaultSpanPercent;
    const int points = read.Given(kPointsOption.name)
                           ? static_cast<int>(NumberOf(read, kPointsOption))
                           : kDefaultSweepPoints;
    return CentredSweep(DecimalOf(centreMHz), spanPercent, points);
}

// Only the exact text "lhcp" selects the left hand; anything else gives the right.
TwistSense SenseOf(const OptionValues& read) {
    return read.Value(kSenseOption.name) == "lhcp" ? TwistSense::kLeftHand : TwistSense::kRightHand;
}

}  // namespace loopcalc
