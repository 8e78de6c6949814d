// Which printer port a --printer value names: a CUPS destination ("cups:QUEUE",
// "cups:QUEUE/INSTANCE", or "cups:" for the user's default) or a device or file path.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "console/printer_port.h"

namespace loopcalc {

inline constexpr std::string_view kCupsPrinterPrefix = "cups:";

bool NamesCupsDestination(std::string_view printer);

// For a value that names a CUPS queue the print server says does not exist, the line that
// says so; empty otherwise: for any other value, for the default destination, and when no
// server answers within `timeout` (then the queue is a printer that is off line).
std::string MissingCupsQueue(std::string_view printer, std::chrono::milliseconds timeout);

// For a value that names a device or file the program could never print to (one that does
// not exist and may not be created, or cannot be opened for writing), the line that says so
// and how to choose another printer; empty otherwise, and for every CUPS destination.
std::string UnusablePrinterDevice(const std::string& printer, bool namedByUser);

// The printer the interactive program prints to when no --printer names one, where lp would
// print: the CUPS destination that LPDEST names, else PRINTER's, else CUPS' default
// destination (`cupsDefault`, looked up only then), else the first line printer device that
// exists (`device`, empty for none). `refusal` is the line that says there is none.
struct DefaultPrinter {
    std::string printer;
    std::string refusal;
};
DefaultPrinter ChooseDefaultPrinter(std::string_view lpdest, std::string_view printerVariable,
                                    const std::function<std::string()>& cupsDefault,
                                    const std::string& device);
// The same from this process's environment, the print server (given `timeout` to answer)
// and the system's devices.
DefaultPrinter SystemDefaultPrinter(std::chrono::milliseconds timeout);

// The port for the value. `namedByUser` lets a path that does not exist become a new file;
// `notices`, when given, takes the spooler's request id and messages.
std::unique_ptr<PrinterPort> MakePrinterPort(std::string_view printer, bool namedByUser,
                                             std::ostream* notices);

}  // namespace loopcalc
