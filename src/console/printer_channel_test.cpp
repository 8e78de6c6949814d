/*
 * Drives a printer channel against fake ports and compares the bytes on paper, the column and the
 * error number raised. A table covers the layout of single statements: fitting, tabs, control
 * characters and number items. The tests after it cover opening and closing, refusals at a chosen
 * byte followed by retries, errors raised while a number is worked out, and the end of a document.
 * Statements that should fail run through a helper that turns the raised error into a number, and
 * timing matters throughout, since bytes leave at EndLine or when the statement object is
 * destroyed.
 */
#include "console/printer_channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/printer_fakes.h"
#include "console/run_time_error.h"

namespace loopcalc {
namespace {

using Statement = std::function<void(PrinterChannel&)>;

// Runs one statement; gives the number of the error it raised, if any.
std::optional<int> RunStatement(PrinterChannel& channel, const Statement& statement) {
    try {
        // A statement without EndLine sends from its destructor, at the end of the full expression
        // inside this call, so that error is caught here too.
        statement(channel);
    } catch (const RunTimeError& failure) {
        return failure.number;
    }
    return std::nullopt;
}

std::string Spaces(int count) {
    return std::string(static_cast<std::size_t>(count), ' ');
}

// The alphabet repeats, so a break in the wrong place shows: the letters after the 80th start with
// 'c', as 80 % 26 is 2.
std::string Letters(int count) {
    std::string text;
    for (int index = 0; index < count; ++index) {
        text.push_back(static_cast<char>('a' + index % 26));
    }
    return text;
}

// The start column must stay below 80, as a lead of 80 characters would end its own line and leave
// column 0.
struct ItemCase {
    const char* name;
    int startColumn;  // reached by a text of that many 'x' before the statement
    Statement statement;
    std::string expectedBytes;  // of the statement alone
    int expectedColumn;
};

class PrinterChannelItemTest : public ::testing::TestWithParam<ItemCase> {};

TEST_P(PrinterChannelItemTest, SendsTheBytesAndKeepsTheColumn) {
    const ItemCase& item = GetParam();
    RecordingPrinter printer;
    PrinterChannel channel(printer);
    const std::string lead(static_cast<std::size_t>(item.startColumn), 'x');
    // The temporary statement ends at the semicolon and sends the lead, so the statement under
    // test starts with nothing unsent.
    channel.SelectPrinter().Text(lead);
    ASSERT_EQ(channel.column(), item.startColumn);

    EXPECT_EQ(RunStatement(channel, item.statement), std::nullopt);
    EXPECT_EQ(printer.paper, lead + item.expectedBytes);
    EXPECT_EQ(channel.column(), item.expectedColumn);
}

// Tab(125) aims at (125 - 1) % 80 = 44, four spaces on from column 40. Tab(45) at column 45 aims
// at 44, already passed, so it ends the line and pads again. The item " 1.234568 " is 10
// characters long: from column 70 it fits and fills the line, which ends it; from 71 only 9 places
// are left and the whole item moves.
const ItemCase kItemCases[] = {
    {"ThreeLettersAndLineEnd", 0,
     [](PrinterChannel& c) { c.SelectPrinter().Text("abc").EndLine(); }, "abc\r\n", 0},
    {"EmptyStatement", 0, [](PrinterChannel& c) { c.SelectPrinter().Text("").EndLine(); }, "\r\n",
     0},
    {"LineEndAtAnyColumn", 37, [](PrinterChannel& c) { c.SelectPrinter().EndLine(); }, "\r\n", 0},
    {"TextOfExactlyTheRoomLeftStaysAndEndsTheLine", 70,
     [](PrinterChannel& c) { c.SelectPrinter().Text(Letters(10)); }, Letters(10) + "\r\n", 0},
    {"OneCharacterMoreStartsANewLine", 70,
     [](PrinterChannel& c) { c.SelectPrinter().Text(Letters(11)); }, "\r\n" + Letters(11), 11},
    {"EmptyTextOnAFullLineStays", 79, [](PrinterChannel& c) { c.SelectPrinter().Text(""); }, "",
     79},
    {"EightiethCharacterEndsTheLineAndTheStatementAddsAnEmptyOne", 0,
     [](PrinterChannel& c) { c.SelectPrinter().Text(Letters(80)).EndLine(); },
     Letters(80) + "\r\n\r\n", 0},
    {"LongTextStartsOnAFreshLineAndBreaksAfter80", 5,
     [](PrinterChannel& c) { c.SelectPrinter().Text(Letters(85)); },
     "\r\n" + Letters(80) + "\r\n" + Letters(85).substr(80), 5},
    {"LongTextAtColumn0NeedsNoFreshLine", 0,
     [](PrinterChannel& c) { c.SelectPrinter().Text(Letters(81)); },
     Letters(80) + "\r\n" + Letters(81).substr(80), 1},
    {"Tab45FromColumn10Pads", 10, [](PrinterChannel& c) { c.SelectPrinter().Tab(45); }, Spaces(34),
     44},
    {"Tab45AtColumn44SendsNothing", 44, [](PrinterChannel& c) { c.SelectPrinter().Tab(45); }, "",
     44},
    {"Tab45AtColumn45EndsTheLine", 45, [](PrinterChannel& c) { c.SelectPrinter().Tab(45); },
     "\r\n" + Spaces(44), 44},
    {"Tab1AtColumn0SendsNothing", 0, [](PrinterChannel& c) { c.SelectPrinter().Tab(1); }, "", 0},
    {"Tab1AtColumn3EndsTheLine", 3, [](PrinterChannel& c) { c.SelectPrinter().Tab(1); }, "\r\n", 0},
    {"Tab0IsTab1", 3, [](PrinterChannel& c) { c.SelectPrinter().Tab(0); }, "\r\n", 0},
    {"NegativeTabIsTab1", 3, [](PrinterChannel& c) { c.SelectPrinter().Tab(-7); }, "\r\n", 0},
    {"Tab81WrapsToTab1", 3, [](PrinterChannel& c) { c.SelectPrinter().Tab(81); }, "\r\n", 0},
    {"Tab125WrapsToTab45", 40, [](PrinterChannel& c) { c.SelectPrinter().Tab(125); }, Spaces(4),
     44},
    {"Tab80PadsTo79", 0, [](PrinterChannel& c) { c.SelectPrinter().Tab(80); }, Spaces(79), 79},
    {"FormFeedLeavesTheColumn", 5, [](PrinterChannel& c) { c.SelectPrinter().Text("\f"); }, "\f",
     5},
    {"FormFeedLine", 0, [](PrinterChannel& c) { c.SelectPrinter().Text("\f").EndLine(); }, "\f\r\n",
     0},
    {"CarriageReturnInATextBringsItsLineFeed", 0,
     [](PrinterChannel& c) { c.SelectPrinter().Text("ab\rcd"); }, "ab\r\ncd", 2},
    {"LineFeedAfterACarriageReturnIsNotDoubled", 0,
     [](PrinterChannel& c) { c.SelectPrinter().Text("a\r\nb"); }, "a\r\nb", 1},
    {"LineFeedAfterALineEndIsNotDoubled", 0,
     [](PrinterChannel& c) {
         // The state after this line end outlives its statement, so the next statement still knows
         // that a carriage return came last.
         c.SelectPrinter().EndLine();
         // Swallowed without being queued, it also clears the return flag, so a second line feed
         // after it would be sent.
         c.SelectPrinter().Text("\n");
     },
     "\r\n", 0},
    {"LoneLineFeedLeavesTheColumn", 0, [](PrinterChannel& c) { c.SelectPrinter().Text("a\nb"); },
     "a\nb", 2},
    {"BackspaceTakesOneOff", 0, [](PrinterChannel& c) { c.SelectPrinter().Text("ab\b"); }, "ab\b",
     1},
    {"BackspaceStopsAt0", 0, [](PrinterChannel& c) { c.SelectPrinter().Text("\b"); }, "\b", 0},
    {"NumberIsItsTextAndOneSpace", 0,
     [](PrinterChannel& c) { c.SelectPrinter().Number(137.5F).Number(-0.05F).Text("|"); },
     " 137.5 -.05 |", 13},
    {"NumberOfExactlyTheRoomLeftStays", 70,
     [](PrinterChannel& c) { c.SelectPrinter().Number(1.234568F); }, " 1.234568 \r\n", 0},
    {"NumberMovesWholeWithItsTrailingSpace", 71,
     [](PrinterChannel& c) { c.SelectPrinter().Number(1.234568F); }, "\r\n 1.234568 ", 10},
    {"LongestNumberItemMovesWhole", 67,
     [](PrinterChannel& c) { c.SelectPrinter().Number(-1.234568E-05F); }, "\r\n-1.234568E-05 ", 14},
    {"ItemsFollowEachOtherWithNothingBetween", 0,
     [](PrinterChannel& c) { c.SelectPrinter().Text("ab").Text("cd").Tab(8).Text("e").EndLine(); },
     "abcd   e\r\n", 0},
};

// The case name becomes part of the test name, so a new row needs a unique one made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, PrinterChannelItemTest, ::testing::ValuesIn(kItemCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(PrinterChannelTest, OpensAtTheFirstCharacterAndOnlyThen) {
    RecordingPrinter printer;
    PrinterChannel channel(printer);
    // An empty text and a tab to the current column queue no bytes, and a flush with nothing
    // queued returns before it opens the port.
    channel.SelectPrinter().Text("").Tab(1);
    EXPECT_FALSE(channel.isOpen());
    EXPECT_EQ(printer.opens, 0);
    channel.SelectPrinter().Text("a").EndLine();
    channel.SelectPrinter().Text("b").EndLine();
    EXPECT_TRUE(channel.isOpen());
    EXPECT_EQ(printer.opens, 1);
    channel.Close();
    // The first Close cleared the open flag, so this one does not reach the port.
    channel.Close();
    EXPECT_EQ(printer.closes, 1);
}

TEST(PrinterChannelTest, ClosingANeverOpenedChannelLeavesTheDevice) {
    RecordingPrinter printer;
    PrinterChannel channel(printer);
    channel.Close();
    EXPECT_EQ(printer.closes, 0);
}

struct FailureCase {
    PrinterFailure failure;
    int error;
};

// The expected numbers are written out instead of taken from the error constants, so a changed
// constant fails here. Two classes share 68.
const FailureCase kFailureCases[] = {
    {PrinterFailure::kNotReady, 24},   {PrinterFailure::kWriteFault, 25},
    {PrinterFailure::kOutOfPaper, 27}, {PrinterFailure::kNoUnit, 68},
    {PrinterFailure::kSilent, 68},     {PrinterFailure::kOther, 57},
};

TEST(PrinterChannelTest, AnOpeningThatFailsRaisesItsErrorAndSendsNothing) {
    for (const FailureCase& item : kFailureCases) {
        RecordingPrinter printer;
        printer.openFailure = item.failure;
        PrinterChannel channel(printer);
        EXPECT_EQ(RunStatement(channel, [](PrinterChannel& c) { c.SelectPrinter().Text("a"); }),
                  item.error);
        EXPECT_FALSE(channel.isOpen());
        EXPECT_EQ(printer.attempts, 0);
        // The next statement tries the opening again.
        printer.openFailure = PrinterFailure::kNone;
        // The failed opening left the channel closed and dropped its byte, so this statement opens
        // again and prints one "a", not two.
        EXPECT_EQ(RunStatement(channel, [](PrinterChannel& c) { c.SelectPrinter().Text("a"); }),
                  std::nullopt);
        EXPECT_EQ(printer.paper, "a");
    }
}

TEST(PrinterChannelTest, ARefusedByteRaisesItsClassAndAbandonsTheRest) {
    for (const FailureCase& item : kFailureCases) {
        RecordingPrinter printer;
        // Counted from 0, so three bytes are accepted and the fourth, 'd', is refused.
        printer.refuseAt = 3;
        printer.refusal = item.failure;
        PrinterChannel channel(printer);
        // EndLine raises the error, and the statement is then destroyed during unwinding. Its
        // destructor sees the exception in flight and drops instead of flushing; a second throw
        // there would end the program.
        EXPECT_EQ(
            RunStatement(channel,
                         [](PrinterChannel& c) { c.SelectPrinter().Text("abcdef").EndLine(); }),
            item.error);
        EXPECT_EQ(printer.paper, "abc");
        // The column comes from the state stored with the last accepted byte, not from the end of
        // the dropped text.
        EXPECT_EQ(channel.column(), 3);
        EXPECT_TRUE(channel.isOpen());
        EXPECT_EQ(printer.closes, 0);
    }
}

TEST(PrinterChannelTest, ARefusedLineFeedLeavesTheColumnOfItsCarriageReturn) {
    RecordingPrinter printer;
    printer.refuseAt = 3;
    PrinterChannel channel(printer);
    EXPECT_EQ(
        RunStatement(channel, [](PrinterChannel& c) { c.SelectPrinter().Text("ab").EndLine(); }),
        57);
    EXPECT_EQ(printer.paper, "ab\r");
    EXPECT_EQ(channel.column(), 0);
    // The carriage return is queued before the flag is set, so its stored state says false. A line
    // feed sent next therefore goes out instead of being swallowed.
    EXPECT_FALSE(channel.lastWasReturn());
}

// The first run leaves 10 letters and spaces plus 34 padding spaces on paper. The second starts at
// column 44, where "Frequency " still fits and reaches 54; the tab to 44 is then behind it, so it
// ends the line and pads afresh.
TEST(PrinterChannelTest, ARetryAfterTheTabMeetsThePartialLine) {
    const Statement line = [](PrinterChannel& c) {
        c.SelectPrinter().Text("Frequency ").Tab(45).Text("137.5 ").Text("MHz").EndLine();
    };
    RecordingPrinter printer;
    printer.refuseAt = 44;  // the first character after the tab
    printer.refusal = PrinterFailure::kWriteFault;
    PrinterChannel channel(printer);
    EXPECT_EQ(RunStatement(channel, line), 25);
    EXPECT_EQ(channel.column(), 44);
    EXPECT_EQ(RunStatement(channel, line), std::nullopt);
    EXPECT_EQ(printer.paper,
              "Frequency " + Spaces(34) + "Frequency \r\n" + Spaces(44) + "137.5 MHz\r\n");
    EXPECT_EQ(channel.column(), 0);
}

TEST(PrinterChannelTest, ARetryAtTheFirstCharacterPrintsTheLineNormally) {
    const Statement line = [](PrinterChannel& c) {
        c.SelectPrinter().Text("ab").Tab(5).Text("c").EndLine();
    };
    RecordingPrinter printer;
    // With no byte accepted, the state before the statement stands, so the retry starts at column
    // 0. The port stays open after the refusal.
    printer.refuseAt = 0;
    printer.refusal = PrinterFailure::kOutOfPaper;
    PrinterChannel channel(printer);
    EXPECT_EQ(RunStatement(channel, line), 27);
    EXPECT_EQ(RunStatement(channel, line), std::nullopt);
    EXPECT_EQ(printer.paper, "ab  c\r\n");
}

TEST(PrinterChannelTest, ARefusedAutomaticLineEndKeepsColumn80) {
    RecordingPrinter printer;
    // Bytes 0 to 79 are the letters and byte 80 is the automatic carriage return. The 80th letter
    // was queued with column 80, before its line end, and that state is restored.
    printer.refuseAt = 80;
    PrinterChannel channel(printer);
    EXPECT_EQ(RunStatement(channel, [](PrinterChannel& c) { c.SelectPrinter().Text(Letters(81)); }),
              57);
    EXPECT_EQ(printer.paper, Letters(80));
    EXPECT_EQ(channel.column(), 80);
    // The next item does not fit in no room at all: it starts a new line.
    channel.SelectPrinter().Text("z");
    EXPECT_EQ(printer.paper, Letters(80) + "\r\nz");
}

TEST(PrinterChannelTest, AStatementGoesToThePortInOneWriteAtItsEnd) {
    RecordingPrinter printer;
    PrinterChannel channel(printer);
    // EndLine flushes, and the destructor then finds nothing left to send, so the count stays at
    // one. The line is 10 + 34 + 7 + 3 characters and a line end, 56 bytes.
    channel.SelectPrinter().Text("Frequency ").Tab(45).Number(137.5F).Text("MHz").EndLine();
    EXPECT_EQ(printer.writes, 1);
    {
        // A named statement lives until the closing brace, which is where its bytes are sent; the
        // inner block makes that happen before the next checks.
        auto statement = channel.SelectPrinter();
        statement.Text("stays");
        EXPECT_EQ(printer.paper.size(), 56U) << "sent before the statement was over";
    }
    EXPECT_EQ(printer.writes, 2);
    EXPECT_EQ(printer.paper.substr(56), "stays");
    EXPECT_EQ(channel.column(), 5);
}

// The lambda is passed uncalled, so Number runs it after the text and tab are queued. Its return
// type is spelled out because a body that only raises would be deduced as void, which cannot be
// assigned to a float.
const Statement kComputedValueLine = [](PrinterChannel& c) {
    c.SelectPrinter()
        .Text("Ratio ")
        .Tab(10)
        .Number([]() -> float { RaiseRunTimeError(error::kOverflow); })
        .EndLine();
};

// Number catches the error, flushes the 6 characters of text and 3 spaces of padding, and
// rethrows. The destructor then has nothing left to drop.
TEST(PrinterChannelTest, AnErrorWorkingOutANumberLeavesTheItemsBeforeItOnPaper) {
    RecordingPrinter printer;
    PrinterChannel channel(printer);
    EXPECT_EQ(RunStatement(channel, kComputedValueLine), error::kOverflow);
    EXPECT_EQ(printer.paper, "Ratio    ");
    EXPECT_EQ(channel.column(), 9);
}

// The flush made while handling the overflow is itself refused after 7 bytes, and its error leaves
// in place of the overflow.
TEST(PrinterChannelTest, ARefusalBeforeAFailingNumberIsTheErrorRaised) {
    RecordingPrinter printer;
    printer.refuseAt = 7;
    printer.refusal = PrinterFailure::kWriteFault;
    PrinterChannel channel(printer);
    EXPECT_EQ(RunStatement(channel, kComputedValueLine), 25);
    EXPECT_EQ(printer.paper, "Ratio  ");
    EXPECT_EQ(channel.column(), 7);
}

TEST(PrinterChannelTest, AnErrorRaisedBetweenItemsDropsWhatTheStatementHeld) {
    RecordingPrinter printer;
    PrinterChannel channel(printer);
    channel.SelectPrinter().Text("ab").EndLine();
    // Called as a plain argument, this raises outside Number, so no flush happens and the
    // destructor drops "cd". Column and return flag go back to what they were after the previous
    // line end.
    const auto failingValue = []() -> float { RaiseRunTimeError(error::kOverflow); };
    EXPECT_EQ(RunStatement(
                  channel,
                  [&](PrinterChannel& c) { c.SelectPrinter().Text("cd").Number(failingValue()); }),
              error::kOverflow);
    EXPECT_EQ(printer.paper, "ab\r\n");
    EXPECT_EQ(channel.column(), 0);
    EXPECT_TRUE(channel.lastWasReturn());
}

TEST(PrinterChannelTest, TheEndOfADocumentReachesThePortOnceSomethingWasPrinted) {
    RecordingPrinter printer;
    PrinterChannel channel(printer);
    channel.EndDocument("nothing printed");
    EXPECT_TRUE(printer.documents.empty());
    // A form feed leaves the column alone but is still a byte sent, so it opens the port and lets
    // the next document end through.
    channel.SelectPrinter().Text("\f").EndLine();
    channel.EndDocument("QFH 137.5 MHz, 10mm tube");
    EXPECT_EQ(printer.documents, std::vector<std::string>{"QFH 137.5 MHz, 10mm tube"});
}

// A spooler that cannot take the document.
class RefusingSpooler final : public PrinterPort {
  public:
    explicit RefusingSpooler(PrinterFailure refusal) : refusal_(refusal) {}
    PrinterFailure Open() override { return PrinterFailure::kNone; }
    PortWrite Write(std::span<const unsigned char> bytes) override {
        // Every byte is reported as accepted, so the statement before the document end succeeds
        // and the only refusal is that of the document.
        return {bytes.size(), PrinterFailure::kNone};
    }
    PrinterFailure EndDocument(std::string_view) override { return refusal_; }
    void Close() override {}

  private:
    PrinterFailure refusal_;
};

TEST(PrinterChannelTest, ARefusedDocumentRaisesTheErrorOfItsClass) {
    for (const FailureCase& item : kFailureCases) {
        RefusingSpooler spooler(item.failure);
        PrinterChannel channel(spooler);
        // Printing comes first because ending a document on a channel that never opened returns
        // without asking the port.
        channel.SelectPrinter().Text("a").EndLine();
        EXPECT_EQ(RunStatement(channel, [](PrinterChannel& c) { c.EndDocument("title"); }),
                  item.error);
    }
}

}  // namespace
}  // namespace loopcalc
