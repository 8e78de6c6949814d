/*
 * Runs the whole command in process, with string streams for its output, and checks the exit
 * status and both texts. The fits that succeed use sweeps written by the check command from the
 * sample design, so the right answer is known without a measured file; they need a working nec2c.
 * Tests of refusals and of a missing engine name a program that does not exist. Files go into a
 * temporary folder made for each test and removed after it.
 */
#include "shell/fit_command.h"

#include <stdlib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "design/sample_design.h"
#include "platform/nec2c_engine.h"
#include "shell/check_command.h"
#include "simulation/design_check.h"

namespace loopcalc {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class FitCommandTest : public ::testing::Test {
  protected:
    FitCommandTest() {
        // mkdtemp replaces the six X in place, so it needs a buffer it can write to, which is why
        // the pattern is a string that is not const.
        std::string pattern = ::testing::TempDir() + "fit_command_XXXXXX";
        folder = ::mkdtemp(pattern.data());
    }
    ~FitCommandTest() override { fs::remove_all(folder); }

    struct Ran {
        int status = 0;
        std::string out;
        std::string errors;
    };

    // The terminal flag is left at its default of false, so no progress line mixes with the
    // messages and `errors` can be compared exactly.
    Ran Fit(const std::vector<std::string>& arguments, const std::string& program = "nec2c") {
        Nec2cEngine engine(kNec2cTimeLimit, program);
        std::ostringstream out;
        std::ostringstream errors;
        const int status = RunFitCommand(arguments, engine, out, errors);
        return {status, out.str(), errors.str()};
    }

    // The model's own sweep, as `loopcalc check --s1p` writes it.
    fs::path ModelSweep(const std::vector<std::string>& design) {
        const fs::path path = folder / "model.s1p";
        Nec2cEngine engine;
        std::ostringstream out;
        std::ostringstream errors;
        std::vector<std::string> arguments = design;
        arguments.insert(arguments.end(), {"--s1p", path.string(), "--json"});
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void. After a failure the path is still returned and the fit that follows fails
        // too.
        EXPECT_EQ(RunCheckCommand(arguments, engine, out, errors), 0) << errors.str();
        return path;
    }

    fs::path Written(const std::string& name, const std::string& text) {
        const fs::path path = folder / name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is handed back.
        std::ofstream(path) << text;
        return path;
    }

    fs::path folder;
};

// A number of the JSON after its key.
double JsonNumber(const std::string& json, const std::string& key) {
    // Takes the first match in the text, so a key that occurs twice gives its earlier value. A
    // null or a quoted value does not match: `"mean_ratio": 1.07` gives 1.07, `"rebuild": null`
    // fails the test.
    std::smatch match;
    const std::regex pattern("\"" + key + "\": (-?[0-9.]+)");
    EXPECT_TRUE(std::regex_search(json, match, pattern)) << key;
    // The 0.0 only keeps std::stod from an empty match; the expectation above has already failed
    // the test, so a missing key cannot pass for a zero inductance.
    return match.empty() ? 0.0 : std::stod(match[1].str());
}

// The check writes its model's sweep; fitted, it is the design itself: factors 1, no leads.
TEST_F(FitCommandTest, TheModelsOwnSweepFitsAsDesigned) {
    const fs::path s1p = ModelSweep(SampleDesignArguments());
    std::ifstream in(s1p);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The option line says MHz, S-parameters as real and imaginary parts, and 50 ohm. The first
    // point, 123.75, is 137.5 less 10 %, which lies inside the fit's band of 15 %.
    EXPECT_THAT(text, HasSubstr("\n# MHz S RI R 50\n123.75 "));
    std::vector<std::string> arguments = SampleDesignArguments({"--json"});
    arguments.insert(arguments.begin(), s1p.string());
    const Ran ran = Fit(arguments);
    ASSERT_EQ(ran.status, 0) << ran.errors;
    EXPECT_EQ(ran.errors, "");
    EXPECT_NEAR(JsonNumber(ran.out, "small_loop_factor"), 1.0, 0.0005);
    EXPECT_NEAR(JsonNumber(ran.out, "large_loop_factor"), 1.0, 0.0005);
    // Compared exactly: 0 is the lower bound of the inductance search, and the model's own sweep
    // has no leads to account for.
    EXPECT_EQ(JsonNumber(ran.out, "feed_inductance_nh"), 0.0);
    EXPECT_THAT(ran.out, HasSubstr("\"explained\": true"));
    EXPECT_THAT(ran.out, HasSubstr("\"kind\": \"Touchstone 1.1 one-port\""));
    EXPECT_THAT(ran.out, HasSubstr("\"mean_ratio\": 1.07,\n    \"deviation_percent\": 3.27,"));
    // The as-built figures at the check's elevations, under the check's keys.
    for (const int elevation : kCheckElevationsDeg) {
        EXPECT_THAT(ran.out,
                    HasSubstr("\"elevation" + std::to_string(elevation) + "_lhcp_min_dbic\": "));
    }
}

// Standard input is the sweep's or the design's: both asked of it are refused, nothing read.
TEST_F(FitCommandTest, TheSweepAndTheDesignAreNotBothStandardInput) {
    const Ran ran = Fit({"-", "--design", "-"});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.errors,
              "loopcalc fit: --design \"-\": standard input is FILE's (-) too: one of them must "
              "be a file (see loopcalc fit --help)\n");
}

// Refused before nec2c runs: one line, exit 2.
TEST_F(FitCommandTest, RefusedFilesAndOptionsExitWithTwo) {
    // 11 well-formed points from 200 to 210 MHz, all above the band's upper edge of 158.125 MHz,
    // so the file can be read and is refused for its range alone.
    const fs::path table = Written(
        "table.csv", "MHz,SWR\n" + [] {
            std::string rows;
            for (int index = 0; index < 11; ++index) {
                rows += std::to_string(200 + index) + ",1.5\n";
            }
            return rows;
        }());
    // 11 points, the least a file may hold, 3 of them within 137.5 MHz +/- 15 %.
    const fs::path fewInBand = Written(
        "few.csv", "MHz,SWR\n" + [] {
            std::string rows;
            // 130, 140 and 150 are the three inside: 115 falls short of the lower edge, 116.875,
            // and 160 is past the upper one, 158.125.
            for (const int frequency : {100, 105, 110, 115, 130, 140, 150, 160, 170, 180, 190}) {
                rows += std::to_string(frequency) + ",1.5\n";
            }
            return rows;
        }());
    // `line` need only occur somewhere in the error text. The cases with a bad option use
    // table.csv, which would be refused for its band as well, so getting the option's message
    // shows that options are judged before the file is.
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{(folder / "missing.s1p").string()}, (folder / "missing.s1p").string() + ": "},
        {{table.string()}, table.string() + ": "},
        {{fewInBand.string()},
         "loopcalc fit: " + fewInBand.string() +
             ": 3 points lie within 116.875-158.125 MHz, 137.5 MHz +/-15 %: the sweep covers "
             "100-190 MHz; the fit needs at least 4\n"},
        {{table.string(), "--cable", "3"},
         "loopcalc fit: --cable needs the coax's --velocity "
         "factor (see loopcalc fit --help)\n"},
        {{table.string(), "--velocity", "0.66"},
         "loopcalc fit: --velocity describes the coax of --cable, which is not given (see "
         "loopcalc fit --help)\n"},
        // Both on standard output: one of them would be lost.
        {{table.string(), "--svg", "-", "--json"},
         "loopcalc fit: --svg - and --json both write to standard output: give one of them a "
         "file or leave it out (see loopcalc fit --help)\n"},
        {{}, "loopcalc fit: "},
    };
    for (const auto& refused : cases) {
        std::vector<std::string> arguments = SampleDesignArguments(refused.arguments);
        // With no such engine, a command that got as far as running it would end with 1; a status
        // of 2 therefore shows that the refusal came first.
        const Ran ran = Fit(arguments, "loopcalc-test-no-such-nec2c");
        EXPECT_EQ(ran.status, 2) << ran.errors;
        EXPECT_EQ(ran.out, "");
        EXPECT_THAT(ran.errors, HasSubstr(refused.line));
        // One line end means one message: no warning and no second reason beside the refusal.
        EXPECT_EQ(std::count(ran.errors.begin(), ran.errors.end(), '\n'), 1) << ran.errors;
    }
    // The same refusal with the default engine name; here the file's path has to follow the prefix
    // directly.
    const Ran outside = Fit(SampleDesignArguments({table.string()}));
    EXPECT_THAT(outside.errors, StartsWith("loopcalc fit: " + table.string()));
}

// The model's own sweep, taken at the feed, given as if through 40 m of lossy coax: moved to
// the feed it reflects up to 18 times what it was given, which no aerial does. The fit warns
// of the calibration and does not explain the sweep; it gives no cuts and no rebuild.
TEST_F(FitCommandTest, ASweepImplausibleAtTheFeedIsNotExplained) {
    const fs::path s1p = ModelSweep(SampleDesignArguments());
    const std::vector<std::string> cable = {s1p.string(), "--cable",      "40", "--velocity",
                                            "0.66",       "--cable-loss", "30"};
    const Ran text = Fit(SampleDesignArguments(cable));
    // A sweep that the model does not explain is still a finished fit, so the status is 0 and the
    // doubt is told in the report.
    ASSERT_EQ(text.status, 0) << text.errors;
    EXPECT_THAT(text.errors,
                StartsWith("loopcalc fit: warning: " + s1p.string() + ": reflection magnitude "));
    EXPECT_THAT(text.errors, HasSubstr(" MHz at the feed, moved through the cable, above 1.05: "
                                       "a calibration fault, or the cable's values?\n"));
    EXPECT_THAT(text.out, HasSubstr("What to check\n  The model does not explain this sweep"));
    EXPECT_THAT(text.out, HasSubstr("  - At the feed the reflection reaches "));
    // The heading for the cuts must be absent altogether, since advice drawn from such a fit would
    // be wrong.
    EXPECT_THAT(text.out, ::testing::Not(HasSubstr("What to do")));
    std::vector<std::string> json = SampleDesignArguments(cable);
    json.push_back("--json");
    const Ran ran = Fit(json);
    ASSERT_EQ(ran.status, 0) << ran.errors;
    EXPECT_THAT(ran.out, HasSubstr("\"explained\": false"));
    EXPECT_THAT(ran.out, HasSubstr("\"implausible_at_feed\": true"));
    // In the JSON the keys stay and hold null, where the text leaves the section out.
    EXPECT_THAT(ran.out, HasSubstr("\"changes_mm\": null"));
    EXPECT_THAT(ran.out, HasSubstr("\"rebuild\": null"));
    // Well above the limit of 1.05, so the test does not hang on small changes in the model near
    // that limit.
    EXPECT_GT(JsonNumber(ran.out, "largest_reflection_at_feed"), 1.5);
}

TEST_F(FitCommandTest, AMissingEngineExitsWithOne) {
    // The sweep is made with the real engine, so the file and the design pass every check and the
    // fit fails only when it first needs the missing program.
    const fs::path s1p = ModelSweep(SampleDesignArguments());
    const Ran ran = Fit(SampleDesignArguments({s1p.string()}), "loopcalc-test-no-such-nec2c");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "");
    EXPECT_THAT(ran.errors, StartsWith("loopcalc fit: "));
}

TEST_F(FitCommandTest, TheHelpNamesEveryOption) {
    // No FILE is given: help has to return before the operands are looked at.
    const Ran ran = Fit({"--help"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, FitUsageText());
    // A list kept by hand beside the option table; a new option is covered only once it is added
    // here.
    for (const char* option : {"--cable METRES", "--velocity VF", "--cable-ohm Z0",
                               "--cable-loss DB", "--impedance OHM", "--jobs N", "--json"}) {
        EXPECT_THAT(ran.out, HasSubstr(option));
    }
    EXPECT_THAT(ran.out, StartsWith("Usage: loopcalc fit FILE --tube MM"));
}

}  // namespace
}  // namespace loopcalc
