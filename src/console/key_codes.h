// Keys as the PC keyboard gives them: a key with a character code is that one character; a
// key without one is character 0 followed by the key's scan code.
#pragma once

#include <string>

namespace loopcalc {

namespace key {
inline constexpr unsigned char kCtrlC = 3;
inline constexpr unsigned char kBackspace = 8;
inline constexpr unsigned char kTab = 9;
inline constexpr unsigned char kEnter = 13;
inline constexpr unsigned char kEscape = 27;
}  // namespace key

namespace scan {
inline constexpr unsigned char kCtrlBreak = 0;  // 0, 0 on the PC
inline constexpr unsigned char kShiftTab = 15;
inline constexpr unsigned char kAltQ = 16;  // Alt+Q..P are 16-25
inline constexpr unsigned char kAltA = 30;  // Alt+A..L are 30-38
inline constexpr unsigned char kAltZ = 44;  // Alt+Z..M are 44-50
inline constexpr unsigned char kF1 = 59;    // F1-F10 are 59-68
inline constexpr unsigned char kF10 = 68;
inline constexpr unsigned char kHome = 71;
inline constexpr unsigned char kUp = 72;
inline constexpr unsigned char kPageUp = 73;
inline constexpr unsigned char kLeft = 75;
inline constexpr unsigned char kRight = 77;
inline constexpr unsigned char kEnd = 79;
inline constexpr unsigned char kDown = 80;
inline constexpr unsigned char kPageDown = 81;
inline constexpr unsigned char kInsert = 82;
inline constexpr unsigned char kDelete = 83;
inline constexpr unsigned char kCtrlLeft = 115;
inline constexpr unsigned char kCtrlRight = 116;
inline constexpr unsigned char kCtrlEnd = 117;
inline constexpr unsigned char kCtrlPageDown = 118;
inline constexpr unsigned char kCtrlHome = 119;
inline constexpr unsigned char kCtrlPageUp = 132;
inline constexpr unsigned char kF11 = 133;
inline constexpr unsigned char kF12 = 134;
}  // namespace scan

// The scan code of Alt with a letter, 0 for a character that is not a letter.
unsigned char AltLetterScanCode(char letter);
// Whether a scan code is that of Alt with a letter.
bool IsAltLetterScanCode(unsigned char scanCode);

inline std::string CharacterKey(unsigned char character) {
    return std::string(1, static_cast<char>(character));
}
inline std::string ExtendedKey(unsigned char scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

}  // namespace loopcalc
