// The worked example's sheet as the spooler must get it, for the tests that print it through
// a scheduler of their own. Apart from private_cups.h, whose other users (the end-to-end
// tests) build without the program's library.
#pragma once

#include <string>

#include "design/sample_design.h"
#include "platform/cups_printer.h"

namespace loopcalc::cups_test {

inline std::string SampleSheet() {
    return ReadGoldenSheet("sample_sheet.prn");
}

// Without the CR LF after its form feed.
inline std::string SpooledSampleSheet() {
    return std::string(SpooledDocument(SampleSheet()));
}

}  // namespace loopcalc::cups_test
