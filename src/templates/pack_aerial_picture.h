// The assembled aerial for the pack's pictures, from the model's own wires.
#pragma once

#include <vector>

#include "simulation/deck_wires.h"
#include "simulation/nec_model.h"
#include "templates/template_pack.h"

namespace loopcalc {

// The model's wires of each loop (top halves, helix tubes, bottom tube and any bends' arcs)
// as tubes, by their roles; the elbows at the helix tubes' ends where the corners are sharp.
// The top halves are marked with their terminal: the coax centre on the kPlus halves (terminal
// C), the braid on the others. The source segment of a feed gap is no tube. `mastMm` 0 when no
// mast is given.
AerialPicture AerialPictureOf(const NecModel& model, double mastMm);

}  // namespace loopcalc
