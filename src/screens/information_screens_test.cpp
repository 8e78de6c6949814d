/*
 * Checks the two text screens and their shared wait on a console without a real display, cell by
 * cell. The fixture leaves text on the screen and the cursor low down, so a screen passes only if
 * it clears and starts from the top by itself. Keys are queued before each call, because the call
 * returns only after its wait has taken one. What is left in the queue afterwards shows how many
 * keys were used.
 */
#include "screens/information_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/console_fakes.h"
#include "console/key_codes.h"

namespace loopcalc {
namespace {

// The background colour is in the high four bits and the text colour in the low four: 14 on 1
// gives 1 * 16 + 14 = 0x1E, and 12 on 1 gives 0x1C.
constexpr unsigned char kYellowOnBlue = 0x1E;
constexpr unsigned char kLightRedOnBlue = 0x1C;

// The console as the menu leaves it: yellow on blue, viewport rows 1 to 25, and some text
// that the screen has to clear away.
class InformationScreensTest : public ::testing::Test, protected HeadlessConsole {
  protected:
    InformationScreensTest() {
        PrepareWorkingScreen();
        // Neither screen writes on row 25, so this text would still be there if the clearing
        // missed that row.
        console.MoveCursor(25, 1);
        console.WriteText("left over from the menu");
        // Starting on row 24 makes the row checks prove that the text begins at row 1 and not
        // where the cursor stood.
        console.MoveCursor(24, 1);
    }

    // Each written row must read exactly as given, padded with spaces to 80 columns, and
    // every cell must carry the row's attribute, except the light-red rows, whose written
    // characters are light red while the rest of the row stays yellow on blue.
    void ExpectRows(const std::vector<std::string>& rows, const std::vector<int>& lightRedRows) {
        const ScreenImage& screen = console.image();
        for (int row = 1; row <= 25; ++row) {
            // Rows beyond the given list must be blank, so the length of the list also fixes where
            // the text ends.
            const std::string expected = row <= static_cast<int>(rows.size())
                                             ? rows[static_cast<std::size_t>(row - 1)]
                                             : std::string();
            ASSERT_LE(expected.size(), 80U);
            EXPECT_EQ(screen.RowText(row), Padded(expected)) << "row " << row;
            const bool lightRed =
                std::find(lightRedRows.begin(), lightRedRows.end(), row) != lightRedRows.end();
            for (int column = 1; column <= 80; ++column) {
                // Leading spaces count as written. The notice on row 4 has 40 characters, so
                // columns 1 to 40 must be light red and columns 41 to 80 yellow.
                const bool written = static_cast<std::size_t>(column) <= expected.size();
                const unsigned char attribute =
                    lightRed && written ? kLightRedOnBlue : kYellowOnBlue;
                // Stops at the first wrong cell instead of reporting up to 2000 of them. It leaves
                // only this helper, so the checks after the call still run.
                ASSERT_EQ(screen.At(row, column).attribute, attribute) << row << "," << column;
            }
        }
    }
};

TEST_F(InformationScreensTest, BackgroundFillsRows1To24AndLeavesTheCursorOnRow25) {
    keys.Type("x");
    ShowBackground(console);

    ExpectRows(
        {
            "",
            "                         QUADRIFILAR HELIX AERIAL DESIGN",
            "      The Quadrifilar Helix Aerial  has  been  described in many articles",
            "      in the RIG Journals and the  ARRL Antenna Book.  It consists of two",
            "      rectangular loops of slightly  differing size. Each loop is twisted",
            "      through 180 degrees  about its  longer axis.  The loops are mounted",
            "      concentrically about the longer axis, but set at 90 degrees to each",
            "      other. The result gives the impression of a four arm spiral.",
            "",
            "      During the construction of several experimental aerials, a program",
            "      to calculate  the dimensional  geometry  became desirable and this",
            "      program resulted.",
            "",
            "      The program accepts user design requirements as follows:-",
            "             Copper tube size",
            "             Frequency",
            "             Height to diameter aspect ratio of loops",
            "             Mean perimeter to wavelength ratio of loops",
            "             Deviation of perimeter to wavelength ratios of loops",
            "",
            "      The results are available as a print-out on LPT1 printer port.",
            "",
            std::string(kSignatureLine),
            "     Press any key to continue",
        },
        {24});
    // The prompt ends its line on row 24, which takes the cursor to the start of row 25.
    EXPECT_EQ(console.cursorRow(), 25);
    EXPECT_EQ(console.cursorColumn(), 1);
    EXPECT_TRUE(keys.keys.empty());
}

// The 67 characters are 46 spaces and 21 of text, so the signature stands in columns 47 to 67.
TEST_F(InformationScreensTest, SignatureIs46SpacesAndANameWithADate) {
    ASSERT_EQ(kSignatureLine.size(), 67U);
    EXPECT_EQ(kSignatureLine.find_first_not_of(' '), 46U);
    EXPECT_NE(kSignatureLine.back(), ' ');
}

TEST_F(InformationScreensTest, InsufficientDataShowsRows4And16InLightRed) {
    keys.Type("x");
    ShowInsufficientData(console);

    ExpectRows(
        {
            "",
            "                         QUADRIFILAR HELIX AERIAL DESIGN",
            "",
            "      INSUFFICIENT DATA HAS BEEN ENTERED",
            "",
            "      The program accepts user design requirements in option 1,",
            "      as follows:-",
            "",
            "             Frequency",
            "             Height to diameter aspect ratio of loops",
            "             Mean perimeter to wavelength ratio of loops",
            "             Deviation of perimeter to wavelength ratios of loops",
            "",
            "      The results are available as a print-out on LPT1 printer port.",
            "",
            "     Press any key to continue",
        },
        {4, 16});
    // The prompt is the sixteenth row here, so the cursor comes to rest one row below it.
    EXPECT_EQ(console.cursorRow(), 17);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(InformationScreensTest, AnyOneKeyEndsTheWaitAndYellowOnBlueIsInForceAfter) {
    // The last two keys have no character code; the wait must end on them as well.
    const std::string keysThatEndIt[] = {
        CharacterKey('a'),      CharacterKey(key::kEscape), CharacterKey(key::kEnter),
        ExtendedKey(scan::kUp), ExtendedKey(scan::kF1),
    };
    const std::function<void(Console&)> screens[] = {ShowBackground, ShowInsufficientData,
                                                     WaitForAnyKey};
    for (const auto& screen : screens) {
        for (const std::string& key : keysThatEndIt) {
            // Assigning replaces the whole queue, so each of the 15 runs starts with exactly two
            // keys.
            keys.keys = {key, CharacterKey('2')};
            screen(console);
            EXPECT_EQ(console.attribute(), kYellowOnBlue);
            // Only the one key is taken; the key after it is left for the menu.
            ASSERT_EQ(keys.keys.size(), 1U);
            EXPECT_EQ(keys.keys.front(), CharacterKey('2'));
        }
    }
}

// The wait is called by itself here, so the prompt appears on row 24, where the fixture left the
// cursor.
TEST_F(InformationScreensTest, TheWaitShowsThePromptBeforeItTakesTheKey) {
    keys.Type("x");
    WaitForAnyKey(console);
    // The display was last handed the screen when the wait began.
    EXPECT_EQ(display.last.RowText(24).substr(0, 31), "     Press any key to continue ");
    // Five spaces come first, so column 6 holds the first letter of the prompt.
    EXPECT_EQ(display.last.At(24, 6).attribute, kLightRedOnBlue);
    EXPECT_EQ(display.last.cursorRow, 25);
}

}  // namespace
}  // namespace loopcalc
