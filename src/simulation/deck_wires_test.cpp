/*
 * Checks PointsMm on a wire of three points: 0.5 must become 500, -0.25 become -250 and -1.5
 * become -1500, in the order given.
 */
#include "simulation/deck_wires.h"

#include <gtest/gtest.h>

namespace loopcalc {
namespace {

TEST(DeckWiresTest, AWiresPointsAreGivenInMillimetresInOrder) {
    ModelWire wire;
    wire.points = {{0.0, 0.0, 0.0}, {0.5, 0.0, 0.0}, {0.5, -0.25, -1.5}};
    const std::vector<DeckPoint> points = PointsMm(wire);
    ASSERT_EQ(points.size(), 3U);
    EXPECT_DOUBLE_EQ(points[1].x, 500.0);
    EXPECT_DOUBLE_EQ(points[2].y, -250.0);
    EXPECT_DOUBLE_EQ(points[2].z, -1500.0);
}

}  // namespace
}  // namespace loopcalc
