#include "shell/ground_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/sample_design.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;

DesignArguments Read(const std::vector<std::string>& extra) {
    const DesignArguments read = ReadDesignArguments(
        SampleDesignArguments(extra), {kGroundOption, kSoilOption, kGroundHeightsOption});
    EXPECT_EQ(read.problem, "");
    return read;
}

TEST(GroundOptionsTest, WithoutGroundTheAerialIsInFreeSpace) {
    std::string problem;
    EXPECT_FALSE(ReadGroundOptions(Read({}), problem));
    EXPECT_EQ(problem, "");
}

TEST(GroundOptionsTest, TheHeightIsTheDecimalGivenOverTheSoilNamed) {
    std::string problem;
    const std::optional<GroundPlacement> average =
        ReadGroundOptions(Read({"--ground", "1.7"}), problem);
    ASSERT_TRUE(average) << problem;
    EXPECT_EQ(average->heightMetres, 1.7);  // not 1.70000005, the single nearest to it
    EXPECT_EQ(average->soil.name, "average");
    const std::optional<GroundPlacement> sea =
        ReadGroundOptions(Read({"--soil", "sea", "--ground", "0.5"}), problem);
    ASSERT_TRUE(sea) << problem;
    EXPECT_EQ(sea->heightMetres, 0.5);
    EXPECT_EQ(sea->soil.name, "sea");
}

TEST(GroundOptionsTest, RefusedValuesNameTheOption) {
    const struct {
        std::vector<std::string> extra;
        const char* problem;
    } cases[] = {
        {{"--ground", "0"}, "--ground \"0\": must be above 0"},
        {{"--ground", "-1.5"}, "--ground \"-1.5\": must be above 0"},
        {{"--ground", "high"}, "--ground \"high\": not a number"},
        {{"--ground", "1", "--soil", "clay"},
         "--soil \"clay\": must be sea, fresh, wet, average, city, very-dry or perfect"},
        {{"--soil", "wet"}, "--soil needs --ground H"},
    };
    for (const auto& item : cases) {
        std::string problem;
        EXPECT_FALSE(ReadGroundOptions(Read(item.extra), problem)) << item.problem;
        EXPECT_THAT(problem, HasSubstr(item.problem));
    }
}

TEST(GroundOptionsTest, TheSurveysSoilDefaultsToAverage) {
    std::string problem;
    EXPECT_EQ(ReadSoilOption(Read({}), problem)->name, "average");
    EXPECT_EQ(ReadSoilOption(Read({"--soil", "perfect"}), problem)->name, "perfect");
    EXPECT_EQ(problem, "");
}

struct HeightsCase {
    const char* text;
    std::vector<double> heights;
};

class GroundHeightsTest : public ::testing::TestWithParam<HeightsCase> {};

// Each height the decimal it stands for, up to HI within the rounding of the steps.
TEST_P(GroundHeightsTest, StepsFromLowToHigh) {
    std::string problem;
    EXPECT_EQ(ReadGroundHeights(GetParam().text, problem), GetParam().heights);
    EXPECT_EQ(problem, "");
}

INSTANTIATE_TEST_SUITE_P(Ranges, GroundHeightsTest,
                         ::testing::Values(HeightsCase{"1:3:0.5", {1.0, 1.5, 2.0, 2.5, 3.0}},
                                           HeightsCase{"1.1:1.5:0.1", {1.1, 1.2, 1.3, 1.4, 1.5}},
                                           HeightsCase{"2:2:1", {2.0}},
                                           HeightsCase{"1:1.9:0.5", {1.0, 1.5}},
                                           HeightsCase{"0.3:0.9:0.3", {0.3, 0.6, 0.9}}));

TEST(GroundHeightsTest, AtMostAHundredHeights) {
    std::string problem;
    const std::vector<double> hundred = ReadGroundHeights("0.1:10:0.1", problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(hundred.size(), 100U);
    EXPECT_EQ(hundred.back(), 10.0);
    EXPECT_EQ(hundred[36], 3.7);
    EXPECT_TRUE(ReadGroundHeights("0.1:10.1:0.1", problem).empty());
    EXPECT_THAT(problem, HasSubstr("more than 100 heights"));
}

TEST(GroundHeightsTest, RefusalsSayWhatIsWrong) {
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
        std::string problem;
        EXPECT_TRUE(ReadGroundHeights(item.text, problem).empty()) << item.text;
        EXPECT_THAT(problem, HasSubstr(std::string("--ground-heights \"") + item.text +
                                       "\": " + item.problem));
    }
}

}  // namespace
}  // namespace loopcalc
