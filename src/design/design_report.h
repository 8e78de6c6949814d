// The printed design sheet: the helix design of a parameter set as 55 lines and a form feed.
#pragma once

#include "console/printer_channel.h"
#include "console/statement.h"
#include "design/design_parameters.h"

namespace loopcalc {

// Computes the design, then prints the sheet, one statement per line through the runner. A
// sheet value is computed just before it is printed, so an overflow in it abandons the rest
// of its line, line end included, and the next line goes on from where it stopped.
void PrintDesignReport(const DesignParameters& parameters, PrinterChannel& printer,
                       StatementRunner& runner);

}  // namespace loopcalc
