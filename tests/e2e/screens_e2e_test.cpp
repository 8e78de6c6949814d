// The screens as a user meets them: the real program in an 80x25 tmux session, driven by
// typed keys, with the printer sent to a file.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "golden.h"
#include "tmux_harness.h"

namespace loopcalc::e2e {
namespace {

const CellColours kYellowOnBlue{14, 1};
const CellColours kLightRedOnBlue{12, 1};

const std::string kVersionLine = "Spirelloopplanner Version 1.1 - May 1998";
const std::string kTitleLine = "HALF TURN QUADRIFILAR HELIX AERIAL USING COPPER PLUMBING TUBE";
// The 13 leading spaces put the text in column 14. With its 45 characters it ends in column 58,
// and typing starts in column 60 after one blank. The allowance prompt is 4 characters longer, so
// typing starts in column 64 there.
const std::string kDiameterPrompt = "             ENTER YOUR CHOSEN COPPER TUBE DIAMETER IN mm:";
const std::string kAllowancePrompt =
    "             ENTER THE VALUE OF THE ALLOWANCE PER ELBOW IN mm:";
// In the order the program asks them. Tests use the index for the row as well: prompt 0 stands in
// row 9 and prompt 3 in row 12.
const std::string kPrompts[] = {
    "Enter Aerial Centre FREQUENCY in MHz",
    "Enter ASPECT RATIO of Loops (height to diam. eg 1.45)",
    "Enter MEAN PERIMETER TO WAVELENGTH RATIO of Loops (eg 1.07)",
    "Enter Loop PERCENTAGE DEVIATION from Mean Ratio (eg 3.27)",
};

// A row as the harness gives it: the text from the column, trailing spaces dropped.
std::string At(int column, std::string_view text) {
    // Columns count from 1, so At(21, text) puts 20 spaces before the text.
    return std::string(static_cast<std::size_t>(column - 1), ' ') + std::string(text);
}

// Polls until the condition holds; false when it still does not after a few seconds.
// The printer goes to a file in the session's own directory, and so does the exit status:
// the shell reaps the program and writes it down, where tmux may leave a finished program
// unreaped for a while.
TmuxSession StartProgram() {
    // The semicolon lets echo run whatever the program returns, and $? is then the program's own
    // status. Quoted keeps the program's path one word for the shell.
    return TmuxSession::ShellCommand(TmuxSession::Quoted(TmuxSession::Program()) +
                                     " --printer printer.prn; echo $? > status");
}

// The exit status as the shell that started the program wrote it down.
std::string ExitStatus(TmuxSession& session) {
    // The shell's redirection creates the file before echo writes to it, so the wait is for
    // content and not for the file to exist.
    Eventually([&] { return !session.ReadFile("status").empty(); });
    return session.ReadFile("status");
}

// Starts a fresh program for each test, as GoogleTest builds a new fixture every time. The helpers
// follow the program's own order: PassTubeSelection leads from the first page to the menu, and
// both EnterRequirements and LeaveAndExpectTheClosingNotice need the menu to be showing. Their
// ASSERT_ checks return from the helper alone, so a calling test carries on after a failure.
class ScreensEndToEnd : public ::testing::Test {
  protected:
    ScreensEndToEnd() : session(StartProgram()) {}

    // Compares the whole row, so stray characters beside the expected text fail too. There is no
    // Eventually here, so a caller first waits for a text of the page it wants to check.
    void ExpectRows(const std::vector<std::pair<int, std::string>>& rows) {
        for (const auto& [row, text] : rows) {
            EXPECT_EQ(session.Row(row), text) << "row " << row;
        }
    }
    void ExpectBlankRows(const std::vector<int>& rows) {
        for (int row : rows) {
            EXPECT_EQ(session.Row(row), "") << "row " << row;
        }
    }
    // Polled, because the cursor can reach its place a moment after the prompt's text has been
    // seen. The message asks for the position again, so it can differ from the one that failed the
    // condition.
    void ExpectCursorAt(int row, int column) {
        EXPECT_TRUE(Eventually([&] {
            return session.Cursor() == ScreenPlace{row, column};
        })) << "cursor at "
            << session.Cursor().row << "," << session.Cursor().column << ", expected " << row << ","
            << column;
    }

    // Both tube pages answered; returns when the menu is on the screen.
    void PassTubeSelection(const std::string& diameter, const std::string& allowance) {
        // Every answer is typed after its own prompt has appeared; keys sent sooner could reach
        // the page before.
        ASSERT_TRUE(session.WaitForText("ENTER YOUR CHOSEN COPPER TUBE DIAMETER"));
        session.SendText(diameter);
        session.SendKeys({"Enter"});
        ASSERT_TRUE(session.WaitForText("ALLOWANCE PER ELBOW"));
        session.SendText(allowance);
        session.SendKeys({"Enter"});
        ASSERT_TRUE(session.WaitForText("ESC = EXIT program"));
    }

    // Option 1 with the four values; returns when the menu is back.
    void EnterRequirements(const std::vector<std::string>& values) {
        session.SendText("1");
        ASSERT_TRUE(session.WaitForText("Printer must be on-line on LPT1"));
        // Values go in the order of kPrompts, so there may be at most four. With fewer, the
        // program would still be asking and the wait for the menu below would fail.
        for (std::size_t index = 0; index < values.size(); ++index) {
            ASSERT_TRUE(session.WaitForText(kPrompts[index]));
            session.SendText(values[index]);
            session.SendKeys({"Enter"});
        }
        ASSERT_TRUE(session.WaitForText("ESC = EXIT program"));
    }

    // ESC in the menu: the closing notice, then the end with status 0.
    void LeaveAndExpectTheClosingNotice() {
        session.SendKeys({"Escape"});
        ASSERT_TRUE(session.WaitForText("QFH PROGRAM"));
        // Waiting for the status comes before the rows and colours are read, so these are what the
        // program leaves on the screen after it has ended. The newline is echo's.
        EXPECT_EQ(ExitStatus(session), "0\n");
        EXPECT_EQ(session.Row(1), At(35, "QFH PROGRAM"));
        EXPECT_EQ(session.Colours(1, 35), (CellColours{7, 0}));
        EXPECT_EQ(session.Colours(16, 12), (CellColours{7, 0}));
    }

    TmuxSession session;
};

TEST_F(ScreensEndToEnd, TubeSelectionPagesShowTheirTextsAndTypingStartsAt60And64) {
    ASSERT_TRUE(session.WaitForText(kDiameterPrompt));
    ExpectRows({
        {5, At(21, kVersionLine)},
        {9, At(10, kTitleLine)},
        {11, At(8, "This program  provides a rapid  means of calculating  the dimensions")},
        {12, At(8, "for the  components of a Quadrifilar Helix Aerial to your own design")},
        {13, At(8, "requirements.")},
        {21, kDiameterPrompt},
    });
    // Row 7 is checked by its extent and not by its words: the first character is in column 33 and
    // the last in column 48, so 16 columns stand centred with 32 blank on either side of the 80.
    EXPECT_EQ(session.Row(7).size(), 48U);
    EXPECT_EQ(session.Row(7).find_first_not_of(' '), 32U);
    ExpectBlankRows({1, 2, 3, 4, 6, 8, 10, 14, 15, 16, 17, 18, 19, 20, 22, 23, 24, 25});
    ExpectCursorAt(21, 60);
    // Two opposite corners, a heading and the prompt stand for the whole screen: blank cells must
    // have the page's colours too.
    for (ScreenPlace place :
         {ScreenPlace{1, 1}, ScreenPlace{5, 21}, ScreenPlace{21, 14}, ScreenPlace{25, 80}}) {
        EXPECT_EQ(session.Colours(place.row, place.column), kYellowOnBlue)
            << place.row << "," << place.column;
    }
    // The prompt must end with its colon, with no question mark added by the input routine.
    EXPECT_EQ(session.Row(21).find('?'), std::string::npos);

    session.SendText("15");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText(kAllowancePrompt));
    ExpectRows({
        {5, At(21, kVersionLine)},
        {9, At(10, kTitleLine)},
        {11, At(6, "Copper tube size affects  the allowances  made for each 90 degree end")},
        {12, At(6, "feed solder elbow.  Typically  elbows for  8mm and 10mm diameter tube")},
        {13, At(6, "each contribute 8mm to tube centre  line length,  while 15mm diameter")},
        {14, At(6, "tube elbows each contribute 11.4mm to  tube centre line length.  Each")},
        {15, At(6, "elbow has two solder joints contributing half these values per joint.")},
        {16, At(6, "Depending on your selected  tubing size  enter the required allowance")},
        {17, At(6, "per elbow, i.e. 8 or 11.4 or other value you wish the  program to use")},
        {18, At(6, "in calculating the corrected tube lengths.")},
        {21, kAllowancePrompt},
    });
    ExpectBlankRows({1, 2, 3, 4, 6, 8, 10, 19, 20, 22, 23, 24, 25});
    ExpectCursorAt(21, 64);
    EXPECT_EQ(session.Colours(18, 6), kYellowOnBlue);
    EXPECT_EQ(session.Colours(25, 1), kYellowOnBlue);

    session.SendText("11.4");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("ESC = EXIT program"));
    LeaveAndExpectTheClosingNotice();
}

TEST_F(ScreensEndToEnd, MenuShowsItsLinesAndIgnoresEveryKeyButEsc1To3) {
    PassTubeSelection("15", "11.4");
    ExpectRows({
        {5, At(21, kVersionLine)},
        {9, At(10, kTitleLine)},
        {11, At(6, "Having selected  the  tube size,  the  following  options allow you to")},
        {12, At(6, "printout the design  parameters and detailed  dimensions  based on the")},
        {13, At(6, "selection of: The QFH loop height to diameter aspect ratio (e.g. 1.45)")},
        {14, At(6, "The mean perimeter to  wavelength  ratio of the  small and large loops")},
        {15, At(6, "(e.g 1.07).   The  percentage  deviation  of  the loops  from the mean")},
        {16, At(6, "perimeter to wavelength ratio (e.g. +/- 3.27%).")},
        {19, At(20, "SELECT:-")},
        {20, At(20, "1 = ENTER requirement data for QFH design")},
        {21, At(20, "2 = PRINT calculated QFH element dimensional data")},
        {22, At(20, "3 = BACKGROUND to this program")},
        {23, At(20, "ESC = EXIT program")},
    });
    ExpectBlankRows({1, 2, 3, 4, 6, 8, 10, 17, 18, 24, 25});
    for (ScreenPlace place :
         {ScreenPlace{1, 1}, ScreenPlace{11, 6}, ScreenPlace{23, 20}, ScreenPlace{25, 80}}) {
        EXPECT_EQ(session.Colours(place.row, place.column), kYellowOnBlue)
            << place.row << "," << place.column;
    }
    // Kept to show later that the menu is drawn again exactly as it was, blank rows included.
    const std::vector<std::string> menu = session.Screen();

    // Had "0" or "4" started anything, the "3" would have gone to it instead of bringing the
    // background screen.
    session.SendText("04");
    // Keys that send more than one character must be ignored as a whole. F1 and Up come before the
    // "3", so a leftover part of either would be read first.
    session.SendKeys({"F1", "Up"});
    session.SendText("3");
    ASSERT_TRUE(session.WaitForText("QUADRIFILAR HELIX AERIAL DESIGN"));
    EXPECT_EQ(session.Row(24), "     Press any key to continue");
    EXPECT_EQ(session.Colours(24, 6), kLightRedOnBlue);
    EXPECT_EQ(session.Colours(23, 47), kYellowOnBlue);
    EXPECT_EQ(session.Row(25), "");

    // ESC only ends the wait here; the menu comes back as it was.
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForText("ESC = EXIT program"));
    // The awaited text can be there while other rows are still being drawn, so the comparison of
    // the full screen is repeated until it holds.
    EXPECT_TRUE(Eventually([&] { return session.Screen() == menu; }));
    LeaveAndExpectTheClosingNotice();
}

TEST_F(ScreensEndToEnd, PrintingBeforeAnyFrequencyAndAfterAFrequencyOf0ShowsInsufficientData) {
    PassTubeSelection("15", "11.4");
    // The first pass prints with nothing entered. The second enters good values except for a
    // frequency of 0, which must count as not entered and give the same page.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            EnterRequirements({"0", "1.45", "1.07", "3.27"});
        }
        session.SendText("2");
        ASSERT_TRUE(session.WaitForText("INSUFFICIENT DATA HAS BEEN ENTERED")) << pass;
        ExpectRows({
            {2, "                         QUADRIFILAR HELIX AERIAL DESIGN"},
            {4, "      INSUFFICIENT DATA HAS BEEN ENTERED"},
            {6, "      The program accepts user design requirements in option 1,"},
            {7, "      as follows:-"},
            {9, "             Frequency"},
            {10, "             Height to diameter aspect ratio of loops"},
            {11, "             Mean perimeter to wavelength ratio of loops"},
            {12, "             Deviation of perimeter to wavelength ratios of loops"},
            {14, "      The results are available as a print-out on LPT1 printer port."},
            {16, "     Press any key to continue"},
        });
        ExpectBlankRows({1, 3, 5, 8, 13, 15, 17, 25});
        EXPECT_EQ(session.Colours(4, 7), kLightRedOnBlue);
        EXPECT_EQ(session.Colours(16, 6), kLightRedOnBlue);
        EXPECT_EQ(session.Colours(2, 26), kYellowOnBlue);
        EXPECT_EQ(session.Colours(14, 7), kYellowOnBlue);
        // An ordinary letter ends the wait as well as ESC does, and must not be taken as a menu
        // choice.
        session.SendText("x");
        ASSERT_TRUE(session.WaitForText("ESC = EXIT program"));
    }
    LeaveAndExpectTheClosingNotice();
    // Neither of the two refused print requests may have sent anything to the printer.
    EXPECT_EQ(session.ReadFile("printer.prn"), "");
}

TEST_F(ScreensEndToEnd, RequirementsScreenAsksEachValueAtItsRowWithTypingFromColumn70) {
    PassTubeSelection("15", "11.4");
    session.SendText("1");
    const std::string values[] = {"137.5", "1.45", "1.07", "3.27"};
    for (int index = 0; index < 4; ++index) {
        // Index 0 to 3 gives rows 9 to 12.
        const int row = 9 + index;
        ASSERT_TRUE(session.WaitForText(kPrompts[index]));
        ExpectRows({
            {5, At(13, "HALF TURN QUADRIFILAR HELIX AERIAL USING 15mm COPPER TUBE")},
            {7, At(10, "Printer must be on-line on LPT1")},
            {row, At(10, kPrompts[index])},
        });
        ExpectBlankRows({1, 2, 3, 4, 6, 8, 13, 14, 25});
        // The prompts still to come must not show yet: at the first one rows 10 to 12 are empty,
        // at the last there is nothing left to check.
        for (int later = row + 1; later <= 12; ++later) {
            EXPECT_EQ(session.Row(later), "") << later;
        }
        // Typing starts in column 70 for every prompt, however long its text is: the frequency
        // prompt ends in column 45.
        ExpectCursorAt(row, 70);
        EXPECT_EQ(session.Colours(row, 10), kYellowOnBlue);
        session.SendText(values[index]);
        session.SendKeys({"Enter"});
    }
    ASSERT_TRUE(session.WaitForText("ESC = EXIT program"));
    LeaveAndExpectTheClosingNotice();
}

TEST_F(ScreensEndToEnd, AWholeRunPrintsTheSampleSheetAndEndsWithTheClosingNotice) {
    PassTubeSelection("10", "8");
    EnterRequirements({"137.5", "1.45", "1.07", "3.27"});
    session.SendText("2");
    // ESC follows the "2" at once, since printing goes back to the menu without asking for a key.
    // The helper also waits for the program's end, so the printer file is complete when it is read
    // below.
    LeaveAndExpectTheClosingNotice();
    ExpectCursorAt(17, 1);
    const std::string golden = ReadGoldenSheet("sample_sheet.prn");
    // Without this, an empty golden text would match a printer file with nothing in it.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(session.ReadFile("printer.prn"), golden);
}

TEST_F(ScreensEndToEnd, ASecondPassThroughOption1ReplacesAllFourValues) {
    PassTubeSelection("10", "8");
    // Each of these differs from the sample's value, so one that survived the second pass would go
    // into the calculation in place of the sample's.
    EnterRequirements({"99", "2", "1.5", "7"});
    EnterRequirements({"137.5", "1.45", "1.07", "3.27"});
    session.SendText("2");
    LeaveAndExpectTheClosingNotice();
    EXPECT_EQ(session.ReadFile("printer.prn"), ReadGoldenSheet("sample_sheet.prn"));
}

// Each case needs its own program, because the tube is asked once at the start, so this is a plain
// TEST that starts its sessions in the loop.
TEST(ScreensEndToEndLayout, TubeTextsInTheRequirementsHeadingArePlacedItemByItem) {
    struct Case {
        std::string tube;
        std::string row5;
        std::string row6;
    };
    const std::string start = "HALF TURN QUADRIFILAR HELIX AERIAL USING ";
    const std::string longTube = "copper tube of twenty two mm half hard";  // 38 characters
    // The heading starts in column 13 and its 41 characters end in column 53, which leaves 27
    // columns. An empty tube lets the 14 characters of "mm COPPER TUBE" follow directly. A tube of
    // 19 characters fits and ends in column 72, but the 14 after it do not fit in the last 8
    // columns and go to row 6. A tube of 38 characters does not fit itself, so it moves to row 6
    // and the rest follows it there.
    const Case cases[] = {
        {"", At(13, start + "mm COPPER TUBE"), ""},
        {"copper 22 half hard", At(13, start + "copper 22 half hard"), "mm COPPER TUBE"},
        {longTube, At(13, "HALF TURN QUADRIFILAR HELIX AERIAL USING"), longTube + "mm COPPER TUBE"},
    };
    for (const Case& c : cases) {
        TmuxSession run = StartProgram();
        ASSERT_TRUE(run.WaitForText("DIAMETER IN mm"));
        run.SendText(c.tube);
        run.SendKeys({"Enter"});
        ASSERT_TRUE(run.WaitForText("ALLOWANCE PER ELBOW"));
        run.SendText("8");
        run.SendKeys({"Enter"});
        ASSERT_TRUE(run.WaitForText("ESC = EXIT program"));
        run.SendText("1");
        ASSERT_TRUE(run.WaitForText(kPrompts[0]));
        EXPECT_EQ(run.Row(5), c.row5) << c.tube;
        EXPECT_EQ(run.Row(6), c.row6) << c.tube;
        // The lines below keep their rows even when the heading has run on into row 6.
        EXPECT_EQ(run.Row(7), At(10, "Printer must be on-line on LPT1")) << c.tube;
        EXPECT_EQ(run.Row(9), At(10, kPrompts[0])) << c.tube;
    }
}

TEST_F(ScreensEndToEnd, ARefusedFrequencyIsAskedBelowAndTheNextPromptGoesToItsOwnRow) {
    PassTubeSelection("15", "11.4");
    session.SendText("1");
    ASSERT_TRUE(session.WaitForText(kPrompts[0]));
    session.SendText("145.9MHz");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("Redo from start"));
    // The prompt ends in column 45 and 24 spaces follow, so the refused text stands from column
    // 70. The message comes after an empty row, and the question is repeated from column 1.
    ExpectRows({
        {9, At(10, kPrompts[0] + std::string(24, ' ') + "145.9MHz")},
        {10, ""},
        {11, "Redo from start"},
        {12, kPrompts[0]},
    });
    // The repeated prompt has 36 characters and the same 24 spaces after it, so typing starts in
    // column 61 and not 70.
    ExpectCursorAt(12, 61);

    session.SendText("137.5");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText(kPrompts[1]));
    EXPECT_EQ(session.Row(10), At(10, kPrompts[1]));
    ExpectCursorAt(10, 70);
    session.SendText("1.45");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText(kPrompts[2]));
    // The third prompt has its fixed place in row 11, where the message still stands. It
    // overwrites from column 10, so the first 9 characters, "Redo from", remain in front of it.
    EXPECT_EQ(session.Row(11), "Redo from" + kPrompts[2]);
    ExpectCursorAt(11, 70);
}

}  // namespace
}  // namespace loopcalc::e2e
