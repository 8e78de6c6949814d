// The batch sheet's standard output as the printer channel's port: a stream, not a printer.
// Each statement's bytes are written and flushed at once, as a printer would take them; a
// stream that cannot take them is a failure the command names in its own words.
#pragma once

#include <ostream>
#include <span>

#include "console/printer_port.h"

namespace loopcalc {

class StreamPrinterPort final : public PrinterPort {
  public:
    explicit StreamPrinterPort(std::ostream& out) : out_(out) {}

    PrinterFailure Open() override;
    // kOther once the stream has failed; the stream says why (see CannotWriteStandardOutput).
    PortWrite Write(std::span<const unsigned char> bytes) override;
    void Close() override { out_.flush(); }

  private:
    std::ostream& out_;
};

}  // namespace loopcalc
