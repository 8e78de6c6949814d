// The two read-only screens of the main menu: the background to the program, and the notice
// that the requirements have not been entered. Both end by waiting for any key.
#pragma once

#include <string_view>

#include "console/console.h"

namespace loopcalc {

// The signature on row 23 of the background screen: 46 spaces, a name and a date.
inline constexpr std::string_view kSignatureLine =
    "                                              loopcalc project 2026";

// Clears the screen and writes the background text from row 1, then waits for a key.
void ShowBackground(Console& console);

// Clears the screen and says that data is missing, with the list of requirements that
// option 1 asks for, then waits for a key.
void ShowInsufficientData(Console& console);

// "Press any key to continue" in light red, a wait for any key at all (one typed ahead
// included), and yellow on blue again.
void WaitForAnyKey(Console& console);

}  // namespace loopcalc
