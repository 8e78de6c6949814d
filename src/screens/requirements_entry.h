// Option 1 of the main menu: the four design requirements, asked for one after the other on one
// screen below a heading that names the tube.
#pragma once

#include "console/console.h"
#include "design/design_parameters.h"

namespace loopcalc {

// Asks for the centre frequency, the aspect ratio, the mean perimeter ratio and the deviation, in
// that order, storing each as soon as its entry ends. Draws in the colours in force.
void EnterRequirements(Console& console, DesignParameters& parameters);

}  // namespace loopcalc
