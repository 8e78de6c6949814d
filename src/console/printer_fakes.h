// A printer for tests: keeps the bytes that reached paper, and can refuse the opening or one
// chosen byte with a chosen failure class.
#pragma once

#include <string>
#include <vector>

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
    // Refuses the byte attempt numbered refuseAt (counted from 0 over all writes) once; the
    // attempts after it are accepted again, as after a printer that was put right.
    PortWrite Write(std::span<const unsigned char> bytes) override {
        ++writes;
        for (std::size_t index = 0; index < bytes.size(); ++index) {
            if (attempts++ == refuseAt) {
                return {index, refusal};
            }
            paper.push_back(static_cast<char>(bytes[index]));
        }
        return {bytes.size(), PrinterFailure::kNone};
    }
    PrinterFailure EndDocument(std::string_view title) override {
        documents.emplace_back(title);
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
    int writes = 0;
    std::vector<std::string> documents;  // the titles of the documents ended
    bool isOpen = false;
    int opens = 0;
    int closes = 0;
};

}  // namespace loopcalc
