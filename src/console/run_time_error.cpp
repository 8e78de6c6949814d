/*
 * Maps an error number to its message through a single switch. The texts are string literals, so
 * the returned view stays valid for the whole run and the caller has nothing to keep or free.
 */
#include "console/run_time_error.h"

namespace loopcalc {

std::string_view RunTimeErrorText(int number) {
    switch (number) {
        case error::kIllegalFunctionCall:
            return "Illegal function call";
        case error::kOverflow:
            return "Overflow";
        case error::kDivisionByZero:
            return "Division by zero";
        case error::kDeviceTimeout:
            return "Device timeout";
        case error::kDeviceFault:
            return "Device fault";
        case error::kOutOfPaper:
            return "Out of paper";
        case error::kBadFileNameOrNumber:
            return "Bad file name or number";
        case error::kFileNotFound:
            return "File not found";
        case error::kDeviceIoError:
            return "Device I/O error";
        case error::kBadFileName:
            return "Bad file name";
        case error::kDeviceUnavailable:
            return "Device unavailable";
        case error::kDiskNotReady:
            return "Disk not ready";
        case error::kPathNotFound:
            return "Path not found";
        // A number without a case, such as 200 or 0, ends here, so the caller gets a text to print
        // whatever the number is.
        default:
            return "Unprintable error";
    }
}

}  // namespace loopcalc
