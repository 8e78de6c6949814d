#include "simulation/helix_tube_shape.h"

#include <cmath>

namespace loopcalc {

std::optional<HelixTubeShape> ShapeOfHelixTube(const std::vector<DeckPoint>& points,
                                               double cutInsetMm) {
    if (points.size() < 3) {
        return std::nullopt;
    }
    const DeckPoint& top = points.front();
    const DeckPoint& bottom = points.back();
    const DeckPoint& middle = points[points.size() / 2];
    const double radius = std::hypot(top.x, top.y);
    const double height = top.z - bottom.z;
    // The turn from the top to the middle point, anticlockwise seen from above positive,
    // tells the hand; the whole turn is the angle between the two ends.
    const double toMiddle =
        std::atan2(top.x * middle.y - top.y * middle.x, top.x * middle.x + top.y * middle.y);
    const double turn = std::abs(
        std::atan2(top.x * bottom.y - top.y * bottom.x, top.x * bottom.x + top.y * bottom.y));
    if (!(radius > 0.0) || !(height > 0.0) || toMiddle == 0.0) {
        return std::nullopt;
    }
    HelixTubeShape shape;
    shape.leftHand = toMiddle > 0.0;
    // Facing the middle from the axis, the right hand points a quarter turn clockwise.
    const double facing = std::atan2(middle.y, middle.x);
    const double rightX = std::sin(facing);
    const double rightY = -std::cos(facing);
    shape.rightEndRises = top.x * rightX + top.y * rightY > 0.0;
    // Along the helix both cut ends are the inset's share of its length in from the ends.
    const double length = std::hypot(height, turn * radius);
    const double kept = 1.0 - 2.0 * cutInsetMm / length;
    shape.cutEndsApartMm = std::hypot(2.0 * radius * std::sin(turn * kept / 2.0), height * kept);
    shape.radiusMm = radius;
    shape.heightMm = height;
    shape.turnRad = turn;
    return shape;
}

}  // namespace loopcalc
