// How long nec2c takes on a model, worked out before it runs: a large model may take minutes,
// and the check should say so and give it the time rather than kill it at a fixed limit.
#pragma once

#include <optional>

#include "simulation/ground.h"

namespace loopcalc {

// The seconds nec2c is expected to take for a model of this many segments at this many
// frequencies, in free space or over `ground`. NEC-2 solves each frequency on its own: a fixed
// cost (reading the deck, the pattern's output), the fill of the interaction matrix, which
// grows as the square of the segments and over a Sommerfeld-Norton ground comes from its
// interpolation grid at more than twice the cost, and its solve, which grows as their cube.
// A perfect ground is an image of the wires and costs next to nothing more. Calibrated on
// nec2c runs of our own models; within 1.25x of each of them.
double EstimatedNec2cSeconds(int segments, int frequencies,
                             const std::optional<GroundPlacement>& ground);

// A batch of nec2c runs of one model's size: `runs` decks, `sideBySide` of them at once (a
// free slot takes the next deck), the largest of `frequenciesARun` frequencies; no runs at all
// leave the program's own work alone.
struct EngineBatchShape {
    int runs = 1;
    int sideBySide = 1;
    int frequenciesARun = 1;
};

// The wall-clock seconds of a whole check or survey that runs this batch: the program's own
// work, and the batch's rounds, each as long as its largest run, runs side by side slowing
// one another down.
double EstimatedBatchSeconds(int segments, const EngineBatchShape& batch,
                             const std::optional<GroundPlacement>& ground);

}  // namespace loopcalc
