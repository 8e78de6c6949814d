/*
 * Checks the design values, sweep and sense that come out of option texts against fixed numbers.
 * Most cases go through Read, which adds options to the sample design's arguments and expects no
 * problem.
 */
#include "shell/design_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/sample_design.h"

namespace loopcalc {
namespace {

// EXPECT_EQ is used because ASSERT_EQ cannot stand in a function that returns a value; after a
// refusal the test therefore goes on with unconverted parameters.
DesignArguments Read(const std::vector<std::string>& more, const CommandOptions& command) {
    const DesignArguments read = ReadDesignArguments(SampleDesignArguments(more), command);
    EXPECT_EQ(read.problem, "");
    return read;
}

TEST(DesignOptionsTest, TheSixValuesAsThePromptsReadThem) {
    const DesignArguments read = Read(
        {"--tube", "\"3/8, soft\"", "--allowance=1 000", "--deviation", "2.5D0"}, CheckOptions());
    // The quotes are dropped but keep the comma in the text. Below, "1 000" reads as 1000 across
    // its blank, and "2.5D0" as 2.5 with a D exponent.
    EXPECT_EQ(read.parameters.tubeSizeText, "3/8, soft");
    EXPECT_EQ(read.parameters.elbowAllowanceMm, 1000.0F);
    EXPECT_EQ(read.parameters.centreFrequencyMHz, 137.5F);
    EXPECT_EQ(read.parameters.aspectRatio, 1.45F);
    EXPECT_EQ(read.parameters.meanPerimeterRatio, 1.07F);
    EXPECT_EQ(read.parameters.deviationPercent, 2.5F);
}

// The optimiser's --aspect LO:HI is its own: the design keeps no aspect from it.
TEST(DesignOptionsTest, AnAspectRangeIsLeftToTheOptimiser) {
    const DesignArguments read = ReadDesignArguments(
        {"--tube", "10", "--allowance", "8", "--frequency", "137.5", "--aspect", "1.0:2.2"},
        OptimiseOptions());
    ASSERT_EQ(read.problem, "");
    // Zero is the field's untouched default; the range stays available as text.
    EXPECT_EQ(read.parameters.aspectRatio, 0.0F);
    EXPECT_EQ(read.Value("--aspect"), "1.0:2.2");
}

TEST(DesignOptionsTest, TheSweepIsCentredWithAnOddNumberOfPoints) {
    // 10 % of 137.5 is 13.75, which gives 123.75 to 151.25; of 41 points, index 20 is the middle
    // one.
    const FrequencySweep defaults = SweepOf(Read({}, NecOptions()), 137.5F);
    EXPECT_EQ(defaults.points, 41);
    EXPECT_DOUBLE_EQ(defaults.lowMHz, 123.75);
    EXPECT_DOUBLE_EQ(defaults.highMHz, 151.25);
    EXPECT_DOUBLE_EQ(defaults.FrequencyMHz(20), 137.5);

    // 2 % of 100 either side is 98 to 102, and five points make four steps of 1 MHz.
    const FrequencySweep five =
        SweepOf(Read({"--span", "2", "--points", "5"}, NecOptions()), 100.0F);
    EXPECT_EQ(five.points, 5);
    EXPECT_DOUBLE_EQ(five.lowMHz, 98.0);
    EXPECT_DOUBLE_EQ(five.StepMHz(), 1.0);

    // The decimals typed, not their nearest singles: 145.9 +/- 3.3 %.
    const DesignArguments typed =
        Read({"--frequency", "145.9", "--span", "3.3", "--points", "3"}, NecOptions());
    const FrequencySweep three = SweepOf(typed, typed.parameters.centreFrequencyMHz);
    // The comparison is exact, so a centre of 145.899994 fails, and reordering this arithmetic
    // could change its last bit.
    EXPECT_EQ(three.lowMHz, 145.9 - 145.9 * 3.3 / 100.0);
    EXPECT_EQ(three.highMHz, 145.9 + 145.9 * 3.3 / 100.0);

    EXPECT_DOUBLE_EQ(SweepOf(Read({"--span", "0.01"}, NecOptions()), 100.0F).highMHz, 100.01);
    // With one point the sweep starts at the centre itself, whatever the default span.
    const FrequencySweep one = SweepOf(Read({"--points", "1"}, NecOptions()), 137.5F);
    EXPECT_EQ(one.points, 1);
    EXPECT_EQ(one.lowMHz, 137.5);
}

TEST(DesignOptionsTest, TheSenseIsRightHandUnlessLeftIsAskedFor) {
    EXPECT_EQ(SenseOf(Read({}, NecOptions())), TwistSense::kRightHand);
    EXPECT_EQ(SenseOf(Read({"--sense", "rhcp"}, NecOptions())), TwistSense::kRightHand);
    EXPECT_EQ(SenseOf(Read({"--sense", "lhcp"}, NecOptions())), TwistSense::kLeftHand);
}

}  // namespace
}  // namespace loopcalc
