// The part of a sweep the fit looks at: the design's centre frequency +/-15 %.
#pragma once

#include <cstddef>
#include <string>

#include "measurement/measured_sweep.h"

namespace loopcalc {

inline constexpr double kMeasurementBandFraction = 0.15;
// Fewer points within the band than the model's interpolation takes cannot be fitted.
inline constexpr std::size_t kLeastPointsInBand = 4;

bool WithinMeasurementBand(double frequencyMHz, double centreMHz);

// How many of the sweep's points lie within the band.
std::size_t PointsWithinBand(const MeasuredSweep& sweep, double centreMHz);

// Empty, or the one line ("FILE: ...") saying that fewer than kLeastPointsInBand points lie
// within the band.
std::string MeasurementBandProblem(const MeasuredSweep& sweep, double centreMHz);

}  // namespace loopcalc
