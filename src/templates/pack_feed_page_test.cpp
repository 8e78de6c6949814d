#include "templates/pack_feed_page.h"

#include <gtest/gtest.h>

namespace loopcalc {
namespace {

// Whole 3 m lengths for the cut lengths and a tenth more.
TEST(PackFeedPageTest, TubeIsBoughtInWholeStandardLengthsWithATenthToSpare) {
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
    EXPECT_EQ(DirectionOfHalf({{0, 0, 0}, {-179.8, 0.001, 0}}), "-x");
    EXPECT_EQ(DirectionOfHalf({{0, 0, 0}, {0.0, 191.9, 0}}), "+y");
    EXPECT_EQ(DirectionOfHalf({{0, 0, 0}, {1e-9, -191.9, 0}}), "-y");
}

// The terminal that drives +V/2 takes the centre, whichever wires it drives.
TEST(PackFeedPageTest, TheCentreTakesTheTerminalDrivenPositive) {
    NecModel model;
    model.feed = {{1, 1, 0.5}, {2, 9, -0.5}, {6, 50, -0.5}, {7, 60, 0.5}};
    DeckWires wires;
    wires[1] = {{0, 0, 0}, {100, 0, 0}};
    wires[2] = {{0, 0, 0}, {-100, 0, 0}};
    wires[6] = {{0, 0, 0}, {0, 110, 0}};
    wires[7] = {{0, 0, 0}, {0, -110, 0}};
    const std::optional<FeedTerminals> terminals = TerminalsOfFeed(model, wires);
    ASSERT_TRUE(terminals.has_value());
    EXPECT_EQ(terminals->centreWords,
              "Coax centre: the small loop's top half on +x and the large loop's top half on -y");
    EXPECT_EQ(terminals->braidWords,
              "Coax braid: the small loop's top half on -x and the large loop's top half on +y");
    model.feed.pop_back();
    EXPECT_FALSE(TerminalsOfFeed(model, wires).has_value());
}

}  // namespace
}  // namespace loopcalc
