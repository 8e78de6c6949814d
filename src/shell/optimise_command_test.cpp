/*
 * Runs the optimise command against engines that cannot succeed and checks its exit status, its
 * two text streams and how it reads its arguments. Most tests go through RunOptimise, which
 * gathers what the command wrote into a Ran. The scripted engine gives one fixed reply and counts
 * its runs, so a test can tell a refusal made before the engine from a failure the engine
 * reported. How options become a request is checked on ParseOptimiseArguments alone, with no
 * engine at all.
 */
#include "shell/optimise_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/nec2c_engine.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Counts the runs and gives one reply, for the faults the real engine does not produce on
// demand.
class ScriptedEngine final : public NecEngine {
  public:
    // The reply is kept here and Run returns a copy of it, so each design the search tries gets
    // the same answer.
    explicit ScriptedEngine(EngineRun reply) : reply_(std::move(reply)) {}
    // The reply is ready at once, so a time limit has nothing to cut short.
    void SetTimeLimit(std::chrono::milliseconds) override {}
    EngineRun Run(const std::string&) override {
        ++runs;
        return reply_;
    }
    int runs = 0;

  private:
    EngineRun reply_;
};

// A complete target that is accepted as it stands. The extra words go after it, so a case built
// with them has its fault in those words alone.
std::vector<std::string> Sample(std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"--tube",      "10",    "--allowance", "8",
                                          "--frequency", "137.5", "--aspect",    "1.45"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

// The -1 is no status the command returns, so a Ran left unfilled cannot pass for a result.
struct Ran {
    int status = -1;
    std::string output;
    std::string errors;
};

// The terminal flag stays at its default of false, so no progress text gets into the errors that
// the tests compare word for word.
Ran RunOptimise(const std::vector<std::string>& arguments, NecEngine& engine) {
    std::ostringstream out;
    std::ostringstream errors;
    const int status = RunOptimiseCommand(arguments, engine, out, errors);
    return {status, out.str(), errors.str()};
}

// The message is only a part of the error line: the test looks for it anywhere after the command's
// name.
struct RefusalCase {
    std::vector<std::string> arguments;
    const char* message;
};

// GoogleTest finds this by the type's namespace and then shows a failing case by its message
// instead of its raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.message;
}

class OptimiseRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Refused in one line with status 2 before the engine ever runs.
TEST_P(OptimiseRefusalTest, ExitsWith2InOneLineBeforeTheEngineRuns) {
    // A failed run would end with status 1, so a search started by mistake shows in the status as
    // well as in the count of runs.
    ScriptedEngine engine(EngineRun{EngineRun::Outcome::kFailed, {}, "must not run"});
    const Ran ran = RunOptimise(GetParam().arguments, engine);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(engine.runs, 0);
    EXPECT_THAT(ran.errors, StartsWith("loopcalc optimise: "));
    EXPECT_THAT(ran.errors, HasSubstr(GetParam().message));
    // Exactly one line end: a second problem, or usage text after the first, would fail here.
    EXPECT_EQ(std::count(ran.errors.begin(), ran.errors.end(), '\n'), 1) << ran.errors;
    EXPECT_EQ(ran.output, "");
}

// Cases that need another aspect, or lack an option, spell out all their arguments instead of
// using Sample. The last three give numbers that can be read but describe an aerial that cannot be
// built, and they too must be refused with no engine run.
INSTANTIATE_TEST_SUITE_P(
    Values, OptimiseRefusalTest,
    ::testing::Values(
        RefusalCase{{"--allowance", "8", "--frequency", "137.5", "--aspect", "1.45"},
                    "--tube is missing"},
        RefusalCase{Sample({"--mean", "1.07"}), "--mean is not taken"},
        RefusalCase{Sample({"--deviation", "3.27"}), "--deviation is not taken"},
        RefusalCase{
            {"--tube", "10", "--allowance", "8", "--frequency", "137.5", "--aspect", "2.2:1.0"},
            "--aspect \"2.2:1.0\": LO:HI must be above 0, LO below HI"},
        RefusalCase{{"--tube", "10", "--allowance", "8", "--frequency", "137.5", "--aspect", "1:x"},
                    "--aspect \"1:x\": LO:HI must be two numbers"},
        RefusalCase{Sample({"--max-swr", "1"}), "--max-swr \"1\": must be above 1"},
        RefusalCase{Sample({"--max-swr", "low"}), "--max-swr \"low\": not a number"},
        RefusalCase{Sample({"--jobs", "0"}), "--jobs \"0\": must be a whole number from 1"},
        RefusalCase{Sample({"--jobs", "2.5"}), "--jobs \"2.5\": must be a whole number"},
        RefusalCase{Sample({"--impedance", "0"}), "--impedance \"0\": must be at least 1 (ohms)"},
        RefusalCase{Sample({"--sense", "both"}), "--sense \"both\": must be rhcp or lhcp"},
        RefusalCase{Sample({"--points", "3"}), "unknown option \"--points\""},
        RefusalCase{{"--tube", "10", "--allowance", "8", "--frequency", "0", "--aspect", "1.45"},
                    "--frequency \"0\": must not be 0"},
        // The target itself makes no aerial: every design of the box would be refused.
        RefusalCase{
            {"--tube", "400", "--allowance", "8", "--frequency", "137.5", "--aspect", "1.45"},
            "tube 400 mm"},
        RefusalCase{{"--tube", "17", "--allowance", "8", "--frequency", "137.5", "--aspect", "0.1"},
                    "would touch"},
        RefusalCase{{"--tube", "10", "--allowance", "8", "--frequency", "137.5", "--aspect", "0"},
                    "aspect ratio 0"}));

// The first request shows the defaults. The second moves each option off its default, so a value
// that was never read cannot pass unnoticed.
TEST(OptimiseCommandTest, ReadsTheTargetAndItsOptions) {
    const OptimiseRequest plain = ParseOptimiseArguments(Sample());
    ASSERT_EQ(plain.problem, "");
    EXPECT_EQ(plain.target.values.aspectRatio, 1.45F);
    // A single aspect goes into the target's own values and leaves the range empty; only LO:HI
    // fills the range.
    EXPECT_FALSE(plain.aspectRange);
    EXPECT_EQ(plain.maxSwr, 1.5);
    EXPECT_EQ(plain.target.lineOhm, 50.0);
    EXPECT_EQ(plain.target.sense, TwistSense::kRightHand);
    EXPECT_EQ(plain.target.sweep.points, 41);
    // The sweep's upper end lies a tenth above the design frequency: 137.5 * 1.1 = 151.25.
    EXPECT_DOUBLE_EQ(plain.target.sweep.highMHz, 151.25);
    EXPECT_EQ(plain.jobs, 0);
    EXPECT_FALSE(plain.json);

    const OptimiseRequest all = ParseOptimiseArguments(
        {"--tube", "15", "--allowance", "11.4", "--frequency", "145.9", "--aspect", "1.0:2.2",
         "--max-swr", "1.2", "--sense", "lhcp", "--impedance", "75", "--jobs", "3", "--json"});
    ASSERT_EQ(all.problem, "");
    // This must stop the test, since reading through an empty optional below is undefined.
    ASSERT_TRUE(all.aspectRange);
    EXPECT_EQ(all.aspectRange->first, 1.0F);
    EXPECT_EQ(all.aspectRange->second, 2.2F);
    EXPECT_EQ(all.maxSwr, 1.2);  // the trade-off's own limit, not the single 1.20000005
    EXPECT_EQ(all.target.sense, TwistSense::kLeftHand);
    EXPECT_EQ(all.target.lineOhm, 75.0);
    EXPECT_EQ(all.jobs, 3);
    EXPECT_TRUE(all.json);
    EXPECT_EQ(all.target.values.tubeSizeText, "15");
    EXPECT_EQ(all.target.values.elbowAllowanceMm, 11.4F);
}

// Without --help these arguments would be refused twice over, for --mean and for the target's
// missing options.
TEST(OptimiseCommandTest, HelpWinsAndRunsNothing) {
    ScriptedEngine engine(EngineRun{EngineRun::Outcome::kFailed, {}, "must not run"});
    const Ran ran = RunOptimise({"--mean", "1", "--help"}, engine);
    EXPECT_EQ(ran.status, 0);
    EXPECT_THAT(ran.output, StartsWith("Usage: loopcalc optimise"));
    EXPECT_EQ(engine.runs, 0);
}

// A missing or failing engine ends the search with status 1 and the engine's words.
TEST(OptimiseCommandTest, AMissingOrFailingEngineGivesStatus1) {
    // The real engine class with a program name that is not there, so the install hint takes the
    // same way to the user as on a machine without nec2c.
    Nec2cEngine missing(kNec2cTimeLimit, "loopcalc-test-no-such-nec2c");
    const Ran notThere = RunOptimise(Sample(), missing);
    EXPECT_EQ(notThere.status, 1);
    EXPECT_EQ(notThere.errors, std::string("loopcalc optimise: ") + kNec2cInstallHint + "\n");
    EXPECT_EQ(notThere.output, "");

    ScriptedEngine failing(EngineRun{EngineRun::Outcome::kFailed,
                                     {},
                                     "nec2c stopped with exit "
                                     "status 3"});
    const Ran failed = RunOptimise(Sample(), failing);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.errors, "loopcalc optimise: nec2c stopped with exit status 3\n");
    // At least one rather than exactly one: how many runs have begun before the first failure ends
    // the search is left open.
    EXPECT_GE(failing.runs, 1);
    EXPECT_EQ(failed.output, "");
}

// Output that is not nec2c's is a failure of its own, not a design outside the box.
TEST(OptimiseCommandTest, UnreadableOutputGivesStatus1) {
    // The engine reports success here, so the failure can only come from reading its text.
    ScriptedEngine garbled(EngineRun{EngineRun::Outcome::kFinished, "not an output file", {}});
    const Ran ran = RunOptimise(Sample(), garbled);
    EXPECT_EQ(ran.status, 1);
    EXPECT_THAT(ran.errors, StartsWith("loopcalc optimise: nec2c's output could not be read: "));
}

}  // namespace
}  // namespace loopcalc
