// `loopcalc check` over ground and its survey of mounting heights, with an engine that
// records what it is given; the figures from the real nec2c are the end-to-end tests'.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "design/sample_design.h"
#include "platform/processors.h"
#include "shell/check_command.h"
#include "simulation/engine_time.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Records each batch and each run, and answers every one with the same reply.
class RecordingEngine final : public NecEngine {
  public:
    explicit RecordingEngine(EngineRun reply) : reply_(std::move(reply)) {}
    void SetTimeLimit(std::chrono::milliseconds limit) override { timeLimit = limit; }
    EngineRun Run(const std::string& deck) override {
        runs.push_back(deck);
        return reply_;
    }
    EngineBatch RunAll(const std::vector<std::string>& decks, int jobs) override {
        batches.push_back(decks);
        batchJobs = jobs;
        EngineBatch batch;
        if (reply_.outcome == EngineRun::Outcome::kFinished) {
            batch.outputs.assign(decks.size(), reply_.output);
        } else {
            batch.failure = reply_;
        }
        return batch;
    }
    bool RunsSideBySide() const override { return sideBySide; }
    std::vector<std::string> runs;
    std::vector<std::vector<std::string>> batches;
    int batchJobs = 0;
    bool sideBySide = false;
    std::chrono::milliseconds timeLimit{0};

  private:
    EngineRun reply_;
};

const EngineRun kStop{EngineRun::Outcome::kFailed, "", "nec2c failed (exit status 1): stop"};

struct Ran {
    int status = -1;
    std::string output;
    std::string errors;
};

Ran RunCheck(const std::vector<std::string>& extra, RecordingEngine& engine) {
    std::ostringstream out;
    std::ostringstream errors;
    Ran ran;
    ran.status = RunCheckCommand(SampleDesignArguments(extra), engine, out, errors);
    ran.output = out.str();
    ran.errors = errors.str();
    return ran;
}

// The lowest z of the deck's wires.
double LowestZ(const std::string& deck) {
    double lowest = std::numeric_limits<double>::infinity();
    std::istringstream lines(deck);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("GW ")) {
            continue;
        }
        std::istringstream fields(line);
        std::vector<std::string> field{std::istream_iterator<std::string>(fields), {}};
        lowest = std::min({lowest, std::stod(field[5]), std::stod(field[8])});
    }
    return lowest;
}

// The one deck a check gave an engine that runs a deck at a time (a batch of one, unsplit).
std::string OnlyDeck(const RecordingEngine& engine) {
    EXPECT_TRUE(engine.runs.empty());
    if (engine.batches.size() != 1 || engine.batches[0].size() != 1) {
        ADD_FAILURE() << "not one batch of one deck";
        return {};
    }
    return engine.batches[0][0];
}

TEST(CheckCommandSurveyTest, TheCheckOverGroundRunsTheDeckOverThatGround) {
    RecordingEngine engine(kStop);
    const Ran ran = RunCheck({"--ground", "2.5", "--soil", "city"}, engine);
    EXPECT_EQ(ran.status, 1);
    EXPECT_THAT(ran.errors, HasSubstr("stop"));
    const std::string deck = OnlyDeck(engine);
    EXPECT_THAT(deck, HasSubstr("\nGE 1\nGN 2 0 0 0 5 0.001\n"));
    EXPECT_THAT(deck, HasSubstr("\nFR 0 41 0 0 123.75 0.6875\nRP 0 19 "));
    EXPECT_EQ(LowestZ(deck), 2.5);
}

TEST(CheckCommandSurveyTest, TheTuningKeepsTheGround) {
    RecordingEngine engine(kStop);
    RunCheck({"--ground", "1", "--soil", "perfect", "--tune"}, engine);
    EXPECT_THAT(OnlyDeck(engine), HasSubstr("\nGE 1\nGN 1\n"));
}

// The survey: every height at once, each deck the centre frequency alone over the soil.
TEST(CheckCommandSurveyTest, AllHeightsGoToTheEngineInOneBatch) {
    RecordingEngine engine(kStop);
    const Ran ran = RunCheck({"--ground-heights", "1:3:0.5", "--soil", "wet"}, engine);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.errors, "loopcalc check: nec2c failed (exit status 1): stop\n");
    EXPECT_EQ(ran.output, "");
    EXPECT_TRUE(engine.runs.empty());
    ASSERT_EQ(engine.batches.size(), 1U);
    const std::vector<std::string>& decks = engine.batches[0];
    ASSERT_EQ(decks.size(), 5U);
    EXPECT_GE(engine.batchJobs, 1);
    for (std::size_t index = 0; index < decks.size(); ++index) {
        EXPECT_EQ(LowestZ(decks[index]), 1.0 + 0.5 * static_cast<double>(index)) << index;
        EXPECT_THAT(decks[index], HasSubstr("\nGN 2 0 0 0 30 0.01\n"));
        EXPECT_THAT(decks[index], HasSubstr("\nFR 0 1 0 0 137.5 0\n"));
    }
}

// What the engine printed is read for each height; the first that cannot be read is named.
TEST(CheckCommandSurveyTest, UnreadableOutputNamesTheHeight) {
    RecordingEngine engine({EngineRun::Outcome::kFinished, "no tables here\n", ""});
    const Ran ran = RunCheck({"--ground-heights", "1.5:2:0.5"}, engine);
    EXPECT_EQ(ran.status, 1);
    EXPECT_THAT(ran.errors, StartsWith("loopcalc check: at 1.500 m: nec2c's output could not be "
                                       "read: "));
    EXPECT_EQ(ran.output, "");
}

// A signal that stopped the engine ends the survey by that signal, as it ends a check.
TEST(CheckCommandSurveyDeathTest, AnInterruptedBatchEndsTheSurveyByTheSignal) {
    EXPECT_EXIT(
        {
            RecordingEngine engine(
                {EngineRun::Outcome::kInterrupted, "", "nec2c was stopped", SIGTERM});
            RunCheck({"--ground-heights", "1:2:0.5"}, engine);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

// The survey's model is the check's over the default sweep, with only its centre run.
TEST(CheckCommandSurveyTest, EachHeightIsSegmentedAsTheChecksModel) {
    RecordingEngine single(kStop);
    RunCheck({"--ground", "2"}, single);
    RecordingEngine survey(kStop);
    RunCheck({"--ground-heights", "2:2:1"}, survey);
    const std::string singleDeck = OnlyDeck(single);
    ASSERT_EQ(survey.batches.size(), 1U);
    const auto wires = [](const std::string& deck) {
        return deck.substr(deck.find("\nGW "), deck.find("\nGE ") - deck.find("\nGW "));
    };
    EXPECT_EQ(wires(survey.batches[0][0]), wires(singleDeck));
}

struct SurveyRefusal {
    const char* name;
    std::vector<std::string> extra;
    const char* problem;
};

void PrintTo(const SurveyRefusal& value, std::ostream* out) {
    *out << value.name;
}

class CheckSurveyRefusalTest : public ::testing::TestWithParam<SurveyRefusal> {};

// Refused in one line, with status 2, before the engine runs.
TEST_P(CheckSurveyRefusalTest, RefusedWithExit2BeforeTheEngineRuns) {
    RecordingEngine engine(kStop);
    const Ran ran = RunCheck(GetParam().extra, engine);
    EXPECT_EQ(ran.status, 2);
    EXPECT_THAT(ran.errors, StartsWith(std::string("loopcalc check: ") + GetParam().problem));
    EXPECT_EQ(std::count(ran.errors.begin(), ran.errors.end(), '\n'), 1) << ran.errors;
    EXPECT_EQ(ran.output, "");
    EXPECT_TRUE(engine.runs.empty());
    EXPECT_TRUE(engine.batches.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, CheckSurveyRefusalTest,
    ::testing::Values(
        SurveyRefusal{"LowAtZero",
                      {"--ground-heights", "0:2:0.5"},
                      "--ground-heights \"0:2:0.5\": LO must be above 0"},
        SurveyRefusal{"HighBelowLow",
                      {"--ground-heights", "3:2:0.5"},
                      "--ground-heights \"3:2:0.5\": HI must not be below LO"},
        SurveyRefusal{"StepZero",
                      {"--ground-heights", "1:2:0"},
                      "--ground-heights \"1:2:0\": STEP must be above 0"},
        SurveyRefusal{"TooMany",
                      {"--ground-heights", "1:11:0.1"},
                      "--ground-heights \"1:11:0.1\": more than 100 heights"},
        SurveyRefusal{"WithGround",
                      {"--ground-heights", "1:2:0.5", "--ground", "1"},
                      "--ground-heights checks each height at the centre frequency alone: --ground "
                      "does not go with it"},
        SurveyRefusal{"WithTune",
                      {"--tune", "--ground-heights", "1:2:0.5"},
                      "--ground-heights checks each height at the centre frequency alone: --tune"},
        SurveyRefusal{"WithPicture",
                      {"--ground-heights", "1:2:0.5", "--svg", "x.svg"},
                      "--ground-heights checks each height at the centre frequency alone: --svg"},
        // No sweep to write: one frequency at each height.
        SurveyRefusal{"WithSweepFile",
                      {"--ground-heights", "1:2:0.5", "--s1p", "model.s1p"},
                      "--ground-heights checks each height at the centre frequency alone: --s1p "
                      "does not go with it"},
        SurveyRefusal{
            "WithPoints",
            {"--ground-heights", "1:2:0.5", "--points", "3"},
            "--ground-heights checks each height at the centre frequency alone: --points"},
        SurveyRefusal{"UnknownSoil",
                      {"--ground-heights", "1:2:0.5", "--soil", "loam"},
                      "--soil \"loam\": must be sea,"},
        SurveyRefusal{"GroundZero", {"--ground", "0"}, "--ground \"0\": must be above 0"},
        SurveyRefusal{"SoilAlone", {"--soil", "sea"}, "--soil needs --ground H"},
        // Past the options, the model: the lowest tube would touch the ground.
        SurveyRefusal{"TubeOnTheGround",
                      {"--ground", "0.005"},
                      "ground height 0.005 m: the lowest tube (10 mm) would touch the ground"},
        SurveyRefusal{"SurveyOnTheGround",
                      {"--ground-heights", "0.004:1:0.5"},
                      "ground height 0.004 m: the lowest tube (10 mm) would touch the ground"},
        // The ground further below than it matters: bounded at the sweep's lowest frequency.
        SurveyRefusal{"GroundTooFar",
                      {"--ground", "1e15"},
                      "--ground \"1e15\": above 1000 m: that far below the aerial the ground "
                      "only adds numerical noise to the figures (see loopcalc check --help)"},
        SurveyRefusal{"GroundTooManyWavelengths",
                      {"--ground", "250", "--points", "3"},
                      "--ground \"250\": above 100 wavelengths at 123.75 MHz (242.3 m)"},
        SurveyRefusal{"SurveyTooFar",
                      {"--ground-heights", "1:300:10"},
                      "--ground-heights \"1:300:10\": its height 291 m is above 100 wavelengths "
                      "at 137.5 MHz (218 m)"},
        SurveyRefusal{"WiresJoinedToTheGround",
                      {"--frequency", "0.001", "--ground", "2"},
                      "ground height 2 m: the model's wires would touch the ground"}),
    [](const ::testing::TestParamInfo<SurveyRefusal>& param) { return param.param.name; });

// A Sommerfeld-Norton ground takes nec2c about three times as long: a large model is given
// that, a perfect ground the time of free space.
TEST(CheckCommandSurveyTest, TheEngineGetsMoreTimeOverRealGround) {
    const auto limitWith = [](std::vector<std::string> extra) {
        extra.insert(extra.end(), {"--mean", "20"});
        RecordingEngine engine(kStop);
        RunCheck(extra, engine);
        return static_cast<double>(engine.timeLimit.count());
    };
    // Four times the estimate of the one run (the engine runs none side by side), in ms.
    const GroundPlacement average{3.0, *SoilNamed("average")};
    const double freeSpace = limitWith({});
    EXPECT_NEAR(freeSpace, 4000.0 * EstimatedNec2cSeconds(1763, 41, std::nullopt), 1.0);
    const double overGround = limitWith({"--ground", "3"});
    EXPECT_NEAR(overGround, 4000.0 * EstimatedNec2cSeconds(1763, 41, average), 1.0);
    EXPECT_GT(overGround, 1.5 * freeSpace);
    EXPECT_EQ(limitWith({"--ground", "3", "--soil", "perfect"}), freeSpace);
    // Each run of the survey: one frequency at one of its heights.
    EXPECT_NEAR(limitWith({"--ground-heights", "1:4:1"}),
                4000.0 * EstimatedNec2cSeconds(1763, 1, average), 1.0);
}

// A check that would take longer than the progress line waits runs in parts of half a second
// or less, one at a time with --jobs 1, so that its count moves; a short one stays one run.
TEST(CheckCommandSurveyTest, ALongCheckRunsInPartsWithOneJob) {
    const struct {
        const char* mean;
        int segments;
    } cases[] = {{"1.07", 98}, {"3", 269}, {"5", 445}};
    for (const auto& item : cases) {
        RecordingEngine engine(kStop);
        engine.sideBySide = true;
        RunCheck({"--mean", item.mean, "--jobs", "1"}, engine);
        ASSERT_EQ(engine.batches.size(), 1U) << item.mean;
        const double seconds = EstimatedNec2cSeconds(item.segments, 41, std::nullopt);
        EXPECT_EQ(engine.batches[0].size(),
                  static_cast<std::size_t>(std::max(1.0, std::ceil(seconds / 0.5))))
            << item.mean;
        EXPECT_EQ(engine.batchJobs, 1);
    }
}

// The heights run --jobs at a time, by default as many as this process has processors.
TEST(CheckCommandSurveyTest, TheHeightsRunAsManyAtOnceAsJobs) {
    for (const auto& [extra, jobs] : {std::pair{std::vector<std::string>{"--jobs", "3"}, 3},
                                      std::pair{std::vector<std::string>{"--jobs", "1"}, 1},
                                      std::pair{std::vector<std::string>{}, UsableProcessors()}}) {
        RecordingEngine engine(kStop);
        engine.sideBySide = true;
        std::vector<std::string> options = {"--ground-heights", "1:3:0.5"};
        options.insert(options.end(), extra.begin(), extra.end());
        RunCheck(options, engine);
        ASSERT_EQ(engine.batches.size(), 1U);
        EXPECT_EQ(engine.batches[0].size(), 5U);
        EXPECT_EQ(engine.batchJobs, jobs);
    }
}

// A limit is for one run from its own start: each height has the time of one, however many
// run at once, while the warning gives the time of the survey's rounds.
TEST(CheckCommandSurveyTest, EachHeightHasTheTimeOfItsOwnRun) {
    if (UsableProcessors() < 2) {
        GTEST_SKIP() << "needs two processors to run two heights at once";
    }
    const auto run = [](const char* jobs) {
        RecordingEngine engine(kStop);
        engine.sideBySide = true;
        const Ran ran =
            RunCheck({"--mean", "20", "--ground-heights", "1:8:1", "--jobs", jobs}, engine);
        return std::pair{engine.timeLimit, ran.errors};
    };
    const double aHeight =
        EstimatedNec2cSeconds(1763, 1, GroundPlacement{1.0, *SoilNamed("average")});
    const auto [oneAtATime, eightRounds] = run("1");
    EXPECT_NEAR(static_cast<double>(oneAtATime.count()), 4000.0 * aHeight, 1.0);
    const auto [twoAtOnce, fourRounds] = run("2");
    EXPECT_EQ(twoAtOnce, oneAtATime);
    ASSERT_GT(4.0 * aHeight, 10.0);  // past the time the check warns from
    EXPECT_THAT(eightRounds,
                HasSubstr("nec2c will take about " +
                          std::to_string(std::lround(EstimatedBatchSeconds(
                              1763, {8, 1, 1}, GroundPlacement{1.0, *SoilNamed("average")}))) +
                          " s for 1763 segments at 8 heights, 1 at once"));
    EXPECT_THAT(fourRounds,
                HasSubstr("nec2c will take about " +
                          std::to_string(std::lround(EstimatedBatchSeconds(
                              1763, {8, 2, 1}, GroundPlacement{1.0, *SoilNamed("average")}))) +
                          " s for 1763 segments at 8 heights, 2 at once"));
}

}  // namespace
}  // namespace loopcalc
