#include "console/key_codes.h"

#include <string_view>

namespace loopcalc {

unsigned char AltLetterScanCode(char letter) {
    // The letters in the order of the keyboard rows that carry them.
    constexpr std::string_view kTopRow = "QWERTYUIOP";
    constexpr std::string_view kHomeRow = "ASDFGHJKL";
    constexpr std::string_view kBottomRow = "ZXCVBNM";
    const char upper =
        (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    if (auto at = kTopRow.find(upper); at != std::string_view::npos) {
        return static_cast<unsigned char>(scan::kAltQ + at);
    }
    if (auto at = kHomeRow.find(upper); at != std::string_view::npos) {
        return static_cast<unsigned char>(scan::kAltA + at);
    }
    if (auto at = kBottomRow.find(upper); at != std::string_view::npos) {
        return static_cast<unsigned char>(scan::kAltZ + at);
    }
    return 0;
}

}  // namespace loopcalc
