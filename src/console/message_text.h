// Texts given by a user as the one-line messages about them show them: a value of ten
// kilobytes is not echoed whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace loopcalc {

// A text longer than this many bytes is cut there (at a character's start) and ends in "...".
inline constexpr std::size_t kLongestQuotedValue = 60;
std::string CutForMessage(std::string_view text);

}  // namespace loopcalc
