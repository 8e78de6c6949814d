// A PDF document printed through CUPS as one job of its own, as the commands that make one
// print it: 1:1 (no scaling to fit), on paper the destination has for each of its pages.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/cups_printer.h"

namespace loopcalc {

// What the job is sent as: application/pdf, print-scaling=none, the PDF's page sizes as the
// paper it needs.
CupsJobFormat PdfJobFormat(std::string_view pdf);

// Sends `pdf` to the destination (as after "cups:"), named `title`, and follows the job. 0
// when the printer has it (or it is left queued to the spooler); 1 on a failure, reported on
// `errors` as `loopcalc sheet` reports one (the server's message, then "loopcalc COMMAND:
// cannot print to ..."), a job it held back withdrawn. A destination without paper for one
// of the pages is refused before anything is sent.
int PrintPdfThroughCups(std::string_view command, const std::string& destination,
                        std::string_view pdf, const std::string& title, std::ostream& errors);

}  // namespace loopcalc
