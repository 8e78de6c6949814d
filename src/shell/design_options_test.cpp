#include "shell/design_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/sample_design.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;

const std::vector<CommandOption> kCheckLikeOptions = {
    {"--output", OptionKind::kValue, {}},
    {"--json", OptionKind::kFlag, {}},
    {"--tune", OptionKind::kOptionalValue, {"swr"}},
    kSpanOption,
    kPointsOption,
    kSenseOption,
};

TEST(DesignOptionsTest, TheSixValuesAndTheCommandsOwnOptions) {
    const DesignArguments read = ReadDesignArguments(
        SampleDesignArguments({"--json", "--output", "-odd name", "--tune", "swr", "--span", "5"}),
        kCheckLikeOptions);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.parameters.tubeSizeText, "10");
    EXPECT_EQ(read.parameters.elbowAllowanceMm, 8.0F);
    EXPECT_EQ(read.parameters.centreFrequencyMHz, 137.5F);
    EXPECT_EQ(read.parameters.aspectRatio, 1.45F);
    EXPECT_EQ(read.parameters.meanPerimeterRatio, 1.07F);
    EXPECT_EQ(read.parameters.deviationPercent, 3.27F);
    EXPECT_TRUE(read.Given("--json"));
    EXPECT_EQ(read.Value("--json"), "");
    EXPECT_EQ(read.Value("--output"), "-odd name");  // one dash: a value like "-3.27"
    EXPECT_EQ(read.Value("--tune"), "swr");
    EXPECT_EQ(read.Value("--span"), "5");
    EXPECT_FALSE(read.Given("--points"));
    EXPECT_EQ(read.Value("--points"), std::nullopt);
}

TEST(DesignOptionsTest, AnOptionalValueIsTakenOnlyWhenItIsOneOfItsWords) {
    const struct {
        std::vector<std::string> tail;
        const char* tune;
        const char* problem;
    } cases[] = {
        {{"--tune"}, "", ""},
        {{"--tune", "swr"}, "swr", ""},
        {{"--tune", "--json"}, "", ""},
        {{"--tune", "ar"}, "", "unknown option \"ar\""},
        {{"--tune", "swr", "--tune"}, "", ""},  // the last one given counts
    };
    for (const auto& item : cases) {
        const DesignArguments read =
            ReadDesignArguments(SampleDesignArguments(item.tail), kCheckLikeOptions);
        EXPECT_EQ(read.problem, item.problem) << item.tail.back();
        if (read.problem.empty()) {
            EXPECT_EQ(read.Value("--tune"), item.tune) << item.tail.back();
        }
    }
}

TEST(DesignOptionsTest, OptionsOfAnotherCommandAreUnknown) {
    const DesignArguments read =
        ReadDesignArguments(SampleDesignArguments({"--printer", "x"}), kCheckLikeOptions);
    EXPECT_EQ(read.problem, "unknown option \"--printer\"");
    const DesignArguments dangling =
        ReadDesignArguments(SampleDesignArguments({"--output"}), kCheckLikeOptions);
    EXPECT_EQ(dangling.problem, "--output needs a value");
    const DesignArguments help = ReadDesignArguments({"--printer", "--help"}, kCheckLikeOptions);
    EXPECT_TRUE(help.help);
    EXPECT_EQ(help.problem, "");
}

// A word starting with "--" is never a value: the option before it has none, and the word
// is read as the option it is.
TEST(DesignOptionsTest, AWordStartingWithTwoDashesIsNeverAValue) {
    const struct {
        std::vector<std::string> arguments;
        const char* problem;
    } cases[] = {
        {{"--frequency", "--aspect", "1.45"}, "--frequency needs a value"},
        {{"--output", "--json"}, "--output needs a value"},
        {{"--output", "--"}, "--output needs a value"},
        {{"--tube", "--colour"}, "--tube needs a value"},
        {{"--frequency", "--", "137.5"}, "--frequency needs a value"},
    };
    for (const auto& item : cases) {
        std::vector<std::string> arguments = SampleDesignArguments();
        arguments.insert(arguments.end(), item.arguments.begin(), item.arguments.end());
        const DesignArguments read = ReadDesignArguments(arguments, kCheckLikeOptions);
        EXPECT_EQ(read.problem, item.problem) << item.arguments.front();
    }
    // The word after it is still read: here --help, which wins.
    EXPECT_TRUE(ReadDesignArguments({"--output", "--help"}, kCheckLikeOptions).help);
    const DesignArguments json =
        ReadDesignArguments(SampleDesignArguments({"--output", "--json"}), kCheckLikeOptions);
    EXPECT_TRUE(json.Given("--json"));
}

TEST(DesignOptionsTest, AValueEchoedInAMessageIsCutToSixtyCharacters) {
    const std::string sixty(60, '7');
    EXPECT_EQ(Quoted(sixty), '"' + sixty + '"');
    EXPECT_EQ(Quoted(sixty + "8"), '"' + sixty + "...\"");
    const std::string flood(10'000, 'x');
    const DesignArguments read =
        ReadDesignArguments(SampleDesignArguments({"--points", flood}), kCheckLikeOptions);
    std::string problem;
    EXPECT_EQ(ReadSweepOptions(read, 137.5F, problem), std::nullopt);
    EXPECT_EQ(problem, "--points \"" + std::string(60, 'x') + "...\": not a number");
    const DesignArguments unknown = ReadDesignArguments({flood}, kCheckLikeOptions);
    EXPECT_EQ(unknown.problem, "unknown option \"" + std::string(60, 'x') + "...\"");
    // A character of several bytes across the cut is left out whole: 59 bytes, then the two
    // of "é".
    const std::string accented = std::string(59, 'a') + "\u00e9" + "b";
    EXPECT_EQ(Quoted(accented), '"' + std::string(59, 'a') + "...\"");
}

TEST(DesignOptionsTest, TheSweepIsCentredWithAnOddNumberOfPoints) {
    std::string problem;
    const DesignArguments defaults =
        ReadDesignArguments(SampleDesignArguments({}), kCheckLikeOptions);
    const std::optional<FrequencySweep> sweep = ReadSweepOptions(defaults, 137.5F, problem);
    ASSERT_TRUE(sweep.has_value());
    EXPECT_EQ(problem, "");
    EXPECT_EQ(sweep->points, 41);
    EXPECT_DOUBLE_EQ(sweep->lowMHz, 123.75);
    EXPECT_DOUBLE_EQ(sweep->highMHz, 151.25);
    EXPECT_DOUBLE_EQ(sweep->FrequencyMHz(20), 137.5);

    const DesignArguments narrow = ReadDesignArguments(
        SampleDesignArguments({"--span", "2", "--points", "5"}), kCheckLikeOptions);
    const std::optional<FrequencySweep> five = ReadSweepOptions(narrow, 100.0F, problem);
    ASSERT_TRUE(five.has_value());
    EXPECT_EQ(five->points, 5);
    EXPECT_DOUBLE_EQ(five->lowMHz, 98.0);
    EXPECT_DOUBLE_EQ(five->StepMHz(), 1.0);

    // The decimals typed, not their nearest singles: 145.9 +/- 3.3 %.
    const DesignArguments typed = ReadDesignArguments(
        SampleDesignArguments({"--frequency", "145.9", "--span", "3.3", "--points", "3"}),
        kCheckLikeOptions);
    const std::optional<FrequencySweep> three =
        ReadSweepOptions(typed, typed.parameters.centreFrequencyMHz, problem);
    ASSERT_TRUE(three.has_value());
    EXPECT_EQ(three->lowMHz, 145.9 - 145.9 * 3.3 / 100.0);
    EXPECT_EQ(three->highMHz, 145.9 + 145.9 * 3.3 / 100.0);

    const DesignArguments narrowest =
        ReadDesignArguments(SampleDesignArguments({"--span", "0.01"}), kCheckLikeOptions);
    const std::optional<FrequencySweep> hundredth = ReadSweepOptions(narrowest, 100.0F, problem);
    ASSERT_TRUE(hundredth.has_value());
    EXPECT_DOUBLE_EQ(hundredth->highMHz, 100.01);

    const DesignArguments single =
        ReadDesignArguments(SampleDesignArguments({"--points", "1"}), kCheckLikeOptions);
    const std::optional<FrequencySweep> one = ReadSweepOptions(single, 137.5F, problem);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->points, 1);
    EXPECT_EQ(one->lowMHz, 137.5);
}

TEST(DesignOptionsTest, RefusedSweepValuesNameTheOption) {
    const struct {
        std::vector<std::string> tail;
        const char* problem;
    } cases[] = {
        {{"--span", "0"}, "--span \"0\": must be from 0.01 to below 100"},
        {{"--span", "0.0099"}, "--span \"0.0099\": must be from 0.01 to below 100"},
        {{"--span", "100"}, "--span \"100\": must be from 0.01"},
        {{"--span", "-5"}, "--span \"-5\": must be from 0.01"},
        {{"--points", "0"}, "--points \"0\": must be an odd whole number from 1 to 401"},
        {{"--span", "ten"}, "--span \"ten\": not a number"},
        {{"--points", "40"}, "--points \"40\": must be an odd whole number"},
        {{"--points", "2.5"}, "--points \"2.5\": must be an odd whole number"},
        {{"--points", "-1"}, "--points \"-1\": must be an odd whole number"},
        {{"--points", "403"}, "--points \"403\": must be an odd whole number from 1 to 401"},
        {{"--points", "1E39"}, "--points \"1E39\": too large"},
    };
    for (const auto& item : cases) {
        const DesignArguments read =
            ReadDesignArguments(SampleDesignArguments(item.tail), kCheckLikeOptions);
        ASSERT_EQ(read.problem, "");
        std::string problem;
        EXPECT_EQ(ReadSweepOptions(read, 137.5F, problem), std::nullopt) << item.tail.back();
        EXPECT_THAT(problem, HasSubstr(item.problem));
    }
}

TEST(DesignOptionsTest, ACommandCanAskForMorePoints) {
    std::string problem;
    const DesignArguments five =
        ReadDesignArguments(SampleDesignArguments({"--points", "5"}), kCheckLikeOptions);
    EXPECT_EQ(ReadSweepOptions(five, 137.5F, problem, 5)->points, 5);
    const DesignArguments three =
        ReadDesignArguments(SampleDesignArguments({"--points", "3"}), kCheckLikeOptions);
    EXPECT_EQ(ReadSweepOptions(three, 137.5F, problem, 5), std::nullopt);
    EXPECT_EQ(problem,
              "--points \"3\": must be an odd whole number from 5 to 401 (the centre is the "
              "middle point)");
}

TEST(DesignOptionsTest, TheSenseIsRightHandUnlessLeftIsAskedFor) {
    const struct {
        std::vector<std::string> tail;
        std::optional<TwistSense> sense;
    } cases[] = {
        {{}, TwistSense::kRightHand},
        {{"--sense", "rhcp"}, TwistSense::kRightHand},
        {{"--sense", "lhcp"}, TwistSense::kLeftHand},
        {{"--sense", "LHCP"}, std::nullopt},
        {{"--sense", "left"}, std::nullopt},
    };
    for (const auto& item : cases) {
        const DesignArguments read =
            ReadDesignArguments(SampleDesignArguments(item.tail), kCheckLikeOptions);
        std::string problem;
        EXPECT_EQ(ReadSenseOption(read, problem), item.sense);
        EXPECT_EQ(problem.empty(), item.sense.has_value());
    }
}

}  // namespace
}  // namespace loopcalc
