#include "console/key_codes.h"

#include <array>
#include <string_view>

namespace loopcalc {

namespace {

// The letters in the order of the keyboard rows that carry them, each row with the scan
// code of its first key.
struct LetterRow {
    std::string_view letters;
    unsigned char firstScanCode;
};
constexpr std::array<LetterRow, 3> kLetterRows = {{
    {"QWERTYUIOP", scan::kAltQ},
    {"ASDFGHJKL", scan::kAltA},
    {"ZXCVBNM", scan::kAltZ},
}};

}  // namespace

unsigned char AltLetterScanCode(char letter) {
    const char upper =
        (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    for (const LetterRow& row : kLetterRows) {
        if (auto at = row.letters.find(upper); at != std::string_view::npos) {
            return static_cast<unsigned char>(row.firstScanCode + at);
        }
    }
    return 0;
}

bool IsAltLetterScanCode(unsigned char scanCode) {
    for (const LetterRow& row : kLetterRows) {
        if (scanCode >= row.firstScanCode && scanCode < row.firstScanCode + row.letters.size()) {
            return true;
        }
    }
    return false;
}

}  // namespace loopcalc
