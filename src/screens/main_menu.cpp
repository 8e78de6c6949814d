/*
 * Runs the top loop of the program: draw the menu, wait for an accepted key, carry out the option,
 * draw again, until ESC. The options share one set of parameters, which option 1 fills and option
 * 2 prints once the requirements have been entered. The line table is built once and reused, and
 * each drawing sets colours and viewport itself, so an option need not restore them.
 */
#include "screens/main_menu.h"

#include "design/design_report.h"
#include "screens/information_screens.h"
#include "screens/requirements_entry.h"

namespace loopcalc {

namespace {

// Lines first to last of the table, one per row from the given row, each from the column.
void PrintLinesFrom(Console& console, const ScreenLineTable& lines, std::size_t first,
                    std::size_t last, int row, int column) {
    // The last index is included, so 10 to 14 prints five lines; both must lie within the table.
    for (std::size_t index = first; index <= last; ++index, ++row) {
        console.MoveCursor(row, column);
        console.PrintLine(lines[index]);
    }
}

}  // namespace

// DrawMainMenu picks lines by index, so their order matters: 0 to 2 heading, 3 to 9 explanation,
// 10 to 14 choices.
ScreenLineTable BuildMainMenuLines() {
    return {
        std::string(kVersionLine),
        std::string(kCreditLine),
        std::string(kTitleLine),
        "Having selected  the  tube size,  the  following  options allow you to",
        "printout the design  parameters and detailed  dimensions  based on the",
        "selection of: The QFH loop height to diameter aspect ratio (e.g. 1.45)",
        "The mean perimeter to  wavelength  ratio of the  small and large loops",
        "(e.g 1.07).   The  percentage  deviation  of  the loops  from the mean",
        "perimeter to wavelength ratio (e.g. +/- 3.27%).",
        "",
        "SELECT:-",
        "1 = ENTER requirement data for QFH design",
        "2 = PRINT calculated QFH element dimensional data",
        "3 = BACKGROUND to this program",
        "ESC = EXIT program",
    };
}

void DrawMainMenu(Console& console, const ScreenLineTable& lines) {
    // Colours are set before the clearing, so that the blank cells take them too.
    console.SetColours(14, 1);
    console.SetViewport(1, 25);
    console.ClearScreen();
    BannerBlock(console, lines[0], lines[1], lines[2]);
    // The explanation on rows 11 to 17, the choices on rows 19 to 23.
    PrintLinesFrom(console, lines, 3, 9, 11, 6);
    PrintLinesFrom(console, lines, 10, 14, 19, 20);
}

int ReadMenuChoice(Console& console) {
    for (;;) {
        // The cast keeps codes above 127 from turning negative where char is signed.
        const int code = static_cast<unsigned char>(console.WaitKey()[0]);
        // The open range 48 to 52 lets through 49, 50 and 51, the digits "1" to "3".
        if (code == menu_choice::kExit || (code > 48 && code < 52)) {
            return code;
        }
    }
}

void RunMainMenu(Console& console, DesignParameters& parameters, PrinterChannel& printer,
                 StatementRunner& runner) {
    console.SetScreenSize(80, 25);
    const ScreenLineTable lines = BuildMainMenuLines();
    for (;;) {
        DrawMainMenu(console, lines);
        switch (ReadMenuChoice(console)) {
            case menu_choice::kEnterRequirements:
                EnterRequirements(console, parameters);
                break;
            case menu_choice::kPrintDesign:
                if (parameters.RequirementsEntered()) {
                    PrintDesignReport(parameters, printer, runner);
                } else {
                    ShowInsufficientData(console);
                }
                break;
            case menu_choice::kBackground:
                ShowBackground(console);
                break;
            default:  // ESC
                return;
        }
    }
}

}  // namespace loopcalc
