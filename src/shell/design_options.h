// The arguments of the commands that work on one design (sheet, nec, check): the six values
// of `loopcalc sheet`, read as its prompts read them, and each command's own options.
//
// Usage:
//   const std::vector<CommandOption> own = {
//       {"--output", OptionKind::kValue},
//       {"--json", OptionKind::kFlag},
//       {"--tune", OptionKind::kOptionalValue, {"swr"}},
//   };
//   const DesignArguments read = ReadDesignArguments(arguments, own);
//   if (read.help) { ...usage on stdout, exit 0 }
//   if (!read.problem.empty()) { ...one line on stderr, exit 2 }
//   read.parameters          the six values
//   read.Given("--json")     whether the option was given
//   read.Value("--output")   its value (the last one given), or nullopt when not given
//   read.Value("--tune")     "" when given alone, "swr" when the word follows it
//   ReadSweepOptions(read, read.parameters.centreFrequencyMHz, problem)
//                            the frequency sweep of --span and --points
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/message_text.h"
#include "design/design_parameters.h"
#include "simulation/nec_model.h"

namespace loopcalc {

enum class OptionKind {
    kValue,          // always takes the next argument, whatever it is
    kFlag,           // takes none
    kOptionalValue,  // takes the next argument only when it is one of the option's words
};

struct CommandOption {
    std::string name;  // with its dashes: "--output"
    OptionKind kind = OptionKind::kValue;
    std::vector<std::string> words;  // kOptionalValue: the values it accepts
};

struct DesignArguments {
    DesignParameters parameters;
    std::map<std::string, std::string, std::less<>> given;  // own options: name to value
    bool help = false;
    std::string problem;  // one line naming the option and what is wrong with it

    bool Given(std::string_view name) const;
    std::optional<std::string> Value(std::string_view name) const;
};

// Reads the arguments after the command's word. --help (or -h) anywhere wins over any
// problem. Otherwise the first problem found is kept: an unknown option, a value missing
// (at the end, or where the next word starts with "--", which is never a value), one of the
// six missing, a tube text or a number the prompt would refuse, or a
// frequency of 0. An option given twice keeps its last value.
DesignArguments ReadDesignArguments(const std::vector<std::string>& arguments,
                                    const std::vector<CommandOption>& ownOptions);

// The text in double quotes, as the commands' messages show a value given: "--points \"40\"".
// A text longer than kLongestQuotedValue bytes is cut there (CutForMessage) and ends in "..."
// inside the quotes.
std::string Quoted(std::string_view text);

// The number a prompt reads from the text; on refusal `problem` says why, naming the option.
float ReadNumberOption(std::string_view option, const std::string& text, std::string& problem);

// The decimal that a single-precision value stands for: 145.9 rather than 145.899994, the
// nearest single to it.
double DecimalOf(float value);

// --span PERCENT and --points N: the frequencies from centre less to centre plus PERCENT of it
// (the centre the decimal the single-precision value stands for: 145.9, not 145.899994),
// equally spaced, an odd number of them so that the centre is one (one point: the centre
// alone). Defaults 10 % and 41 points. PERCENT from kNarrowestSpanPercent to below 100; N an
// odd whole number from `fewestPoints` to kMostSweepPoints. nullopt with `problem` set when a
// value is refused.
inline constexpr double kDefaultSpanPercent = 10.0;
inline constexpr int kDefaultSweepPoints = 41;
inline constexpr int kMostSweepPoints = 401;
inline constexpr float kNarrowestSpanPercent = 0.01F;
inline const CommandOption kSpanOption{"--span", OptionKind::kValue, {}};
inline const CommandOption kPointsOption{"--points", OptionKind::kValue, {}};
std::optional<FrequencySweep> ReadSweepOptions(const DesignArguments& arguments, float centreMHz,
                                               std::string& problem, int fewestPoints = 1);

// --sense rhcp|lhcp (default rhcp).
inline const CommandOption kSenseOption{"--sense", OptionKind::kValue, {}};
std::optional<TwistSense> ReadSenseOption(const DesignArguments& arguments, std::string& problem);

}  // namespace loopcalc
