// How long nec2c takes on a model, worked out before it runs: a large model may take minutes,
// and the check should say so and give it the time rather than kill it at a fixed limit.
#pragma once

#include <optional>

#include "simulation/ground.h"

namespace loopcalc {

// The seconds nec2c is expected to take for a model of this many segments at this many
// frequencies: the solve of the interaction matrix grows as the cube of the segments, once
// for each frequency. Calibrated on nec2c runs of our own models; a small model finishes
// in well under a second whatever this says.
double EstimatedNec2cSeconds(int segments, int frequencies);

// nec2c fills the interaction matrix over a Sommerfeld-Norton ground from its interpolation
// grid: 2 to 4 times its time in free space on our models. A perfect ground is an image of the
// wires and costs next to nothing more.
inline constexpr double kSommerfeldGroundSlowdown = 3.0;

// How many times EstimatedNec2cSeconds nec2c takes over this ground: 1 in free space and over a
// perfect ground.
double GroundSlowdown(const std::optional<GroundPlacement>& ground);

}  // namespace loopcalc
