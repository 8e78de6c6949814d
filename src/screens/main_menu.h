// The main menu: the heading, a short explanation and four choices, read as single keys until ESC.
#pragma once

#include "console/console.h"
#include "console/printer_channel.h"
#include "console/statement.h"
#include "design/design_parameters.h"
#include "screens/banner.h"

namespace loopcalc {

// The character codes of the keys the menu accepts.
namespace menu_choice {
inline constexpr int kExit = 27;
inline constexpr int kEnterRequirements = 49;
inline constexpr int kPrintDesign = 50;
inline constexpr int kBackground = 51;
}  // namespace menu_choice

// The menu's 15 lines: the three heading lines, the explanation and the choices.
ScreenLineTable BuildMainMenuLines();

// Clears the screen to yellow on blue over rows 1 to 25 and draws the menu from its lines, leaving
// the cursor at row 24, column 1.
void DrawMainMenu(Console& console, const ScreenLineTable& lines);

// Waits for one of the accepted keys (ESC, "1", "2" or "3") and gives its character code; every
// other key is passed over without a trace.
int ReadMenuChoice(Console& console);

// Draws the menu and runs the chosen options, drawing the menu anew after each, until ESC; then
// returns at once with the menu still on the screen.
void RunMainMenu(Console& console, DesignParameters& parameters, PrinterChannel& printer,
                 StatementRunner& runner);

}  // namespace loopcalc
