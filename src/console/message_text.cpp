/*
 * Turns raw user bytes into a short text that stays on one line. EchoedValue cuts first and
 * escapes second, so the limit counts input bytes and the escapes can make the result longer. The
 * escaping walks the text once, copying printable ASCII and whole UTF-8 characters, and asks
 * CharacterLength about bytes from 0x80 up.
 */
#include "console/message_text.h"

namespace loopcalc {
namespace {

// "\\x07", or with `unicode` "\\u0085".
std::string Escaped(unsigned value, bool unicode = false) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text = unicode ? "\\u00" : "\\x";
    text += kDigits[(value >> 4U) & 0xFU];
    text += kDigits[value & 0xFU];
    return text;
}

// The length of the well-formed UTF-8 character at the text's start (its shortest form, no
// surrogate, at most U+10FFFF); 0 when it is not one.
std::size_t CharacterLength(std::string_view text) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned lead = byte(0);
    std::size_t length = 0;
    unsigned low = 0x80U;
    unsigned high = 0xBFU;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        length = 2;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        length = 3;
        // Bounds on the second byte keep out wrong forms: after E0, a byte below A0 would be
        // overlong; after ED, one above 9F would give a surrogate.
        low = lead == 0xE0U ? 0xA0U : 0x80U;
        high = lead == 0xEDU ? 0x9FU : 0xBFU;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        length = 4;
        low = lead == 0xF0U ? 0x90U : 0x80U;
        high = lead == 0xF4U ? 0x8FU : 0xBFU;
    } else {
        return 0;
    }
    // The size test comes first, so a sequence cut off by the end of the text gives 0 without a
    // read past it.
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t at = 2; at < length; ++at) {
        if ((byte(at) & 0xC0U) != 0x80U) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string CutForMessage(std::string_view text) {
    if (text.size() <= kLongestQuotedValue) {
        return std::string(text);
    }
    // Cut between characters, never inside one of UTF-8's several bytes.
    std::size_t kept = kLongestQuotedValue;
    // text[kept] is the first byte dropped. With 59 letters and a two-byte character, text[60] is
    // a continuation byte, so kept falls to 59.
    while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0U) == 0x80U) {
        --kept;
    }
    return std::string(text.substr(0, kept)).append("...");
}

std::string OnePlainLine(std::string_view text) {
    std::string line;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80U) {
            switch (byte) {
                case 0x1BU:
                    line += "\\e";
                    break;
                case '\n':
                    line += "\\n";
                    break;
                case '\r':
                    line += "\\r";
                    break;
                case '\t':
                    line += "\\t";
                    break;
                default:
                    line +=
                        byte < 0x20U || byte == 0x7FU ? Escaped(byte) : std::string(1, text[at]);
            }
            ++at;
            continue;
        }
        const std::size_t length = CharacterLength(text.substr(at));
        if (length == 0) {
            line += Escaped(byte);
            // Stepping one byte lets the next be judged afresh: E2 82 becomes \xe2\x82.
            ++at;
        } else if (byte == 0xC2U && static_cast<unsigned char>(text[at + 1]) <= 0x9FU) {
            line += Escaped(static_cast<unsigned char>(text[at + 1]), true);
            at += 2;
        } else {
            line.append(text.substr(at, length));
            at += length;
        }
    }
    return line;
}

std::string EchoedValue(std::string_view text) {
    return OnePlainLine(CutForMessage(text));
}

}  // namespace loopcalc
