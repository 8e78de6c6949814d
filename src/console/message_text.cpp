#include "console/message_text.h"

namespace loopcalc {

std::string CutForMessage(std::string_view text) {
    if (text.size() <= kLongestQuotedValue) {
        return std::string(text);
    }
    // Cut between characters, never inside one of UTF-8's several bytes.
    std::size_t kept = kLongestQuotedValue;
    while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0U) == 0x80U) {
        --kept;
    }
    return std::string(text.substr(0, kept)).append("...");
}

}  // namespace loopcalc
