// The notice written when the user leaves the program from the main menu.
#pragma once

#include "console/console.h"

namespace loopcalc {

// Clears the screen to light grey on black and writes the 16 rows of the notice, leaving the
// cursor at row 17, column 1.
void WriteClosingNotice(Console& console);

}  // namespace loopcalc
