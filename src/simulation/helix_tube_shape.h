// A helix tube of the model as the builder forms and checks it: which way it twists, which
// end of the bent tube rises, and how far apart its cut ends stand once it is bent.
#pragma once

#include <optional>

#include "simulation/deck_wires.h"

namespace loopcalc {

struct HelixTubeShape {
    // Going down, the tube turns anticlockwise seen from above: a left-hand helix.
    bool leftHand = false;
    // Seen from the axis, facing the tube's middle, its right-hand end is the higher one.
    bool rightEndRises = false;
    // The straight distance between the tube's two cut ends, each `cutInsetMm` along the
    // helix from its end (the elbow centre), in mm.
    double cutEndsApartMm = 0.0;
    // The helix itself: its radius, the height it falls and the turn it makes (radians).
    double radiusMm = 0.0;
    double heightMm = 0.0;
    double turnRad = 0.0;
};

// The shape of a helix wire's points (in mm), a part of a turn of a helix round the z axis from
// its top end down; nullopt when they make no such wire.
std::optional<HelixTubeShape> ShapeOfHelixTube(const std::vector<DeckPoint>& points,
                                               double cutInsetMm);

}  // namespace loopcalc
