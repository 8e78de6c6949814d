// The line input as a user types into it: the real program in an 80x25 tmux session, on the
// tube selection pages, whose prompts leave 21 and 17 columns of their row for typing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tmux_harness.h"

namespace loopcalc::e2e {
namespace {

const std::string kDiameterPrompt = "             ENTER YOUR CHOSEN COPPER TUBE DIAMETER IN mm: ";
const std::string kAllowancePrompt =
    "             ENTER THE VALUE OF THE ALLOWANCE PER ELBOW IN mm: ";
const std::string kVersionLine = "Spirelloopplanner Version 1.1 - May 1998";
const std::string kHeadingStart = "HALF TURN QUADRIFILAR HELIX AERIAL USING ";

// A row as the harness gives it: the text from the column, trailing spaces dropped.
std::string At(int column, std::string_view text) {
    std::string row = std::string(static_cast<std::size_t>(column - 1), ' ') + std::string(text);
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

class LineInputEndToEnd : public ::testing::Test {
  protected:
    LineInputEndToEnd()
        : session(TmuxSession::ShellCommand("exec " + TmuxSession::Quoted(TmuxSession::Program()) +
                                            " --printer printer.prn")) {}

    void Type(const std::string& text) { session.SendText(text); }
    void Press(const std::string& key, int times = 1) {
        session.SendKeys(std::vector<std::string>(static_cast<std::size_t>(times), key));
    }
    // Waits until both rows read as given and the cursor stands at the place.
    void ExpectEcho(int row, const std::string& text, int nextRow, const std::string& nextText,
                    ScreenPlace cursor) {
        EXPECT_TRUE(Eventually([&] {
            return session.Row(row) == text && session.Row(nextRow) == nextText &&
                   session.Cursor() == cursor;
        })) << "row "
            << row << ": " << session.Row(row) << "\nrow " << nextRow << ": "
            << session.Row(nextRow) << "\ncursor " << session.Cursor().row << ","
            << session.Cursor().column;
    }
    // The tube text as the requirements screen shows it: from the allowance page on.
    std::vector<std::string> HeadingWithTube() {
        EXPECT_TRUE(session.WaitForText("ALLOWANCE PER ELBOW"));
        Type("8");
        Press("Enter");
        EXPECT_TRUE(session.WaitForText("ESC = EXIT program"));
        Type("1");
        EXPECT_TRUE(session.WaitForText("Printer must be on-line on LPT1"));
        return {session.Row(5), session.Row(6)};
    }

    TmuxSession session;
};

TEST_F(LineInputEndToEnd, TypedTextEchoesFromWhereThePromptEnded) {
    ASSERT_TRUE(session.WaitForText("DIAMETER IN mm"));
    Type("15 8");
    ExpectEcho(21, kDiameterPrompt + "15 8", 22, "", {21, 64});
    Press("Enter");
    const std::vector<std::string> heading = HeadingWithTube();
    EXPECT_EQ(heading[0], At(13, kHeadingStart + "15 8mm COPPER TUBE"));
}

TEST_F(LineInputEndToEnd, EditingFollowsTheLineAcrossTheRowBoundary) {
    ASSERT_TRUE(session.WaitForText("DIAMETER IN mm"));
    // 30 characters: 21 fill row 21 up to column 80, 9 go on row 22.
    Type("abcdefghijklmnopqrstuvwxyz0123");
    ExpectEcho(21, kDiameterPrompt + "abcdefghijklmnopqrstu", 22, "vwxyz0123", {22, 10});

    // Back over the boundary: position 21 is column 1 of row 22, position 20 column 80.
    Press("Left", 9);
    ExpectEcho(21, kDiameterPrompt + "abcdefghijklmnopqrstu", 22, "vwxyz0123", {22, 1});
    Press("Left");
    ExpectEcho(21, kDiameterPrompt + "abcdefghijklmnopqrstu", 22, "vwxyz0123", {21, 80});

    // Backspace deletes the "t" left of the "u": the rest moves back over the boundary and
    // the column it no longer covers is blanked.
    Press("BSpace");
    ExpectEcho(21, kDiameterPrompt + "abcdefghijklmnopqrsuv", 22, "wxyz0123", {21, 79});

    // Two characters inserted at the start push the rest forward across the boundary.
    Press("Home");
    Press("IC");
    Type("AB");
    ExpectEcho(21, kDiameterPrompt + "ABabcdefghijklmnopqrs", 22, "uvwxyz0123", {21, 62});
    Press("End");
    ExpectEcho(21, kDiameterPrompt + "ABabcdefghijklmnopqrs", 22, "uvwxyz0123", {22, 11});

    // Enter takes the whole line, 31 characters, wherever the edit position is.
    Press("Home");
    Press("Enter");
    const std::vector<std::string> heading = HeadingWithTube();
    EXPECT_EQ(heading[0], At(13, kHeadingStart));
    EXPECT_EQ(heading[1], "ABabcdefghijklmnopqrsuvwxyz0123mm COPPER TUBE");
}

TEST_F(LineInputEndToEnd, RefusedEntriesLeaveARowEmptyThenTheMessageThenThePromptAgain) {
    ASSERT_TRUE(session.WaitForText("DIAMETER IN mm"));
    // A comma after the text refuses a text target.
    Type("15, 8");
    Press("Enter");
    ASSERT_TRUE(session.WaitForText("Redo from start"));
    EXPECT_EQ(session.Row(21), kDiameterPrompt + "15, 8");
    EXPECT_EQ(session.Row(22), "");
    EXPECT_EQ(session.Row(23), "Redo from start");
    ExpectEcho(24, At(1, kDiameterPrompt), 25, "", {24, 60});
    Type("15");
    Press("Enter");

    // A number too large: "Overflow" first, then "Redo from start".
    ASSERT_TRUE(session.WaitForText("ALLOWANCE PER ELBOW"));
    Type("1E39");
    Press("Enter");
    ASSERT_TRUE(session.WaitForText("Overflow"));
    EXPECT_EQ(session.Row(21), kAllowancePrompt + "1E39");
    EXPECT_EQ(session.Row(22), "");
    EXPECT_EQ(session.Row(23), "Overflow");
    EXPECT_EQ(session.Row(24), "Redo from start");
    ExpectEcho(25, At(1, kAllowancePrompt), 24, "Redo from start", {25, 64});

    // Refused on the bottom row: each of the three line ends scrolls the whole screen, and
    // the refused texts move up with it.
    Type("abc");
    Press("Enter");
    ASSERT_TRUE(Eventually([&] { return session.Row(2) == At(21, kVersionLine); }));
    ExpectEcho(25, At(1, kAllowancePrompt), 24, "Redo from start", {25, 64});
    EXPECT_EQ(session.Row(18), kAllowancePrompt + "1E39");
    EXPECT_EQ(session.Row(19), "");
    EXPECT_EQ(session.Row(20), "Overflow");
    EXPECT_EQ(session.Row(21), "Redo from start");
    EXPECT_EQ(session.Row(22), kAllowancePrompt + "abc");
    EXPECT_EQ(session.Row(23), "");

    Type("8");
    Press("Enter");
    EXPECT_TRUE(session.WaitForText("ESC = EXIT program"));
}

}  // namespace
}  // namespace loopcalc::e2e
