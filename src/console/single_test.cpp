/*
 * Checks RoundToSingle at the edges of the single range: which neighbour a tie takes, what becomes
 * of tiny values, and where overflow begins.
 */
#include "console/single.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "console/run_time_error.h"

namespace loopcalc {
namespace {

// From 2^24 on singles are 2 apart, so 16777217 and 16777219 are both ties, one going down and the
// other up.
TEST(SingleTest, RoundsOnceToNearestEven) {
    const struct {
        long double value;
        float single;
    } cases[] = {
        {1.0L / 3.0L, 1.0F / 3.0F},
        {16777217.0L, 16777216.0F},  // a tie goes to the even neighbour
        {16777219.0L, 16777220.0F},
        {-2180.31274L, -2180.31274F},
        {1E-50L, 0.0F},  // underflow is no error
        {1E-45L, std::numeric_limits<float>::denorm_min()},
        {3.4028235677973366E38L, std::numeric_limits<float>::max()},  // just below half way
    };
    for (const auto& rounding : cases) {
        EXPECT_EQ(RoundToSingle(rounding.value), rounding.single)
            << static_cast<double>(rounding.value);
    }
}

TEST(SingleTest, NonFiniteResultsRaiseOverflow) {
    // The largest single is 2^128 - 2^104. The first value is a tie between it and 2^128, and goes
    // to infinity.
    const long double cases[] = {
        std::ldexp(1.0L, 128) - std::ldexp(1.0L, 103),  // half way above the largest single
        -1E39L,
        1E4000L,
        std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::quiet_NaN(),
    };
    for (const long double value : cases) {
        try {
            RoundToSingle(value);
            ADD_FAILURE() << static_cast<double>(value) << " gave no error";
        } catch (const RunTimeError& failure) {
            EXPECT_EQ(failure.number, error::kOverflow);
        }
    }
}

}  // namespace
}  // namespace loopcalc
