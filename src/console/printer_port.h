// The printer as the printer channel sees it: a device that takes one byte at a time and
// names the class of a failure. The platform layer implements it; tests replace it.
#pragma once

namespace loopcalc {

enum class PrinterFailure {
    kNone,
    kNotReady,    // did not accept the byte within the time-out: 24
    kWriteFault,  // off line, deselected or in fault: 25
    kOutOfPaper,  // 27
    kNoUnit,      // the device cannot be opened or has gone: 68
    kSilent,      // the write failed without any report: 68
    kOther,       // any other failure: 57
};

class PrinterPort {
  public:
    virtual ~PrinterPort() = default;
    virtual PrinterFailure Open() = 0;
    virtual PrinterFailure WriteByte(unsigned char byte) = 0;
    virtual void Close() = 0;
};

}  // namespace loopcalc
