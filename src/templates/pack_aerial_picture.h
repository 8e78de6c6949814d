// The assembled aerial for the pack's pictures, from the model's own wires.
#pragma once

#include <vector>

#include "simulation/deck_wires.h"
#include "simulation/nec_model.h"
#include "templates/template_pack.h"

namespace loopcalc {

// Each loop's five wires (its two top halves, two helix tubes and bottom tube, the small
// loop's from tag 1, the large loop's from 6) as tubes; the elbows at the helix tubes' ends.
// The top halves the feed drives are marked with their terminal: the coax centre on the
// sources of +V/2, the braid on the others. `mastMm` 0 when no mast is given.
AerialPicture AerialPictureOf(const DeckWires& wires, const std::vector<FeedSource>& feed,
                              double mastMm);

}  // namespace loopcalc
