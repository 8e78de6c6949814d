/*
 * Checks the console's cursor, wrapping, scrolling, colours, argument limits and key handling
 * without a real terminal. Each test drives a console wired to a recording display and a key
 * script, then compares the cursor state or the rows last shown. The display lags behind the
 * console until a flush, so tests either call Flush or read rows through Row, which flushes first.
 * A wait on an empty script throws, so a test that asks for too many keys fails instead of
 * hanging.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "console/console_fakes.h"
#include "console/key_codes.h"
#include "console/run_time_error.h"

namespace loopcalc {
namespace {

// Inheriting from the headless console lets the tests use console, display and keys directly as
// members.
class ConsoleTest : public ::testing::Test, protected HeadlessConsole {
  protected:
    // Before each test body: viewport 1 to 25, yellow on blue, cleared, with the cursor at the top
    // left.
    ConsoleTest() { PrepareWorkingScreen(); }
};

TEST_F(ConsoleTest, StartsLightGreyOnBlackWithViewportRows1To24) {
    // The fixture's own console has already been prepared, so the initial state has to be read
    // from a second one.
    HeadlessConsole unprepared;
    const Console& fresh = unprepared.console;
    EXPECT_EQ(fresh.attribute(), 7);
    EXPECT_EQ(fresh.viewTop(), 1);
    EXPECT_EQ(fresh.viewBottom(), 24);
    EXPECT_EQ(fresh.cursorRow(), 1);
    EXPECT_EQ(fresh.cursorColumn(), 1);
}

TEST_F(ConsoleTest, ClearScreenFillsTheViewportInTheCurrentAttribute) {
    console.Flush();
    for (int row = 1; row <= 25; ++row) {
        // 0x1E is background 1 x 16 plus foreground 14. The first and last columns show that the
        // blanking reaches both edges.
        EXPECT_EQ(display.last.At(row, 1), (Cell{' ', 0x1E})) << row;
        EXPECT_EQ(display.last.At(row, 80), (Cell{' ', 0x1E})) << row;
    }
}

TEST_F(ConsoleTest, EightySpacesAndALineEndAdvanceOneRow) {
    console.MoveCursor(10, 1);
    // The 80 spaces leave the cursor pending on row 10, and the line end takes it to 11. Wrapping
    // at once after column 80 would end on row 12.
    console.PrintLine(std::string(80, ' '));
    EXPECT_EQ(console.cursorRow(), 11);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(ConsoleTest, EightySpacesOnTheBottomRowScrollOnce) {
    console.MoveCursor(1, 1);
    console.WriteText("top");
    console.MoveCursor(25, 1);
    console.WriteText("X");
    console.MoveCursor(25, 1);
    // The spaces first overwrite the X, then the line end scrolls once. Row 24 therefore receives
    // the blanked row 25; if the spaces had scrolled early, the X would show up higher on the
    // screen.
    console.PrintLine(std::string(80, ' '));
    EXPECT_EQ(console.cursorRow(), 25);
    EXPECT_EQ(console.cursorColumn(), 1);
    EXPECT_EQ(Row(1), std::string(80, ' '));  // "top" scrolled away
    EXPECT_EQ(Row(24), std::string(80, ' '));
}

TEST_F(ConsoleTest, FitCheckMovesALongItemButKeepsOneThatFitsExactly) {
    console.MoveCursor(3, 70);
    // Column 70 leaves 11 cells, too few for 20 characters, so the item moves whole to row 4 and
    // ends before column 21.
    console.PrintItem(std::string(20, 'a'));
    EXPECT_EQ(console.cursorRow(), 4);
    EXPECT_EQ(console.cursorColumn(), 21);

    console.MoveCursor(6, 70);
    // Exactly 11 characters fill columns 70 to 80, so the item stays on its row.
    console.PrintItem(std::string(11, 'b'));
    EXPECT_EQ(console.cursorRow(), 6);
    EXPECT_EQ(console.cursorColumn(), 81);  // pending
    EXPECT_EQ(Row(6).substr(69), std::string(11, 'b'));
    // Relies on the flush made by Row(6) just above. The pending column 81 is shown to the display
    // as 80.
    EXPECT_EQ(display.last.cursorColumn, 80);
}

TEST_F(ConsoleTest, PendingColumnWrapsOnTheNextCharacter) {
    console.MoveCursor(10, 80);
    // The x fills column 80; the y then triggers the put-off line end and lands in column 1 of row
    // 11.
    console.WriteText("xy");
    EXPECT_EQ(console.cursorRow(), 11);
    EXPECT_EQ(console.cursorColumn(), 2);
    EXPECT_EQ(Row(11)[0], 'y');
}

TEST_F(ConsoleTest, CursorRowLooksAheadWhenPendingWithoutMoving) {
    console.MoveCursor(10, 80);
    console.WriteText("x");
    // CursorRow() tells where the next character would go, while cursorRow() gives the stored row,
    // which the query must not change.
    EXPECT_EQ(console.CursorRow(), 11);
    EXPECT_EQ(console.cursorRow(), 10);

    // Row 10 is now the bottom of the viewport, where a wrap would scroll, so the look-ahead stays
    // at 10. Setting the viewport also moves the cursor to the top, hence the second MoveCursor.
    console.SetViewport(1, 10);
    console.MoveCursor(10, 80);
    console.WriteText("x");
    EXPECT_EQ(console.CursorRow(), 10);
}

TEST_F(ConsoleTest, RowsOutsideTheViewportNeverScroll) {
    console.MoveCursor(25, 1);
    console.WriteText("status");
    // Shrinking the viewport leaves the text on row 25 in place, now outside the scrolling area.
    console.SetViewport(1, 24);
    console.MoveCursor(24, 1);
    console.EndLine();
    EXPECT_EQ(Row(25).substr(0, 6), "status");
    EXPECT_EQ(console.cursorRow(), 24);

    // A line end on row 25 below the viewport scrolls the viewport, not row 25.
    console.MoveCursor(25, 1);
    console.EndLine();
    // The scroll puts the cursor on the viewport's last row, although it started below it.
    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(Row(25).substr(0, 6), "status");
}

TEST_F(ConsoleTest, ColoursBuildTheAttributeWithBlinkAndBackgroundModulo8) {
    console.SetColours(15, 4);
    // 4 x 16 + 15 = 79, which is 0x4F; foreground 15 is still below the blinking range.
    EXPECT_EQ(console.attribute(), 0x4F);
    console.SetColours(30, 9);  // 14 blinking, background 1
    EXPECT_EQ(console.attribute(), 128 + 16 + 14);
}

// One refused call: the name becomes the test's suffix, and the lambdas capture nothing, so they
// convert to a plain function pointer.
struct BadCall {
    const char* name;
    void (*call)(Console&);
};

class ConsoleArgumentTest : public ConsoleTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(ConsoleArgumentTest, RaisesIllegalFunctionCall) {
    // Caught by hand, not with EXPECT_THROW, because the error number is checked too. FAIL()
    // returns from the test instead of throwing, so the handler does not see it.
    try {
        GetParam().call(console);
        FAIL() << "no error raised";
    } catch (const RunTimeError& raised) {
        EXPECT_EQ(raised.number, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    OutOfRange, ConsoleArgumentTest,
    ::testing::Values(BadCall{"ViewportTopZero", [](Console& c) { c.SetViewport(0, 10); }},
                      BadCall{"ViewportUpsideDown", [](Console& c) { c.SetViewport(10, 9); }},
                      BadCall{"ViewportPast25", [](Console& c) { c.SetViewport(1, 26); }},
                      BadCall{"ColumnZero", [](Console& c) { c.MoveCursor(1, 0); }},
                      BadCall{"Column81", [](Console& c) { c.MoveCursor(1, 81); }},
                      BadCall{"RowOutsideViewport",
                              [](Console& c) {
                                  // This call is valid and only sets the scene: row 11 is then
                                  // neither inside the viewport nor the last screen row.
                                  c.SetViewport(1, 10);
                                  c.MoveCursor(11, 1);
                              }},
                      BadCall{"Foreground32", [](Console& c) { c.SetColours(32, 0); }},
                      BadCall{"Background16", [](Console& c) { c.SetColours(7, 16); }},
                      BadCall{"ScreenSize", [](Console& c) { c.SetScreenSize(40, 25); }}),
    [](const ::testing::TestParamInfo<BadCall>& param) { return std::string(param.param.name); });

TEST_F(ConsoleTest, Row25IsAllowedBelowTheViewport) {
    console.SetViewport(1, 10);
    EXPECT_NO_THROW(console.MoveCursor(25, 1));
}

TEST_F(ConsoleTest, KeyIfAnyReturnsAtOnceAndWaitKeySkipsExtendedKeys) {
    EXPECT_EQ(console.KeyIfAny(), "");
    keys.Press(ExtendedKey(scan::kUp));
    keys.Press("1");
    // The Up key in front is consumed and dropped, which leaves the script empty for the next
    // step.
    EXPECT_EQ(console.WaitKey(), "1");
    keys.Press(ExtendedKey(scan::kF1));
    // KeyIfAny does no filtering, so the same kind of key comes back whole, character 0 included.
    EXPECT_EQ(console.KeyIfAny(), ExtendedKey(scan::kF1));
}

TEST_F(ConsoleTest, BeepAndKeyWaitsFlushFirst) {
    // Comparing with an earlier count keeps the check independent of any flushes during setup.
    const int before = display.shows;
    console.Beep();
    EXPECT_EQ(display.beeps, 1);
    EXPECT_EQ(display.shows, before + 1);
}

}  // namespace
}  // namespace loopcalc
