/*
 * Runs a statement and decides, when it raises a run-time error, whether to repeat it, go on after
 * it or end the program. Run loops around Handle, which records the error number for Decide to
 * choose by. Arm must come first: an error before it, or one raised during the handling, goes
 * straight to the report, which ends the program.
 */
#include "shell/error_trap.h"

#include <string>

#include "console/run_time_error_report.h"

namespace loopcalc {

namespace {

constexpr const char* kOffLineMessage = "Printer off line - press any key when ready";
constexpr const char* kOutOfPaperMessage = "Printer out of paper - press any key when ready";
constexpr const char* kTerminationMessage = "Undetermined error - program terminated";

// The statement is given up and its caller is not told, since Run returns nothing.
bool IsPassedOverSilently(int number) {
    switch (number) {
        case error::kFileNotFound:
        case error::kBadFileNameOrNumber:
        case error::kBadFileName:
        case error::kDiskNotReady:
        case error::kPathNotFound:
            return true;
        default:
            return false;
    }
}

}  // namespace

ErrorTrap::ErrorTrap(Console& console) : console_(console) {}

void ErrorTrap::Run(const std::function<void()>& statement, SourcePlace where) {
    for (;;) {
        try {
            // A retry starts the statement from its beginning, so output made before the failure
            // is made again: a line refused after ten characters leaves those ten on paper,
            // followed by the whole line.
            statement();
            return;
        } catch (const RunTimeError& raised) {
            if (Handle(raised, where) == Outcome::kContinueAfter) {
                return;
            }
        }
    }
}

ErrorTrap::Outcome ErrorTrap::Handle(const RunTimeError& raised, SourcePlace where) {
    if (!armed_ || handling_) {
        // Not trapped: before arming, or raised by the trap's own statements.
        RunTimeErrorReport(console_, raised.number, where);
    }
    handling_ = true;
    pendingNumber_ = raised.number;
    Outcome outcome;
    try {
        outcome = Decide(where);
    } catch (const RunTimeError& further) {
        // The report does not return, so `outcome` is set whenever the lines below are reached.
        // The trap stays armed here, unlike after Terminate.
        RunTimeErrorReport(console_, further.number, where);
    }
    handling_ = false;
    pendingNumber_ = 0;
    return outcome;
}

ErrorTrap::Outcome ErrorTrap::Decide(SourcePlace where) {
    if (pendingNumber_ == error::kDeviceFault) {
        AskForPrinter(kOffLineMessage);
        return Outcome::kRetry;
    }
    if (pendingNumber_ == error::kOutOfPaper) {
        AskForPrinter(kOutOfPaperMessage);
        return Outcome::kRetry;
    }
    if (pendingNumber_ == error::kOverflow) {
        WarnOfOverflow();
        return Outcome::kContinueAfter;
    }
    if (IsPassedOverSilently(pendingNumber_)) {
        return Outcome::kContinueAfter;
    }
    Terminate(where);
}

void ErrorTrap::AskForPrinter(const char* message) {
    console_.Beep();
    console_.PrintLine(message);
    console_.WaitAnyKey();
    // PrintLine has moved the cursor below the message: a message on row 24 is blanked there and
    // the cursor ends on row 25.
    BlankRowAboveCursor();
}

void ErrorTrap::WarnOfOverflow() {
    console_.Beep();
    console_.SetColours(15, 4);
    console_.PrintLine(std::string(kOverflowWarning) + " - press any key");
    console_.WaitAnyKey();
    // Yellow on blue is set before the blanking, so that the row loses its red background as well
    // as its text. The colours are fixed, not those found on entry.
    console_.SetColours(14, 1);
    BlankRowAboveCursor();
    // Back onto the blanked row, so that a further warning is written there again.
    console_.MoveCursor(console_.CursorRow() - 1, 1);
}

void ErrorTrap::Terminate(SourcePlace where) {
    console_.SetColours(15, 4);
    console_.PrintLine(kTerminationMessage);
    console_.SetColours(14, 1);
    // The number is copied because the state is cleared before the report, which does not come
    // back.
    const int number = pendingNumber_;
    armed_ = false;
    handling_ = false;
    pendingNumber_ = 0;
    RunTimeErrorReport(console_, number, where);
}

void ErrorTrap::BlankRowAboveCursor() {
    // With the cursor on row 1 there is no row above, and the move raises an error that Handle
    // catches as a further one.
    console_.MoveCursor(console_.CursorRow() - 1, 1);
    console_.PrintLine(std::string(kScreenColumns, ' '));
}

}  // namespace loopcalc
