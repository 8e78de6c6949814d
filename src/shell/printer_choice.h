// Which printer port a --printer value names: a CUPS destination ("cups:QUEUE",
// "cups:QUEUE/INSTANCE", or "cups:" for the user's default) or a device or file path.
#pragma once

#include <memory>
#include <ostream>
#include <string_view>

#include "console/printer_port.h"

namespace loopcalc {

inline constexpr std::string_view kCupsPrinterPrefix = "cups:";

bool NamesCupsDestination(std::string_view printer);

// The port for the value. `namedByUser` lets a path that does not exist become a new file;
// `notices`, when given, takes the spooler's request id and messages.
std::unique_ptr<PrinterPort> MakePrinterPort(std::string_view printer, bool namedByUser,
                                             std::ostream* notices);

}  // namespace loopcalc
