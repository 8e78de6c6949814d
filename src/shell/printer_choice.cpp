/*
 * Turns a printer value into a port, with separate checks that return an empty string for no
 * objection and a message otherwise. The prefix alone picks the CUPS or the device branch, so the
 * queue check and the device check never both object to one value. A default comes from an ordered
 * list of sources and is returned as a printer or a refusal, the other field empty.
 */
#include "shell/printer_choice.h"

#include <cstdlib>
#include <string>

#include "console/message_text.h"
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
    const std::string destination(printer.substr(kCupsPrinterPrefix.size()));
    // A value such as cups:/draft has an instance but no queue name, so it returns here before a
    // port is made.
    if (ParseCupsDestination(destination).queue.empty()) {
        return "";
    }
    CupsPrinterPort port(destination, nullptr, timeout);
    if (!port.ServerSaysMissing()) {
        return "";
    }
    return EchoedValue(printer) + ": no such queue on the print server (see lpstat -p)";
}

std::string UnusablePrinterDevice(const std::string& printer, bool namedByUser) {
    if (NamesCupsDestination(printer)) {
        return "";
    }
    const std::string problem = PrinterDeviceProblem(printer, namedByUser);
    if (problem.empty()) {
        return "";
    }
    return "cannot print to " + EchoedValue(printer) +
           (namedByUser ? "" : " (the default printer)") + ": " + problem +
           "; choose another with --printer FILE or --printer cups:[QUEUE]";
}

DefaultPrinter ChooseDefaultPrinter(std::string_view lpdest, std::string_view printerVariable,
                                    const std::function<std::string()>& cupsDefault,
                                    const std::string& device) {
    for (const std::string_view named : {lpdest, printerVariable}) {
        if (!named.empty()) {
            return {std::string(kCupsPrinterPrefix) + std::string(named), ""};
        }
    }
    // Reached only when both variables are empty, so a set LPDEST or PRINTER costs no wait for the
    // server.
    if (const std::string destination = cupsDefault(); !destination.empty()) {
        return {std::string(kCupsPrinterPrefix) + destination, ""};
    }
    if (!device.empty()) {
        return {device, ""};
    }
    return {"",
            "no printer: neither LPDEST nor PRINTER is set, CUPS has no default destination "
            "(lpstat -d) and no line printer device exists (/dev/lp0, /dev/usb/lp0); choose one "
            "with --printer FILE or --printer cups:[QUEUE]"};
}

DefaultPrinter SystemDefaultPrinter(std::chrono::milliseconds timeout) {
    // getenv gives null for an unset variable; mapping it to "" makes unset and empty count alike.
    // The view borrows the environment's storage, so it must be used before the variable changes.
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string_view(value != nullptr ? value : "");
    };
    // The device lookup is an argument and runs every time, while the CUPS lookup is wrapped in a
    // lambda and may never run.
    return ChooseDefaultPrinter(
        variable("LPDEST"), variable("PRINTER"),
        [timeout] { return CupsDefaultDestination(timeout); }, FirstLinePrinterDevice());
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
