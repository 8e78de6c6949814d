// Standard output as every command meets it: a reader that has gone, a full device, two
// outputs asked for on it, and a terminal where a PDF's bytes have no place.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "tmux_harness.h"

namespace {

using loopcalc::e2e::kSampleDesign;
using loopcalc::e2e::Outcome;
using loopcalc::e2e::RunIntoAClosedPipe;
using loopcalc::e2e::RunProgram;
using loopcalc::e2e::TmuxSession;
using namespace std::chrono_literals;

// The program with the command's words, the sample design's values and `more`.
std::vector<std::string> Words(const std::string& command, const std::vector<std::string>& more,
                               bool design = true) {
    std::vector<std::string> words = {LOOPCALC_BINARY, command};
    if (design) {
        words.insert(words.end(), kSampleDesign.begin(), kSampleDesign.end());
    }
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// What writes to standard output, each command with what it writes there.
std::vector<std::vector<std::string>> EveryOutput() {
    return {Words("sheet", {}),
            Words("nec", {}),
            Words("check", {"--points", "3"}),
            Words("check", {"--points", "3", "--svg", "-"}),
            Words("template", {"--output", "-"}),
            Words("fit", {"--help"}, false),
            Words("optimise", {"--version"}, false),
            {LOOPCALC_BINARY, "--help"}};
}

std::string Named(const std::vector<std::string>& words) {
    std::string name;
    for (std::size_t index = 1; index < words.size(); ++index) {
        name += words[index] + ' ';
    }
    return name;
}

// As after `| head -1`: every command ends by SIGPIPE, as any program does, and says nothing.
TEST(OutputStreamsE2eTest, AReaderGoneEndsEveryCommandQuietlyBySigpipe) {
    for (const std::vector<std::string>& words : EveryOutput()) {
        const Outcome outcome = RunIntoAClosedPipe(words);
        EXPECT_EQ(outcome.signal, SIGPIPE) << Named(words) << outcome.exitStatus;
        EXPECT_EQ(outcome.errors, "") << Named(words);
    }
}

// A full device: every command names standard output and the system's reason, status 1.
TEST(OutputStreamsE2eTest, AFullDeviceIsNamedWithTheSystemsReason) {
    for (std::vector<std::string> words : EveryOutput()) {
        const std::string name = Named(words);
        const std::string command =
            words[1].starts_with("--") ? "loopcalc: " : "loopcalc " + words[1] + ": ";
        words.insert(words.begin(), {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full"});
        const Outcome outcome = RunProgram(words);
        EXPECT_EQ(outcome.exitStatus, 1) << name;
        EXPECT_EQ(outcome.errors,
                  command + "cannot write standard output: No space left on device\n")
            << name;
    }
}

// Two outputs asked for on standard output: refused in one line naming both, nothing run.
TEST(OutputStreamsE2eTest, TwoOutputsOnStandardOutputAreRefused) {
    const struct {
        std::vector<std::string> words;
        std::string line;
    } cases[] = {
        {Words("check", {"--svg", "-", "--s1p", "-"}),
         "loopcalc check: --svg - and --s1p - both write to standard output: give one of them a "
         "file or leave it out (see loopcalc check --help)\n"},
        {Words("check", {"--svg", "-", "--json"}),
         "loopcalc check: --svg - and --json both write to standard output: give one of them a "
         "file or leave it out (see loopcalc check --help)\n"},
        {Words("check", {"--json", "--s1p=-"}),
         "loopcalc check: --s1p - and --json both write to standard output: give one of them a "
         "file or leave it out (see loopcalc check --help)\n"},
        {Words("fit", {"sweep.s1p", "--svg", "-", "--json"}),
         "loopcalc fit: --svg - and --json both write to standard output: give one of them a "
         "file or leave it out (see loopcalc fit --help)\n"},
        // A survey has no sweep to write.
        {Words("check", {"--ground-heights", "1:3:1", "--s1p", "-"}),
         "loopcalc check: --ground-heights checks each height at the centre frequency alone: "
         "--s1p does not go with it (see loopcalc check --help)\n"},
    };
    for (const auto& item : cases) {
        const Outcome outcome = RunProgram(item.words);
        EXPECT_EQ(outcome.exitStatus, 2) << Named(item.words);
        EXPECT_EQ(outcome.output, "") << Named(item.words);
        EXPECT_EQ(outcome.errors, item.line);
    }
}

// The PDF on standard output where that is a terminal: refused, nothing written there; into
// a file it is the PDF.
TEST(OutputStreamsE2eTest, ThePdfIsRefusedOnATerminal) {
    std::string command = "exec " + TmuxSession::Quoted(TmuxSession::Program()) + " template";
    for (const std::string& word : kSampleDesign) {
        command += ' ' + TmuxSession::Quoted(word);
    }
    TmuxSession session = TmuxSession::ShellCommand(command + " --output -");
    EXPECT_EQ(session.WaitForExit(60s), 2);
    // The line is wider than the screen: its two rows.
    EXPECT_TRUE(
        session.WaitForText("loopcalc template: --output -: standard output is a terminal"));
    EXPECT_TRUE(session.WaitForText("redirect it (> templates.pdf) or name a file"));
    for (const std::string& row : session.Screen()) {
        EXPECT_EQ(row.find("PDF-"), std::string::npos) << row;
    }

    TmuxSession redirected = TmuxSession::ShellCommand(command + " --output - > pack.pdf");
    EXPECT_EQ(redirected.WaitForExit(60s), 0);
    EXPECT_EQ(redirected.ReadFile("pack.pdf").rfind("%PDF-", 0), 0U);
}

}  // namespace
