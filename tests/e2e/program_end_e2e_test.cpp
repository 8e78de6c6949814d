// How the program ends on a real terminal: the closing notice after ESC, and the error trap's
// messages and report when the printer fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tmux_harness.h"

namespace loopcalc::e2e {
namespace {

// A command line that runs the program on the session's terminal and then records its exit
// status and the terminal's modes in files of the temporary directory.
std::string RunAndRecord(const std::string& arguments) {
    return TmuxSession::Quoted(TmuxSession::Program()) + " " + arguments +
           "; echo $? > status; stty -a > modes";
}

void ExpectCookedMode(const TmuxSession& session) {
    const std::string modes = session.ReadFile("modes");
    ASSERT_FALSE(modes.empty());
    std::istringstream words(modes);
    const std::set<std::string> settings{std::istream_iterator<std::string>(words),
                                         std::istream_iterator<std::string>()};
    for (const char* mode : {"icanon", "echo", "isig", "icrnl", "opost"}) {
        EXPECT_TRUE(settings.contains(mode)) << mode << " in " << modes;
    }
}

TEST(ProgramEndE2eTest, EscInTheMenuLeavesTheClosingNoticeAndEndsWithStatus0) {
    TmuxSession session = TmuxSession::ShellCommand(RunAndRecord("--printer sheet.prn"));
    AnswerTubeSelection(session);
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForExit().has_value());

    EXPECT_EQ(session.Row(1), std::string(34, ' ') + "QFH PROGRAM");
    for (int row : {2, 4, 7, 14}) {
        EXPECT_EQ(session.Row(row), "") << row;
    }
    for (int row : {3, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16}) {
        const std::string text = session.Row(row);
        EXPECT_EQ(text.substr(0, 11), std::string(11, ' ')) << row;
        EXPECT_GT(text.size(), 11U) << row;
        EXPECT_LE(text.size(), 73U) << row;
        for (std::size_t column = 1; column <= text.size(); ++column) {
            ASSERT_EQ(session.Colours(row, static_cast<int>(column)), (CellColours{7, 0}))
                << row << "," << column;
        }
    }
    EXPECT_EQ(session.Row(8),
              "           The program is free software under the MIT licence: anyone");
    EXPECT_EQ(session.Row(16),
              "           share/doc/loopcalc/copyright where the program is installed.");
    EXPECT_EQ(session.Row(17), "");
    EXPECT_EQ(session.Cursor(), (ScreenPlace{17, 1}));
    EXPECT_EQ(session.ReadFile("status"), "0\n");
    ExpectCookedMode(session);
    EXPECT_EQ(session.ReadFile("sheet.prn"), "");  // nothing was printed
}

TEST(ProgramEndE2eTest, OutOfPaperIsAskedAboutOverTheMenuAndRetriedOnEveryKey) {
    TmuxSession session({"--printer", "/dev/full"});
    AnswerTubeSelection(session);
    EnterRequirements(session);
    session.SendText("2");
    const std::string message = "Printer out of paper - press any key when ready";
    ASSERT_TRUE(session.WaitForText(message));
    EXPECT_EQ(session.Row(24), message);
    EXPECT_EQ(session.Colours(24, 1), (CellColours{14, 1}));
    EXPECT_EQ(session.Row(23), "                   ESC = EXIT program");

    // Each key retries the line, which fails again: the second message stands on row 25
    // and its line end scrolls the screen up by one row.
    session.SendText("x");
    ASSERT_TRUE(session.WaitForText("                   3 = BACKGROUND to this program"));
    EXPECT_TRUE(
        Eventually([&] { return session.Row(22) == "                   ESC = EXIT program"; }));
    EXPECT_EQ(session.Row(24), message);
    EXPECT_EQ(session.Row(23), "");
    EXPECT_FALSE(session.WaitForExit(200ms).has_value());
}

// A printer that could never be printed to is refused before the first screen, so that no
// value is typed in for nothing.
TEST(ProgramEndE2eTest, APrinterThatCannotBeOpenedStopsTheProgramBeforeItsFirstScreen) {
    for (const char* printer : {"/dev/loopcalc-missing-printer", "missing/sheet.prn", "."}) {
        SCOPED_TRACE(printer);
        TmuxSession session = TmuxSession::ShellCommand(
            RunAndRecord("--printer " + TmuxSession::Quoted(printer) + " 2> errors"));
        ASSERT_TRUE(session.WaitForExit().has_value());
        EXPECT_EQ(session.ReadFile("status"), "2\n");
        const std::string errors = session.ReadFile("errors");
        EXPECT_TRUE(std::regex_match(
            errors, std::regex("loopcalc: cannot print to " + std::string(printer) +
                               ": [A-Z][a-z ]+; choose another with --printer FILE or "
                               "--printer cups:\\[QUEUE\\]\n")))
            << errors;
        for (const std::string& row : session.Screen()) {
            ASSERT_EQ(row, "");
        }
        ExpectCookedMode(session);
    }
}

// A printer that was there at the start and is gone when the sheet is printed is the error
// trap's: its folder is removed while the program runs.
TEST(ProgramEndE2eTest, APrinterGoneSinceTheStartEndsTheProgramWithTheReport) {
    TmuxSession session =
        TmuxSession::ShellCommand("mkdir gone && " + RunAndRecord("--printer gone/sheet.prn"));
    AnswerTubeSelection(session);
    EnterRequirements(session);
    std::filesystem::remove_all(session.TempDir() / "gone");
    session.SendText("2");
    ASSERT_TRUE(session.WaitForText("Hit any key to return to system"));
    const std::vector<std::string> screen = session.Screen();
    std::string shown;
    for (const std::string& row : screen) {
        shown += row + "\n";
    }
    // The line in white on red, an empty row, the report, an empty row, the ending.
    const std::regex ending(
        "\nUndetermined error - program terminated\n\n"
        "Device unavailable in line 0 of module LOOPCALC at address [0-9A-F]{4}:[0-9A-F]{4}\n"
        "\nHit any key to return to system\n");
    EXPECT_TRUE(std::regex_search(shown, ending)) << shown;
    EXPECT_EQ(session.Colours(21, 1), (CellColours{15, 4}));
    EXPECT_FALSE(session.WaitForExit(300ms).has_value());  // the report waits for a key

    session.SendText("k");
    ASSERT_TRUE(session.WaitForExit().has_value());
    EXPECT_EQ(session.ReadFile("status"), "1\n");
    ExpectCookedMode(session);
}

}  // namespace
}  // namespace loopcalc::e2e
