// How long nec2c takes on a model, worked out before it runs: a large model may take minutes,
// and the check should say so and give it the time rather than kill it at a fixed limit.
#pragma once

namespace loopcalc {

// The seconds nec2c is expected to take for a model of this many segments at this many
// frequencies: the solve of the interaction matrix grows as the cube of the segments, once
// for each frequency. Calibrated on nec2c runs of our own models; a small model finishes
// in well under a second whatever this says.
double EstimatedNec2cSeconds(int segments, int frequencies);

}  // namespace loopcalc
