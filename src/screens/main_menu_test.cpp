/*
 * Drives the menu with scripted keys and checks the screen, the printer and the stored parameters.
 * The watched console keeps a copy of the screen at each wait for a key, so a test can look at a
 * screen that has since been replaced by counting the keys up to it. A menu drawn on a separate
 * console serves as the pattern for what must be on the screen after an option or after ESC. One
 * script covers a whole run, so it has to end in the ESC that leaves the menu.
 */
#include "screens/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_fakes.h"
#include "console/key_codes.h"
#include "console/printer_fakes.h"
#include "design/design_report.h"
#include "design/sample_design.h"

namespace loopcalc {
namespace {

class MainMenuTest : public ::testing::Test, protected WatchedConsole {
  protected:
    // Option 1 asks for neither of these two values, so they are set here; the printing test needs
    // them to give the same sheet as the sample design.
    MainMenuTest() {
        parameters.tubeSizeText = "10";
        parameters.elbowAllowanceMm = 8.0F;
    }

    // The cells of the menu as it is drawn on a console of its own.
    static std::array<Cell, kScreenRows * kScreenColumns> MenuCells() {
        // A fresh console keeps anything left on the tested one out of the pattern.
        HeadlessConsole other;
        DrawMainMenu(other.console, BuildMainMenuLines());
        return other.console.image().cells;
    }

    DesignParameters parameters;
    RecordingPrinter printerDevice;
    // Built from the device above, which has to be declared first because members are initialised
    // in the order of declaration.
    PrinterChannel printer{printerDevice};
    DirectRunner runner;
};

TEST_F(MainMenuTest, LineTableHoldsTheHeadingThenTheExplanationAndTheChoices) {
    const ScreenLineTable lines = BuildMainMenuLines();
    ASSERT_EQ(lines.size(), 15U);
    EXPECT_EQ(lines[0], kVersionLine);
    EXPECT_EQ(lines[1], kCreditLine);
    EXPECT_EQ(lines[2], kTitleLine);
    // The blank entry that closes the explanation; it is printed on row 17.
    EXPECT_EQ(lines[9], "");
}

TEST_F(MainMenuTest, DrawsEveryLineAtItsRowAndColumnInYellowOnBlue) {
    // What a previous option left: other colours, a short viewport, text everywhere.
    console.SetColours(7, 0);
    for (int row = 1; row <= 24; ++row) {
        console.WriteText(std::string(80, '#'));
    }
    console.SetViewport(3, 10);

    DrawMainMenu(console, BuildMainMenuLines());
    const ScreenImage& screen = console.image();

    struct Expected {
        int row;
        int column;
        std::string text;
    };
    // The version line shows the centring of the heading: 40 characters from column 21 leave 20
    // columns free on either side.
    const Expected rows[] = {
        {5, 21, "Spirelloopplanner Version 1.1 - May 1998"},
        {7, 33, std::string(kCreditLine)},
        {9, 10, "HALF TURN QUADRIFILAR HELIX AERIAL USING COPPER PLUMBING TUBE"},
        {11, 6, "Having selected  the  tube size,  the  following  options allow you to"},
        {12, 6, "printout the design  parameters and detailed  dimensions  based on the"},
        {13, 6, "selection of: The QFH loop height to diameter aspect ratio (e.g. 1.45)"},
        {14, 6, "The mean perimeter to  wavelength  ratio of the  small and large loops"},
        {15, 6, "(e.g 1.07).   The  percentage  deviation  of  the loops  from the mean"},
        {16, 6, "perimeter to wavelength ratio (e.g. +/- 3.27%)."},
        {19, 20, "SELECT:-"},
        {20, 20, "1 = ENTER requirement data for QFH design"},
        {21, 20, "2 = PRINT calculated QFH element dimensional data"},
        {22, 20, "3 = BACKGROUND to this program"},
        {23, 20, "ESC = EXIT program"},
    };
    // With 26 entries a row number is the index and entry 0 goes unused. Rows not listed, such as
    // 17, 18 and 24, stay empty here and must be blank on the screen.
    std::string expectedRows[26];
    for (const Expected& expected : rows) {
        expectedRows[expected.row] =
            std::string(static_cast<std::size_t>(expected.column - 1), ' ') + expected.text;
    }
    for (int row = 1; row <= 25; ++row) {
        const std::string& text = expectedRows[row];
        EXPECT_EQ(screen.RowText(row), text + std::string(80 - text.size(), ' ')) << row;
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(screen.At(row, column).attribute, 0x1E) << row << "," << column;
        }
    }
    EXPECT_EQ(console.viewTop(), 1);
    EXPECT_EQ(console.viewBottom(), 25);
    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(MainMenuTest, AcceptsOnlyEscAnd1To3AndPassesOverEveryOtherKeySilently) {
    // "0" and "4" have the codes 48 and 52, just outside the accepted range on either side, so
    // they catch a limit that is off by one.
    const std::vector<std::string> ignored = {
        CharacterKey('0'),      CharacterKey('4'),         CharacterKey('a'),
        CharacterKey(' '),      CharacterKey(key::kEnter), CharacterKey(key::kCtrlC),
        ExtendedKey(scan::kUp), ExtendedKey(scan::kF1),    CharacterKey('/'),
        CharacterKey(':'),
    };
    for (int accepted : {27, 49, 50, 51}) {
        keys.script.keys.assign(ignored.begin(), ignored.end());
        keys.script.Press(CharacterKey(static_cast<unsigned char>(accepted)));
        // This extra key is an accepted one too, so a second read within the same call would show
        // up as an empty queue.
        keys.script.Type("1");
        DrawMainMenu(console, BuildMainMenuLines());
        // A copy taken after the drawing, so that any echo of a refused key would make the cells
        // differ.
        const ScreenImage before = console.image();

        EXPECT_EQ(ReadMenuChoice(console), accepted);
        EXPECT_EQ(console.image().cells, before.cells);
        EXPECT_EQ(console.cursorRow(), 24);
        EXPECT_EQ(console.cursorColumn(), 1);
        EXPECT_EQ(display.beeps, 0);
        // The key after the accepted one is still waiting.
        ASSERT_EQ(keys.script.keys.size(), 1U);
        keys.script.keys.clear();
    }
}

TEST_F(MainMenuTest, EscReturnsAtOnceWithTheMenuStillOnTheScreen) {
    // "0" and "4" are refused and ESC is the third key, hence three waits and no screen but the
    // menu.
    keys.script.Type("04\x1b");
    RunMainMenu(console, parameters, printer, runner);
    EXPECT_EQ(console.image().cells, MenuCells());
    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(console.cursorColumn(), 1);
    EXPECT_EQ(keys.screensAtWait.size(), 3U);
    EXPECT_EQ(printerDevice.opens, 0);
}

TEST_F(MainMenuTest, PrintingWithoutAFrequencyShowsTheInsufficientDataScreenInstead) {
    struct Case {
        std::string keys;
        std::size_t waitOnScreen;  // the wait that the insufficient-data screen holds
    };
    // In the second case option 1 takes wait 0, the entries "0", "1.45", "1.07" and "3.27" with
    // their Enters take waits 1 to 17, and "2" takes wait 18. The space that ends the notice is
    // then wait 19.
    const Case cases[] = {
        {"2 \x1b", 1},                         // before option 1 was ever used
        {"10\r1.45\r1.07\r3.27\r2 \x1b", 19},  // after 0 was entered as the frequency
    };
    for (const Case& c : cases) {
        // Emptied for each case, because the wait numbers count from the start of its own script.
        keys.screensAtWait.clear();
        keys.script.Type(c.keys);
        RunMainMenu(console, parameters, printer, runner);
        const ScreenImage& screen = keys.screensAtWait.at(c.waitOnScreen);
        EXPECT_EQ(screen.RowText(4).substr(0, 40), "      INSUFFICIENT DATA HAS BEEN ENTERED");
        EXPECT_EQ(screen.RowText(16).substr(0, 30), "     Press any key to continue");
        EXPECT_EQ(printerDevice.opens, 0);
        EXPECT_TRUE(printerDevice.paper.empty());
        // The menu was drawn anew after the screen, and ESC left it there.
        EXPECT_EQ(console.image().cells, MenuCells());
        EXPECT_TRUE(keys.script.keys.empty());
    }
    // The second case did store the other three values, so a frequency of 0 is enough to hold the
    // printing back.
    EXPECT_EQ(parameters.centreFrequencyMHz, 0.0F);
    EXPECT_EQ(parameters.aspectRatio, 1.45F);
}

TEST_F(MainMenuTest, PrintsTheSheetOfTheValuesThatOption1Stored) {
    // The first "1" picks the option and "137.5" is the frequency. After "2" the next key is
    // already the ESC for the menu, as printing waits for none.
    keys.script.Type("1137.5\r1.45\r1.07\r3.27\r2\x1b");
    RunMainMenu(console, parameters, printer, runner);

    // The same parameters printed on a printer of their own give the same paper.
    RecordingPrinter expectedDevice;
    PrinterChannel expectedPrinter(expectedDevice);
    PrintDesignReport(SampleDesignParameters(), expectedPrinter, runner);

    // Two empty papers would be equal as well, so the comparison below means something only if
    // this holds.
    ASSERT_FALSE(expectedDevice.paper.empty());
    EXPECT_EQ(printerDevice.paper, expectedDevice.paper);
    EXPECT_EQ(console.image().cells, MenuCells());
}

TEST_F(MainMenuTest, ASecondPassThroughOption1ReplacesAllFourRequirements) {
    // The "1" before each frequency is the menu choice: "11" enters 1 and "15" enters 5.
    keys.script.Type("11\r2\r3\r4\r15\r6\r7\r8\r\x1b");
    RunMainMenu(console, parameters, printer, runner);
    EXPECT_EQ(parameters.centreFrequencyMHz, 5.0F);
    EXPECT_EQ(parameters.aspectRatio, 6.0F);
    EXPECT_EQ(parameters.meanPerimeterRatio, 7.0F);
    EXPECT_EQ(parameters.deviationPercent, 8.0F);
    EXPECT_EQ(parameters.tubeSizeText, "10");
    EXPECT_EQ(parameters.elbowAllowanceMm, 8.0F);
}

TEST_F(MainMenuTest, TheBackgroundScreenTakesOneKeyAndTheMenuIsDrawnAgain) {
    // ESC on the background screen only ends its wait; the second ESC leaves the menu.
    keys.script.Type("3\x1b\x1b");
    RunMainMenu(console, parameters, printer, runner);
    // One wait each for the menu, the background screen and the menu drawn again.
    ASSERT_EQ(keys.screensAtWait.size(), 3U);
    EXPECT_EQ(keys.screensAtWait[1].RowText(2).substr(0, 56),
              "                         QUADRIFILAR HELIX AERIAL DESIGN");
    EXPECT_EQ(keys.screensAtWait[1].RowText(24).substr(0, 30), "     Press any key to continue");
    EXPECT_EQ(keys.screensAtWait[2].cells, MenuCells());
    EXPECT_EQ(console.image().cells, MenuCells());
}

}  // namespace
}  // namespace loopcalc
