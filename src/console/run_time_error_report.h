// The report with which the program ends when a run-time error is not handled, and the
// ending that follows it once the printer is closed.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/source_place.h"

namespace loopcalc {

// The pause before "Hit any key to return to system", so that a key already on its way is
// thrown away with the others.
inline constexpr std::chrono::milliseconds kFinishPause{250};

// The place of a failing operation as the report shows it, XXXX:XXXX in upper-case hex: the
// first group is the number of its source file in the table of the project's files (see
// run_time_error_report.cpp; 0000 for a file that is not in it), the second the line in that
// file (FFFF for a line beyond it).
std::string ReportPlace(std::string_view fileName, unsigned line);

// Writes, at the cursor and without any fit check, a line end, then "<message> in line 0 of
// module LOOPCALC at address <place>" and a line end, and ends the program: it throws
// ProgramTermination with exit status 1, so that main closes the printer and then calls
// FinishAfterFailure.
[[noreturn]] void RunTimeErrorReport(Console& console, int number, SourcePlace place);

// A line end, "Hit any key to return to system", the pause, waiting keys thrown away, one
// key (not shown), a line end.
void FinishAfterFailure(Console& console, std::chrono::milliseconds pause = kFinishPause);

}  // namespace loopcalc
