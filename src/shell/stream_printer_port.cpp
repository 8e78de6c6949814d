/*
 * Passes each write on to the wrapped stream and flushes it, then reports all the bytes or none,
 * because the stream's state gives no partial count.
 */
#include "shell/stream_printer_port.h"

namespace loopcalc {

PrinterFailure StreamPrinterPort::Open() {
    return out_ ? PrinterFailure::kNone : PrinterFailure::kOther;
}

PortWrite StreamPrinterPort::Write(std::span<const unsigned char> bytes) {
    out_.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    out_.flush();
    if (out_) {
        return {bytes.size(), PrinterFailure::kNone};
    }
    return {0, PrinterFailure::kOther};
}

}  // namespace loopcalc
