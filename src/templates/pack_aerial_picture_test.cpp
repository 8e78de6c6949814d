/*
 * Checks how a model's wires turn into picture tubes, first with sharp corners, then with an arc
 * and a source wire added. Both tests start from the same ten-wire model, whose depths grow with
 * the wire's tag, so the expected heights can be worked out from the tag.
 */
#include "templates/pack_aerial_picture.h"

#include <gtest/gtest.h>

namespace loopcalc {
namespace {

// Ten wires in the roles of a sharp-cornered model's (each loop's top halves, helix tubes and
// bottom tube), in metres, the index-th from z -index mm to -10 x index mm.
NecModel RoleModel() {
    NecModel model;
    const WirePart parts[] = {WirePart::kTopHalf, WirePart::kTopHalf, WirePart::kHelix,
                              WirePart::kHelix, WirePart::kBottom};
    for (int index = 1; index <= 10; ++index) {
        // The five roles repeat for the second loop: index 6 gives place 0 again, a top half, and
        // index 8 gives place 2, a helix.
        const int place = (index - 1) % 5;
        ModelWire wire;
        wire.tag = index;
        wire.role = {parts[place], index > 5 ? ModelLoop::kLarge : ModelLoop::kSmall,
                     place == 1 || place == 3 ? LoopHalf::kMinus : LoopHalf::kPlus, Corner::kTop};
        // Wire 3 runs from -0.003 m to -0.03 m, which the picture holds as -3 and -30.
        wire.points = {{0.0, 0.0, -0.001 * index}, {0.001, 0.002, -0.01 * index}};
        model.wires.push_back(wire);
    }
    return model;
}

TEST(PackAerialPictureTest, TheModelsWiresBecomeTubesByTheirRolesWithElbowsAtTheHelixEnds) {
    const AerialPicture picture = AerialPictureOf(RoleModel(), 40.0);
    ASSERT_EQ(picture.tubes.size(), 10U);
    for (std::size_t index = 0; index < picture.tubes.size(); ++index) {
        const int tag = static_cast<int>(index) + 1;
        SCOPED_TRACE(tag);
        EXPECT_EQ(picture.tubes[index].largeLoop, tag >= 6);
        EXPECT_EQ(picture.tubes[index].helix, tag == 3 || tag == 4 || tag == 8 || tag == 9);
        EXPECT_EQ(picture.tubes[index].points.size(), 2U);
        const FeedTerminal terminal = tag == 1 || tag == 6   ? FeedTerminal::kCoaxCentre
                                      : tag == 2 || tag == 7 ? FeedTerminal::kCoaxBraid
                                                             : FeedTerminal::kNone;
        EXPECT_EQ(picture.tubes[index].terminal, terminal);
    }
    // Four helix tubes with two ends each, in wire order: elbows 0 and 1 are wire 3's ends, and
    // elbow 7 is the far end of wire 9.
    ASSERT_EQ(picture.elbows.size(), 8U);
    EXPECT_NEAR(picture.elbows[0].z, -3.0, 1e-12);
    EXPECT_NEAR(picture.elbows[1].z, -30.0, 1e-12);
    EXPECT_NEAR(picture.elbows[7].z, -90.0, 1e-12);
    // The far end of wire 10, at -0.1 m.
    EXPECT_NEAR(picture.lowestMm, -100.0, 1e-12);
    EXPECT_DOUBLE_EQ(picture.mastDiameterMm, 40.0);
}

// Bent corners have no elbows, and a feed gap's source segment is no tube.
TEST(PackAerialPictureTest, ArcsAreTubesWithoutElbowsAndTheSourceIsNoTube) {
    NecModel model = RoleModel();
    ModelWire arc;
    arc.role = {WirePart::kCornerArc, ModelLoop::kSmall, LoopHalf::kPlus, Corner::kTop};
    arc.points = {{0.1, 0.0, 0.0}, {0.11, 0.0, -0.01}};
    ModelWire source;
    source.role = {WirePart::kSource, ModelLoop::kSmall, LoopHalf::kPlus, Corner::kTop};
    source.points = {{-0.01, 0.0, 0.0}, {0.01, 0.0, 0.0}};
    // The arc follows the helix wires, so the elbows vanish only if arcs are looked for before
    // tubes are built.
    model.wires.push_back(arc);
    model.wires.push_back(source);
    const AerialPicture picture = AerialPictureOf(model, 0.0);
    // Ten role wires plus the arc.
    EXPECT_EQ(picture.tubes.size(), 11U);
    EXPECT_TRUE(picture.elbows.empty());
}

}  // namespace
}  // namespace loopcalc
