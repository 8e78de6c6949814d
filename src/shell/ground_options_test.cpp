/*
 * Checks the ground options twice over: through the option reader, as a command line gives them,
 * and by direct calls of GroundHeightsOf on range texts. Heights are compared exactly, without a
 * tolerance, because the code promises the double nearest to each decimal. The refusal cases also
 * hold the option check to the same wording as the direct call.
 */
#include "shell/ground_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/sample_design.h"
#include "shell/option_table.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;

OptionValues Read(const std::vector<std::string>& extra) {
    const OptionValues read = ReadOptions(SampleDesignArguments(extra), CheckOptions());
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. A
    // mistyped option shows up here and not as a puzzling soil or height later.
    EXPECT_EQ(read.problem, "");
    return read;
}

TEST(GroundOptionsTest, WithoutGroundTheAerialIsInFreeSpace) {
    std::string problem;
    EXPECT_FALSE(GroundOf(Read({}), problem));
    EXPECT_EQ(problem, "");
}

TEST(GroundOptionsTest, TheHeightIsTheDecimalGivenOverTheSoilNamed) {
    std::string problem;
    const std::optional<GroundPlacement> average = GroundOf(Read({"--ground", "1.7"}), problem);
    ASSERT_TRUE(average) << problem;
    EXPECT_EQ(average->heightMetres, 1.7);  // not 1.70000005, the single nearest to it
    EXPECT_EQ(average->soil.name, "average");
    const std::optional<GroundPlacement> sea =
        GroundOf(Read({"--soil", "sea", "--ground=0.5"}), problem);
    ASSERT_TRUE(sea) << problem;
    EXPECT_EQ(sea->heightMetres, 0.5);
    EXPECT_EQ(sea->soil.name, "sea");
}

TEST(GroundOptionsTest, ASoilWithoutAHeightIsRefused) {
    std::string problem;
    EXPECT_FALSE(GroundOf(Read({"--soil", "wet"}), problem));
    EXPECT_EQ(problem, "--soil needs --ground H, the height over that ground");
}

TEST(GroundOptionsTest, TheSurveysSoilDefaultsToAverage) {
    EXPECT_EQ(SoilOf(Read({})).name, "average");
    EXPECT_EQ(SoilOf(Read({"--soil", "perfect"})).name, "perfect");
}

struct HeightsCase {
    const char* text;
    std::vector<double> heights;
};

// The parameterised tests register as Ranges/GroundHeightsTest, so the plain tests below can use
// the same suite name.
class GroundHeightsTest : public ::testing::TestWithParam<HeightsCase> {};

// Each height the decimal it stands for, up to HI within the rounding of the steps.
TEST_P(GroundHeightsTest, StepsFromLowToHigh) {
    std::string reason;
    EXPECT_EQ(GroundHeightsOf(GetParam().text, reason), GetParam().heights);
    EXPECT_EQ(reason, "");
}

// 1.1:1.5:0.1 divides to just under 4 in binary, and only the margin in the count keeps 1.5. In
// the last range 0.3 + 2 x 0.3 is 0.8999999999999999 before it is brought back to 0.9.
INSTANTIATE_TEST_SUITE_P(Ranges, GroundHeightsTest,
                         ::testing::Values(HeightsCase{"1:3:0.5", {1.0, 1.5, 2.0, 2.5, 3.0}},
                                           HeightsCase{"1.1:1.5:0.1", {1.1, 1.2, 1.3, 1.4, 1.5}},
                                           HeightsCase{"2:2:1", {2.0}},
                                           HeightsCase{"1:1.9:0.5", {1.0, 1.5}},
                                           HeightsCase{"0.3:0.9:0.3", {0.3, 0.6, 0.9}}));

TEST(GroundHeightsTest, AtMostAHundredHeights) {
    std::string reason;
    const std::vector<double> hundred = GroundHeightsOf("0.1:10:0.1", reason);
    EXPECT_EQ(reason, "");
    // ASSERT, because back() and index 36 below are undefined on a list that is too short.
    ASSERT_EQ(hundred.size(), 100U);
    EXPECT_EQ(hundred.back(), 10.0);
    EXPECT_EQ(hundred[36], 3.7);
    // One step more makes 101 heights, the first count over the limit.
    EXPECT_TRUE(GroundHeightsOf("0.1:10.1:0.1", reason).empty());
    EXPECT_EQ(reason, "more than 100 heights");
}

TEST(GroundHeightsTest, RefusalsSayWhatIsWrong) {
    // 1:1E30:1E-30 makes sure that the limit is tested before the count becomes an int. The texts
    // are only the telling part of each message, as the one for LO goes on with an explanation.
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"0:5:1", "LO must be above 0"},           {"-1:5:1", "LO must be above 0"},
        {"3:2:0.5", "HI must not be below LO"},    {"1:2:0", "STEP must be above 0"},
        {"1:2:-0.5", "STEP must be above 0"},      {"1:1000:1", "more than 100 heights"},
        {"1:1E30:1E-30", "more than 100 heights"}, {"1:2", "needs LO:HI:STEP"},
        {"1:2:0.5:1", "needs LO:HI:STEP"},         {"1::0.5", "needs LO:HI:STEP"},
        {"a:2:0.5", "needs LO:HI:STEP"},           {"", "needs LO:HI:STEP"},
    };
    for (const auto& item : cases) {
        std::string reason;
        EXPECT_TRUE(GroundHeightsOf(item.text, reason).empty()) << item.text;
        EXPECT_THAT(reason, HasSubstr(item.problem)) << item.text;
        OptionValue typed;
        EXPECT_EQ(GroundHeightsProblem(item.text, typed), reason);
    }
}

}  // namespace
}  // namespace loopcalc
