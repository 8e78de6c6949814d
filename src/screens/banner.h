// The three centred heading lines that open the tube selection pages and the main menu, and
// the rule that centres a line on the 80-column screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace loopcalc {

// The text lines a screen builds when it is entered and releases when it returns.
using ScreenLineTable = std::vector<std::string>;

inline constexpr std::string_view kVersionLine = "Spirelloopplanner Version 1.1 - May 1998";
inline constexpr std::string_view kCreditLine = "loopcalc project";
inline constexpr std::string_view kTitleLine =
    "HALF TURN QUADRIFILAR HELIX AERIAL USING COPPER PLUMBING TUBE";

// The start column of a line of the given length: 41 - length / 2, a half going to the even
// neighbour.
int CentredColumn(int length);

// Writes the version, credit and title lines on rows 5, 7 and 9, each centred and ended, in
// the colours in force.
void BannerBlock(Console& console, std::string_view versionLine, std::string_view creditLine,
                 std::string_view titleLine);

}  // namespace loopcalc
