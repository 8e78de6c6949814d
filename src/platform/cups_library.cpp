#include "platform/cups_library.h"

#include <dlfcn.h>

namespace loopcalc {

namespace {

// The soname of Debian's libcups2, the library the headers belong to.
constexpr const char* kCupsSoname = "libcups.so.2";

struct Loaded {
    CupsLibrary library;
    std::string whyNot;  // empty when every function was found
};

Loaded Load() {
    Loaded loaded;
    void* handle = ::dlopen(kCupsSoname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        loaded.whyNot = std::string(
                            "the CUPS client library is not installed (Debian: apt-get "
                            "install libcups2): ") +
                        ::dlerror();
        return loaded;
    }
    // A symbol missing from an older library makes the whole library unusable.
#define LOOPCALC_CUPS_RESOLVE(name)                                                    \
    loaded.library.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
    if (loaded.library.name == nullptr && loaded.whyNot.empty()) {                     \
        loaded.whyNot = std::string(kCupsSoname) + " has no " #name;                   \
    }
    LOOPCALC_CUPS_FUNCTIONS(LOOPCALC_CUPS_RESOLVE)
#undef LOOPCALC_CUPS_RESOLVE
    return loaded;
}

}  // namespace

const CupsLibrary* LoadCupsLibrary(std::string& whyNot) {
    static const Loaded loaded = Load();
    whyNot = loaded.whyNot;
    return loaded.whyNot.empty() ? &loaded.library : nullptr;
}

}  // namespace loopcalc
