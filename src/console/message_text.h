// Texts given by a user as the one-line messages about them show them: a value of ten
// kilobytes is not echoed whole, and a control character neither moves the user's cursor nor
// breaks the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace loopcalc {

// A text longer than this many bytes is cut there (at a character's start) and ends in "...".
inline constexpr std::size_t kLongestQuotedValue = 60;
std::string CutForMessage(std::string_view text);

// The text with each control character written out: \e, \n, \r, \t, and \xNN for the others
// below 0x20 and for 0x7f; \u0080 to \u009f for the C1 controls of UTF-8, and \xNN for a byte
// that is not part of a well-formed UTF-8 character (a terminal may take it for a C1 control).
std::string OnePlainLine(std::string_view text);

// A value or file name as every message echoes it: cut (CutForMessage), then with its control
// characters written out (OnePlainLine).
std::string EchoedValue(std::string_view text);

}  // namespace loopcalc
