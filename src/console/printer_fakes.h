// A printer for tests: keeps the bytes that reached paper, and can refuse the opening or one
// chosen byte with a chosen failure class.
#pragma once

#include <string>

#include "console/printer_port.h"

namespace loopcalc {

class RecordingPrinter final : public PrinterPort {
  public:
    PrinterFailure Open() override {
        ++opens;
        if (openFailure != PrinterFailure::kNone) {
            return openFailure;
        }
        isOpen = true;
        return PrinterFailure::kNone;
    }
    // Refuses the write attempt numbered refuseAt (counted from 0) once; the attempts
    // after it are accepted again, as after a printer that was put right.
    PrinterFailure WriteByte(unsigned char byte) override {
        if (attempts++ == refuseAt) {
            return refusal;
        }
        paper.push_back(static_cast<char>(byte));
        return PrinterFailure::kNone;
    }
    void Close() override {
        isOpen = false;
        ++closes;
    }

    std::string paper;
    PrinterFailure openFailure = PrinterFailure::kNone;
    long refuseAt = -1;
    PrinterFailure refusal = PrinterFailure::kOther;
    long attempts = 0;
    bool isOpen = false;
    int opens = 0;
    int closes = 0;
};

}  // namespace loopcalc
