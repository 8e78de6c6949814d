// `loopcalc sheet`: the design sheet from values on the command line, for scripts and
// spoolers, printed by the same code as menu option 2, to standard output or a printer.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/printer_port.h"
#include "console/statement.h"
#include "design/aerial_build.h"
#include "design/design_parameters.h"

namespace loopcalc {

struct SheetRequest {
    DesignParameters parameters;
    std::string printerPath;  // a device, a file or cups:DESTINATION; empty: standard output
    bool help = false;
    bool version = false;
    std::string problem;  // one line naming the option and what is wrong with it
    AerialBuild build;    // with any value given, the lengths along the conductor follow
    bool json = false;    // the sheet's values as one JSON object on standard output
};

// Reads the arguments after the word "sheet". Each value means what the same text typed at
// the program's prompt means: numbers and the tube text go through the line input's
// conversions.
SheetRequest ParseSheetArguments(const std::vector<std::string>& arguments);

// Continues after an overflow, as the error trap does, with the warning on the error stream
// in place of the screen; any other run-time error goes on to the caller.
class OverflowReportingRunner final : public StatementRunner {
  public:
    explicit OverflowReportingRunner(std::ostream& errors) : errors_(errors) {}
    void Run(const std::function<void()>& statement, SourcePlace where) override;
    int overflows() const { return overflows_; }

  private:
    std::ostream& errors_;
    int overflows_ = 0;
};

// A line for each tube whose cut length is below zero (the elbow allowance is more than the
// tube), its length in the sheet's own digits; none when every cut is 0 or more, or when the
// design overflowed (its figures are not valid).
std::vector<std::string> NegativeCutWarnings(const DesignParameters& parameters);

// Why these values make no aerial, in the words the other commands refuse them with (a
// frequency, an aspect ratio or a loop's perimeter ratio not above 0); none for values that
// make one, or whose design overflowed (the sheet is printed with its warning).
std::optional<std::string> NoAerialRefusal(const DesignParameters& parameters);

// How a message names a --printer value: as given (cut and escaped as every echoed value),
// "cups:" as the user's default CUPS destination in words.
std::string PrinterLabel(const std::string& printer);

// The line that ends a command stopped by a printer failure, the run-time error's words after
// the printer's label, then the port's own reason when it has one: "loopcalc sheet: cannot
// print to /dev/full: Out of paper".
std::string CannotPrintLine(std::string_view command, std::string_view printerLabel,
                            int errorNumber, std::string_view reason = "");

// Prints the sheet on the device and closes it. 0 when all went well; 1 after an overflow
// (the sheet is complete all the same) or a printer failure (its message on the error
// stream, naming `destination`, and the rest of the sheet not printed).
int PrintSheet(const DesignParameters& parameters, PrinterPort& device,
               std::string_view destination, std::ostream& errors);

// Writes the sheet to `out`, the command's standard output, a statement at a time: 0 or 1 as
// PrintSheet, a stream that fails named with the system's reason ("loopcalc sheet: cannot
// write standard output: No space left on device") and the rest not written.
int WriteSheet(const DesignParameters& parameters, std::ostream& out, std::ostream& errors);

// The whole command: 0 printed (or --help), 1 see PrintSheet, 2 the arguments were refused
// and nothing was printed.
int RunSheetCommand(const std::vector<std::string>& arguments, std::ostream& errors);

// The usage text of `loopcalc sheet --help`.
std::string SheetUsageText();

}  // namespace loopcalc
