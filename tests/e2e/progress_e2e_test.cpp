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

}  // namespace
