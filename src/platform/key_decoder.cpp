#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "console/key_codes.h"
#include "platform/cp437.h"

namespace loopcalc {

namespace {

constexpr unsigned char kDeleteByte = 127;
constexpr unsigned char kCtrlAtScanCode = 3;  // Ctrl+@ (NUL) on the PC
// No terminal sends a longer control sequence for a key; a longer one is noise.
constexpr std::size_t kLongestSequence = 32;

struct SequenceKey {
    std::string_view bytes;
    unsigned char scanCode;
};

// clang-format off
constexpr std::array kSequences = {
    // Cursor keys, in normal (CSI) and application (SS3) cursor mode.
    SequenceKey{"\x1b[A", scan::kUp},      SequenceKey{"\x1bOA", scan::kUp},
    SequenceKey{"\x1b[B", scan::kDown},    SequenceKey{"\x1bOB", scan::kDown},
    SequenceKey{"\x1b[C", scan::kRight},   SequenceKey{"\x1bOC", scan::kRight},
    SequenceKey{"\x1b[D", scan::kLeft},    SequenceKey{"\x1bOD", scan::kLeft},
    // Home and End: xterm, VTE and konsole; tmux, screen and the Linux console; rxvt.
    SequenceKey{"\x1b[H", scan::kHome},    SequenceKey{"\x1bOH", scan::kHome},
    SequenceKey{"\x1b[1~", scan::kHome},   SequenceKey{"\x1b[7~", scan::kHome},
    SequenceKey{"\x1b[F", scan::kEnd},     SequenceKey{"\x1bOF", scan::kEnd},
    SequenceKey{"\x1b[4~", scan::kEnd},    SequenceKey{"\x1b[8~", scan::kEnd},
    SequenceKey{"\x1b[2~", scan::kInsert}, SequenceKey{"\x1b[3~", scan::kDelete},
    SequenceKey{"\x1b[5~", scan::kPageUp}, SequenceKey{"\x1b[6~", scan::kPageDown},
    SequenceKey{"\x1b[Z", scan::kShiftTab},
    // Ctrl with a cursor key: the xterm modifier form (also VTE, konsole and tmux), and rxvt.
    SequenceKey{"\x1b[1;5D", scan::kCtrlLeft},     SequenceKey{"\x1bOd", scan::kCtrlLeft},
    SequenceKey{"\x1b[1;5C", scan::kCtrlRight},    SequenceKey{"\x1bOc", scan::kCtrlRight},
    SequenceKey{"\x1b[1;5H", scan::kCtrlHome},     SequenceKey{"\x1b[7^", scan::kCtrlHome},
    SequenceKey{"\x1b[1;5F", scan::kCtrlEnd},      SequenceKey{"\x1b[8^", scan::kCtrlEnd},
    SequenceKey{"\x1b[1;5~", scan::kCtrlHome},     SequenceKey{"\x1b[4;5~", scan::kCtrlEnd},
    SequenceKey{"\x1b[5;5~", scan::kCtrlPageUp},   SequenceKey{"\x1b[5^", scan::kCtrlPageUp},
    SequenceKey{"\x1b[6;5~", scan::kCtrlPageDown}, SequenceKey{"\x1b[6^", scan::kCtrlPageDown},
    // Function keys: F1-F4 as SS3 (xterm, VTE, konsole, tmux) or as the VT220 numbers
    // (rxvt, older xterm); F1-F5 as CSI [ letter on the Linux console.
    SequenceKey{"\x1bOP", scan::kF1},      SequenceKey{"\x1b[11~", scan::kF1},
    SequenceKey{"\x1b[[A", scan::kF1},
    SequenceKey{"\x1bOQ", scan::kF1 + 1},  SequenceKey{"\x1b[12~", scan::kF1 + 1},
    SequenceKey{"\x1b[[B", scan::kF1 + 1},
    SequenceKey{"\x1bOR", scan::kF1 + 2},  SequenceKey{"\x1b[13~", scan::kF1 + 2},
    SequenceKey{"\x1b[[C", scan::kF1 + 2},
    SequenceKey{"\x1bOS", scan::kF1 + 3},  SequenceKey{"\x1b[14~", scan::kF1 + 3},
    SequenceKey{"\x1b[[D", scan::kF1 + 3},
    SequenceKey{"\x1b[15~", scan::kF1 + 4}, SequenceKey{"\x1b[[E", scan::kF1 + 4},
    SequenceKey{"\x1b[17~", scan::kF1 + 5}, SequenceKey{"\x1b[18~", scan::kF1 + 6},
    SequenceKey{"\x1b[19~", scan::kF1 + 7}, SequenceKey{"\x1b[20~", scan::kF1 + 8},
    SequenceKey{"\x1b[21~", scan::kF10},
    SequenceKey{"\x1b[23~", scan::kF11},    SequenceKey{"\x1b[24~", scan::kF12},
};
// clang-format on

enum class Outcome { kDone, kUnfinished };

struct Step {
    Outcome outcome = Outcome::kDone;
    std::size_t consumed = 0;
    std::optional<DecodedInput> input;  // none: the bytes meant nothing (an unknown sequence)
};

Step Unfinished() {
    return {Outcome::kUnfinished, 0, std::nullopt};
}
Step Key(std::string key, std::size_t consumed) {
    return {Outcome::kDone, consumed, DecodedInput{std::move(key), false}};
}
Step Refused(std::size_t consumed) {
    return {Outcome::kDone, consumed, DecodedInput{{}, true}};
}

bool IsParameterByte(char byte) {
    return byte >= 0x30 && byte <= 0x3F;
}
bool IsIntermediateByte(char byte) {
    return byte >= 0x20 && byte <= 0x2F;
}
bool IsFinalByte(char byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

// The length of the CSI or SS3 sequence at the start of the bytes (which begin with ESC and
// then '[' or 'O'), 0 while it is unfinished, or npos when the bytes break the form.
std::size_t ControlSequenceLength(std::string_view bytes) {
    std::size_t at = 2;
    // The Linux console's function keys: CSI [ and one letter. Anything else there (an Esc,
    // for one) begins what comes next and must not be swallowed.
    if (bytes[1] == '[' && bytes.size() > 2 && bytes[2] == '[') {
        if (bytes.size() == 3) {
            return 0;
        }
        return IsFinalByte(bytes[3]) ? 4 : std::string_view::npos;
    }
    while (at < bytes.size() && IsParameterByte(bytes[at])) {
        ++at;
    }
    while (at < bytes.size() && IsIntermediateByte(bytes[at])) {
        ++at;
    }
    // Judged by its length alone, so that the answer does not depend on where a read ended.
    if (at >= kLongestSequence) {
        return std::string_view::npos;
    }
    if (at == bytes.size()) {
        return 0;
    }
    return IsFinalByte(bytes[at]) ? at + 1 : std::string_view::npos;
}

Step DecodeEscape(std::string_view bytes, bool expired) {
    if (bytes.size() == 1) {
        return expired ? Key(CharacterKey(key::kEscape), 1) : Unfinished();
    }
    const char second = bytes[1];
    if (second == '[' || second == 'O') {
        const std::size_t length = ControlSequenceLength(bytes);
        if (length == 0 && !expired) {
            return Unfinished();
        }
        if (length != 0 && length != std::string_view::npos) {
            const std::string_view sequence = bytes.substr(0, length);
            const auto* known = std::find_if(
                kSequences.begin(), kSequences.end(),
                [sequence](const SequenceKey& entry) { return entry.bytes == sequence; });
            if (known == kSequences.end()) {
                return {Outcome::kDone, length, std::nullopt};
            }
            return Key(ExtendedKey(known->scanCode), length);
        }
        // Not a sequence after all: Alt+O typed alone, or Esc followed by other keys.
    }
    if (const unsigned char altScanCode = AltLetterScanCode(second); altScanCode != 0) {
        return Key(ExtendedKey(altScanCode), 2);
    }
    return Key(CharacterKey(key::kEscape), 1);
}

bool IsContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// A UTF-8 character: the code page 437 character for it, or refused.
Step DecodeUtf8(std::string_view bytes, bool expired) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        smallest = 0x10000;
    } else {
        return Refused(1);
    }
    for (std::size_t at = 1; at < length; ++at) {
        if (at == bytes.size()) {
            return expired ? Refused(at) : Unfinished();
        }
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (!IsContinuationByte(byte)) {
            return Refused(at);
        }
        codePoint = (codePoint << 6) | (byte & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < smallest || codePoint > 0x10FFFF || surrogate) {
        return Refused(length);
    }
    const std::optional<unsigned char> character = Cp437FromCodePoint(codePoint);
    return character ? Key(CharacterKey(*character), length) : Refused(length);
}

Step DecodeOne(std::string_view bytes, bool expired) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first == key::kEscape) {
        return DecodeEscape(bytes, expired);
    }
    if (first == kDeleteByte || first == key::kBackspace) {
        return Key(CharacterKey(key::kBackspace), 1);
    }
    if (first == 0) {
        return Key(ExtendedKey(kCtrlAtScanCode), 1);
    }
    if (first < 0x80) {
        return Key(CharacterKey(first), 1);
    }
    return DecodeUtf8(bytes, expired);
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
    unfinished_.append(bytes);
    Decode(false);
}

void KeyDecoder::Expire() {
    Decode(true);
}

std::optional<DecodedInput> KeyDecoder::Take() {
    if (ready_.empty()) {
        return std::nullopt;
    }
    DecodedInput input = std::move(ready_.front());
    ready_.pop_front();
    return input;
}

void KeyDecoder::Clear() {
    unfinished_.clear();
    ready_.clear();
}

void KeyDecoder::Decode(bool expired) {
    std::string_view rest = unfinished_;
    while (!rest.empty()) {
        Step step = DecodeOne(rest, expired);
        if (step.outcome == Outcome::kUnfinished) {
            break;
        }
        if (step.input) {
            ready_.push_back(std::move(*step.input));
        }
        rest.remove_prefix(step.consumed);
    }
    unfinished_.erase(0, unfinished_.size() - rest.size());
}

}  // namespace loopcalc
