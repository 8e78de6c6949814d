// The printer as the printer channel sees it: a port that takes a print statement's bytes at
// once and, when it refuses one, says how many reached the printer before it and names the
// class of the failure. The platform layer implements it; tests replace it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace loopcalc {

enum class PrinterFailure {
    kNone,
    kNotReady,    // did not accept a byte within the time-out: 24
    kWriteFault,  // off line, deselected or in fault: 25
    kOutOfPaper,  // 27
    kNoUnit,      // the device cannot be opened or has gone: 68
    kSilent,      // the write failed without any report: 68
    kOther,       // any other failure: 57
};

// How far a write got: the first `accepted` bytes reached the printer; unless the failure is
// kNone, the byte after them was refused for that reason and none after it was sent.
struct PortWrite {
    std::size_t accepted = 0;
    PrinterFailure failure = PrinterFailure::kNone;
};

class PrinterPort {
  public:
    virtual ~PrinterPort() = default;
    virtual PrinterFailure Open() = 0;
    virtual PortWrite Write(std::span<const unsigned char> bytes) = 0;
    // The end of one document, a design sheet, named by its title. A printer that prints as
    // the bytes arrive has nothing left to do; a spooler sends the document as one job here.
    virtual PrinterFailure EndDocument(std::string_view title) {
        static_cast<void>(title);
        return PrinterFailure::kNone;
    }
    virtual void Close() = 0;
    // The port's own words for its last failure (a print server's message), for the line that
    // reports it; empty when it has none beyond the failure's class.
    virtual std::string FailureReason() const { return ""; }
};

}  // namespace loopcalc
