/*
 * Checks the editor at two levels. Tables of key scripts first run against a bare line and compare
 * its text, position, insert mode and count of beeps. Further scripts then run the whole loop on a
 * console model and compare screen rows, cursor and return value. A script is split into single
 * keys and queued before the editor starts, so a run ends with Enter, with a break key, or with
 * the exception that the exhausted script raises. That exception lets the cursor tests see the
 * screen as it stood while the editor was waiting for a key.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_fakes.h"
#include "console/key_codes.h"
#include "console/program_exit.h"

namespace loopcalc {
namespace {

// Named keys are complete entries of a script. Each extended one must stand as its own entry,
// since only the first character of an entry decides how it is split.
const std::string kLeft = ExtendedKey(scan::kLeft);
const std::string kRight = ExtendedKey(scan::kRight);
const std::string kHome = ExtendedKey(scan::kHome);
const std::string kEnd = ExtendedKey(scan::kEnd);
const std::string kCtrlLeft = ExtendedKey(scan::kCtrlLeft);
const std::string kCtrlRight = ExtendedKey(scan::kCtrlRight);
const std::string kCtrlEnd = ExtendedKey(scan::kCtrlEnd);
const std::string kIns = ExtendedKey(scan::kInsert);
const std::string kDel = ExtendedKey(scan::kDelete);
const std::string kEsc = CharacterKey(key::kEscape);
const std::string kBackspace = CharacterKey(key::kBackspace);
const std::string kTab = CharacterKey(key::kTab);
const std::string kEnter = CharacterKey(key::kEnter);

// Same arithmetic as in the editor, but the result is a key string: Ctrl('H') holds character 8.
std::string Ctrl(char letter) {
    return CharacterKey(static_cast<unsigned char>(letter - 'A' + 1));
}

// A key script: an entry that starts with character 0 is one extended key, any other entry
// is typed one character at a time.
std::vector<std::string> Keys(const std::vector<std::string>& entries) {
    std::vector<std::string> keys;
    for (const std::string& entry : entries) {
        // An extended key contains two bytes that belong together; splitting it would send a lone
        // 0, which the editor ignores, followed by a typed character. An empty entry adds no key.
        if (!entry.empty() && entry[0] == '\0') {
            keys.push_back(entry);
            continue;
        }
        for (char character : entry) {
            keys.emplace_back(1, character);
        }
    }
    return keys;
}

// GoogleTest builds the test's name from this value, so case names must be unique within a table
// and consist of letters and digits.
template <typename Case>
std::string NameOf(const ::testing::TestParamInfo<Case>& test) {
    return test.param.name;
}

// Failure messages name the case rather than dumping its bytes.
template <typename Case>
requires requires(const Case& edit) {
    // Limits the printer to types with a name field, which leaves strings and other parameters to
    // GoogleTest's own printing.
    edit.name;
}
void PrintTo(const Case& edit, std::ostream* out) {
    *out << edit.name;
}

// One script for an initially empty line in overwrite mode, followed by the state expected after
// its last key.
struct EditCase {
    const char* name;
    std::vector<std::string> keys;
    std::string text;
    std::size_t editPosition;
    bool insertMode;
    // Counts refused keys, not refused characters: a Tab that runs out of room adds one.
    int beeps;
};

// Needs no console, because applying a key touches only the line.
class ApplyKeyTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(ApplyKeyTest, LeavesTheLineItsKeysMake) {
    const EditCase& edit = GetParam();
    InputLine line;
    int beeps = 0;
    for (const std::string& key : Keys(edit.keys)) {
        const KeyEffect effect = ApplyKey(line, key);
        // Enter and the break keys would end an edit, so they have no place in these scripts and
        // are tested separately below.
        ASSERT_NE(effect, KeyEffect::kAccept);
        ASSERT_NE(effect, KeyEffect::kBreak);
        beeps += effect == KeyEffect::kBeep ? 1 : 0;
        // Checked after each key and not just at the end, because the string's insert and erase
        // throw when the position lies beyond the text.
        ASSERT_LE(line.editPosition, line.text.size());
    }
    EXPECT_EQ(line.text, edit.text);
    EXPECT_EQ(line.editPosition, edit.editPosition);
    EXPECT_EQ(line.insertMode, edit.insertMode);
    EXPECT_EQ(beeps, edit.beeps);
}

// Scripts build on the position left by the previous key. In OverwriteAddsAtTheEnd, Left goes back
// to position 1, X replaces b, and Y and Z are appended, giving "aXYZ" at position 4. In
// TabStopsAt255, position 250 asks for 6 spaces but only 5 fit, so Tab beeps once, and the y that
// follows beeps again.
const EditCase kEditCases[] = {
    {"OverwriteReplaces", {"abc", kHome, "X"}, "Xbc", 1, false, 0},
    {"OverwriteAddsAtTheEnd", {"ab", kLeft, "XYZ"}, "aXYZ", 4, false, 0},
    {"InsertInserts", {"abc", kHome, kIns, "XY"}, "XYabc", 2, true, 0},
    {"CtrlRIsIns", {"abc", kHome, Ctrl('R'), "X"}, "Xabc", 1, true, 0},
    {"InsTwiceIsOverwrite", {"abc", kHome, kIns, kIns, "X"}, "Xbc", 1, false, 0},
    {"BackspaceDeletesLeft", {"abc", kLeft, kBackspace}, "ac", 1, false, 0},
    {"BackspaceAtStartDeletesAtPosition", {"abc", kHome, kBackspace}, "bc", 0, false, 0},
    {"BackspaceOnEmptyLine", {kBackspace}, "", 0, false, 0},
    {"CtrlHIsBackspace", {"abc", Ctrl('H')}, "ab", 2, false, 0},
    {"DelDeletesAtPosition", {"abc", kHome, kRight, kDel}, "ac", 1, false, 0},
    {"DelAtEndDoesNothing", {"abc", kDel}, "abc", 3, false, 0},
    {"LeftStopsAtStart", {"ab", kLeft, kLeft, kLeft, "X"}, "Xb", 1, false, 0},
    {"RightMovesInside", {"abc", kHome, kRight, kRight, "X"}, "abX", 3, false, 0},
    {"RightAtEndTypesASpace", {"ab", kRight, kRight}, "ab  ", 4, false, 0},
    {"HomeAndEnd", {"abc", kHome, kEnd, "X"}, "abcX", 4, false, 0},
    {"CtrlKIsHomeCtrlNIsEnd", {"abc", Ctrl('K'), "X", Ctrl('N'), "Y"}, "XbcY", 4, false, 0},
    {"CtrlLeftToWordStart", {"one, two3 four", kCtrlLeft}, "one, two3 four", 10, false, 0},
    {"CtrlLeftTwice", {"one, two3 four", kCtrlLeft, kCtrlLeft}, "one, two3 four", 5, false, 0},
    {"CtrlLeftInsideWord", {"abc.de", kLeft, kCtrlLeft, kCtrlLeft}, "abc.de", 0, false, 0},
    {"CtrlBIsCtrlLeft", {"ab cd", Ctrl('B'), "X"}, "ab Xd", 4, false, 0},
    {"CtrlRightToNextWord", {"one, two3 four", kHome, kCtrlRight}, "one, two3 four", 5, false, 0},
    {"CtrlRightPastLastWord", {"ab cd..", kHome, kCtrlRight, kCtrlRight}, "ab cd..", 7, false, 0},
    {"CtrlFIsCtrlRight", {"ab cd", kHome, Ctrl('F'), "X"}, "ab Xd", 4, false, 0},
    {"CtrlEndErasesToEnd", {"abcdef", kHome, kRight, kRight, kCtrlEnd}, "ab", 2, false, 0},
    {"CtrlEIsCtrlEnd", {"abcdef", kHome, kRight, Ctrl('E')}, "a", 1, false, 0},
    {"EscErasesTheLine", {"abc", kLeft, kEsc, "X"}, "X", 1, false, 0},
    {"CtrlUIsEsc", {"abc", Ctrl('U')}, "", 0, false, 0},
    {"TabToNextMultipleOfEight", {"ab", kTab}, "ab      ", 8, false, 0},
    {"TabAtAMultipleTypesEight", {"ab", kTab, kTab}, "ab" + std::string(14, ' '), 16, false, 0},
    {"CtrlIIsTab", {"abcdefg", Ctrl('I'), "X"}, "abcdefg X", 9, false, 0},
    {"TabOverwritesInTheMiddle", {"abcdefghij", kHome, kRight, kTab}, "a       ij", 8, false, 0},
    {"TabInsertsInInsertMode", {"abc", kHome, kIns, kTab}, "        abc", 8, true, 0},
    {"CtrlJDoesNothing", {"ab", Ctrl('J')}, "ab", 2, false, 0},
    {"UnnamedControlKeysBeep",
     {"a", Ctrl('A'), Ctrl('G'), Ctrl('Z'), "\x7f", "b"},
     "ab",
     2,
     false,
     4},
    {"UpDownCtrlHomeCtrlPgDnBeep",
     {"ab", ExtendedKey(scan::kUp), ExtendedKey(scan::kDown), ExtendedKey(scan::kCtrlHome),
      ExtendedKey(scan::kCtrlPageDown)},
     "ab",
     2,
     false,
     4},
    {"AltLettersBeep",
     {"ab", ExtendedKey(AltLetterScanCode('Q')), ExtendedKey(AltLetterScanCode('l')),
      ExtendedKey(AltLetterScanCode('M'))},
     "ab",
     2,
     false,
     3},
    {"FunctionKeysIgnored",
     {"ab", ExtendedKey(scan::kF1), ExtendedKey(scan::kF10), ExtendedKey(scan::kF11),
      ExtendedKey(scan::kF12)},
     "ab",
     2,
     false,
     0},
    {"EightBitCharactersEnter", {"\xe6\xfd"}, "\xe6\xfd", 2, false, 0},
    {"InsertStaysOnBackspaceDelTab", {"abc", kIns, kBackspace, kDel, kTab}, "ab      ", 8, true, 0},
    {"InsertOffByLeft", {"abc", kIns, kLeft}, "abc", 2, false, 0},
    {"InsertOffByRight", {"abc", kIns, kRight}, "abc ", 4, false, 0},
    {"InsertOffByHome", {"abc", kIns, kHome}, "abc", 0, false, 0},
    {"InsertOffByEnd", {"abc", kIns, kEnd}, "abc", 3, false, 0},
    {"InsertOffByWordMoves", {"ab cd", kIns, kCtrlLeft, kIns, kCtrlRight}, "ab cd", 5, false, 0},
    {"InsertOffByCtrlEnd", {"abc", kIns, kCtrlEnd}, "abc", 3, false, 0},
    {"InsertOffByEsc", {"abc", kIns, kEsc}, "", 0, false, 0},
    {"InsertKeptByBeepsAndIgnoredKeys",
     {"abc", kIns, ExtendedKey(scan::kUp), Ctrl('J')},
     "abc",
     3,
     true,
     1},
    {"TheLineHoldsAtMost255", {std::string(256, 'x')}, std::string(255, 'x'), 255, false, 1},
    {"AFullLineCanBeOverwritten",
     {std::string(255, 'x'), kHome, "y"},
     "y" + std::string(254, 'x'),
     1,
     false,
     0},
    {"AFullLineRefusesInsert",
     {std::string(255, 'x'), kHome, kIns, "y"},
     std::string(255, 'x'),
     0,
     true,
     1},
    {"AFullLineRefusesTheSpaceOfRight",
     {std::string(255, 'x'), kRight},
     std::string(255, 'x'),
     255,
     false,
     1},
    {"TabStopsAt255",
     {std::string(250, 'x'), kTab, "y"},
     std::string(250, 'x') + "     ",
     255,
     false,
     2},
};

INSTANTIATE_TEST_SUITE_P(Keys, ApplyKeyTest, ::testing::ValuesIn(kEditCases), NameOf<EditCase>);

// Moves through the text in both directions, so each boundary is tested from its left and from its
// right.
TEST(ApplyKeyTest, WordsAreRunsOfLettersAndDigits) {
    // Each word character stands between the characters just outside its range.
    const std::string text = "Q@Z[a`z{0/9:x";
    // The text has 13 characters with a word of one character at each even index, so the starts
    // run from 0 to 12.
    const std::vector<std::size_t> wordStarts = {0, 2, 4, 6, 8, 10, 12};
    InputLine line{text, 0, false};
    // The seventh move starts in the last word, finds no other and must stop at 13, the length of
    // the text.
    for (std::size_t word = 1; word <= wordStarts.size(); ++word) {
        ApplyKey(line, kCtrlRight);
        EXPECT_EQ(line.editPosition, word < wordStarts.size() ? wordStarts[word] : text.size());
    }
    // Testing before decrementing lets the unsigned counter reach index 0 and stop there without
    // wrapping around.
    for (std::size_t word = wordStarts.size(); word-- > 0;) {
        ApplyKey(line, kCtrlLeft);
        EXPECT_EQ(line.editPosition, wordStarts[word]);
    }
}

// The position starts at 1, inside the text, to show that Enter does not cut the line there.
TEST(ApplyKeyTest, EnterAndCtrlMAcceptWhereverThePositionIs) {
    for (const std::string& key : {kEnter, Ctrl('M')}) {
        InputLine line{"abc", 1, false};
        EXPECT_EQ(ApplyKey(line, key), KeyEffect::kAccept);
        EXPECT_EQ(line.text, "abc");
    }
}

// Starts at position 1 of 3, so the move to the end is visible in the result.
TEST(ApplyKeyTest, BreakKeysMoveTheEditPositionToTheEnd) {
    for (const std::string& key : {CharacterKey(key::kCtrlC), ExtendedKey(scan::kCtrlBreak)}) {
        InputLine line{"abc", 1, true};
        EXPECT_EQ(ApplyKey(line, key), KeyEffect::kBreak);
        EXPECT_EQ(line.text, "abc");
        EXPECT_EQ(line.editPosition, 3U);
    }
}

// The editor on the console model as the program sets it: viewport rows 1 to 25.
class EditLineTest : public ::testing::Test, protected HeadlessConsole {
  protected:
    // The screen must be prepared before a test places its cursor or writes text.
    EditLineTest() { PrepareWorkingScreen(); }

    // Queues the whole script ahead of the run, so the editor finds a key at each wait until the
    // script is used up.
    void Script(const std::vector<std::string>& entries) {
        for (const std::string& key : Keys(entries)) {
            keys.Press(key);
        }
    }
    // Runs the editor until the script runs out, leaving the image of that last wait.
    void EditUntilTheKeysRunOut() { EXPECT_THROW(EditLine(console), KeyScriptExhausted); }
};

// The rows are compared over their full width, so leftovers of an earlier, longer text would fail
// a case.
struct ScreenCase {
    const char* name;
    int startColumn;
    std::vector<std::string> keys;  // Enter follows
    std::string line;
    std::string row10;
    std::string row11;
};

// EditLineTest already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class EditLineScreenTest : public EditLineTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(EditLineScreenTest, EchoesTheLine) {
    const ScreenCase& edit = GetParam();
    // Row 10 lies far enough from the bottom that the wraps in this table never scroll.
    console.MoveCursor(10, edit.startColumn);
    Script(edit.keys);
    keys.Press(kEnter);
    EXPECT_EQ(EditLine(console), edit.line);
    EXPECT_EQ(Row(10), edit.row10);
    // Checked for unwrapped lines as well, where it must have stayed blank.
    EXPECT_EQ(Row(11), edit.row11);
    EXPECT_EQ(display.last.cursorShape, CursorShape::kHidden);
}

const std::string k75Dots(74, '.');

// From column 75 six characters fit before the wrap: "abcdefghij" puts "abcdef" on row 10 and
// "ghij" on row 11. Deleting the first character pulls g back over the boundary and blanks the old
// fourth column of row 11. In TabFromAColumnPastTheStart, Tab at position 1 types 7 spaces,
// whatever the screen column is.
const ScreenCase kScreenCases[] = {
    {"Typing", 1, {"hello"}, "hello", Padded("hello"), Padded("")},
    {"OverwriteInTheMiddle",
     1,
     {"hello", kHome, kRight, "EL"},
     "hELlo",
     Padded("hELlo"),
     Padded("")},
    {"InsertRedrawsTheRest",
     1,
     {"hello", kHome, kIns, ">>"},
     ">>hello",
     Padded(">>hello"),
     Padded("")},
    {"DeleteBlanksTheOldEnd", 1, {"hello", kHome, kDel, kDel}, "llo", Padded("llo"), Padded("")},
    {"EscBlanksTheLine", 1, {"hello", kEsc, "ab"}, "ab", Padded("ab"), Padded("")},
    {"CtrlEndBlanksTheTail", 1, {"hello", kHome, kRight, kCtrlEnd}, "h", Padded("h"), Padded("")},
    {"StartsAtTheCursor", 40, {"abc"}, "abc", Padded(std::string(39, ' ') + "abc"), Padded("")},
    {"WrapsAtColumn80",
     75,
     {"abcdefghij"},
     "abcdefghij",
     Padded(std::string(74, ' ') + "abcdef"),
     Padded("ghij")},
    {"LeftFollowsBackAcrossTheRowBoundary",
     75,
     {"abcdefghij", kLeft, kLeft, kLeft, kLeft, kLeft, "X"},
     "abcdeXghij",
     Padded(std::string(74, ' ') + "abcdeX"),
     Padded("ghij")},
    {"BackspaceFollowsBackAcrossTheRowBoundary",
     75,
     {"abcdefgh", kBackspace, kBackspace, kBackspace},
     "abcde",
     Padded(std::string(74, ' ') + "abcde"),
     Padded("")},
    {"DeleteBeforeTheBoundaryPullsTheNextRowBack",
     75,
     {"abcdefghij", kHome, kDel},
     "bcdefghij",
     Padded(std::string(74, ' ') + "bcdefg"),
     Padded("hij")},
    {"InsertPushesAcrossTheBoundary",
     75,
     {"abcdef", kHome, kIns, "12"},
     "12abcdef",
     Padded(std::string(74, ' ') + "12abcd"),
     Padded("ef")},
    {"TabFromAColumnPastTheStart",
     70,
     {"a", kTab, "b"},
     "a       b",
     Padded(std::string(69, ' ') + "a       b"),
     Padded("")},
};

INSTANTIATE_TEST_SUITE_P(Screen, EditLineScreenTest, ::testing::ValuesIn(kScreenCases),
                         NameOf<ScreenCase>);

// What the display should show during the wait that follows the last key of the script.
struct CursorCase {
    const char* name;
    int startColumn;
    std::vector<std::string> keys;
    int row;
    int column;
    CursorShape shape;
};

class EditLineCursorTest : public EditLineTest, public ::testing::WithParamInterface<CursorCase> {};

// The script has no Enter, because accepting the line would hide the cursor and move it behind the
// text.
TEST_P(EditLineCursorTest, ShowsTheCursorAtTheEditPosition) {
    const CursorCase& edit = GetParam();
    console.MoveCursor(10, edit.startColumn);
    Script(edit.keys);
    EditUntilTheKeysRunOut();
    EXPECT_EQ(display.last.cursorRow, edit.row);
    EXPECT_EQ(display.last.cursorColumn, edit.column);
    EXPECT_EQ(display.last.cursorShape, edit.shape);
}

// The same place in the line can show in two ways. After six characters from column 75 the text
// ends at column 80 and the cursor stays there; with a seventh character typed and Left pressed,
// position 6 holds a character and the cursor stands on column 1 of row 11. Two Backspaces from
// eight characters restore the first situation.
const CursorCase kCursorCases[] = {
    {"AtTheStart", 5, {}, 10, 5, CursorShape::kUnderline},
    {"BehindTheText", 5, {"abc"}, 10, 8, CursorShape::kUnderline},
    {"BlockInInsertMode", 5, {"abc", kLeft, kIns}, 10, 7, CursorShape::kBlock},
    {"UnderlineAgainAfterAMove", 5, {"abc", kIns, kHome}, 10, 5, CursorShape::kUnderline},
    {"OnTheNextRowAfterTheWrap", 75, {"abcdefg"}, 11, 2, CursorShape::kUnderline},
    {"BackOnTheFirstRow", 75, {"abcdefg", kLeft, kLeft}, 10, 80, CursorShape::kUnderline},
    {"PendingOnColumn80AtTheEnd", 75, {"abcdef"}, 10, 80, CursorShape::kUnderline},
    {"OnColumn1InsideTheLine", 75, {"abcdefg", kLeft}, 11, 1, CursorShape::kUnderline},
    {"PendingAgainAfterShortening",
     75,
     {"abcdefgh", kBackspace, kBackspace},
     10,
     80,
     CursorShape::kUnderline},
};

INSTANTIATE_TEST_SUITE_P(Cursor, EditLineCursorTest, ::testing::ValuesIn(kCursorCases),
                         NameOf<CursorCase>);

// Ten characters from column 71 fill the row up to column 80. The console then reports column 81,
// its pending state, and stays on row 10.
TEST_F(EditLineTest, ALineEndingInColumn80LeavesTheCursorPending) {
    console.MoveCursor(10, 71);
    Script({"0123456789", kEnter});
    EXPECT_EQ(EditLine(console), "0123456789");
    EXPECT_EQ(console.cursorRow(), 10);
    EXPECT_EQ(console.cursorColumn(), 81);
}

// The cursor is pending after the first text, so "ab" is written on row 11. Esc empties the line,
// whose end is then its start, and the cursor returns to row 10. The display shows a pending
// cursor in column 80, and the 9 standing there must survive.
TEST_F(EditLineTest, APendingCursorStartsTheLineOnTheNextRow) {
    console.MoveCursor(10, 71);
    console.WriteText("0123456789");
    Script({"ab", kEsc});
    EditUntilTheKeysRunOut();
    EXPECT_EQ(display.last.cursorRow, 10);
    EXPECT_EQ(display.last.cursorColumn, 80);
    EXPECT_EQ(Row(10), Padded(std::string(70, ' ') + "0123456789"));
    EXPECT_EQ(Row(11), Padded(""));
}

// Home leaves the edit position at 0, but Enter places the cursor for the full length: offset 74
// plus 10 is 84, which is column 5 of the second row.
TEST_F(EditLineTest, EnterInTheMiddleLeavesTheCursorBehindTheLine) {
    console.MoveCursor(10, 75);
    Script({"abcdefghij", kHome, kEnter});
    EXPECT_EQ(EditLine(console), "abcdefghij");
    EXPECT_EQ(console.cursorRow(), 11);
    EXPECT_EQ(console.cursorColumn(), 5);
}

// Writing g scrolls the screen, so the line's first row moves from 25 to 24 and "top" disappears.
// X then replaces f on row 24, k is added on row 25, and Delete shifts the text across both rows.
// Ten characters remain, six on row 24 and four on row 25, which puts the cursor in column 5.
TEST_F(EditLineTest, WrappingOnTheBottomRowScrollsAndTheLineFollows) {
    console.MoveCursor(1, 1);
    console.WriteText("top");
    console.MoveCursor(2, 1);
    console.WriteText("second");
    console.MoveCursor(25, 75);
    // The wrap scrolls the screen once; the edits after it land on the line's new rows.
    Script({"abcdefghij", kLeft, kLeft, kLeft, kLeft, kLeft, "X", kEnd, "k", kHome, kDel, kEnter});
    EXPECT_EQ(EditLine(console), "bcdeXghijk");
    EXPECT_EQ(Row(1), Padded("second"));
    EXPECT_EQ(Row(24), Padded(std::string(74, ' ') + "bcdeXg"));
    EXPECT_EQ(Row(25), Padded("hijk"));
    EXPECT_EQ(console.cursorRow(), 25);
    EXPECT_EQ(console.cursorColumn(), 5);
}

// One refused control character and one refused extended key give two beeps, and neither leaves a
// mark on the screen.
TEST_F(EditLineTest, ABeepLeavesTheLineAlone) {
    console.MoveCursor(10, 1);
    Script({"ab", Ctrl('G'), ExtendedKey(scan::kUp), kEnter});
    EXPECT_EQ(EditLine(console), "ab");
    EXPECT_EQ(display.beeps, 2);
    EXPECT_EQ(Row(10), Padded("ab"));
}

TEST_F(EditLineTest, AFullLineOfFourRowsEchoesWhole) {
    console.MoveCursor(10, 1);
    std::string typed;
    for (int index = 0; index < 300; ++index) {
        // The alphabet repeats every 26 characters, which does not divide 80, so neighbouring rows
        // differ and a row in the wrong place would be noticed.
        typed.push_back(static_cast<char>('A' + index % 26));
    }
    Script({typed, kEnter});
    EXPECT_EQ(EditLine(console), typed.substr(0, 255));
    // Of 300 typed characters 255 fit, and each of the other 45 beeps.
    EXPECT_EQ(display.beeps, 45);
    for (int row = 0; row < 3; ++row) {
        // These three rows are full and need no padding; the remaining 15 characters are on the
        // fourth.
        EXPECT_EQ(Row(10 + row), typed.substr(static_cast<std::size_t>(row) * 80, 80));
    }
    EXPECT_EQ(Row(13), Padded(typed.substr(240, 15)));
}

// The parameter is the break key itself, in the form that the script takes.
class EditLineBreakTest : public EditLineTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EditLineBreakTest, WritesBreakBehindTheLineAndTerminates) {
    console.MoveCursor(10, 1);
    // Home moves the position away from the end, so the message appears behind "abc" only if the
    // break key moves it back. The three keys after it are still waiting when the break is
    // handled.
    Script({"abc", kHome, GetParam(), "xyz"});
    try {
        EditLine(console);
        // Without this a normal return would pass by the handler, and the exit status would go
        // unchecked.
        ADD_FAILURE() << "the break key did not end the program";
    } catch (const ProgramTermination& termination) {
        EXPECT_EQ(termination.exitStatus, 130);
    }
    EXPECT_EQ(Row(10), Padded("abc*Break*"));
    EXPECT_EQ(keys.discarded, 3);
    EXPECT_TRUE(keys.keys.empty());
    EXPECT_EQ(display.last.cursorShape, CursorShape::kHidden);
}

// No name generator is given, so GoogleTest numbers the two cases; the key strings contain control
// bytes that cannot form a test name.
INSTANTIATE_TEST_SUITE_P(Keys, EditLineBreakTest,
                         ::testing::Values(CharacterKey(key::kCtrlC),
                                           ExtendedKey(scan::kCtrlBreak)));

}  // namespace
}  // namespace loopcalc
