#include "screens/main_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console_fakes.h"
#include "console/key_codes.h"

namespace loopcalc {
namespace {

class MainMenuTest : public ::testing::Test {
  protected:
    RecordingDisplay display;
    ScriptedKeys keys;
    Console console{display, keys};
};

TEST_F(MainMenuTest, LineTableHoldsTheHeadingThenTheExplanationAndTheChoices) {
    const ScreenLineTable lines = BuildMainMenuLines();
    ASSERT_EQ(lines.size(), 15U);
    EXPECT_EQ(lines[0], kVersionLine);
    EXPECT_EQ(lines[1], kCreditLine);
    EXPECT_EQ(lines[2], kTitleLine);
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
    const std::vector<std::string> ignored = {
        CharacterKey('0'),      CharacterKey('4'),         CharacterKey('a'),
        CharacterKey(' '),      CharacterKey(key::kEnter), CharacterKey(key::kCtrlC),
        ExtendedKey(scan::kUp), ExtendedKey(scan::kF1),    CharacterKey('/'),
        CharacterKey(':'),
    };
    for (int accepted : {27, 49, 50, 51}) {
        keys.keys.assign(ignored.begin(), ignored.end());
        keys.Press(CharacterKey(static_cast<unsigned char>(accepted)));
        keys.Type("1");
        DrawMainMenu(console, BuildMainMenuLines());
        const ScreenImage before = console.image();

        EXPECT_EQ(ReadMenuChoice(console), accepted);
        EXPECT_EQ(console.image().cells, before.cells);
        EXPECT_EQ(console.cursorRow(), 24);
        EXPECT_EQ(console.cursorColumn(), 1);
        EXPECT_EQ(display.beeps, 0);
        // The key after the accepted one is still waiting.
        ASSERT_EQ(keys.keys.size(), 1U);
        keys.keys.clear();
    }
}

}  // namespace
}  // namespace loopcalc
