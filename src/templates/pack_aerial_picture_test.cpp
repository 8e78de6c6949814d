#include "templates/pack_aerial_picture.h"

#include <gtest/gtest.h>

namespace loopcalc {
namespace {

TEST(PackAerialPictureTest, TheModelsWiresBecomeTubesWithElbowsAtTheHelixEnds) {
    DeckWires wires;
    for (int tag = 1; tag <= 10; ++tag) {
        wires[tag] = {{0.0, 0.0, -static_cast<double>(tag)}, {1.0, 2.0, -10.0 * tag}};
    }
    const AerialPicture picture =
        AerialPictureOf(wires, {{1, 1, 0.5}, {2, 5, -0.5}, {6, 30, -0.5}, {7, 40, 0.5}}, 40.0);
    ASSERT_EQ(picture.tubes.size(), 10U);
    for (std::size_t index = 0; index < picture.tubes.size(); ++index) {
        const int tag = static_cast<int>(index) + 1;
        SCOPED_TRACE(tag);
        EXPECT_EQ(picture.tubes[index].largeLoop, tag >= 6);
        EXPECT_EQ(picture.tubes[index].helix, tag == 3 || tag == 4 || tag == 8 || tag == 9);
        EXPECT_EQ(picture.tubes[index].points.size(), 2U);
        const FeedTerminal terminal = tag == 1 || tag == 7   ? FeedTerminal::kCoaxCentre
                                      : tag == 2 || tag == 6 ? FeedTerminal::kCoaxBraid
                                                             : FeedTerminal::kNone;
        EXPECT_EQ(picture.tubes[index].terminal, terminal);
    }
    ASSERT_EQ(picture.elbows.size(), 8U);
    EXPECT_DOUBLE_EQ(picture.elbows[0].z, -3.0);
    EXPECT_DOUBLE_EQ(picture.elbows[1].z, -30.0);
    EXPECT_DOUBLE_EQ(picture.elbows[7].z, -90.0);
    EXPECT_DOUBLE_EQ(picture.lowestMm, -100.0);
    EXPECT_DOUBLE_EQ(picture.mastDiameterMm, 40.0);
}

}  // namespace
}  // namespace loopcalc
