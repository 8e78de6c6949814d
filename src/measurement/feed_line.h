// A sweep taken through a length of coax, moved to the far end where the feed is, and the
// reflection coefficient the fit compares.
#pragma once

#include <complex>

#include "measurement/measured_sweep.h"

namespace loopcalc {

// (z - z0) / (z + z0).
std::complex<double> ReflectionOf(std::complex<double> z, double z0);

// The reflection magnitude an SWR stands for: (SWR - 1) / (SWR + 1).
double ReflectionMagnitudeOfSwr(double swr);

// The sweep as it would have been measured at the far end of `line`: each impedance through
// the line equations, each SWR's reflection magnitude through the line's loss (a lossless line
// leaves an SWR as it is). A reflection that the loss would raise to 1 or above gives an
// infinite SWR and a warning.
MeasuredSweep MovedToFeed(const MeasuredSweep& sweep, const FeedLine& line);

}  // namespace loopcalc
