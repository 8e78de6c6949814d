// The program's one handler for run-time errors. Every statement that can fail runs through
// it; on an error it retries the statement (printer off line, out of paper), continues after
// it (overflow, after a warning; five file and disk errors silently) or ends the program with
// the run-time error report.
#pragma once

#include <functional>

#include "console/console.h"
#include "console/run_time_error.h"
#include "console/source_place.h"
#include "console/statement.h"

namespace loopcalc {

class ErrorTrap final : public StatementRunner {
  public:
    explicit ErrorTrap(Console& console);

    // From now on errors raised by statements run here come to the trap; before, they end
    // the program at once.
    void Arm() { armed_ = true; }

    void Run(const std::function<void()>& statement,
             SourcePlace where = SourcePlace::current()) override;

    bool armed() const { return armed_; }
    bool handling() const { return handling_; }
    int pendingNumber() const { return pendingNumber_; }

  private:
    enum class Outcome { kRetry, kContinueAfter };

    Outcome Handle(const RunTimeError& raised, SourcePlace where);
    Outcome Decide(SourcePlace where);
    void AskForPrinter(const char* message);
    void WarnOfOverflow();
    [[noreturn]] void Terminate(SourcePlace where);
    void BlankRowAboveCursor();

    Console& console_;
    bool armed_ = false;
    bool handling_ = false;
    int pendingNumber_ = 0;
};

}  // namespace loopcalc
