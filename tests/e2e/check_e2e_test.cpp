// `loopcalc check` with the real nec2c, as a builder or a script runs it: the sample design's
// polarisation in both hands, the JSON and the picture checked by outside tools (python3's
// JSON reader, xmllint), --tune, the refusals, a missing and a failing engine.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../src/simulation/svg_layout_check.h"
#include "program_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

using loopcalc::e2e::Outcome;
using loopcalc::e2e::RunProgram;

// Runs the words with these variables of the environment replaced, through env(1) (which
// becomes the program: the same pid).
Outcome RunWith(const std::vector<std::string>& words,
                const std::map<std::string, std::string>& changes,
                const std::function<void(pid_t)>& whileRunning = {}) {
    std::vector<std::string> command = {"env"};
    for (const auto& [name, value] : changes) {
        command.push_back(name + "=" + value);
    }
    command.insert(command.end(), words.begin(), words.end());
    return RunProgram(command, whileRunning);
}

// A folder of the test's own, given to the program as TMPDIR, so that what the program
// leaves there can be seen.
class CheckE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) /
                  ("check_e2e_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "tmp");
    }
    void TearDown() override { fs::remove_all(folder_); }

    Outcome Check(const std::vector<std::string>& extra,
                  std::map<std::string, std::string> changes = {},
                  const std::function<void(pid_t)>& whileRunning = {}) {
        std::vector<std::string> words = {LOOPCALC_BINARY, "check", "--tube",      "10",
                                          "--allowance",   "8",     "--frequency", "137.5",
                                          "--aspect",      "1.45",  "--mean",      "1.07",
                                          "--deviation",   "3.27"};
        words.insert(words.end(), extra.begin(), extra.end());
        changes.emplace("TMPDIR", (folder_ / "tmp").string());
        return RunWith(words, changes, whileRunning);
    }

    // Nothing the program made in TMPDIR is left behind.
    void ExpectNothingLeft() {
        EXPECT_TRUE(fs::is_empty(folder_ / "tmp"))
            << fs::directory_iterator(folder_ / "tmp")->path();
    }

    fs::path folder_;
};

std::optional<double> JsonNumber(const std::string& json, const std::string& key) {
    const std::regex field("\"" + key + "\": (-?[0-9.]+)");
    std::smatch match;
    if (!std::regex_search(json, match, field)) {
        return std::nullopt;
    }
    return std::stod(match[1].str());
}

std::string FileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct SenseCase {
    const char* sense;
    const char* wanted;
    const char* other;
};

// gtest shows a case by its name.
void PrintTo(const SenseCase& value, std::ostream* out) {
    *out << value.sense;
}

class CheckSenseE2eTest : public CheckE2eTest, public ::testing::WithParamInterface<SenseCase> {};

// The main lobe at the zenith in the hand asked for, the other hand at least 20 dB below;
// the JSON is valid and has every key.
TEST_P(CheckSenseE2eTest, TheMainLobeIsAtTheZenithInTheHandAskedFor) {
    const SenseCase& sense = GetParam();
    const Outcome outcome = Check({"--sense", sense.sense, "--json"});
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
    const std::string& json = outcome.output;
    const auto wanted = JsonNumber(json, std::string("zenith_") + sense.wanted + "_dbic");
    const auto other = JsonNumber(json, std::string("zenith_") + sense.other + "_dbic");
    ASSERT_TRUE(wanted && other) << json;
    EXPECT_GE(*wanted - *other, 20.0) << json;
    EXPECT_EQ(JsonNumber(json, "main_lobe_theta_deg"), 0.0) << json;
    EXPECT_THAT(json, HasSubstr("\"sense_as_asked\": true"));
    EXPECT_THAT(json, HasSubstr("\"main_lobe_up\": true"));
    EXPECT_THAT(json, HasSubstr(std::string("\"sense\": \"") + sense.sense + "\""));
    // The total front-to-back is the same in both hands; each is well above 10 dB here. The
    // hand's own is named for it.
    const auto total = JsonNumber(json, "front_to_back_db");
    const auto circular = JsonNumber(json, std::string("front_to_back_") + sense.wanted + "_db");
    EXPECT_THAT(json, Not(HasSubstr(std::string("front_to_back_") + sense.other)));
    ASSERT_TRUE(total && circular) << json;
    EXPECT_GT(*total, 10.0) << json;
    EXPECT_GT(*circular, 10.0) << json;
    for (const char* key : {"design",
                            "impedance_ohm",
                            "swr",
                            "min_swr",
                            "min_swr_frequency_mhz",
                            "swr_below_2_mhz",
                            "best_axial_ratio_db",
                            "best_axial_ratio_frequency_mhz",
                            "zenith_rhcp_dbic",
                            "zenith_lhcp_dbic",
                            "zenith_axial_ratio_db",
                            "elevation5_rhcp_dbic",
                            "elevation10_rhcp_dbic",
                            "elevation10_rhcp_min_dbic",
                            "elevation10_lhcp_dbic",
                            "elevation20_rhcp_min_dbic",
                            "elevation30_rhcp_dbic",
                            "elevation30_rhcp_min_dbic",
                            "elevation30_lhcp_dbic",
                            "elevation60_lhcp_dbic",
                            "horizon_rhcp_dbic",
                            "horizon_lhcp_dbic",
                            "front_to_back_db",
                            "format_version",
                            "feed",
                            "sweep",
                            "frequency_mhz",
                            "r_ohm",
                            "x_ohm"}) {
        // Appended, not "literal" + std::string: GCC 12 at -O3 takes that for an overlapping
        // copy (-Wrestrict).
        EXPECT_THAT(json, HasSubstr(std::string(1, '"').append(key).append("\": "))) << key;
    }
    const fs::path file = folder_ / "check.json";
    std::ofstream(file) << json;
    const Outcome parsed = RunProgram({"python3", "-m", "json.tool", file.string()});
    EXPECT_EQ(parsed.exitStatus, 0) << parsed.errors;
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Hands, CheckSenseE2eTest,
                         ::testing::Values(SenseCase{"rhcp", "rhcp", "lhcp"},
                                           SenseCase{"lhcp", "lhcp", "rhcp"}),
                         [](const ::testing::TestParamInfo<SenseCase>& param) {
                             return std::string(param.param.sense);
                         });

// What the real engine's printed digits cannot resolve, and what the ground cancels, read as
// such: a zenith LHCP "below" the digits' floor (nec2c's digits give -321 dBic), the horizon
// over sea water "no field" (its digits give -200 dBic).
TEST_F(CheckE2eTest, WhatTheEnginesDigitsCannotResolveIsSaidSo) {
    const std::map<std::string, std::string> tmp = {{"TMPDIR", (folder_ / "tmp").string()}};
    std::vector<std::string> pure = {
        LOOPCALC_BINARY, "check", "--tube", "28",     "--allowance", "25",  "--frequency", "29",
        "--aspect",      "1.7",   "--mean", "1.0726", "--deviation", "2.72"};
    const Outcome text = RunWith(pure, tmp);
    ASSERT_EQ(text.exitStatus, 0) << text.errors;
    EXPECT_THAT(text.output, HasSubstr(" dBic below -"));
    EXPECT_THAT(text.output, HasSubstr(" dBic under 0.01 dB\n"));
    EXPECT_THAT(text.output, Not(HasSubstr("-321")));
    pure.push_back("--json");
    EXPECT_THAT(RunWith(pure, tmp).output, HasSubstr("\n  \"zenith_lhcp_dbic\": null,\n"));

    const std::vector<std::string> sea = {
        LOOPCALC_BINARY, "check", "--tube",   "22",   "--allowance", "20",
        "--frequency",   "50.2",  "--aspect", "1.45", "--mean",      "1.07",
        "--deviation",   "3.27",  "--ground", "3",    "--soil",      "sea"};
    const Outcome overSea = RunWith(sea, tmp);
    ASSERT_EQ(overSea.exitStatus, 0) << overSea.errors;
    EXPECT_THAT(overSea.output, HasSubstr("  Horizon, mean over azimuth  no field (the ground's "
                                          "reflection cancels it)\n"));
    EXPECT_THAT(overSea.output, Not(HasSubstr("-199")));
    ExpectNothingLeft();
}

// Three points 10 % apart place no minimum between them: the best point is given.
TEST_F(CheckE2eTest, ACoarseSweepGivesItsBestPoint) {
    const Outcome coarse = Check({"--points", "3"});
    ASSERT_EQ(coarse.exitStatus, 0) << coarse.errors;
    EXPECT_THAT(coarse.output,
                HasSubstr("Lowest SWR                  1.33 at 137.500 MHz (the best "
                          "point)\n"));
    EXPECT_THAT(coarse.output, Not(HasSubstr("(between points)")));
    EXPECT_THAT(coarse.output, HasSubstr("too coarse to place the minimum"));
}

TEST_F(CheckE2eTest, TheTextFitsTheTerminalAndThePictureIsWellFormed) {
    const fs::path picture = folder_ / "check.svg";
    const Outcome outcome = Check({"--svg", picture.string()});
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
    std::istringstream lines(outcome.output);
    int rows = 0;
    for (std::string line; std::getline(lines, line); ++rows) {
        EXPECT_LE(line.size(), 80U) << line;
    }
    EXPECT_GT(rows, 41) << "the sweep's table has a row for each of its 41 frequencies";
    for (const char* part :
         {"At the centre frequency, 137.500 MHz", "Feed impedance", "Over the sweep",
          "      MHz     R ohm", "* 137.500", "Verdict",
          "Polarisation at the zenith: right-hand circular, as asked", "IEEE", "exp(+j omega t)",
          "Twist: ", "Feed: one terminal to a top half of the small loop",
          "Main lobe: up, RHCP strongest at the zenith", "10 deg elevation, lowest",
          "20 deg elevation, mean", "Front-to-back, total", "Front-to-back, RHCP"}) {
        EXPECT_THAT(outcome.output, HasSubstr(part));
    }
    const Outcome lint = RunProgram({"xmllint", "--noout", picture.string()});
    EXPECT_EQ(lint.exitStatus, 0) << lint.errors;
    EXPECT_EQ(lint.errors, "");
    const std::string svg = FileText(picture);
    EXPECT_THAT(svg, HasSubstr("xmlns=\"http://www.w3.org/2000/svg\""));
    for (const char* text :
         {">centre 137.500 MHz<", ">Axial ratio at the zenith (dB)<", ">best ", ">SWR 2 at ",
          "the small loop&apos;s plane", " drawn at the centre<", ">138<", ">140<"}) {
        EXPECT_THAT(svg, HasSubstr(text));
    }
    std::smatch size;
    ASSERT_TRUE(std::regex_search(svg, size, std::regex("viewBox=\"0 0 ([0-9]+) ([0-9]+)\"")));
    loopcalc::svg_layout::ExpectTextClearOfTextAndCurves(svg, std::stod(size[1].str()),
                                                         std::stod(size[2].str()));
    ExpectNothingLeft();
}

// The loops swapped by a negative deviation send the main lobe down: the check still gives
// its figures (status 0), but the verdict says the lobe is not up and what to change.
TEST_F(CheckE2eTest, SwappedLoopsReadAsAMainLobeThatIsNotUp) {
    const Outcome text = Check({"--deviation", "-3.27"});
    ASSERT_EQ(text.exitStatus, 0) << text.errors;
    EXPECT_THAT(text.output, HasSubstr("Main lobe: NOT up. RHCP is strongest at the nadir"));
    EXPECT_THAT(text.output, HasSubstr("enter --deviation 3.27"));
    EXPECT_THAT(text.output, Not(HasSubstr("--tune")));  // it moves a minimum, not the lobe
    const Outcome json = Check({"--deviation", "-3.27", "--json"});
    ASSERT_EQ(json.exitStatus, 0) << json.errors;
    EXPECT_THAT(json.output, HasSubstr("\"main_lobe_up\": false"));
    EXPECT_EQ(JsonNumber(json.output, "main_lobe_theta_deg"), 180.0) << json.output;
}

// Under a tenth of copper's skin depth the loss swamps the radiation: refused before nec2c
// runs, where it gave an impedance of 3.4E43 ohm and gains of -999.99 dBic.
TEST_F(CheckE2eTest, ATubeTooThinForTheModelIsRefused) {
    for (const char* tube : {"1e-45", "0.0001"}) {
        const Outcome outcome = Check({"--tube", tube}, {{"PATH", (folder_ / "empty").string()}});
        EXPECT_EQ(outcome.exitStatus, 2) << tube;
        EXPECT_THAT(outcome.errors, HasSubstr("too thin for thin-wire modelling")) << tube;
        EXPECT_EQ(outcome.output, "") << tube;
    }
    const Outcome thin = Check({"--tube", "0.001", "--points", "3", "--json"});
    EXPECT_EQ(thin.exitStatus, 0) << thin.errors;
    EXPECT_THAT(thin.output, HasSubstr("\"main_lobe_up\": true"));
    ExpectNothingLeft();
}

// The frequency to enter puts the best axial ratio within 0.05 % of 137.5 MHz, and a check of
// the design at that frequency, as the printed sheet command line gives it, agrees.
TEST_F(CheckE2eTest, TuneLandsWithinTheTolerance) {
    const Outcome outcome = Check({"--tune", "--json"});
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
    const auto best = JsonNumber(outcome.output, "best_axial_ratio_frequency_mhz");
    const auto entered = JsonNumber(outcome.output, "frequency_to_enter_mhz");
    const auto checks = JsonNumber(outcome.output, "checks");
    ASSERT_TRUE(best && entered && checks) << outcome.output;
    EXPECT_LE(std::abs(*best - 137.5) / 137.5, 0.0005);
    EXPECT_LE(*checks, 4.0);
    EXPECT_THAT(outcome.output, HasSubstr("\"converged\": true"));

    std::smatch match;
    const std::regex command(
        "\"sheet_command\": \"loopcalc sheet (--tube 10 --allowance 8 "
        "--frequency ([0-9.]+) --aspect 1.45 --mean 1.07 "
        "--deviation 3.27)\"");
    ASSERT_TRUE(std::regex_search(outcome.output, match, command)) << outcome.output;
    EXPECT_NEAR(std::stod(match[2].str()), *entered, 1e-3);
    const Outcome sheet =
        RunProgram({LOOPCALC_BINARY, "sheet", "--tube", "10", "--allowance", "8", "--frequency",
                    match[2].str(), "--aspect", "1.45", "--mean", "1.07", "--deviation", "3.27"});
    EXPECT_EQ(sheet.exitStatus, 0) << sheet.errors;
    EXPECT_THAT(sheet.output, HasSubstr(match[2].str()));
    ExpectNothingLeft();
}

struct TuneCase {
    const char* word;
    const char* minimumKey;
    const char* otherKey;
};

// gtest shows a case by its name.
void PrintTo(const TuneCase& value, std::ostream* out) {
    *out << value.word;
}

class CheckTuneE2eTest : public CheckE2eTest, public ::testing::WithParamInterface<TuneCase> {};

// --tune swr and --tune ar: the tuned design's minimum within 0.05 % of 137.5 MHz, on the
// 15 mm, 192.65 MHz design too; the text of a tuned check advises no further --tune, though
// the other minimum stays off the centre.
TEST_P(CheckTuneE2eTest, PutsItsMinimumOnTheCentreAndAdvisesNoMoreTuning) {
    const TuneCase& tune = GetParam();
    const Outcome outcome = Check({"--tune", tune.word, "--json"});
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
    const auto found = JsonNumber(outcome.output, tune.minimumKey);
    const auto other = JsonNumber(outcome.output, tune.otherKey);
    ASSERT_TRUE(found && other) << outcome.output;
    EXPECT_LE(std::abs(*found - 137.5) / 137.5, 0.0005) << outcome.output;
    EXPECT_GT(std::abs(*other - 137.5) / 137.5, 0.0005) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr("\"converged\": true"));

    const Outcome text = Check({"--tune", tune.word});
    ASSERT_EQ(text.exitStatus, 0) << text.errors;
    EXPECT_THAT(text.output, HasSubstr("within 0.05 %"));
    EXPECT_THAT(text.output.substr(text.output.find("Verdict")), Not(HasSubstr("--tune")));

    const Outcome other15 = RunWith({LOOPCALC_BINARY, "check", "--tube", "15", "--allowance", "8",
                                     "--frequency", "192.65", "--aspect", "1.45", "--mean", "1.07",
                                     "--deviation", "3.27", "--tune", tune.word, "--json"},
                                    {{"TMPDIR", (folder_ / "tmp").string()}});
    ASSERT_EQ(other15.exitStatus, 0) << other15.errors;
    const auto found15 = JsonNumber(other15.output, tune.minimumKey);
    ASSERT_TRUE(found15) << other15.output;
    EXPECT_LE(std::abs(*found15 - 192.65) / 192.65, 0.0005) << other15.output;
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Targets, CheckTuneE2eTest,
    ::testing::Values(TuneCase{"swr", "min_swr_frequency_mhz", "best_axial_ratio_frequency_mhz"},
                      TuneCase{"ar", "best_axial_ratio_frequency_mhz", "min_swr_frequency_mhz"}),
    [](const ::testing::TestParamInfo<TuneCase>& param) { return std::string(param.param.word); });

struct RefusalCase {
    const char* name;
    std::vector<std::string> extra;
    const char* problem;
};

// gtest shows a case by its name.
void PrintTo(const RefusalCase& value, std::ostream* out) {
    *out << value.name;
}

class CheckRefusalE2eTest : public CheckE2eTest,
                            public ::testing::WithParamInterface<RefusalCase> {};

// Refused before the engine runs: no engine on PATH is needed to find out.
TEST_P(CheckRefusalE2eTest, RefusesWithExit2) {
    const Outcome outcome = Check(GetParam().extra, {{"PATH", (folder_ / "empty").string()}});
    EXPECT_EQ(outcome.exitStatus, 2);
    EXPECT_THAT(outcome.errors, HasSubstr(GetParam().problem));
    EXPECT_EQ(outcome.output, "");
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Values, CheckRefusalE2eTest,
    ::testing::Values(RefusalCase{"PointsEven", {"--points", "40"}, "--points \"40\""},
                      RefusalCase{"SenseWord", {"--sense", "both"}, "--sense \"both\""},
                      RefusalCase{"FrequencyNegative",
                                  {"--frequency", "-137.5"},
                                  "frequency -137.5 MHz: must be above 0"},
                      RefusalCase{"TubeZero", {"--tube", "0"}, "tube \"0\": the model needs"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

TEST_F(CheckE2eTest, WithoutNec2cOnThePathItSaysHowToInstallIt) {
    const fs::path picture = folder_ / "check.svg";
    const Outcome outcome =
        Check({"--svg", picture.string()}, {{"PATH", (folder_ / "empty").string()}});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_THAT(outcome.errors, HasSubstr("apt-get install nec2c"));
    EXPECT_EQ(outcome.output, "");
    EXPECT_FALSE(fs::exists(picture));
    ExpectNothingLeft();
}

// An engine that fails as nec2c does on a deck it rejects: its own words, exit 1.
TEST_F(CheckE2eTest, AFailingEngineIsReportedInItsOwnWords) {
    const fs::path bin = folder_ / "bin";
    fs::create_directories(bin);
    {
        std::ofstream script(bin / "nec2c");
        script << "#!/bin/sh\n"
                  "for a in \"$@\"; do case $a in -o*) out=${a#-o};; esac; done\n"
                  "echo 'GEOMETRY DATA CARD ERROR' > \"$out\"\n"
                  "exit 255\n";
    }
    fs::permissions(bin / "nec2c", fs::perms::owner_all);
    const fs::path picture = folder_ / "check.svg";
    const Outcome outcome =
        Check({"--svg", picture.string()}, {{"PATH", bin.string() + ":/usr/bin:/bin"}});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_THAT(outcome.errors, HasSubstr("GEOMETRY DATA CARD ERROR"));
    EXPECT_THAT(outcome.errors, HasSubstr("255"));
    EXPECT_EQ(outcome.output, "");
    EXPECT_FALSE(fs::exists(picture));
    ExpectNothingLeft();
}

// Ctrl+C while nec2c works: the engine (in its own process group, out of the terminal's
// reach) is stopped, its folder removed, and the check ends by SIGINT (status 130).
TEST_F(CheckE2eTest, AnInterruptStopsTheEngineAndLeavesNothing) {
    const fs::path bin = folder_ / "bin";
    fs::create_directories(bin);
    const fs::path pidFile = folder_ / "engine.pid";
    {
        std::ofstream script(bin / "nec2c");
        // Each part of the sweep has an engine of its own: each writes a file of its own.
        script << "#!/bin/sh\n"
                  "echo $$ > '"
               << pidFile.string() << ".part.'$$; mv '" << pidFile.string() << ".part.'$$ '"
               << pidFile.string()
               << "'\n"
                  "exec sleep 30\n";
    }
    fs::permissions(bin / "nec2c", fs::perms::owner_all);
    pid_t engine = 0;
    const Outcome outcome =
        Check({}, {{"PATH", bin.string() + ":/usr/bin:/bin"}}, [&](pid_t check) {
            for (int tries = 0; tries < 60'000 && !fs::exists(pidFile); ++tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds{1});
            }
            engine = std::stoi(FileText(pidFile));
            ::kill(check, SIGINT);
        });
    EXPECT_EQ(outcome.signal, SIGINT) << outcome.errors;
    ASSERT_GT(engine, 0);
    EXPECT_NE(::kill(engine, 0), 0) << "the engine is still running";
    ::kill(engine, SIGKILL);  // should the test fail, not left running
    ExpectNothingLeft();
}

// A full disk: the report did not arrive, and the check says so.
TEST_F(CheckE2eTest, AFullStandardOutputGivesStatus1) {
    const Outcome outcome =
        RunWith({"sh", "-c", "exec \"$0\" \"$@\" > /dev/full", LOOPCALC_BINARY, "check", "--tube",
                 "10", "--allowance", "8", "--frequency", "137.5", "--aspect", "1.45", "--mean",
                 "1.07", "--deviation", "3.27", "--points", "3"},
                {{"TMPDIR", (folder_ / "tmp").string()}});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.errors,
              "loopcalc check: cannot write standard output: No space left on device\n");
    ExpectNothingLeft();
}

}  // namespace
