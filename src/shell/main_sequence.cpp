/*
 * Arms the error trap before any screen is shown, then hands it the three stages as separate
 * calls, so that each runs under the trap in turn.
 */
#include "shell/main_sequence.h"

#include "screens/main_menu.h"
#include "screens/tube_selection.h"
#include "shell/closing_notice.h"

namespace loopcalc {

void RunMainSequence(Console& console, DesignParameters& parameters, PrinterChannel& printer,
                     ErrorTrap& trap) {
    trap.Arm();
    trap.Run(
        [&] { ShowTubeSelection(console, parameters.tubeSizeText, parameters.elbowAllowanceMm); });
    trap.Run([&] { RunMainMenu(console, parameters, printer, trap); });
    trap.Run([&] { WriteClosingNotice(console); });
}

}  // namespace loopcalc
