/*
 * Checks the three helpers that feed the page: the count of tube lengths, the naming of a half's
 * direction, and the sorting of halves onto terminals. The wording put together by FeedPageOf is
 * not exercised here. Each test builds its own input, so their order does not matter.
 */
#include "templates/pack_feed_page.h"

#include <gtest/gtest.h>

namespace loopcalc {
namespace {

// Whole 3 m lengths for the cut lengths and a tenth more.
TEST(PackFeedPageTest, TubeIsBoughtInWholeStandardLengthsWithATenthToSpare) {
    // The pairs 2727/2728 and 5454/5455 straddle the steps: with a tenth added they come to
    // 2999.7/3000.8 and 5999.4/6000.5 mm.
    const struct {
        double cutMm;
        int lengths;
    } cases[] = {
        {1.0, 1}, {2727.0, 1}, {2728.0, 2}, {4590.0, 2}, {5454.0, 2}, {5455.0, 3},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(StandardLengthsToBuy(item.cutMm), item.lengths) << item.cutMm;
    }
}

TEST(PackFeedPageTest, AHalfTubeIsNamedByTheAxisItRunsAlong) {
    EXPECT_EQ(DirectionOfHalf({{0, 0, 0}, {179.8, 0.0, 0}}), "+x");
    // The stray 0.001 must not sway the choice of axis.
    EXPECT_EQ(DirectionOfHalf({{0, 0, 0}, {-179.8, 0.001, 0}}), "-x");
    EXPECT_EQ(DirectionOfHalf({{0, 0, 0}, {0.0, 191.9, 0}}), "+y");
    EXPECT_EQ(DirectionOfHalf({{0, 0, 0}, {1e-9, -191.9, 0}}), "-y");
}

// The kPlus top halves take the centre, the kMinus ones the braid, wherever they point.
TEST(PackFeedPageTest, TheCentreTakesTheHalvesOfTerminalC) {
    NecModel model;
    const auto half = [](ModelLoop loop, LoopHalf side, ModelPoint end) {
        return ModelWire{0, {WirePart::kTopHalf, loop, side, Corner::kTop}, 0.001, {{}, end}};
    };
    // The large loop's minus half comes before its plus half, so sorting by position would fail.
    model.wires = {half(ModelLoop::kSmall, LoopHalf::kPlus, {0.1, 0, 0}),
                   half(ModelLoop::kSmall, LoopHalf::kMinus, {-0.1, 0, 0}),
                   half(ModelLoop::kLarge, LoopHalf::kMinus, {0, 0.11, 0}),
                   half(ModelLoop::kLarge, LoopHalf::kPlus, {0, -0.11, 0})};
    const std::optional<FeedTerminals> terminals = TerminalsOfFeed(model);
    ASSERT_TRUE(terminals.has_value());
    EXPECT_EQ(terminals->centreWords,
              "Coax centre: the small loop's top half on +x and the large loop's top half on -y");
    EXPECT_EQ(terminals->braidWords,
              "Coax braid: the small loop's top half on -x and the large loop's top half on +y");
    // Drops the large loop's plus half, leaving one for the centre and two for the braid.
    model.wires.pop_back();
    EXPECT_FALSE(TerminalsOfFeed(model).has_value());
}

}  // namespace
}  // namespace loopcalc
