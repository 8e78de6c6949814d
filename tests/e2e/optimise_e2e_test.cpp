// `loopcalc optimise` with the real nec2c, as a builder or a script runs it: the design it
// chooses for the sample target checked again by the `loopcalc check` command line it prints,
// the trade-off, a target no design meets, the refusals and a missing engine.
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "support/condition_wait.h"
#include "support/process_limit.h"
#include "support/text_lines.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace fs = std::filesystem;

using loopcalc::e2e::Outcome;
using loopcalc::e2e::RunProgram;

// The values of a JSON document at the paths asked for ("design.mean_ratio", "tradeoff.1.swr"),
// one a line, as python3's reader gives them: the text as it is, a number as Python prints it.
std::map<std::string, std::string> JsonValues(const std::string& json,
                                              const std::vector<std::string>& paths,
                                              const fs::path& folder) {
    const fs::path file = folder / "out.json";
    std::ofstream(file) << json;
    std::string script =
        "import json, sys\n"
        "d = json.load(open(sys.argv[1]))\n"
        "for p in sys.argv[2:]:\n"
        "    v = d\n"
        "    for k in p.split('.'):\n"
        "        v = v[int(k)] if isinstance(v, list) else v[k]\n"
        "    print(p + '=' + (v if isinstance(v, str) else json.dumps(v)))\n";
    std::vector<std::string> words = {"python3", "-c", script, file.string()};
    words.insert(words.end(), paths.begin(), paths.end());
    const Outcome parsed = RunProgram(words);
    EXPECT_EQ(parsed.exitStatus, 0) << parsed.errors;
    std::map<std::string, std::string> values;
    std::istringstream lines(parsed.output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

using test_support::Fields;

class OptimiseE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) /
                  ("optimise_e2e_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "tmp");
    }
    void TearDown() override { fs::remove_all(folder_); }

    Outcome Run(const std::vector<std::string>& arguments, const std::string& path = "") {
        std::vector<std::string> words = {"env", "TMPDIR=" + (folder_ / "tmp").string()};
        if (!path.empty()) {
            words.push_back("PATH=" + path);
        }
        words.push_back(LOOPCALC_BINARY);
        words.insert(words.end(), arguments.begin(), arguments.end());
        return RunProgram(words);
    }

    static std::vector<std::string> Sample(const char* command,
                                           std::vector<std::string> extra = {}) {
        std::vector<std::string> words = {command,       "--tube", "10",       "--allowance", "8",
                                          "--frequency", "137.5",  "--aspect", "1.45"};
        words.insert(words.end(), extra.begin(), extra.end());
        return words;
    }

    void ExpectNothingLeft() { EXPECT_TRUE(fs::is_empty(folder_ / "tmp")); }

    // The report without its wall time, which no two runs share.
    static std::string WithoutSeconds(std::string json) {
        const std::size_t at = json.find("\"seconds\"");
        return at == std::string::npos ? json : json.substr(0, at);
    }

    fs::path folder_;
};

// Threads and processes count against the same limit: as a user of its own with room for
// six besides itself, the search goes on with fewer threads than it has searches and leaves
// room for nec2c, and chooses what it chooses without a limit.
TEST_F(OptimiseE2eTest, WithRoomForFewThreadsTheSearchGoesOnAndChoosesTheSame) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can run the optimiser as another user with a process limit";
    }
    constexpr uid_t kUser = test_support::kOptimiseTestUser;
    fs::permissions(folder_, fs::perms::others_exec, fs::perm_options::add);
    ASSERT_EQ(::chown((folder_ / "tmp").c_str(), kUser, kUser), 0);
    const std::vector<std::string> arguments = Sample("optimise", {"--jobs", "4", "--json"});
    const Outcome asItIs = Run(arguments);
    ASSERT_EQ(asItIs.exitStatus, 0) << asItIs.errors;
    std::vector<std::string> words = {
        "prlimit",
        "--nproc=" + std::to_string(test_support::ProcessesOf(kUser) + 1 + 6),
        "setpriv",
        "--reuid=" + std::to_string(kUser),
        "--regid=" + std::to_string(kUser),
        "--clear-groups",
        "env",
        "TMPDIR=" + (folder_ / "tmp").string(),
        test_support::CopyForAnyUser(LOOPCALC_BINARY, folder_)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const Outcome limited = RunProgram(words);
    EXPECT_EQ(limited.exitStatus, 0) << limited.errors;
    EXPECT_EQ(limited.errors, "");
    EXPECT_EQ(WithoutSeconds(limited.output), WithoutSeconds(asItIs.output));
    ExpectNothingLeft();
}

// The design chosen for the sample target meets the limit, and the check command line it
// prints finds the same figures at the design frequency, to the last digit.
TEST_F(OptimiseE2eTest, TheChosenDesignIsWhatItsCheckCommandFinds) {
    const Outcome optimised = Run(Sample("optimise", {"--json"}));
    ASSERT_EQ(optimised.exitStatus, 0) << optimised.errors;
    EXPECT_EQ(optimised.errors, "");  // no progress where standard error is not a terminal
    const std::vector<std::string> figures = {"swr",
                                              "zenith_axial_ratio_db",
                                              "zenith_rhcp_dbic",
                                              "zenith_lhcp_dbic",
                                              "front_to_back_db",
                                              "impedance_ohm"};
    std::vector<std::string> paths = {"met",
                                      "sheet_command",
                                      "check_command",
                                      "design.mean_ratio",
                                      "design.deviation_percent",
                                      "design.aspect_ratio",
                                      "engine_runs",
                                      "target.max_swr"};
    for (const std::string& figure : figures) {
        paths.push_back("at_design_frequency." + figure);
    }
    for (int row = 0; row < 5; ++row) {
        for (const char* key : {"max_swr", "met", "swr", "zenith_axial_ratio_db"}) {
            paths.push_back("tradeoff." + std::to_string(row) + "." + key);
        }
    }
    std::map<std::string, std::string> values = JsonValues(optimised.output, paths, folder_);
    EXPECT_EQ(values["met"], "true");
    EXPECT_EQ(values["target.max_swr"], "1.5");
    EXPECT_EQ(values["design.aspect_ratio"], "1.45");
    EXPECT_LE(std::stod(values["at_design_frequency.swr"]), 1.5);
    // The sample target reaches well under a quarter of a dB at SWR 1.5.
    EXPECT_LT(std::stod(values["at_design_frequency.zenith_axial_ratio_db"]), 0.25);
    EXPECT_GT(std::stoi(values["engine_runs"]), 100);

    // Each row meets its limit; a looser limit never costs circularity.
    double previous = 1e9;
    for (int row = 0; row < 5; ++row) {
        const std::string at = "tradeoff." + std::to_string(row) + ".";
        ASSERT_EQ(values[at + "met"], "true") << row;
        EXPECT_LE(std::stod(values[at + "swr"]), std::stod(values[at + "max_swr"]));
        const double axialRatio = std::stod(values[at + "zenith_axial_ratio_db"]);
        EXPECT_LE(axialRatio, previous + 1e-9) << row;
        previous = axialRatio;
    }

    std::vector<std::string> check = Fields(values["check_command"]);
    ASSERT_GE(check.size(), 2U);
    EXPECT_EQ(check[0], "loopcalc");
    check.erase(check.begin());
    check.push_back("--json");
    const Outcome checked = Run(check);
    ASSERT_EQ(checked.exitStatus, 0) << checked.errors;
    std::map<std::string, std::string> again = JsonValues(checked.output, figures, folder_);
    for (const std::string& figure : figures) {
        EXPECT_EQ(again[figure], values["at_design_frequency." + figure]) << figure;
    }

    std::vector<std::string> sheet = Fields(values["sheet_command"]);
    sheet.erase(sheet.begin());
    const Outcome printed = Run(sheet);
    EXPECT_EQ(printed.exitStatus, 0) << printed.errors;
    EXPECT_THAT(printed.output, HasSubstr("1.0"));
    ExpectNothingLeft();
}

// Also spelled optimize; the text fits the terminal.
TEST_F(OptimiseE2eTest, TheTextReportFitsTheTerminal) {
    const Outcome optimised = Run(Sample("optimize", {"--max-swr", "1.3", "--jobs", "4"}));
    ASSERT_EQ(optimised.exitStatus, 0) << optimised.errors;
    EXPECT_THAT(optimised.output, StartsWith("Optimisation for 10 mm tube, 8 mm per elbow, 137.5 "
                                             "MHz,\n  aspect ratio 1.45, right-hand circular, SWR "
                                             "at most 1.30\n"));
    EXPECT_THAT(optimised.output, HasSubstr("\nDesign to type: tube 10, allowance 8, frequency "
                                            "137.5,\n  aspect 1.45, mean 1.0"));
    EXPECT_THAT(optimised.output, HasSubstr("\n  loopcalc sheet --tube 10 --allowance 8"));
    EXPECT_THAT(optimised.output, HasSubstr("\nEngine runs: "));
    std::istringstream lines(optimised.output);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80U) << line;
    }
    ExpectNothingLeft();
}

// On a 2000 ohm line no design of the box comes near SWR 1.5: says so, shows the design of
// the lowest SWR found, and ends with status 1.
TEST_F(OptimiseE2eTest, ATargetNoDesignMeetsGivesStatus1AndTheLowestSwr) {
    const Outcome text = Run(Sample("optimise", {"--impedance", "2000"}));
    EXPECT_EQ(text.exitStatus, 1) << text.errors;
    EXPECT_THAT(text.output, HasSubstr("\nNo design in the box meets SWR 1.50 at 137.500 MHz "
                                       "with the main lobe at the zenith.\nThe design with the "
                                       "lowest SWR found: tube 10,"));
    EXPECT_THAT(text.output, HasSubstr(" no design in the box meets it\n"));
    EXPECT_THAT(text.output, HasSubstr("--impedance 2000"));
    ExpectNothingLeft();
}

struct RefusedCase {
    std::vector<std::string> extra;
    const char* message;
};

TEST_F(OptimiseE2eTest, BadValuesAreRefusedInOneLineWithStatus2) {
    for (const RefusedCase& c :
         {RefusedCase{{"--mean", "1.07"}, "--mean is not taken"},
          RefusedCase{{"--max-swr", "0.9"}, "--max-swr \"0.9\": must be above 1"},
          RefusedCase{{"--aspect", "2:1"}, "--aspect \"2:1\": LO:HI must be above 0"}}) {
        const Outcome refused = Run(Sample("optimise", c.extra));
        EXPECT_EQ(refused.exitStatus, 2) << c.message;
        EXPECT_THAT(refused.errors, StartsWith("loopcalc optimise: "));
        EXPECT_THAT(refused.errors, HasSubstr(c.message));
        EXPECT_EQ(std::count(refused.errors.begin(), refused.errors.end(), '\n'), 1);
        EXPECT_EQ(refused.output, "");
    }
}

// SIGTERM in the middle of the search stops every nec2c, leaves no folder and ends the
// program by that signal.
TEST_F(OptimiseE2eTest, ASignalStopsTheSearchAndLeavesNothing) {
    std::vector<std::string> words = {"env", "TMPDIR=" + (folder_ / "tmp").string(),
                                      LOOPCALC_BINARY};
    const std::vector<std::string> sample = Sample("optimise");
    words.insert(words.end(), sample.begin(), sample.end());
    const fs::path tmp = folder_ / "tmp";
    const Outcome stopped = RunProgram(words, [&tmp](pid_t pid) {
        // Once the search runs nec2c, whose private folders are made in TMPDIR.
        EXPECT_TRUE(test_support::HoldsWithin([&tmp] { return !fs::is_empty(tmp); },
                                              std::chrono::seconds{60},
                                              std::chrono::milliseconds{1}))
            << "nec2c never ran";
        ::kill(pid, SIGTERM);
    });
    EXPECT_EQ(stopped.signal, SIGTERM) << stopped.exitStatus << stopped.errors;
    EXPECT_EQ(stopped.output, "");
    ExpectNothingLeft();
}

TEST_F(OptimiseE2eTest, AMissingNec2cGivesStatus1AndTheHint) {
    const fs::path empty = folder_ / "bin";
    fs::create_directories(empty);
    const Outcome missing = Run(Sample("optimise"), empty.string());
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_THAT(missing.errors, HasSubstr("nec2c is not installed"));
    EXPECT_EQ(missing.output, "");
    ExpectNothingLeft();
}

}  // namespace
