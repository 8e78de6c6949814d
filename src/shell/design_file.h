// --design FILE|-: the design that one of the program's JSON outputs holds, as the options it
// stands for. The design is the object's "design" (the sheet's, the check's, the height survey's,
// the optimiser's chosen one), or for the fit's the rebuild's; with it its build. Each number
// is given as the text it is written with, so that it reads as that text typed at a prompt
// does, and the tube as the text that a prompt reads as the tube's text.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "simulation/json_reading.h"

namespace loopcalc {

// A design file longer than this is no output of the program.
inline constexpr std::size_t kMaxDesignFileBytes = 4'000'000;

// The options (--tube to --deviation and the build's) that the JSON gives, by name; or why it
// gives none: "holds no design: ...".
std::string DesignOptionsOf(const json::Value& root,
                            std::vector<std::pair<std::string, std::string>>& options);

// The same for the file at `path` (standard input for "-"): also "cannot be read: REASON" and
// "not JSON: line L, column C: ...". The OptionSupply of --design.
std::string DesignFileOptions(const std::string& path,
                              std::vector<std::pair<std::string, std::string>>& options);

// The lines of --design in a command's --help.
std::string DesignOptionHelp();

}  // namespace loopcalc
