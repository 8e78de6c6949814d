#include "simulation/segment_grading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace loopcalc {
namespace {

std::vector<double> Lengths(const std::vector<double>& ends) {
    std::vector<double> lengths;
    for (std::size_t index = 0; index + 1 < ends.size(); ++index) {
        lengths.push_back(ends[index + 1] - ends[index]);
    }
    return lengths;
}

TEST(SegmentGradingTest, LengthsGrowGentlyFromEachEndAndStayUnderTheLongest) {
    const struct {
        double length, first, last, longest;
    } cases[] = {
        {1.0, 0.05, 0.05, 0.05},    // uniform
        {1.0, 0.001, 0.05, 0.05},   // a short source segment's neighbour
        {1.0, 0.05, 0.002, 0.05},   // short at the far end
        {0.3, 0.001, 0.001, 0.05},  // short at both ends, the middle never reaches the longest
        {0.04, 0.02, 0.02, 0.05},   // a wire shorter than one longest segment
        {10.0, 0.0001, 0.3, 0.3},   // a long ramp
        {0.0477, 0.042, 0.0448, 0.0495},  // hardly longer than its ends want: one segment
    };
    for (const auto& item : cases) {
        const std::vector<double> ends =
            GradedSegmentEnds(item.length, item.first, item.last, item.longest);
        ASSERT_GE(ends.size(), 2U);
        EXPECT_EQ(ends.front(), 0.0);
        EXPECT_EQ(ends.back(), item.length);
        const std::vector<double> lengths = Lengths(ends);
        for (std::size_t index = 0; index < lengths.size(); ++index) {
            EXPECT_GT(lengths[index], 0.0) << item.length << " segment " << index;
            EXPECT_LE(lengths[index], item.longest * (1.0 + 1e-9)) << item.length;
            if (index > 0) {
                const double step = lengths[index] / lengths[index - 1];
                EXPECT_LE(std::max(step, 1.0 / step), kMostSegmentGrowth * (1.0 + 1e-6))
                    << item.length << " segment " << index;
            }
        }
        // The end segments match what the neighbours there asked for, within one growth step.
        EXPECT_LE(lengths.front(), item.first * kMostSegmentGrowth) << item.length;
        EXPECT_GE(lengths.front(), item.first / kMostSegmentGrowth) << item.length;
        EXPECT_LE(lengths.back(), item.last * kMostSegmentGrowth) << item.length;
        EXPECT_GE(lengths.back(), item.last / kMostSegmentGrowth) << item.length;
    }
}

TEST(SegmentGradingTest, NoMoreSegmentsThanTheLongestLengthNeeds) {
    // Uniform ends: the fewest segments no longer than the longest, all of one length.
    const std::vector<double> lengths = Lengths(GradedSegmentEnds(1.0, 0.3, 0.3, 0.3));
    ASSERT_EQ(lengths.size(), 4U);
    for (double length : lengths) {
        EXPECT_NEAR(length, 0.25, 1e-9);
    }
}

}  // namespace
}  // namespace loopcalc
