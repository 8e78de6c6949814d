/*
 * Prints a finished PDF as a single CUPS job and turns the outcome into an exit status.
 * PdfJobFormat() describes the job, and PrintPdfThroughCups() opens the port with it, writes the
 * bytes, ends the document and reports a failure.
 */
#include "shell/cups_document.h"

#include <string>

#include "console/printer_channel.h"
#include "shell/prefixed_lines.h"
#include "shell/printer_choice.h"
#include "shell/sheet_command.h"

namespace loopcalc {

CupsJobFormat PdfJobFormat(std::string_view pdf) {
    return {"application/pdf", {{"print-scaling", "none"}}, PdfPageSizes(pdf)};
}

int PrintPdfThroughCups(std::string_view command, const std::string& destination,
                        std::string_view pdf, const std::string& title, std::ostream& errors) {
    // The spooler's notices read as the command's own lines.
    PrefixedLines notices(errors, CommandPrefix(command));
    // The port holds a pointer to notices, which is therefore declared first and destroyed last.
    CupsPrinterPort printer(destination, &notices, kCupsConnectTimeout, kCupsFollowTime,
                            PdfJobFormat(pdf));
    printer.Write({reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size()});
    // The outcome is kept here and its reason read before Close(), which runs on success and
    // failure alike.
    const PrinterFailure failure = printer.EndDocument(title);
    if (failure != PrinterFailure::kNone) {
        errors << CannotPrintLine(command,
                                  PrinterLabel(std::string(kCupsPrinterPrefix) + destination),
                                  PrinterFailureError(failure), printer.FailureReason())
               << '\n';
    }
    printer.Close();
    return failure == PrinterFailure::kNone ? 0 : 1;
}

}  // namespace loopcalc
