// A finished document sent to a CUPS destination as one job of its own format, followed
// until the printer has it, with the CUPS printer port's failure classes and notices.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/printer_port.h"
#include "platform/cups_printer.h"

namespace loopcalc {

struct CupsDocument {
    std::string_view bytes;
    std::string_view format;  // "application/pdf"
    std::string_view title;   // the job's name
    // Job options on top of the destination's own, such as print-scaling=none.
    std::vector<std::pair<std::string, std::string>> options;
};

// Sends the document to `destination` ("QUEUE", "QUEUE/INSTANCE", or empty for the default).
// Notices (the request id, the server's message on a failure, a job left queued) go to
// `notices`, a line each; a failure is handed to `report` before a job held back by it is
// withdrawn, so that nothing is left queued (save a job still underway when `followTime` is
// over, which the spooler prints).
PrinterFailure PrintCupsDocument(std::string_view destination, const CupsDocument& document,
                                 std::ostream& notices,
                                 const std::function<void(PrinterFailure)>& report,
                                 std::chrono::milliseconds connectTimeout = kCupsConnectTimeout,
                                 std::chrono::milliseconds followTime = kCupsFollowTime);

}  // namespace loopcalc
