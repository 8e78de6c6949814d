/*
 * Sorts a --printer value by its prefix into a CUPS destination or a device path; both checks and
 * the port factory branch on that one test. Each check returns a message, or an empty string when
 * it has nothing to report or the value is of the other kind.
 */
#include "shell/printer_choice.h"

#include <string>

#include "platform/cups_printer.h"
#include "platform/printer_device.h"

namespace loopcalc {

bool NamesCupsDestination(std::string_view printer) {
    return printer.starts_with(kCupsPrinterPrefix);
}

std::string MissingCupsQueue(std::string_view printer, std::chrono::milliseconds timeout) {
    if (!NamesCupsDestination(printer)) {
        return "";
    }
    // "cups:office/draft" becomes "office/draft" here; a bare "cups:" leaves nothing, names no
    // queue and so is not looked up.
    const std::string destination(printer.substr(kCupsPrinterPrefix.size()));
    if (ParseCupsDestination(destination).queue.empty()) {
        return "";
    }
    // This port only puts the question to the server and ends with the call, so it is given no
    // notices stream.
    CupsPrinterPort port(destination, nullptr, timeout);
    if (!port.ServerSaysMissing()) {
        return "";
    }
    return std::string(printer) + ": no such queue on the print server (see lpstat -p)";
}

std::string UnusablePrinterDevice(const std::string& printer, bool namedByUser) {
    if (NamesCupsDestination(printer)) {
        return "";
    }
    const std::string problem = PrinterDeviceProblem(printer, namedByUser);
    if (problem.empty()) {
        return "";
    }
    return "cannot print to " + printer + (namedByUser ? "" : " (the default printer)") + ": " +
           problem + "; choose another with --printer FILE or --printer cups:[QUEUE]";
}

std::unique_ptr<PrinterPort> MakePrinterPort(std::string_view printer, bool namedByUser,
                                             std::ostream* notices) {
    if (NamesCupsDestination(printer)) {
        return std::make_unique<CupsPrinterPort>(
            std::string(printer.substr(kCupsPrinterPrefix.size())), notices);
    }
    return std::make_unique<LinuxPrinterDevice>(std::string(printer), namedByUser);
}

}  // namespace loopcalc
