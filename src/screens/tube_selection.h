// The first screen of the program: two pages that introduce it and ask for the copper tube's
// diameter and for the allowance that one elbow adds to a tube's centre line.
#pragma once

#include <string>

#include "console/console.h"
#include "screens/banner.h"

namespace loopcalc {

// The 16 lines that both pages print from: the heading, the introduction, the elbow text.
ScreenLineTable BuildTubeSelectionLines();

// Asks for the diameter (as typed) and the allowance (a number) and stores both; returns with the
// screen cleared to light grey on black.
void ShowTubeSelection(Console& console, std::string& tubeSizeText, float& elbowAllowanceMm);

}  // namespace loopcalc
