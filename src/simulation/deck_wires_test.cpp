/*
 * Gives WiresOfDeck small literal decks and checks the points of each tag, and that broken cards
 * add nothing.
 */
#include "simulation/deck_wires.h"

#include <gtest/gtest.h>

namespace loopcalc {
namespace {

TEST(DeckWiresTest, EachTagsCardsMakeOnePolylineInMillimetres) {
    const DeckWires wires = WiresOfDeck(
        "CM GW 9 1 0 0 0 1 1 1 0.001 in a comment\n"
        "CE\n"
        "GW 1 1 0 0 0 0.5 0 0 0.005\n"
        "GW 2 1 0 0 0 0 -0.25 0 0.005\n"
        "GW 1 1 0.5 0 0 0.5 0 -1.5 0.005\n"
        "GE 0\n"
        "EX 0 1 1 0 1 0\n");
    // Tag 9 stands on a CM card, so only tags 1 and 2 count.
    ASSERT_EQ(wires.size(), 2U);
    const std::vector<DeckPoint>& first = wires.at(1);
    ASSERT_EQ(first.size(), 3U);
    EXPECT_DOUBLE_EQ(first[0].x, 0.0);
    EXPECT_DOUBLE_EQ(first[1].x, 500.0);
    EXPECT_DOUBLE_EQ(first[2].x, 500.0);
    EXPECT_DOUBLE_EQ(first[2].z, -1500.0);
    ASSERT_EQ(wires.at(2).size(), 2U);
    EXPECT_DOUBLE_EQ(wires.at(2)[1].y, -250.0);
}

TEST(DeckWiresTest, ACardCutShortIsNoWire) {
    // The first card ends after five of its six coordinates, the second has no number for its tag.
    EXPECT_TRUE(WiresOfDeck("GW 1 1 0 0 0 0.5 0\nGW x 1 0 0 0 1 1 1 0.1\n").empty());
}

}  // namespace
}  // namespace loopcalc
