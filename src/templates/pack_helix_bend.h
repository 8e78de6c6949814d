// A helix tube of the model as it lies at the bench once bent: seen onto the plane it is bent
// in (the curve to lay it on) and from the side (how far each point stands out of that
// plane), 1:1.
#pragma once

#include <vector>

#include "simulation/deck_wires.h"
#include "templates/template_pack.h"

namespace loopcalc {

// The helix of radius `radiusMm` that falls `heightMm` over a turn of `turnRad`, from elbow
// centre to elbow centre, a point every `stepMm` or less along it. The plane is the one the
// tube is bent in at its middle (the osculating plane): across is to the right seen from the
// bend's centre, down towards the centre, both from the middle; the lift is out of that
// plane, the top end's side up. `rightEndRises`: the top end is the right-hand one.
std::vector<BendPoint> BentHelixTube(double radiusMm, double heightMm, double turnRad,
                                     bool rightEndRises, double stepMm);

// A point of the model (mm) in the same views as BentHelixTube gives the helix whose top end
// is `top` and which turns anticlockwise seen from above going down when `anticlockwise`.
BendPoint OnTheBench(const DeckPoint& point, const DeckPoint& top, double radiusMm, double heightMm,
                     double turnRad, bool anticlockwise, bool rightEndRises);

// The helix's radius of curvature, (a^2 + c^2) / a, a its radius and c its height per radian.
double HelixCurvatureRadiusMm(double radiusMm, double heightMm, double turnRad);

}  // namespace loopcalc
