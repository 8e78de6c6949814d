#include "shell/error_trap.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console_fakes.h"
#include "console/program_exit.h"

namespace loopcalc {
namespace {

// The screen as the main menu leaves it while a sheet prints: yellow on blue, the viewport the
// whole screen, the cursor at the start of row 24.
class ErrorTrapTest : public ::testing::Test, protected HeadlessConsole {
  protected:
    ErrorTrapTest() : trap(console) {
        PrepareWorkingScreen();
        console.MoveCursor(24, 1);
        trap.Arm();
    }

    // A statement that raises `number` on its first `failures` runs, then succeeds.
    std::function<void()> FailingStatement(int number, int failures) {
        return [this, number, failures] {
            ++runs;
            if (runs <= failures) {
                RaiseRunTimeError(number);
            }
            ++completions;
        };
    }

    unsigned char AttributeAt(int row, int column) {
        console.Flush();
        return display.last.At(row, column).attribute;
    }

    ErrorTrap trap;
    int runs = 0;
    int completions = 0;
};

// Ten spaces answer the waits for a key, and the screen at each wait is kept, to see the
// messages before they are blanked.
class ErrorTrapScreenTest : public ::testing::Test, protected WatchedConsole {
  protected:
    ErrorTrapScreenTest() : trap(console) {
        keys.script.keys.assign(10, " ");
        PrepareWorkingScreen();
        for (int row = 1; row <= 23; ++row) {
            console.PrintLine("menu row " + std::to_string(row));
        }
        trap.Arm();
    }

    ErrorTrap trap;
};

struct PrinterCase {
    int number;
    const char* message;
};

class PrinterRetryTest : public ErrorTrapScreenTest,
                         public ::testing::WithParamInterface<PrinterCase> {};

TEST_P(PrinterRetryTest, AsksForThePrinterBlanksTheMessageAndRetries) {
    const PrinterCase& printerCase = GetParam();
    int runs = 0;
    int completions = 0;
    trap.Run([&] {
        if (++runs == 1) {
            RaiseRunTimeError(printerCase.number);
        }
        ++completions;
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(display.beeps, 1);
    ASSERT_EQ(keys.screensAtWait.size(), 1U);
    EXPECT_EQ(keys.screensAtWait[0].RowText(24), Padded(printerCase.message));
    EXPECT_EQ(keys.screensAtWait[0].At(24, 1).attribute, 0x1E);  // the colours in force
    // Blanked afterwards; the cursor stands below the blank row.
    console.Flush();
    EXPECT_EQ(display.last.RowText(24), std::string(80, ' '));
    EXPECT_EQ(display.last.RowText(23), Padded("menu row 23"));
    EXPECT_EQ(console.cursorRow(), 25);
    EXPECT_EQ(console.cursorColumn(), 1);
    EXPECT_FALSE(trap.handling());
    EXPECT_EQ(trap.pendingNumber(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    OffLineAndOutOfPaper, PrinterRetryTest,
    ::testing::Values(PrinterCase{25, "Printer off line - press any key when ready"},
                      PrinterCase{27, "Printer out of paper - press any key when ready"}));

TEST_F(ErrorTrapScreenTest, RepeatedPrinterFailuresUseRow24ThenRow25ThenScroll) {
    int runs = 0;
    trap.Run([&] {
        if (++runs <= 3) {
            RaiseRunTimeError(25);
        }
    });
    ASSERT_EQ(keys.screensAtWait.size(), 3U);
    const std::string message = Padded("Printer off line - press any key when ready");
    // First failure: message on row 24 over the menu.
    EXPECT_EQ(keys.screensAtWait[0].RowText(24), message);
    EXPECT_EQ(keys.screensAtWait[0].RowText(23), Padded("menu row 23"));
    // Second: the cursor was left at row 25; the message's line end scrolls the screen.
    EXPECT_EQ(keys.screensAtWait[1].RowText(24), message);
    EXPECT_EQ(keys.screensAtWait[1].RowText(22), Padded("menu row 23"));
    // Third: one more row up.
    EXPECT_EQ(keys.screensAtWait[2].RowText(24), message);
    EXPECT_EQ(keys.screensAtWait[2].RowText(21), Padded("menu row 23"));
    console.Flush();
    EXPECT_EQ(display.last.RowText(24), std::string(80, ' '));
    EXPECT_EQ(display.last.RowText(1), Padded("menu row 3"));  // two scrolls
    EXPECT_EQ(console.cursorRow(), 25);
}

TEST_F(ErrorTrapScreenTest, OverflowWarnsInWhiteOnRedOnTheSameRowEachTime) {
    int completedSteps = 0;
    for (int step = 0; step < 3; ++step) {
        trap.Run([&] {
            if (step < 2) {
                RaiseRunTimeError(6);
            }
            ++completedSteps;
        });
    }
    EXPECT_EQ(completedSteps, 1);  // the two failing steps were continued after
    ASSERT_EQ(keys.screensAtWait.size(), 2U);
    for (const ScreenImage& seen : keys.screensAtWait) {
        EXPECT_EQ(seen.RowText(24),
                  Padded("Overflow - bad data - results not valid - press any key"));
        EXPECT_EQ(seen.At(24, 1).attribute, 0x4F);
    }
    console.Flush();
    EXPECT_EQ(display.last.RowText(24), std::string(80, ' '));
    EXPECT_EQ(display.last.At(24, 1).attribute, 0x1E);
    EXPECT_EQ(console.attribute(), 0x1E);
    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(console.cursorColumn(), 1);
    EXPECT_EQ(display.beeps, 2);
}

TEST_F(ErrorTrapTest, FileAndDiskErrorsAreContinuedAfterWithoutATrace) {
    for (int number : {53, 52, 64, 71, 76}) {
        runs = 0;
        trap.Run(FailingStatement(number, 1));
        EXPECT_EQ(runs, 1) << number;
    }
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(display.beeps, 0);
    EXPECT_EQ(Row(24), std::string(80, ' '));
    EXPECT_EQ(console.attribute(), 0x1E);
    EXPECT_EQ(console.cursorRow(), 24);
}

TEST_F(ErrorTrapTest, OtherErrorsTerminateWithTheUndeterminedErrorLineAndTheReport) {
    for (int number : {24, 68, 57, 5, 200}) {
        HeadlessConsole own;
        own.PrepareWorkingScreen();
        own.console.MoveCursor(24, 1);
        ErrorTrap ownTrap(own.console);
        ownTrap.Arm();
        try {
            ownTrap.Run([&] { RaiseRunTimeError(number); });
            FAIL() << "the program did not end for " << number;
        } catch (const ProgramTermination& termination) {
            EXPECT_EQ(termination.exitStatus, 1);
        }
        own.console.Flush();
        const ScreenImage& screen = own.display.last;
        // The line on row 24, then the report's line end, its line and its line end, each
        // scrolling the screen at row 25.
        EXPECT_EQ(screen.RowText(22), Padded("Undetermined error - program terminated")) << number;
        EXPECT_EQ(screen.At(22, 1).attribute, 0x4F);
        EXPECT_EQ(screen.RowText(23), std::string(80, ' '));
        const std::string report = screen.RowText(24);
        EXPECT_EQ(report.rfind(std::string(RunTimeErrorText(number)) + " in line 0 of module ", 0),
                  0U)
            << number << ": " << report;
        EXPECT_EQ(screen.At(24, 1).attribute, 0x1E);
        EXPECT_EQ(own.display.beeps, 0);
        EXPECT_FALSE(ownTrap.armed());
    }
}

TEST_F(ErrorTrapTest, AnErrorBeforeArmingGoesStraightToTheReport) {
    ErrorTrap unarmed(console);
    EXPECT_THROW(unarmed.Run([] { RaiseRunTimeError(25); }), ProgramTermination);
    EXPECT_EQ(display.beeps, 0);
    EXPECT_EQ(Row(23), std::string(80, ' '));
    EXPECT_EQ(Row(24).substr(0, 34), "Device fault in line 0 of module L");
}

TEST_F(ErrorTrapTest, AnErrorWhileHandlingEndsWithoutTheTrapDecidingOnIt) {
    // With a one-row viewport the message's line end on row 25 takes the cursor to row 1, so
    // the move to the row above raises error 5 inside the trap: that ends the program at
    // once, without the trap's termination (which would disarm it).
    console.SetViewport(1, 1);
    console.MoveCursor(25, 1);
    keys.Type("k");
    EXPECT_THROW(trap.Run([] { RaiseRunTimeError(27); }), ProgramTermination);
    EXPECT_TRUE(trap.armed());
    EXPECT_EQ(Row(25), Padded("Printer out of paper - press any key when ready"));
}

TEST_F(ErrorTrapTest, AKeyTypedBeforeTheFailureEndsTheWaitAtOnce) {
    keys.Type("ab");
    trap.Run(FailingStatement(25, 1));
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(keys.keys.size(), 1U);  // only one key was taken
    EXPECT_EQ(keys.keys.front(), "b");
}

}  // namespace
}  // namespace loopcalc
