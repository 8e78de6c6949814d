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

// The sweep in the file at `path`; on refusal nothing, and `problem` is one line,
// "FILE:LINE: what is wrong" (or "FILE: what is wrong" where no one line is at fault).
std::optional<MeasuredSweep> ReadMeasurementFile(const std::string& path, std::string& problem);

// The same for text already read; `name` stands for the file in the sweep and in problems,
// and its extension (.s1p, .s2p) says a Touchstone file's port count.
std::optional<MeasuredSweep> ReadMeasurementText(std::string_view text, std::string_view name,
                                                 std::string& problem);

}  // namespace loopcalc
