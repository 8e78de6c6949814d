// The print spooler's client library, loaded when a CUPS printer is first used instead of at
// every start: what libcups brings with it (TLS, Kerberos, D-Bus, Avahi: some thirty shared
// objects) costs several milliseconds of start-up that a sheet printed to a device or a file
// never needs, and a machine without libcups can still print to those.
#pragma once

#include <cups/cups.h>

#include <string>

namespace loopcalc {

// The libcups functions the CUPS printer port and the PDF job call.
#define LOOPCALC_CUPS_FUNCTIONS(X) \
    X(cupsAddOption)               \
    X(cupsCancelDestJob)           \
    X(cupsEncodeOptions2)          \
    X(cupsDoRequest)               \
    X(cupsEncryption)              \
    X(cupsFinishDocument)          \
    X(cupsFreeDests)               \
    X(cupsFreeOptions)             \
    X(cupsGetNamedDest)            \
    X(cupsGetOption)               \
    X(cupsLastError)               \
    X(cupsLastErrorString)         \
    X(cupsServer)                  \
    X(cupsStartDocument)           \
    X(cupsUser)                    \
    X(cupsWriteRequestData)        \
    X(httpClose)                   \
    X(httpConnect2)                \
    X(httpError)                   \
    X(httpGetState)                \
    X(httpSetTimeout)              \
    X(ippAddInteger)               \
    X(ippAddString)                \
    X(ippAddStrings)               \
    X(ippDelete)                   \
    X(ippFindAttribute)            \
    X(ippGetBoolean)               \
    X(ippGetCount)                 \
    X(ippGetInteger)               \
    X(ippGetString)                \
    X(ippNewRequest)               \
    X(ippPort)

struct CupsLibrary {
#define LOOPCALC_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    LOOPCALC_CUPS_FUNCTIONS(LOOPCALC_CUPS_POINTER)
#undef LOOPCALC_CUPS_POINTER
};

// The library, loaded on the first call and kept for the rest of the run; nullptr when it
// cannot be loaded, with the reason in `whyNot`.
const CupsLibrary* LoadCupsLibrary(std::string& whyNot);

}  // namespace loopcalc
