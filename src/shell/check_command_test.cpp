/*
 * Runs the check command in-process, on argument lists built from a sample design, and compares
 * exit status, report, error text and what the engine was given. Parsing is tested on its own
 * through ParseCheckArguments, while the other tests pass through RunCheckCommand with string
 * streams in place of the terminal. Most faults, refusals and time limits use an engine with a
 * canned reply, so they need no nec2c. The tests that need a finished report or a picture start
 * the real nec2c and keep the sweep to three points, the fewest the check takes. Tests that write
 * files make their own folder or remove the old file first, so that an earlier run cannot decide
 * the result.
 */
#include "shell/check_command.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "design/sample_design.h"
#include "platform/nec2c_engine.h"
#include "simulation/engine_time.h"
#include "simulation/nec_fixtures.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

// Gives one scripted reply, and counts the runs, for the faults the real engine does not
// produce on demand.
class ScriptedEngine final : public NecEngine {
  public:
    // The same reply comes back however often the engine is asked, so a test of a command that may
    // run it repeatedly has to look at the count to see where it stopped.
    explicit ScriptedEngine(EngineRun reply) : reply_(std::move(reply)) {}
    // Only recorded, never enforced: nothing here waits. Zero in the field means that the command
    // set no limit at all.
    void SetTimeLimit(std::chrono::milliseconds limit) override { timeLimit = limit; }
    EngineRun Run(const std::string& deck) override {
        ++runs;
        // Each run overwrites the deck of the one before, so with more than one run this is the
        // last deck and not the first.
        lastDeck = deck;
        return reply_;
    }
    int runs = 0;
    std::string lastDeck;
    std::chrono::milliseconds timeLimit{0};

  private:
    EngineRun reply_;
};

// What one command left behind. The status starts at -1, which the command does not return by its
// contract of 0, 1 or 2. The last three fields come from the scripted engine and keep their
// defaults when a test brings an engine of its own.
struct Ran {
    int status = -1;
    std::string output;
    std::string errors;
    int engineRuns = 0;
    std::string deck;
    std::chrono::milliseconds timeLimit{0};
};

// Works with any engine, so it can fill only the status and the two streams. A test that checks
// engineRuns, deck or timeLimit has to go through RunCheck, since here they stay 0 and empty
// whatever the engine did.
Ran RunCheckWith(const std::vector<std::string>& arguments, NecEngine& engine) {
    std::ostringstream out;
    std::ostringstream errors;
    Ran ran;
    ran.status = RunCheckCommand(arguments, engine, out, errors);
    ran.output = out.str();
    ran.errors = errors.str();
    return ran;
}

// Builds a fresh engine for each call, so the count starts from 0 every time. Leaving the reply
// out gives a default EngineRun, which suits tests where the command should end before it reaches
// the engine.
Ran RunCheck(const std::vector<std::string>& arguments, EngineRun reply = {}) {
    ScriptedEngine engine(std::move(reply));
    Ran ran = RunCheckWith(arguments, engine);
    ran.engineRuns = engine.runs;
    ran.deck = engine.lastDeck;
    ran.timeLimit = engine.timeLimit;
    return ran;
}

// The sample's 137.5 MHz with the default span of 10 % each way gives 137.5 * 0.9 = 123.75 and
// 137.5 * 1.1 = 151.25 MHz.
TEST(CheckCommandTest, ReadsTheSixValuesAsTheSheetDoesAndTheDefaults) {
    const CheckRequest request = ParseCheckArguments(SampleDesignArguments());
    EXPECT_EQ(request.problem, "");
    EXPECT_EQ(request.parameters.tubeSizeText, "10");
    EXPECT_EQ(request.parameters.centreFrequencyMHz, 137.5F);
    // Compared as a float because the parameter is one: 3.27 has no exact binary form, so the
    // double 3.27 would not equal the stored value.
    EXPECT_EQ(request.parameters.deviationPercent, 3.27F);
    EXPECT_EQ(request.sense, TwistSense::kRightHand);
    EXPECT_DOUBLE_EQ(request.sweep.lowMHz, 123.75);
    EXPECT_DOUBLE_EQ(request.sweep.highMHz, 151.25);
    EXPECT_EQ(request.sweep.points, 41);
    EXPECT_EQ(request.lineOhm, 50.0);
    EXPECT_FALSE(request.json);
    EXPECT_EQ(request.svgPath, "");
    EXPECT_FALSE(request.tune.has_value());
}

TEST(CheckCommandTest, ReadsTheChecksOwnOptions) {
    const CheckRequest request = ParseCheckArguments(
        SampleDesignArguments({"--sense", "lhcp", "--span", "7.5", "--points", "21", "--impedance",
                               "75", "--json", "--svg", "out.svg"}));
    EXPECT_EQ(request.problem, "");
    EXPECT_EQ(request.sense, TwistSense::kLeftHand);
    // The span is a percentage to each side of the centre: 7.5 % takes 137.5 MHz down to 127.1875
    // and up to 147.8125 MHz, 15 % from end to end.
    EXPECT_DOUBLE_EQ(request.sweep.lowMHz, 137.5 * 0.925);
    EXPECT_DOUBLE_EQ(request.sweep.highMHz, 137.5 * 1.075);
    EXPECT_EQ(request.sweep.points, 21);
    EXPECT_EQ(request.lineOhm, 75.0);
    EXPECT_TRUE(request.json);
    EXPECT_EQ(request.svgPath, "out.svg");
}

// The lowest values each of --span, --points and --impedance takes.
TEST(CheckCommandTest, TheLowestValuesAreTaken) {
    const CheckRequest request = ParseCheckArguments(
        SampleDesignArguments({"--span", "0.01", "--points", "3", "--impedance", "1"}));
    EXPECT_EQ(request.problem, "");
    // 0.01 % of 137.5 MHz is 0.01375 MHz, so the sweep runs from 137.48625 to 137.51375 MHz:
    // narrow, but its ends are still distinct.
    EXPECT_DOUBLE_EQ(request.sweep.lowMHz, 137.5 * 0.9999);
    EXPECT_DOUBLE_EQ(request.sweep.highMHz, 137.5 * 1.0001);
    EXPECT_EQ(request.sweep.points, 3);
    EXPECT_EQ(request.lineOhm, 1.0);
}

TEST(CheckCommandTest, TuneTakesAnOptionalSwr) {
    // With nothing after it, the option must not read past the end of the arguments, and the
    // target falls back to the axial ratio.
    EXPECT_EQ(ParseCheckArguments(SampleDesignArguments({"--tune"})).tune, TuneTarget::kAxialRatio);
    EXPECT_EQ(ParseCheckArguments(SampleDesignArguments({"--tune", "swr"})).tune, TuneTarget::kSwr);
    // A word after --tune that is not swr is the next option.
    const CheckRequest request = ParseCheckArguments(SampleDesignArguments({"--tune", "--json"}));
    EXPECT_EQ(request.tune, TuneTarget::kAxialRatio);
    EXPECT_TRUE(request.json);
    // Here --tune comes first and is followed by a design option. Were \"--tube\" taken as the
    // target's word, the tube size would be lost and the design refused, so an empty problem shows
    // that the word was left for the next step of the parser.
    const std::vector<std::string> tuneFirst = {
        "--tune",   "--tube", "10",     "--allowance", "8",           "--frequency", "137.5",
        "--aspect", "1.45",   "--mean", "1.07",        "--deviation", "3.27"};
    EXPECT_EQ(ParseCheckArguments(tuneFirst).problem, "");
}

// The problem is looked for as a part of the error text, so a case may give just the piece that
// tells it apart, such as \"below 100\" for the upper end of --span.
struct RefusalCase {
    const char* name;
    std::vector<std::string> extra;
    std::string problem;
};

// gtest shows a case by its name.
void PrintTo(const RefusalCase& value, std::ostream* out) {
    *out << value.name;
}

class CheckRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CheckRefusalTest, RefusedWithExit2BeforeTheEngineRuns) {
    // The extra arguments join a complete set of design values, so the refusal comes from the
    // case's own option and not from a missing one. The default reply is never used if the command
    // behaves.
    const Ran ran = RunCheck(SampleDesignArguments(GetParam().extra));
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.engineRuns, 0);
    EXPECT_THAT(ran.errors, HasSubstr(GetParam().problem));
    EXPECT_EQ(ran.output, "");
}

// Some cases give a design option that the sample arguments hold already, such as --frequency.
// They pass only while the value from the case takes effect over the sample's, so a change in how
// repeated options are read shows up here too. The limits are tested from just outside, 0.009 for
// a span of 0.01 and 0.99 for an impedance of 1, and their accepted side is in
// TheLowestValuesAreTaken.
INSTANTIATE_TEST_SUITE_P(
    Options, CheckRefusalTest,
    ::testing::Values(
        RefusalCase{"SenseWord", {"--sense", "right"}, "--sense \"right\": must be rhcp or lhcp"},
        RefusalCase{"SpanZero", {"--span", "0"}, "--span \"0\": must be from 0.01 to below 100"},
        RefusalCase{"SpanBelowAHundredthPercent", {"--span", "0.009"}, "--span \"0.009\": must"},
        RefusalCase{"SpanHundred", {"--span", "100"}, "below 100"},
        RefusalCase{
            "PointsEven", {"--points", "40"}, "--points \"40\": must be an odd whole number"},
        // Too few for a check, and the same words whether the count could be a sweep or not.
        RefusalCase{"PointsZero",
                    {"--points", "0"},
                    "--points \"0\": must be an odd whole number from 1 to 401"},
        RefusalCase{
            "PointsOne", {"--points", "1"}, "--points \"1\": the check needs at least 3 points"},
        RefusalCase{"PointsFraction", {"--points", "4.5"}, "must be an odd whole number"},
        RefusalCase{"ImpedanceNegative",
                    {"--impedance", "-50"},
                    "--impedance \"-50\": must be at least 1 (ohms)"},
        RefusalCase{"ImpedanceBelowAnOhm",
                    {"--impedance", "0.99"},
                    "--impedance \"0.99\": must be at least 1 (ohms)"},
        RefusalCase{
            "ImpedanceWord", {"--impedance", "fifty"}, "--impedance \"fifty\": not a number"},
        RefusalCase{"SvgWithoutFile", {"--svg"}, "--svg needs a value"},
        RefusalCase{"SvgEmpty", {"--svg", ""}, "--svg needs a value"},
        // Two outputs on standard output: one of them would be lost.
        RefusalCase{"PictureAndSweepOnStandardOutput",
                    {"--svg", "-", "--s1p", "-"},
                    "--svg - and --s1p - both write to standard output: give one of them a file "
                    "or leave it out"},
        RefusalCase{"PictureAndJsonOnStandardOutput",
                    {"--json", "--svg", "-"},
                    "--svg - and --json both write to standard output"},
        RefusalCase{"SweepAndJsonOnStandardOutput",
                    {"--s1p", "-", "--json"},
                    "--s1p - and --json both write to standard output"},
        // An estimate runs nothing, so it has no figures to write.
        RefusalCase{"EstimateWithTune",
                    {"--estimate", "--tune"},
                    "--estimate runs nothing: --tune does not go with it"},
        RefusalCase{"EstimateWithJson",
                    {"--json", "--estimate"},
                    "--estimate runs nothing: --json does not go with it"},
        RefusalCase{"Printer", {"--printer", "x"}, "unknown option \"--printer\""},
        RefusalCase{"UnknownOption", {"--colour"}, "unknown option \"--colour\""},
        // The design values, through the sheet's reader and then the model's.
        RefusalCase{"FrequencyWord", {"--frequency", "abc"}, "--frequency \"abc\": not a number"},
        RefusalCase{"FrequencyZero", {"--frequency", "0"}, "--frequency \"0\": must not be 0"},
        RefusalCase{"AspectNegative", {"--aspect", "-1"}, "aspect ratio -1: must be above 0"},
        RefusalCase{"TubeWord", {"--tube", "ten"}, "tube \"ten\": the model needs"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

TEST(CheckCommandTest, AMissingValueIsRefused) {
    // Four of the six values are absent, and the message is expected to name the frequency among
    // them.
    const Ran ran = RunCheck({"--tube", "10", "--allowance", "8"});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.engineRuns, 0);
    EXPECT_THAT(ran.errors, HasSubstr("loopcalc check: --frequency is missing"));
}

TEST(CheckCommandTest, HelpNeedsNoValuesAndRunsNothing) {
    const Ran ran = RunCheck({"--help"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.engineRuns, 0);
    EXPECT_THAT(ran.output, HasSubstr("Usage: loopcalc check"));
    EXPECT_THAT(ran.output, HasSubstr("--tune [ar|swr]"));
    EXPECT_THAT(ran.output, HasSubstr("apt-get install nec2c"));
}

TEST(CheckCommandTest, TheEngineGetsTheModelsDeck) {
    // A failed reply ends the command once the deck has been handed over, so the deck can be
    // examined without any engine output to parse.
    const Ran ran =
        RunCheck(SampleDesignArguments(), {EngineRun::Outcome::kFailed, "", "stop here"});
    EXPECT_EQ(ran.engineRuns, 1);
    // On NEC-2's FR card the first 0 asks for linear steps and 41 is the number of frequencies,
    // the default points. The deck has to finish with the EN card, which ends the input, so
    // nothing may be appended after it.
    EXPECT_THAT(ran.deck, HasSubstr("\nFR 0 41 0 0 "));
    EXPECT_TRUE(ran.deck.ends_with("EN\n")) << ran.deck;
}

// Pairs what the engine returns with a part of the message the user should see. A reply of
// kFinished is a fault here as well when its text cannot be read or describes a model with free
// ends.
struct EngineFaultCase {
    const char* name;
    EngineRun reply;
    std::string message;
};

// gtest shows a case by its name.
void PrintTo(const EngineFaultCase& value, std::ostream* out) {
    *out << value.name;
}

class EngineFaultTest : public ::testing::TestWithParam<EngineFaultCase> {};

// Exit 1 with a clear message, nothing on standard output, and no picture left behind.
TEST_P(EngineFaultTest, FailsWithExit1AndLeavesNothing) {
    // A file left by an earlier run would look like a picture written by this one, so it goes
    // before the command starts.
    const fs::path picture = fs::path(::testing::TempDir()) / "check_fault.svg";
    fs::remove(picture);
    const Ran ran = RunCheck(SampleDesignArguments({"--svg", picture.string()}), GetParam().reply);
    EXPECT_EQ(ran.status, 1);
    // One run shows that the fault came from the engine's reply and not from a refusal of the
    // arguments, which would also leave no output and no picture.
    EXPECT_EQ(ran.engineRuns, 1);
    EXPECT_THAT(ran.errors, HasSubstr(GetParam().message));
    EXPECT_EQ(ran.output, "");
    EXPECT_FALSE(fs::exists(picture));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, EngineFaultTest,
    ::testing::Values(
        EngineFaultCase{"NotInstalled",
                        {EngineRun::Outcome::kNotInstalled, "",
                         "nec2c is not installed; on Debian: apt-get install nec2c"},
                        "loopcalc check: nec2c is not installed; on Debian: apt-get install nec2c"},
        EngineFaultCase{"Failed",
                        {EngineRun::Outcome::kFailed, "",
                         "nec2c failed (exit status 255): GEOMETRY DATA CARD ERROR"},
                        "loopcalc check: nec2c failed (exit status 255): GEOMETRY DATA CARD ERROR"},
        EngineFaultCase{"Unreadable",
                        {EngineRun::Outcome::kFinished, "no tables here\n", ""},
                        "loopcalc check: nec2c's output could not be read: "},
        // nec2c's real output for a half-wave dipole: readable, but its tips are free ends.
        EngineFaultCase{"FreeEnds",
                        {EngineRun::Outcome::kFinished, ReadNecFixture("z_dipole.out"), ""},
                        "segment ends joined to nothing (segment 1 of tag 1 at end 1, segment 7 "
                        "of tag 1 at end 2)"}),
    [](const ::testing::TestParamInfo<EngineFaultCase>& param) { return param.param.name; });

// The model at its limits: the check still runs, and says so first.
TEST(CheckCommandTest, ModelWarningsGoToTheErrorStreamAndTheEngineStillRuns) {
    std::vector<std::string> arguments = SampleDesignArguments();
    // Relies on the sample arguments ending with the value of --deviation. If their order changes,
    // this line alters another value and the expected warning does not appear.
    arguments.back() = "1";  // deviation 1 %: the loops' bottom tubes come close
    const Ran ran = RunCheck(arguments, {EngineRun::Outcome::kFailed, "", "stop here"});
    EXPECT_EQ(ran.engineRuns, 1);
    // Matching the start of the stream, and not just any part of it, proves the order: the warning
    // is out before the engine's failure is reported.
    EXPECT_TRUE(ran.errors.starts_with("loopcalc check: warning: the two loops' bottom tubes"))
        << ran.errors;
    EXPECT_THAT(ran.errors, HasSubstr("loopcalc check: stop here"));
}

TEST(CheckCommandTest, HelpWinsOverProblems) {
    // The unknown option and the even point count stand before --help, so the parser has to go on
    // reading after a problem for the help to be found.
    const Ran ran = RunCheck({"--colour", "--points", "2", "--help"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.output, CheckUsageText());
    EXPECT_EQ(ran.errors, "");
}

TEST(CheckCommandTest, TuningStopsAtTheFirstEngineFault) {
    // A search for a frequency may need several runs, and this engine would fail each of them
    // alike. The count of 1 below shows that the first failure ends the search.
    const Ran ran = RunCheck(SampleDesignArguments({"--tune"}),
                             {EngineRun::Outcome::kNotInstalled, "", "nec2c is not installed"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.engineRuns, 1);
    EXPECT_THAT(ran.errors, HasSubstr("nec2c is not installed"));
}

// A signal that stopped the engine ends the check by that signal, as the program ends after
// any other, and not with a failure of its own.
TEST(CheckCommandDeathTest, AnInterruptedEngineEndsTheCheckByTheSignal) {
    // EXPECT_EXIT runs the statement in a child process, so the signal ends that child and the
    // loop can go on to the next one. The signal number travels in the reply's last field, and
    // KilledBySignal fails if the child merely exits with a status. The empty pattern accepts any
    // error text.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_EXIT(RunCheck(SampleDesignArguments(),
                             {EngineRun::Outcome::kInterrupted, "", "nec2c was stopped", signal}),
                    ::testing::KilledBySignal(signal), "")
            << signal;
    }
}

// A large model is warned about and given four times the time it needs; a small one as much
// over its estimate, which nec2c raises to its shortest limit.
TEST(CheckCommandTest, TheEngineGetsTimeForTheModelsSize) {
    const EngineRun stop{EngineRun::Outcome::kFailed, "", "stop here"};
    const Ran small = RunCheck(SampleDesignArguments(), stop);
    // The limit is four times the estimated seconds, in milliseconds, hence 4000. The tolerance of
    // 1 ms covers the rounding to whole milliseconds. The sample design comes to 98 segments, run
    // at the 41 default frequencies.
    EXPECT_NEAR(static_cast<double>(small.timeLimit.count()),
                4000.0 * EstimatedNec2cSeconds(98, 41, std::nullopt), 1.0);
    EXPECT_LT(small.timeLimit, std::chrono::seconds{5});
    EXPECT_THAT(small.errors, Not(HasSubstr("nec2c will take")));

    std::vector<std::string> arguments = SampleDesignArguments();
    // The option is found by name, so its place in the sample does not matter, and the check for
    // end() keeps the write to the following element inside the vector. Raising the mean from 1.07
    // to 20 takes the model from 98 to 1763 segments.
    const auto mean = std::find(arguments.begin(), arguments.end(), "--mean");
    ASSERT_NE(mean, arguments.end());
    *(mean + 1) = "20";
    const Ran large = RunCheck(arguments, stop);
    // One run, the engine running none side by side: the whole sweep's estimate, and the
    // check's as one run of it.
    const double seconds = EstimatedNec2cSeconds(1763, 41, std::nullopt);
    EXPECT_GT(seconds, 60.0);
    // The warning and the limit come from different estimates: the warning from the batch, here
    // one run, one at once, of 41 frequencies, and the limit from the single run. The warning
    // shows whole seconds, so the expected text is rounded with lround.
    const double check = EstimatedBatchSeconds(1763, {1, 1, 41}, std::nullopt);
    EXPECT_THAT(large.errors, HasSubstr("loopcalc check: warning: nec2c will take about " +
                                        std::to_string(std::lround(check)) +
                                        " s for 1763 segments at 41 frequencies"));
    EXPECT_NEAR(static_cast<double>(large.timeLimit.count()), 4000.0 * seconds, 1.0);
}

// A full disk or a closed pipe: the report did not arrive, and the check says so.
// --estimate says in one line how long the check would take, and runs nothing.
TEST(CheckCommandTest, TheEstimateRunsNothing) {
    const Ran sample = RunCheck(SampleDesignArguments({"--estimate"}));
    EXPECT_EQ(sample.status, 0);
    EXPECT_EQ(sample.engineRuns, 0);
    EXPECT_EQ(sample.errors, "");
    // The engine runs none side by side: the sweep in one part.
    std::ostringstream seconds;
    // Fixed notation with three decimals has to match the command's own format, because the whole
    // line is compared and not a part of it.
    seconds.precision(3);
    seconds << std::fixed << EstimatedBatchSeconds(98, {1, 1, 41}, std::nullopt);
    EXPECT_EQ(sample.output, "about " + seconds.str() +
                                 " s: 98 segments at 41 frequencies in 1 part, 1 at once\n");
    // 1:4:1 stands for the heights 1, 2, 3 and 4 m. The line counts heights in place of
    // frequencies, as each height is run at the centre frequency alone.
    const Ran survey = RunCheck(SampleDesignArguments({"--ground-heights", "1:4:1", "--estimate"}));
    EXPECT_EQ(survey.status, 0);
    EXPECT_EQ(survey.engineRuns, 0);
    EXPECT_THAT(survey.output, HasSubstr(" s: 98 segments at 4 heights, 1 at once\n"));
}

TEST(CheckCommandTest, AStandardOutputThatFailsGivesStatus1) {
    for (const std::vector<std::string>& arguments :
         {SampleDesignArguments({"--points", "3"}),
          SampleDesignArguments({"--points", "3", "--json"}), std::vector<std::string>{"--help"}}) {
        // The first two argument lists must get as far as writing a report, which takes figures
        // from a real run, so this test needs nec2c installed. --help reaches its output without
        // the engine.
        Nec2cEngine engine;
        std::ostringstream out;
        // A stream that is already bad drops everything written to it, so the command can learn of
        // the loss only by checking the stream's state. The text report, the JSON and the help are
        // each tried.
        out.setstate(std::ios::badbit);
        std::ostringstream errors;
        EXPECT_EQ(RunCheckCommand(arguments, engine, out, errors), 1) << arguments.back();
        EXPECT_EQ(errors.str(), "loopcalc check: cannot write standard output\n");
    }
}

// The first number after the key (and an opening bracket) in the check's JSON.
double JsonNumber(const std::string& json, const std::string& key) {
    // Searching for the quoted key with its colon keeps a key from matching inside a longer one.
    // The first occurrence counts if the key appears more than once.
    const std::size_t at = json.find(std::string(1, '"').append(key).append("\": "));
    EXPECT_NE(at, std::string::npos) << key;
    // The search for a digit begins at the key itself, so this works only for keys without digits
    // or a minus sign in their names. A missing key is recorded as a failure and gives 0.0, since
    // substr would throw on npos.
    const std::size_t number = json.find_first_of("-0123456789", at);
    return at == std::string::npos ? 0.0 : std::stod(json.substr(number));
}

// --impedance reaches the SWR: the same feed impedance, matched against another line.
TEST(CheckCommandTest, TheLineImpedanceSetsTheSwr) {
    Nec2cEngine engine;
    const Ran fifty = RunCheckWith(SampleDesignArguments({"--points", "3", "--json"}), engine);
    const Ran hundred = RunCheckWith(
        SampleDesignArguments({"--points", "3", "--json", "--impedance", "100"}), engine);
    ASSERT_EQ(fifty.status, 0) << fifty.errors;
    ASSERT_EQ(hundred.status, 0) << hundred.errors;
    const std::string& json = hundred.output;
    // The impedance is a pair in the JSON: JsonNumber reads the real part after the bracket, and
    // the imaginary part is what follows the first comma after the key. stod skips leading blanks
    // and stops at the closing bracket.
    const std::complex<double> feed(
        JsonNumber(json, "impedance_ohm"),
        std::stod(json.substr(json.find(',', json.find("\"impedance_ohm\"")) + 1)));
    // Exact equality is meant: the line's impedance enters only the match, so both runs must
    // report the same feed impedance.
    EXPECT_EQ(feed.real(), JsonNumber(fifty.output, "impedance_ohm"));
    const auto swrOn = [&](double line) {
        // The size of the reflection coefficient, from which the SWR follows as (1 + r) / (1 - r).
        // For example, a feed of 50 ohms gives r = 0 and SWR 1 on a 50 ohm line, but r = 50 / 150
        // = 1/3 and SWR 2 on a 100 ohm line.
        const double reflection = std::abs((feed - line) / (feed + line));
        return (1.0 + reflection) / (1.0 - reflection);
    };
    EXPECT_NEAR(JsonNumber(fifty.output, "swr"), swrOn(50.0), 0.001);
    EXPECT_NEAR(JsonNumber(json, "swr"), swrOn(100.0), 0.001);
    // Guards against an option that is read but not used: both SWRs would then be the same. The
    // margin of 0.5 depends on the sample design's feed impedance.
    EXPECT_GT(JsonNumber(json, "swr") - JsonNumber(fifty.output, "swr"), 0.5);
}

// A plain function pointer makes each target, so the lambdas in the list cannot capture anything
// and get the folder as an argument. The reason is the system's own error text, expected straight
// after the path.
struct PictureTargetCase {
    const char* name;
    // Makes the target in the folder; returns its path.
    fs::path (*make)(const fs::path& folder);
    const char* reason;
};

// gtest shows a case by its name.
void PrintTo(const PictureTargetCase& value, std::ostream* out) {
    *out << value.name;
}

class PictureTargetTest : public ::testing::TestWithParam<PictureTargetCase> {};

// Gives an empty string for a file that cannot be opened, so a caller that must tell a missing
// file from an empty one has to check for it separately.
std::string FileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A picture that cannot be written fails the check and leaves what was there as it was, with
// no temporary file beside it; each target fails for root as well.
TEST_P(PictureTargetTest, AFailedWriteLeavesTheTargetAsItWas) {
    // The process id keeps two builds' runs at the same time out of each other's folders.
    const fs::path folder =
        fs::path(::testing::TempDir()) /
        ("check_picture_" + std::to_string(::getpid()) + "_" + std::string(GetParam().name));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path target = GetParam().make(folder);
    // The state is noted after the target is made and before the command runs. A folder has no
    // text to compare, so its entry \"kept\" stands in for its contents later.
    const bool existed = fs::exists(target);
    const bool wasFolder = fs::is_directory(target);
    const std::string before = existed && !wasFolder ? FileText(target) : "";
    Nec2cEngine engine;
    const Ran ran =
        RunCheckWith(SampleDesignArguments({"--points", "3", "--svg", target.string()}), engine);
    EXPECT_EQ(ran.status, 1) << ran.errors;
    EXPECT_THAT(ran.errors, HasSubstr("loopcalc check: cannot write the picture to " +
                                      target.string() + ": " + GetParam().reason));
    EXPECT_EQ(fs::exists(target), existed);
    EXPECT_EQ(fs::is_directory(target), wasFolder);
    if (wasFolder) {
        EXPECT_TRUE(fs::exists(target / "kept"));
    } else if (existed) {
        EXPECT_EQ(FileText(target), before);
    }
    // Lists what stands directly in the folder, where a forgotten temporary file would show. Just
    // the target may remain, or nothing when it lay under a missing folder, which also proves that
    // the command did not create that folder. With at most one entry expected, the unspecified
    // order of the iterator does not matter.
    std::vector<fs::path> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        left.push_back(entry.path());
    }
    EXPECT_EQ(left, existed && target.parent_path() == folder ? std::vector<fs::path>{target}
                                                              : std::vector<fs::path>{});
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PictureTargetTest,
    ::testing::Values(PictureTargetCase{"Folder",
                                        [](const fs::path& folder) {
                                            // The entry inside makes the folder non-empty, and its
                                            // survival shows that the folder was not removed and
                                            // made again.
                                            fs::create_directories(folder / "picture" / "kept");
                                            return folder / "picture";
                                        },
                                        "Is a directory"},
                      PictureTargetCase{"WriteProtectedFile",
                                        [](const fs::path& folder) {
                                            std::ofstream(folder / "old.svg") << "old picture";
                                            // Renaming a new file over an old one needs write
                                            // permission on the folder, not on the file. This case
                                            // therefore expects the old file's own mode to be
                                            // respected, although the folder would allow the
                                            // replacement.
                                            fs::permissions(folder / "old.svg",
                                                            fs::perms::owner_read);
                                            return folder / "old.svg";
                                        },
                                        "Permission denied"},
                      PictureTargetCase{
                          "UnderAMissingFolder",
                          [](const fs::path& folder) { return folder / "missing" / "check.svg"; },
                          "No such file or directory"}),
    [](const ::testing::TestParamInfo<PictureTargetCase>& param) { return param.param.name; });

TEST(CheckCommandTest, ThePictureReplacesAnOldFileWhole) {
    const fs::path folder = fs::path(::testing::TempDir()) / "check_picture_replaced";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path target = folder / "check.svg";
    // Old contents of 100,000 characters reveal a file written over in place: if the picture is
    // shorter, a tail of x would follow the closing tag and the ends_with check below would fail.
    std::ofstream(target) << std::string(100'000, 'x');
    // Mode 0640 is neither the 0600 that mkstemp gives nor the 0644 usual under a umask of 022, so
    // finding it afterwards shows that the old file's permissions were carried over.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Nec2cEngine engine;
    const Ran ran =
        RunCheckWith(SampleDesignArguments({"--points", "3", "--svg", target.string()}), engine);
    EXPECT_EQ(ran.status, 0) << ran.errors;
    const std::string svg = FileText(target);
    EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 40);
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // One entry in the folder means that the picture took the old file's place and no temporary
    // file stayed beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace loopcalc
