// Code page 437, the PC's character set, against Unicode: every code has a glyph on the PC
// screen, the control codes 1-31 and 127 included, and the terminal is spoken to in UTF-8.
#pragma once

#include <optional>
#include <string_view>

namespace loopcalc {

// The code point of the glyph that the PC shows for a character code. Code 0 shows blank,
// as a space.
char32_t Cp437CodePoint(unsigned char code);

// The UTF-8 bytes of that glyph (1 to 3 of them).
std::string_view Cp437Utf8(unsigned char code);

// The character code for a typed code point: printable ASCII as itself, the other glyphs of
// 128-255 as their codes. The glyphs of the control codes are not taken back: typing one
// would otherwise act as a control key (the note glyph is Enter).
std::optional<unsigned char> Cp437FromCodePoint(char32_t codePoint);

}  // namespace loopcalc
