/*
 * Checks the two halves of the program's ending after an unhandled error: the report line, which
 * ends in a thrown ProgramTermination, and the wait for a key that follows. The screen tests
 * compare whole 80-column rows, so stray characters behind the text would fail them too. The key
 * test uses a source that logs its calls, because there the order matters as much as the screen.
 */
#include "console/run_time_error_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_fakes.h"
#include "console/program_exit.h"

namespace loopcalc {
namespace {

TEST(RunTimeErrorReportTest, PlaceIsTheFileNumberAndTheLineInHex) {
    const struct {
        const char* fileName;
        unsigned line;
        const char* place;
    } cases[] = {
        {"src/design/design_report.cpp", 42, "000A:002A"},
        {"../src/console/printer_channel.cpp", 0xBEEF, "0011:BEEF"},
        {"shell/main.cpp", 1, "0001:0001"},
        {"src/platform/printer_device.cpp", 0, "0014:0000"},
        {"src/console/myconsole.cpp", 7, "0000:0007"},
        {"tests/e2e/sheet_e2e_test.cpp", 0x10000, "0000:FFFF"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(ReportPlace(item.fileName, item.line), item.place) << item.fileName;
    }
}

class RunTimeErrorReportScreenTest : public ::testing::Test, protected HeadlessConsole {
  protected:
    // Leaves the cursor behind "menu" in row 5, so that the report's opening line end takes it to
    // row 6 and the menu text stays whole.
    RunTimeErrorReportScreenTest() {
        console.SetViewport(1, 25);
        console.MoveCursor(5, 1);
        console.WriteText("menu");
    }
};

TEST_F(RunTimeErrorReportScreenTest, WritesItsLineBelowTheCursorAndEndsWithStatus1) {
    const struct {
        int number;
        const char* line;
    } cases[] = {
        {24, "Device timeout in line 0 of module LOOPCALC at address "},
        {68, "Device unavailable in line 0 of module LOOPCALC at address "},
        {200, "Unprintable error in line 0 of module LOOPCALC at address "},
    };
    int row = 6;
    for (const auto& item : cases) {
        // Taken once and used for both the report and the expected text, so the two agree wherever
        // this line stands.
        const SourcePlace place = SourcePlace::current();
        // A value the report does not use, so the check below passes only if the handler ran.
        int exitStatus = -1;
        try {
            RunTimeErrorReport(console, item.number, place);
        } catch (const ProgramTermination& termination) {
            exitStatus = termination.exitStatus;
        }
        EXPECT_EQ(exitStatus, 1);
        const std::string expected = item.line + ReportPlace(place.file_name(), place.line());
        EXPECT_EQ(Row(row), expected + std::string(80 - expected.size(), ' ')) << item.number;
        EXPECT_EQ(console.cursorRow(), row + 1);
        EXPECT_EQ(console.cursorColumn(), 1);
        row += 2;  // the next report starts with its own line end
    }
    EXPECT_EQ(Row(5).substr(0, 4), "menu");
}

// Keys that are already waiting, and one that arrives only after the program waits.
class LateKeys final : public KeySource {
  public:
    std::string TakeKeyIfAny() override { return waiting.empty() ? "" : Take(); }
    std::string WaitForKey() override {
        events.push_back("wait");
        // With nothing waiting, "late" plays the key pressed after the discard.
        return waiting.empty() ? "late" : Take();
    }
    void DiscardWaitingKeys() override {
        // The count is noted before the keys are cleared, or it would read 0.
        events.push_back("discard " + std::to_string(waiting.size()));
        waiting.clear();
    }
    // Needs a waiting key; both callers check for one first.
    std::string Take() {
        std::string key = waiting.front();
        waiting.erase(waiting.begin());
        return key;
    }

    std::vector<std::string> waiting;
    std::vector<std::string> events;
};

TEST(FinishAfterFailureTest, ThrowsAwayWaitingKeysThenWaitsForOne) {
    RecordingDisplay display;
    LateKeys keys;
    keys.waiting = {"a", "b"};
    Console console(display, keys);
    console.SetViewport(1, 25);
    console.MoveCursor(7, 1);
    FinishAfterFailure(console, std::chrono::milliseconds{0});
    // Were the wait to come first, "a" would count as the answer and the prompt would be gone
    // before it was read.
    EXPECT_EQ(keys.events, (std::vector<std::string>{"discard 2", "wait"}));
    const std::string text = "Hit any key to return to system";
    // The opening line end moves from row 7 to row 8, where the prompt stands; the closing one
    // moves to row 9, which stays blank because the key is not echoed.
    EXPECT_EQ(display.last.RowText(8), text + std::string(80 - text.size(), ' '));
    EXPECT_EQ(display.last.RowText(9), std::string(80, ' '));
    EXPECT_EQ(console.cursorRow(), 9);
    EXPECT_EQ(console.cursorColumn(), 1);
}

}  // namespace
}  // namespace loopcalc
