// The assembled aerial for the pack's pictures, from the model's own wires.
#pragma once

#include "simulation/deck_wires.h"
#include "templates/template_pack.h"

namespace loopcalc {

// Each loop's five wires (its two top halves, two helix tubes and bottom tube, the small
// loop's from tag 1, the large loop's from 6) as tubes; the elbows at the helix tubes' ends.
// `mastMm` 0 when no mast is given.
AerialPicture AerialPictureOf(const DeckWires& wires, double mastMm);

}  // namespace loopcalc
