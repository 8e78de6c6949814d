/*
 * Runs the tube selection screen against a scripted keyboard and compares what it draws, row by
 * row, with the expected text. The whole conversation has to be queued before the screen runs,
 * because ShowTubeSelection returns only after both answers are in. The two pages are therefore
 * read afterwards from keys.screensAtWait, which holds one image for each wait for a key, while
 * the final state is read from the console itself.
 */
#include "screens/tube_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_fakes.h"
#include "console/key_codes.h"

namespace loopcalc {
namespace {

// Foreground in the low half and background in the high half: 14 on 1, as the screen sets them,
// gives 0x1E.
constexpr unsigned char kYellowOnBlue = 0x1E;

class TubeSelectionTest : public ::testing::Test, protected WatchedConsole {
  protected:
    // Types the diameter, Enter, the allowance, Enter, and runs the screen.
    void Run(const std::string& diameter, const std::string& allowance) {
        keys.script.Type(diameter + "\r" + allowance + "\r");
        ShowTubeSelection(console, tubeSizeText, elbowAllowanceMm);
    }

    // Every row as given (a missing row is blank), every cell yellow on blue.
    static void ExpectPage(const ScreenImage& screen,
                           const std::vector<std::pair<int, std::string>>& rows) {
        for (int row = 1; row <= 25; ++row) {
            std::string expected(80, ' ');
            for (const auto& [number, text] : rows) {
                if (number == row) {
                    expected = text;
                }
            }
            EXPECT_EQ(screen.RowText(row), expected) << "row " << row;
            for (int column = 1; column <= 80; ++column) {
                // A fatal assertion ends this helper at the first wrong cell, so one wrong colour
                // does not produce up to 2000 messages. It returns to the calling test, which then
                // carries on with its cursor checks.
                ASSERT_EQ(screen.At(row, column).attribute, kYellowOnBlue) << row << "," << column;
            }
        }
    }

    // Neither starting value is the expected result of a test, so a screen that stored nothing
    // would be noticed.
    std::string tubeSizeText = "left over";
    float elbowAllowanceMm = -1.0F;
};

// DrawPage is given its lines by index, 3 to 6 for the first page and 7 to 15 for the second, and
// prints the last of each range on row 20. Inserting or removing a line would shift these ranges,
// and the two empty lines would no longer fall where the pages end.
TEST_F(TubeSelectionTest, LineTableHas16LinesWithTheHeadingFirstAndEmptyLines6And15) {
    const ScreenLineTable lines = BuildTubeSelectionLines();
    ASSERT_EQ(lines.size(), 16U);
    EXPECT_EQ(lines[0], kVersionLine);
    EXPECT_EQ(lines[1], kCreditLine);
    EXPECT_EQ(lines[2], kTitleLine);
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[15], "");
}

TEST_F(TubeSelectionTest, FirstPageAsksForTheDiameterWithTypingFromColumn60) {
    Run("15", "11.4");
    const ScreenImage& page = keys.screensAtWait.at(0);
    // The version and title are spelled out here, while the second page is compared with the
    // constants, so a changed constant shows up in this test.
    ExpectPage(page, {
                         {5, Padded(21, "Spirelloopplanner Version 1.1 - May 1998")},
                         {7, Padded(33, kCreditLine)},
                         {9, Padded(10,
                                    "HALF TURN QUADRIFILAR HELIX AERIAL USING COPPER "
                                    "PLUMBING TUBE")},
                         {11, Padded(8,
                                     "This program  provides a rapid  means of calculating  the "
                                     "dimensions")},
                         {12, Padded(8,
                                     "for the  components of a Quadrifilar Helix Aerial to your "
                                     "own design")},
                         {13, Padded(8, "requirements.")},
                         {21, Padded(14, "ENTER YOUR CHOSEN COPPER TUBE DIAMETER IN mm:")},
                     });
    EXPECT_EQ(page.cursorRow, 21);
    // The prompt has 13 spaces and 46 characters of text with its closing space, 59 in total, so
    // typing starts in column 60.
    EXPECT_EQ(page.cursorColumn, 60);
    EXPECT_NE(page.cursorShape, CursorShape::kHidden);
}

TEST_F(TubeSelectionTest, SecondPageAsksForTheAllowanceWithTypingFromColumn64) {
    Run("15", "11.4");
    // Waits 0 and 1 are for the "1" and "5" of the diameter, 2 for its Enter.
    const ScreenImage& page = keys.screensAtWait.at(3);
    ExpectPage(page, {
                         {5, Padded(21, kVersionLine)},
                         {7, Padded(33, kCreditLine)},
                         {9, Padded(10, kTitleLine)},
                         {11, Padded(6,
                                     "Copper tube size affects  the allowances  made for "
                                     "each 90 degree end")},
                         {12, Padded(6,
                                     "feed solder elbow.  Typically  elbows for  8mm and "
                                     "10mm diameter tube")},
                         {13, Padded(6,
                                     "each contribute 8mm to tube centre  line length,  "
                                     "while 15mm diameter")},
                         {14, Padded(6,
                                     "tube elbows each contribute 11.4mm to  tube centre "
                                     "line length.  Each")},
                         {15, Padded(6,
                                     "elbow has two solder joints contributing half these "
                                     "values per joint.")},
                         {16, Padded(6,
                                     "Depending on your selected  tubing size  enter the "
                                     "required allowance")},
                         {17, Padded(6,
                                     "per elbow, i.e. 8 or 11.4 or other value you wish "
                                     "the  program to use")},
                         {18, Padded(6, "in calculating the corrected tube lengths.")},
                         {21, Padded(14, "ENTER THE VALUE OF THE ALLOWANCE PER ELBOW IN mm:")},
                     });
    EXPECT_EQ(page.cursorRow, 21);
    EXPECT_EQ(page.cursorColumn, 64);
}

TEST_F(TubeSelectionTest, StoresBothAnswersAndLeavesTheScreenLightGreyOnBlack) {
    struct Case {
        std::string diameter;
        std::string allowance;
        std::string tubeSizeText;
        float elbowAllowanceMm;
    };
    // An empty reply is accepted for both questions and gives an empty text and 0. The quotes in
    // the fourth case are dropped but keep the comma inside the answer, leading spaces are dropped
    // as in "  22", and a space within the text stays, as in "10 mm".
    const Case cases[] = {
        {"15", "11.4", "15", 11.4F},     {"", "", "", 0.0F},
        {"10 mm", "-3", "10 mm", -3.0F}, {"\"8, 10\"", "8", "8, 10", 8.0F},
        {"  22", "0", "22", 0.0F},
    };
    for (const Case& c : cases) {
        // The comparisons of the answers do not stop the loop, so keys left by a failed case are
        // removed here; otherwise they would be read as the start of the next diameter.
        keys.script.keys.clear();
        Run(c.diameter, c.allowance);
        EXPECT_EQ(tubeSizeText, c.tubeSizeText) << c.diameter;
        EXPECT_EQ(elbowAllowanceMm, c.elbowAllowanceMm) << c.allowance;
        EXPECT_TRUE(keys.script.keys.empty());
        EXPECT_EQ(console.attribute(), 0x07);
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                // The screen sets its colours to 7 on 0 before it clears, which is why even the
                // blank cells must carry 0x07; clearing first would leave them yellow on blue.
                ASSERT_EQ(console.image().At(row, column), (Cell{' ', 0x07}))
                    << row << "," << column;
            }
        }
        EXPECT_EQ(console.image().cursorShape, CursorShape::kHidden);
    }
}

TEST_F(TubeSelectionTest, RefusedAllowancesAreAskedForBelowAndScrollTheWholeScreenAtTheBottom) {
    keys.script.Type("15\rabc\rx\r8\r");
    ShowTubeSelection(console, tubeSizeText, elbowAllowanceMm);
    EXPECT_EQ(elbowAllowanceMm, 8.0F);

    // Waits: "1", "5", Enter; "a", "b", "c", Enter; "x", Enter; then the "8" of the third try.
    const std::string prompt = "             ENTER THE VALUE OF THE ALLOWANCE PER ELBOW IN mm: ";
    const ScreenImage& afterOneRefusal = keys.screensAtWait.at(7);
    // A refusal uses three rows: the line as typed, a blank one and the message. The prompt thus
    // moves from row 21 to 24, and a second refusal would put it on 27, two rows past the bottom.
    EXPECT_EQ(afterOneRefusal.RowText(21), Padded(1, prompt + "abc"));
    EXPECT_EQ(afterOneRefusal.RowText(22), std::string(80, ' '));
    EXPECT_EQ(afterOneRefusal.RowText(23), Padded(1, "Redo from start"));
    EXPECT_EQ(afterOneRefusal.RowText(24), Padded(1, prompt));
    EXPECT_EQ(afterOneRefusal.cursorColumn, 64);

    // The second refusal, typed on row 24, needs two line ends past the bottom row: the whole
    // screen, heading included, moves up two rows.
    const ScreenImage& afterTwoRefusals = keys.screensAtWait.at(9);
    EXPECT_EQ(afterTwoRefusals.RowText(3), Padded(21, kVersionLine));
    EXPECT_EQ(afterTwoRefusals.RowText(19), Padded(1, prompt + "abc"));
    EXPECT_EQ(afterTwoRefusals.RowText(21), Padded(1, "Redo from start"));
    EXPECT_EQ(afterTwoRefusals.RowText(22), Padded(1, prompt + "x"));
    EXPECT_EQ(afterTwoRefusals.RowText(23), std::string(80, ' '));
    EXPECT_EQ(afterTwoRefusals.RowText(24), Padded(1, "Redo from start"));
    EXPECT_EQ(afterTwoRefusals.RowText(25), Padded(1, prompt));
    EXPECT_EQ(afterTwoRefusals.cursorRow, 25);
    EXPECT_EQ(afterTwoRefusals.cursorColumn, 64);
}

}  // namespace
}  // namespace loopcalc
