// The Touchstone formats: version 1.x (.s1p, .s2p) and version 2.0, one- or two-port.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "measurement/measurement_text.h"

namespace loopcalc {

// The port count a name's extension gives (".s1p" 1, ".S2P" 2, ...), 0 for any other name.
int TouchstonePortsOfName(std::string_view name);

// True when the line is an option line: "#" and the words Touchstone gives one ("# MHz S RI R
// 50"), none of them needed.
bool IsOptionLine(std::string_view line);

// The sweep of the one-port, or the S11 of the two-port; on refusal nothing and the problem.
// The points are as the file lists them: their order and count are the caller's to check.
std::optional<NumberedSweep> ReadTouchstoneLines(const std::vector<MeasurementLine>& lines,
                                                 std::string_view name, std::string& problem);

}  // namespace loopcalc
