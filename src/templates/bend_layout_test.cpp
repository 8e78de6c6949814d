#include "templates/bend_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "templates/pack_helix_bend.h"

namespace loopcalc {
namespace {

constexpr double kPi = std::numbers::pi;

// Bends of every kind: the sample's loops, a 22 mm loop for 50.2 MHz, and a flat loop whose
// bend's centre falls inside the drawing.
const struct {
    const char* name;
    double radius;
    double height;
    double formedRadius;
    double helixLength;
} kBends[] = {
    {"sample, small loop", 179.79925, 521.4178, 340.1801, 768.7253},
    {"sample, large loop", 191.9556, 556.6713, 363.18, 820.6996},
    {"22 mm, large loop", 525.77, 1525.0, 994.766, 2247.932},
    {"flat, 435 MHz", 60.2, 30.1, 61.7, 192.0},
};

BendTemplate BendOf(const auto& item, bool rightRises) {
    BendTemplate bend;
    bend.tube = BentHelixTube(item.radius, item.height, kPi, rightRises, 2.0);
    bend.curvatureRadiusMm = HelixCurvatureRadiusMm(item.radius, item.height, kPi);
    bend.formedRadiusMm = item.formedRadius;
    bend.helixLengthMm = item.helixLength;
    bend.rightEndRises = rightRises;
    return bend;
}

double Distance(const ContentBox& box, double x, double y) {
    const double dx = std::max({box.left - x, 0.0, x - box.right});
    const double dy = std::max({box.top - y, 0.0, y - box.bottom});
    return std::hypot(dx, dy);
}

// The drawing holds its content from its top edge; the side view and the notes keep clear of
// each other, of the tube's red line and of the sheet's dashed arc.
TEST(BendLayoutTest, TheBlocksKeepClearOfTheLinesAndOfEachOther) {
    for (const auto& item : kBends) {
        for (const bool rightRises : {false, true}) {
            SCOPED_TRACE(std::string(item.name) + (rightRises ? ", right rises" : ""));
            const BendTemplate bend = BendOf(item, rightRises);
            const BendLayout layout = LayOutBend(bend);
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
            const ContentBox side{layout.sideLeft, layout.sideTop,
                                  layout.sideLeft + layout.sideWidth,
                                  layout.sideTop + layout.sideHeight};
            const ContentBox notes{layout.notesLeft, layout.notesTop,
                                   layout.secondNotesLeft + kBendNotesWidthMm,
                                   layout.notesTop + kBendNotesHeightMm};
            EXPECT_TRUE(side.bottom <= notes.top || notes.bottom <= side.top ||
                        side.right <= notes.left || notes.right <= side.left);
            for (const std::vector<BendPoint>& line : {bend.tube, SheetRuleArc(bend, 1.0)}) {
                for (const BendPoint& point : line) {
                    double x = 0.0;
                    double y = 0.0;
                    layout.At(point, x, y);
                    EXPECT_GT(Distance(side, x, y), 5.0) << x << ", " << y;
                    EXPECT_GT(Distance(notes, x, y), 5.0) << x << ", " << y;
                }
            }
            // The side view is as wide as the tube reaches from its middle, and as high as
            // its ends stand out.
            EXPECT_NEAR(layout.sideWidth - 8.0, std::abs(bend.tube.back().acrossMm), 1e-9);
            EXPECT_NEAR(layout.centreY - layout.middleY, bend.curvatureRadiusMm, 1e-9);
        }
    }
}

// Where the bend's centre lies on the drawing it is marked; else the stub says it lies
// beyond.
TEST(BendLayoutTest, ACentreOnTheDrawingIsMarkedThere) {
    EXPECT_FALSE(LayOutBend(BendOf(kBends[0], true)).centreInside);
    const BendLayout flat = LayOutBend(BendOf(kBends[3], true));
    EXPECT_TRUE(flat.centreInside);
    EXPECT_LT(flat.centreY, flat.height);
}

}  // namespace
}  // namespace loopcalc
