/*
 * Pins the rounding of figures, the sign of a rounded zero and the dash shown for infinity and
 * NaN.
 */
#include "simulation/figure_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace loopcalc {
namespace {

TEST(FigureTextTest, FixedRoundsToTheDecimalsAndDropsTheSignOfZero) {
    EXPECT_EQ(Fixed(137.5, 3), "137.500");
    EXPECT_EQ(Fixed(-12.345, 1), "-12.3");
    EXPECT_EQ(Fixed(2.675, 0), "3");
    EXPECT_EQ(Fixed(-0.001, 2), "0.00");
    // Rounds to a nonzero digit, so the sign must stay.
    EXPECT_EQ(Fixed(-0.006, 2), "-0.01");
}

TEST(FigureTextTest, FixedShowsADashForNoNumber) {
    EXPECT_EQ(Fixed(std::numeric_limits<double>::infinity(), 2), "-");
    EXPECT_EQ(Fixed(std::numeric_limits<double>::quiet_NaN(), 2), "-");
}

}  // namespace
}  // namespace loopcalc
