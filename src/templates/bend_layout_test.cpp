#include "templates/bend_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace loopcalc {
namespace {

// Arcs of every kind: the sample's loops, a 22 mm loop for 50.2 MHz, a short shallow arc
// whose ends stand high, and one of more than half a turn.
const struct {
    const char* name;
    double radius;
    double helixLength;
} kArcs[] = {
    {"sample, small loop", 340.1801, 768.7253}, {"sample, large loop", 363.18, 820.6996},
    {"22 mm, large loop", 994.766, 2247.932},   {"shallow", 1000.0, 100.0},
    {"past half a turn", 100.0, 500.0},
};

TEST(BendLayoutTest, TheDrawingHoldsItsContentFromItsTopEdge) {
    for (const auto& arc : kArcs) {
        SCOPED_TRACE(arc.name);
        const BendLayout layout = LayOutBend(arc.radius, arc.helixLength);
        ASSERT_FALSE(layout.content.empty());
        double highest = layout.height;
        for (const ContentBox& box : layout.content) {
            EXPECT_GE(box.left, -1e-9);
            EXPECT_LE(box.right, layout.width + 1e-9);
            EXPECT_GE(box.top, -1e-9);
            EXPECT_LE(box.bottom, layout.height + 1e-9);
            highest = std::min(highest, box.top);
        }
        EXPECT_NEAR(highest, 0.0, 1e-9);
        // The arc's middle has the room of its ticks and numbers above it.
        EXPECT_GE(layout.centreY - layout.radius, 13.0);
        // The chord and the notes moved with the arc.
        EXPECT_NEAR(layout.chordY - layout.centreY, -arc.radius * std::cos(layout.half), 1e-9);
        EXPECT_GE(layout.notesTop, 0.0);
    }
}

// Along its middle the arc carries ticks and numbers only: the drawing begins just above
// them, not as far out as the elbow labels at the arc's ends stand.
TEST(BendLayoutTest, AnArcWithLowEndsBeginsAboveItsNumbers) {
    const BendLayout layout = LayOutBend(340.1801, 768.7253);
    EXPECT_NEAR(layout.centreY - layout.radius, 14.0, 1e-6);
    EXPECT_NEAR(layout.height, 217.3, 0.05);
    // A shallow arc's ends stand as high as its middle: their labels set the top.
    const BendLayout shallow = LayOutBend(1000.0, 100.0);
    EXPECT_GT(shallow.centreY - shallow.radius, 14.0);
}

}  // namespace
}  // namespace loopcalc
