/*
 * Pins the exact wording and JSON layout of a build, including values left out and values given as
 * zero.
 */
#include "simulation/build_text.h"

#include <gtest/gtest.h>

namespace loopcalc {
namespace {

TEST(BuildTextTest, TheBuildIsNamedByTheValuesGivenAndNothingWithoutThem) {
    EXPECT_EQ(BuildText({}), "");
    // No permittivity is given here, so the 3 expected in the text is the default that
    // Permittivity() supplies.
    EXPECT_EQ(BuildText({.bendRadiusMm = 15.0, .insulationMm = 4.9, .feedGapMm = 20.0}),
              "corners bent to 15 mm radius, insulation 4.9 mm, permittivity 3, feed terminals "
              "20 mm apart");
    EXPECT_EQ(BuildText({.bendRadiusMm = 0.0, .feedGapMm = 0.0}), "sharp corners, a point feed");
}

TEST(BuildTextTest, TheJsonHasEveryKeyNullWhenNotGiven) {
    EXPECT_EQ(BuildJson({.insulationMm = 3.0, .permittivity = 2.3}, "  "),
              "{\n    \"bend_radius_mm\": null,\n    \"insulation_mm\": 3,\n"
              "    \"permittivity\": 2.3,\n    \"feed_gap_mm\": null\n  }");
}

}  // namespace
}  // namespace loopcalc
