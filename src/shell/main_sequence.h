// The program from its first screen to its closing notice.
#pragma once

#include "console/console.h"
#include "console/printer_channel.h"
#include "design/design_parameters.h"
#include "shell/error_trap.h"

namespace loopcalc {

// Arms the trap, runs the tube selection once, the main menu until ESC, and writes the
// closing notice.
void RunMainSequence(Console& console, DesignParameters& parameters, PrinterChannel& printer,
                     ErrorTrap& trap);

}  // namespace loopcalc
