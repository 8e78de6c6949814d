#include "shell/bent_lengths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <variant>

#include "design/sample_design.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

NecModel Built(const AerialBuild& build) {
    return std::get<NecModel>(BuildNecModel(SampleDesignParameters(), TwistSense::kRightHand,
                                            CentredSweep(137.5, 10.0, 41), std::nullopt, {},
                                            build));
}

// The sample's small loop, sharp: 2 x 179.799 mm of top half, 2 x 768.725 of helix and 359.598
// of bottom tube; 15 mm bends give up 15 mm of straight and of helix at each corner for a
// quarter circle of 23.6 mm.
TEST(BentLengthsTest, EachPartAndMarkIsTheModelsConductorInOrder) {
    const std::string text = BentLengthsText(Built({.bendRadiusMm = 15.0}), {.bendRadiusMm = 15.0});
    EXPECT_THAT(text, HasSubstr("the elbow allowance is not used"));
    EXPECT_THAT(text, HasSubstr("  Small loop, from the feed end of its top half on terminal C\n"
                                "    top half     164.8 mm    6.49 in\n"
                                "    bend 1        23.6 mm    0.93 in   164.8 to 188.4 mm, 6.49 "
                                "to 7.42 in\n"
                                "    helix        738.7 mm   29.08 in\n"));
    EXPECT_THAT(text, HasSubstr("    bottom       329.6 mm   12.98 in\n"));
    EXPECT_THAT(text, HasSubstr("    conductor   2230.9 mm   87.83 in\n"));
    EXPECT_THAT(text, Not(HasSubstr("insulation")));
}

TEST(BentLengthsTest, WithoutBendsOrGapThereAreNoLengthsAndInsulationIsInTheModel) {
    EXPECT_EQ(BentLengthsText(Built({}), {}), "");
    const std::string insulated =
        BentLengthsText(Built({.insulationMm = 12.0}), {.insulationMm = 12.0});
    EXPECT_THAT(insulated, Not(HasSubstr("Lengths")));
    EXPECT_THAT(insulated, HasSubstr("The insulation's effect is in the model, not in these "
                                     "lengths: loopcalc check,\noptimise and fit hold it."));
    // A gap alone: the top halves run to the terminals, the corners stay sharp.
    const std::string gapped = BentLengthsText(Built({.feedGapMm = 20.0}), {.feedGapMm = 20.0});
    EXPECT_THAT(gapped, HasSubstr("Lengths along"));
    EXPECT_THAT(gapped, Not(HasSubstr("bend 1")));
    EXPECT_THAT(gapped, Not(HasSubstr("elbow allowance")));
}

}  // namespace
}  // namespace loopcalc
