// Numbered run-time errors: every failure in the program is one of these, thrown as an
// exception and decided on by the error trap.
#pragma once

#include <string_view>

#include "console/source_place.h"

namespace loopcalc {

struct RunTimeError {
    int number;         // 1 to 255
    SourcePlace where;  // where it was raised
};

// Error numbers the program raises or meets.
namespace error {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kDivisionByZero = 11;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kBadFileName = 64;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kPathNotFound = 76;
}  // namespace error

// The warning after an overflow; the interactive program adds " - press any key".
inline constexpr const char* kOverflowWarning = "Overflow - bad data - results not valid";

[[noreturn]] inline void RaiseRunTimeError(int number, SourcePlace where = SourcePlace::current()) {
    throw RunTimeError{number, where};
}

// The message text of an error number, "Unprintable error" for a number without one.
std::string_view RunTimeErrorText(int number);

}  // namespace loopcalc
