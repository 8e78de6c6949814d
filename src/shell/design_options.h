// The values of the commands that work on one design, from the options they read: the six
// values of `loopcalc sheet`, read as its prompts read them, the sweep and the sense.
//
// Usage:
//   const DesignArguments read = ReadDesignArguments(arguments, CheckOptions());
//   if (read.help) { ...usage on stdout, exit 0 }
//   if (!read.problem.empty()) { ...one line on stderr, exit 2 }
//   read.parameters          the six values (those the command takes)
//   SweepOf(read, read.parameters.centreFrequencyMHz)
//                            the frequency sweep of --span and --points
#pragma once

#include <string>
#include <vector>

#include "design/design_parameters.h"
#include "shell/option_reader.h"
#include "shell/option_table.h"
#include "simulation/nec_model.h"

namespace loopcalc {

struct DesignArguments : OptionValues {
    DesignParameters parameters;
};

// The options read (see ReadOptions), and the design values among them once none is refused.
DesignArguments ReadDesignArguments(const std::vector<std::string>& arguments,
                                    const CommandOptions& command);

// The number of an option whose check has taken it.
float NumberOf(const OptionValues& read, const OptionDeclaration& option);

// The decimal that a single-precision value stands for: 145.9 rather than 145.899994, the
// nearest single to it.
double DecimalOf(float value);

// --span PERCENT and --points N: the frequencies from centre less to centre plus PERCENT of it
// (the centre the decimal the single-precision value stands for: 145.9, not 145.899994),
// equally spaced, an odd number of them so that the centre is one (one point: the centre
// alone). Defaults 10 % and 41 points.
FrequencySweep SweepOf(const OptionValues& read, float centreMHz);

// --sense rhcp|lhcp (default rhcp).
TwistSense SenseOf(const OptionValues& read);

}  // namespace loopcalc
