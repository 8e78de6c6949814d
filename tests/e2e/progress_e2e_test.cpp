// The progress line as a user at a terminal sees it: every run longer than a second shows a
// count that ends at its total, and the line is gone at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "tmux_harness.h"

namespace {

using loopcalc::e2e::kSampleDesign;
using loopcalc::e2e::TmuxSession;
using namespace std::chrono_literals;

// `loopcalc check` on the sample design with --mean 5 (445 segments, a few seconds of nec2c),
// then `more`, its standard output into report.txt.
std::string CheckCommand(const std::vector<std::string>& more) {
    std::vector<std::string> design = kSampleDesign;
    design[9] = "5";
    std::string command = "exec " + TmuxSession::Quoted(TmuxSession::Program()) + " check";
    for (const std::string& word : design) {
        command += ' ' + TmuxSession::Quoted(word);
    }
    for (const std::string& word : more) {
        command += ' ' + TmuxSession::Quoted(word);
    }
    return command + " > report.txt";
}

void ExpectNoProgressLeft(TmuxSession& session, const std::string& things) {
    for (const std::string& row : session.Screen()) {
        EXPECT_EQ(row.find(things + " done"), std::string::npos) << row;
    }
}

// One nec2c at a time: the sweep in parts, their count shown as they finish.
TEST(ProgressE2eTest, ACheckWithOneJobCountsItsParts) {
    TmuxSession session = TmuxSession::ShellCommand(CheckCommand({"--jobs", "1"}));
    // 41 frequencies in parts of half a second or less: 7 of them.
    EXPECT_TRUE(session.WaitForText(" of 7 parts done", 120s));
    EXPECT_EQ(session.WaitForExit(120s), 0);
    ExpectNoProgressLeft(session, "parts");
    EXPECT_NE(session.ReadFile("report.txt").find("Verdict"), std::string::npos);
}

TEST(ProgressE2eTest, ASurveyCountsItsHeights) {
    TmuxSession session =
        TmuxSession::ShellCommand(CheckCommand({"--ground-heights", "1:8:1", "--jobs", "1"}));
    EXPECT_TRUE(session.WaitForText(" of 8 heights done", 120s));
    EXPECT_EQ(session.WaitForExit(120s), 0);
    ExpectNoProgressLeft(session, "heights");
    EXPECT_NE(session.ReadFile("report.txt").find("Best height"), std::string::npos);
}

// The command's words, each quoted for sh, after `exec loopcalc`, its report into report.txt.
std::string Command(const std::vector<std::string>& words) {
    std::string command = "exec " + TmuxSession::Quoted(TmuxSession::Program());
    for (const std::string& word : words) {
        command += ' ' + TmuxSession::Quoted(word);
    }
    return command + " > report.txt";
}

// The row that shows the count of `things` done, once one does; empty when none did in time.
std::string CountRow(TmuxSession& session, const std::string& things) {
    if (!session.WaitForText(things + " done", 120s)) {
        return "";
    }
    for (const std::string& row : session.Screen()) {
        if (row.find(things + " done") != std::string::npos) {
            return row;
        }
    }
    return "";  // gone between the two looks
}

// Searches that end when they converge: a count of what is done, with no total it would
// end short of, and gone at the end. The fit on two processes, so that on an idle machine
// too it runs well past the second before a count shows.
TEST(ProgressE2eTest, TheSearchesCountWithoutATotal) {
    std::vector<std::string> fit = {
        "fit", std::string(LOOPCALC_SOURCE_DIR) + "/src/fit/testdata/sample-built-2pc-large.s1p"};
    fit.insert(fit.end(), kSampleDesign.begin(), kSampleDesign.end());
    fit.insert(fit.end(), {"--jobs", "2"});
    const std::vector<std::string> optimise = {
        "optimise", "--tube", "10", "--allowance", "8", "--frequency", "137.5", "--aspect", "1.45"};
    const struct {
        std::vector<std::string> words;
        std::string prefix;
        std::string things;
    } cases[] = {{fit, "loopcalc fit: ", "runs"}, {optimise, "loopcalc optimise: ", "designs"}};
    for (const auto& item : cases) {
        TmuxSession session = TmuxSession::ShellCommand(Command(item.words));
        const std::string row = CountRow(session, item.things);
        EXPECT_EQ(row.rfind(item.prefix, 0), 0U) << row;
        EXPECT_EQ(row.find(" of "), std::string::npos) << row;
        EXPECT_EQ(session.WaitForExit(300s), 0) << item.prefix;
        ExpectNoProgressLeft(session, item.things);
        EXPECT_NE(session.ReadFile("report.txt").find("loopcalc sheet"), std::string::npos)
            << item.prefix;
    }
}

}  // namespace
