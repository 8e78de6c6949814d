/*
 * Runs ReadLineValue against scripted keys and compares the returned value, the rows on the screen
 * and the cursor. The keys for a whole call, refused entries included, are queued before it
 * starts, because the call returns only once a line converts. Two parameterised suites cover
 * accepted and refused lines; the single tests cover prompt layout, scrolling, colours and what
 * one call may leave to the next.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/console_fakes.h"
#include "console/key_codes.h"

namespace loopcalc {
namespace {

const std::string kEnter = CharacterKey(key::kEnter);

class ReadLineValueTest : public ::testing::Test, protected HeadlessConsole {
  protected:
    ReadLineValueTest() { PrepareWorkingScreen(); }

    // Each entry typed and ended with Enter.
    void Enter(std::initializer_list<std::string> entries) {
        // The keys only wait in the queue here, so a test calls this before ReadLineValue.
        for (const std::string& entry : entries) {
            keys.Type(entry);
            keys.Press(kEnter);
        }
    }
};

struct ValueCase {
    TargetKind target;
    std::string typed;
    float number;
    std::string text;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case is reported by
// its typed line.
void PrintTo(const ValueCase& value, std::ostream* out) {
    *out << '"' << value.typed << '"';
}

class ReadLineValueCaseTest : public ReadLineValueTest,
                              public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ReadLineValueCaseTest, GivesTheValueOfTheLine) {
    const ValueCase& value = GetParam();
    console.MoveCursor(5, 1);
    Enter({value.typed});
    // The fields left out keep their defaults: no "? " after the prompt, and Enter ends the row,
    // which is why the cursor is expected in row 6, column 1.
    const LineValue result = ReadLineValue(console, {"Value ", value.target});
    EXPECT_EQ(result.number, value.number);
    EXPECT_EQ(result.text, value.text);
    EXPECT_EQ(Row(5), Padded("Value " + value.typed));
    EXPECT_EQ(console.cursorRow(), 6);
    EXPECT_EQ(console.cursorColumn(), 1);
    // A key left over would mean that the call stopped before its Enter.
    EXPECT_TRUE(keys.keys.empty());
}

// An empty line is a value for both targets, 0 or an empty text, and not a refusal. The quoted
// case loses its quotes but keeps the comma and the space before the closing quote.
INSTANTIATE_TEST_SUITE_P(Lines, ReadLineValueCaseTest,
                         ::testing::Values(ValueCase{TargetKind::kNumber, "", 0.0F, ""},
                                           ValueCase{TargetKind::kNumber, "-.5", -0.5F, ""},
                                           ValueCase{TargetKind::kNumber, "145.9   ", 145.9F, ""},
                                           ValueCase{TargetKind::kNumber, "2.5D3", 2500.0F, ""},
                                           ValueCase{TargetKind::kText, "", 0.0F, ""},
                                           ValueCase{TargetKind::kText, "15 8", 0.0F, "15 8"},
                                           ValueCase{TargetKind::kText, "\"a, b \"", 0.0F,
                                                     "a, b "}));

TEST_F(ReadLineValueTest, AQuestionMarkFollowsThePromptWhenAsked) {
    console.MoveCursor(5, 1);
    Enter({"7"});
    LineRequest request{"Turns", TargetKind::kNumber};
    request.noQuestionMark = false;
    EXPECT_EQ(ReadLineValue(console, request).number, 7.0F);
    EXPECT_EQ(Row(5), Padded("Turns? 7"));
}

// The 80 dashes fill row 5 exactly, so "12" stands at the start of row 6 and Enter moves on to row
// 7.
TEST_F(ReadLineValueTest, APromptEndingInColumn80StartsTheTypingOnTheNextRow) {
    console.MoveCursor(5, 1);
    Enter({"12"});
    const std::string prompt(80, '-');
    EXPECT_EQ(ReadLineValue(console, {prompt, TargetKind::kNumber}).number, 12.0F);
    EXPECT_EQ(Row(5), prompt);
    EXPECT_EQ(Row(6), Padded("12"));
    EXPECT_EQ(console.cursorRow(), 7);
}

// From column 70 there are 11 columns left, which take "Frequency M"; "Hz " and the typed 3 go on
// in row 6.
TEST_F(ReadLineValueTest, ALongPromptWrapsWithoutAFitCheck) {
    console.MoveCursor(5, 70);
    Enter({"3"});
    EXPECT_EQ(ReadLineValue(console, {"Frequency MHz ", TargetKind::kNumber}).number, 3.0F);
    EXPECT_EQ(Row(5), Padded(std::string(69, ' ') + "Frequency M"));
    EXPECT_EQ(Row(6), Padded("Hz 3"));
}

// "N " and "42" fill columns 1 to 4, so the cursor waits in column 5 of the same row.
TEST_F(ReadLineValueTest, StayOnLineLeavesTheCursorBehindTheText) {
    console.MoveCursor(5, 1);
    Enter({"42"});
    LineRequest request{"N ", TargetKind::kNumber};
    request.stayOnLine = true;
    EXPECT_EQ(ReadLineValue(console, request).number, 42.0F);
    EXPECT_EQ(console.cursorRow(), 5);
    EXPECT_EQ(console.cursorColumn(), 5);
}

struct RefusalCase {
    const char* name;
    TargetKind target;
    std::string refused;
    std::vector<std::string> messages;
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) {
    *out << refusal.name;
}

class ReadLineValueRefusalTest : public ReadLineValueTest,
                                 public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ReadLineValueRefusalTest, LeavesARowEmptyThenTheMessagesThenThePromptAgain) {
    const RefusalCase& refusal = GetParam();
    console.MoveCursor(10, 1);
    // The second entry ends the loop. An 8 converts for both targets, so one script serves number
    // and text cases.
    Enter({refusal.refused, "8"});
    const LineValue value = ReadLineValue(console, {"Value ", refusal.target});
    if (refusal.target == TargetKind::kNumber) {
        EXPECT_EQ(value.number, 8.0F);
    } else {
        EXPECT_EQ(value.text, "8");
    }
    EXPECT_EQ(Row(10), Padded("Value " + refusal.refused));
    EXPECT_EQ(Row(11), Padded(""));
    // The messages start in row 12, below the entry in 10 and the empty row 11. With "Overflow" in
    // 12 and "Redo from start" in 13, the new prompt stands in 14 and the cursor ends in 15.
    int row = 12;
    for (const std::string& message : refusal.messages) {
        EXPECT_EQ(Row(row++), Padded(message));
    }
    EXPECT_EQ(Row(row), Padded("Value 8"));
    EXPECT_EQ(console.cursorRow(), row + 1);
}

const RefusalCase kRefusalCases[] = {
    {"NumberWithAComma", TargetKind::kNumber, "1,5", {"Redo from start"}},
    {"NumberWithUnits", TargetKind::kNumber, "145.9MHz", {"Redo from start"}},
    {"NumberTooLarge", TargetKind::kNumber, "1E39", {"Overflow", "Redo from start"}},
    {"TextWithAComma", TargetKind::kText, "15, 8", {"Redo from start"}},
    {"TextEndingInAComma", TargetKind::kText, "15,", {"Redo from start"}},
};

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, ReadLineValueRefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& test) {
                             return std::string(test.param.name);
                         });

TEST_F(ReadLineValueTest, ARefusalOnTheBottomRowScrollsAtEachLineEnd) {
    console.MoveCursor(1, 1);
    console.WriteText("heading");
    console.MoveCursor(25, 1);
    Enter({"x", "5"});
    EXPECT_EQ(ReadLineValue(console, {"Value ", TargetKind::kNumber}).number, 5.0F);
    // Four line ends on the bottom row, each scrolling: two after the refused entry, one
    // after the message, one after the accepted entry. The heading went with the first.
    EXPECT_EQ(Row(1), Padded(""));
    // The first entry was typed in row 25 and all four scrolls lift it to 21. The accepted entry
    // was typed there after three of them, so only the last one lifts it, to 24.
    EXPECT_EQ(Row(21), Padded("Value x"));
    EXPECT_EQ(Row(22), Padded(""));
    EXPECT_EQ(Row(23), Padded("Redo from start"));
    EXPECT_EQ(Row(24), Padded("Value 5"));
    EXPECT_EQ(Row(25), Padded(""));
    EXPECT_EQ(console.cursorRow(), 25);
}

// Insert is pressed in the first call only. If that mode lasted into the second call, typing Z at
// the start of "xy" would give "Zxy"; overwriting the x gives "Zy".
TEST_F(ReadLineValueTest, EachCallStartsWithAnEmptyLineInOverwriteMode) {
    console.MoveCursor(5, 1);
    keys.Press(ExtendedKey(scan::kInsert));
    Enter({"ab"});
    keys.Type("xy");
    keys.Press(ExtendedKey(scan::kHome));
    Enter({"Z"});
    EXPECT_EQ(ReadLineValue(console, {"", TargetKind::kText}).text, "ab");
    EXPECT_EQ(ReadLineValue(console, {"", TargetKind::kText}).text, "Zy");
}

TEST_F(ReadLineValueTest, WritesInTheColoursInForceAndKeepsThem) {
    console.MoveCursor(5, 1);
    console.SetColours(15, 4);
    Enter({"x", "1"});
    ReadLineValue(console, {"Value ", TargetKind::kNumber});
    EXPECT_EQ(console.attribute(), 0x4F);
    console.Flush();
    // The four cells are the prompt's first letter, the refused x behind the six characters of
    // "Value ", the message's first letter, and the accepted 1. Colours 15 and 4 make 4 * 16 + 15
    // = 0x4F.
    for (const auto& [row, column] : {std::pair{5, 1}, {5, 7}, {7, 1}, {8, 7}}) {
        EXPECT_EQ(display.last.At(row, column).attribute, 0x4F) << row << "," << column;
    }
}

}  // namespace
}  // namespace loopcalc
