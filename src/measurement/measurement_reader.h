// Reading the file an analyser's software wrote: a Touchstone one- or two-port (version 1.x or
// 2.0) or a text table of frequency with SWR, or with R and X.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "measurement/measured_sweep.h"

namespace loopcalc {

// Bounds that keep a mistaken file (a capture, a log) from being read whole.
inline constexpr std::size_t kMaxMeasurementBytes = 10'000'000;
inline constexpr std::size_t kMaxMeasurementPoints = 100'000;
// Fewer points cannot show the two loops' resonances apart.
inline constexpr std::size_t kMinMeasurementPoints = 11;
// Above this a reflection cannot come from a passive load: the analyser's calibration is off.
inline constexpr double kMostPlausibleReflection = 1.05;

// The path that stands for standard input, and the name it is given in the sweep and in
// problems.
inline constexpr const char* kStandardInputPath = "-";
inline constexpr const char* kStandardInputName = "standard input";

// The sweep in the file at `path` (standard input for kStandardInputPath); on refusal nothing,
// and `problem` is one line, "FILE:LINE: what is wrong" (or "FILE: what is wrong" where no one
// line is at fault), the file's name and words in it cut and written out as every message
// echoes them.
std::optional<MeasuredSweep> ReadMeasurementFile(const std::string& path, std::string& problem);

// The same for text already read (a UTF-8 byte-order mark before it skipped); `name` stands
// for the file in the sweep and in problems. The format is told by the text; the name's
// extension (.s1p, .s2p) says a Touchstone file's port count, and only for a file that begins
// with data, that it is one.
std::optional<MeasuredSweep> ReadMeasurementText(std::string_view text, std::string_view name,
                                                 std::string& problem);

}  // namespace loopcalc
