/*
 * Runs the whole command on string streams and compares the exit status, the deck and the
 * messages. The expected deck comes from the same model code, so these tests cover the way from
 * options to model and output, not the figures in the cards. The file tests use a temporary folder
 * and look at what is on disk afterwards.
 */
#include "shell/nec_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "design/sample_design.h"
#include "simulation/nec_model.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace fs = std::filesystem;

// A refused model gives an empty string, which cannot match a deck that starts with a comment
// card.
std::string SampleDeck(TwistSense sense, const FrequencySweep& sweep) {
    const auto built = BuildNecModel(SampleDesignParameters(), sense, sweep);
    return std::holds_alternative<NecModel>(built) ? DeckText(std::get<NecModel>(built)) : "";
}

TEST(NecCommandTest, TheDeckGoesToStandardOutputWithTheSweepAndSenseAskedFor) {
    // The first case names no options and so pins the defaults: right-hand, 10 percent either side
    // of 137.5 MHz (123.75 to 151.25) and 41 points.
    const struct {
        std::vector<std::string> options;
        TwistSense sense;
        FrequencySweep sweep;
    } cases[] = {
        {{}, TwistSense::kRightHand, CentredSweep(137.5, 10.0, 41)},
        {{"--sense", "lhcp"}, TwistSense::kLeftHand, CentredSweep(137.5, 10.0, 41)},
        {{"--span", "5", "--points", "11", "--sense", "rhcp"},
         TwistSense::kRightHand,
         CentredSweep(137.5, 5.0, 11)},
    };
    for (const auto& item : cases) {
        std::ostringstream output;
        std::ostringstream errors;
        EXPECT_EQ(RunNecCommand(SampleDesignArguments(item.options), output, errors), 0);
        EXPECT_EQ(errors.str(), "");
        EXPECT_EQ(output.str(), SampleDeck(item.sense, item.sweep));
        EXPECT_THAT(output.str(), StartsWith("CM "));
    }
}

TEST(NecCommandTest, RefusalsAreOneLineOnTheErrorStreamWithStatus2) {
    // The two bad frequencies are refused at different stages: 0 by the option's own check, which
    // names --frequency, and -137.5 by the model's, which does not.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {SampleDesignArguments({"--printer", "x"}), "loopcalc nec: unknown option \"--printer\""},
        {SampleDesignArguments({"--sense", "right"}),
         "loopcalc nec: --sense \"right\": must be rhcp or"},
        {SampleDesignArguments({"--points", "40"}),
         "loopcalc nec: --points \"40\": must be an odd"},
        {SampleDesignArguments({"--span", "0"}), "loopcalc nec: --span \"0\""},
        {SampleDesignArguments({"--output", ""}), "loopcalc nec: --output needs a value"},
        {SampleDesignArguments({"--output"}), "loopcalc nec: --output needs a value"},
        {{"--tube", "10"}, "loopcalc nec: --allowance is missing"},
        {SampleDesignArguments({"--frequency", "0"}),
         "loopcalc nec: --frequency \"0\": must not be 0"},
        {SampleDesignArguments({"--frequency", "-137.5"}), "loopcalc nec: frequency -137.5 MHz"},
        {SampleDesignArguments({"--tube", "ten"}), "loopcalc nec: tube \"ten\": the model needs"},
        {SampleDesignArguments({"--aspect", "0"}), "loopcalc nec: aspect ratio 0"},
    };
    for (const auto& item : cases) {
        std::ostringstream output;
        std::ostringstream errors;
        EXPECT_EQ(RunNecCommand(item.arguments, output, errors), 2) << item.message;
        EXPECT_EQ(output.str(), "");
        EXPECT_THAT(errors.str(), StartsWith(item.message));
        // The first newline is also the last character, so the message is one whole line. Empty
        // text would pass too, as npos equals 0 - 1, but the StartsWith check above fails on it.
        EXPECT_EQ(errors.str().find('\n'), errors.str().size() - 1) << item.message;
    }
}

TEST(NecCommandTest, WarningsGoToTheErrorStreamAndTheDeckIsWritten) {
    std::ostringstream output;
    std::ostringstream errors;
    // A deviation of 1 percent brings the loops' bottom tubes close enough for a warning, yet the
    // status stays 0.
    EXPECT_EQ(RunNecCommand(SampleDesignArguments({"--deviation", "1"}), output, errors), 0);
    EXPECT_THAT(errors.str(), StartsWith("loopcalc nec: warning: the two loops' bottom tubes"));
    // EN is the card that ends a NEC deck, so finding it shows that the deck was written to its
    // end.
    EXPECT_THAT(output.str(), HasSubstr("\nEN\n"));
}

TEST(NecCommandTest, HelpGoesToTheOutputAndWinsOverProblems) {
    std::ostringstream output;
    std::ostringstream errors;
    // The arguments have an unknown option and lack all the design values, and neither matters
    // once --help is there.
    EXPECT_EQ(RunNecCommand({"--colour", "--help"}, output, errors), 0);
    EXPECT_EQ(output.str(), NecUsageText());
    EXPECT_THAT(output.str(), HasSubstr("--sense S"));
    EXPECT_EQ(errors.str(), "");
}

// A full disk or a closed pipe: the deck did not arrive, and the command says so.
TEST(NecCommandTest, AStandardOutputThatFailsGivesStatus1) {
    // The deck and the help text leave the command by different returns, and both have to report
    // the failed write.
    for (const std::vector<std::string>& arguments :
         {SampleDesignArguments(), std::vector<std::string>{"--help"}}) {
        std::ostringstream output;
        // With badbit set beforehand every insertion fails, as on a stream whose device has gone.
        output.setstate(std::ios::badbit);
        std::ostringstream errors;
        EXPECT_EQ(RunNecCommand(arguments, output, errors), 1) << arguments.front();
        EXPECT_EQ(errors.str(), "loopcalc nec: cannot write standard output\n");
    }
}

// Gives each test a new folder of its own and removes it with its contents afterwards, so no test
// sees another's files.
class NecCommandFileTest : public ::testing::Test {
  protected:
    NecCommandFileTest() {
        std::string pattern = ::testing::TempDir() + "nec_command_XXXXXX";
        // mkdtemp writes the folder's real name over the six X characters, which is why pattern is
        // a string that can be changed.
        folder = ::mkdtemp(pattern.data());
    }
    ~NecCommandFileTest() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(NecCommandFileTest, OutputReplacesTheFile) {
    const fs::path path = folder / "qfh.nec";
    // The temporary stream closes at the end of the statement, so the old text is on disk before
    // the command runs. Its 20000 characters of filler would show up as a tail if the file were
    // overwritten without being cut short.
    std::ofstream(path) << "an older and much longer deck than the new one will be\n"
                        << std::string(20000, 'x');
    std::ostringstream output;
    std::ostringstream errors;
    EXPECT_EQ(RunNecCommand(SampleDesignArguments({"--output", path.string()}), output, errors), 0);
    EXPECT_EQ(output.str(), "");
    EXPECT_EQ(errors.str(), "");
    // Binary mode, so that the bytes are compared as they were written.
    std::ifstream file(path, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>()};
    EXPECT_EQ(written, SampleDeck(TwistSense::kRightHand, CentredSweep(137.5, 10.0, 41)));
}

TEST_F(NecCommandFileTest, AFileThatCannotBeWrittenGivesStatus1) {
    // The parent folder does not exist, and the command is expected to fail and not to create it.
    const fs::path path = folder / "missing" / "qfh.nec";
    std::ostringstream output;
    std::ostringstream errors;
    EXPECT_EQ(RunNecCommand(SampleDesignArguments({"--output", path.string()}), output, errors), 1);
    EXPECT_EQ(errors.str(),
              "loopcalc nec: cannot write " + path.string() + ": No such file or directory\n");
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace loopcalc
