/*
 * Checks that the build options reach the AerialBuild unchanged, in both the spaced and the
 * --name=VALUE form, and that their help keeps to its column width.
 */
#include "shell/build_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "design/sample_design.h"
#include "shell/option_table.h"

namespace loopcalc {
namespace {

TEST(BuildOptionsTest, TheOptionsGiveTheBuildAndNoneGivenIsNone) {
    const OptionValues none = ReadOptions(SampleDesignArguments(), NecOptions());
    EXPECT_EQ(BuildOf(none), AerialBuild{});
    const OptionValues read =
        ReadOptions(SampleDesignArguments({"--bend-radius", "15", "--insulation=4.9",
                                           "--permittivity", "2.3", "--feed-gap", "0"}),
                    NecOptions());
    // Stops here on a refused option, as the values below would then say nothing about BuildOf.
    ASSERT_EQ(read.problem, "");
    const AerialBuild build = BuildOf(read);
    EXPECT_EQ(build.bendRadiusMm, 15.0);
    EXPECT_EQ(build.insulationMm, 4.9);  // the decimal typed, not its single's 4.9000001
    EXPECT_EQ(build.permittivity, 2.3);
    // A typed 0 is a value, not an absent one.
    EXPECT_EQ(build.feedGapMm, 0.0);
}

// Every line of the options' help fits the usage's 80 columns.
TEST(BuildOptionsTest, TheHelpNamesEachOptionOnAnEightyColumnLine) {
    std::istringstream lines(BuildOptionsUsage());
    int named = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80U) << line;
        // Only a line that opens an option has its dashes after two spaces; continuation lines are
        // indented further and are not counted.
        named += line.starts_with("  --") ? 1 : 0;
    }
    EXPECT_EQ(named, 4);
}

}  // namespace
}  // namespace loopcalc
