#include "screens/tube_selection.h"

#include "console/line_input.h"

namespace loopcalc {

namespace {

constexpr std::string_view kDiameterPrompt =
    "             ENTER YOUR CHOSEN COPPER TUBE DIAMETER IN mm: ";
constexpr std::string_view kAllowancePrompt =
    "             ENTER THE VALUE OF THE ALLOWANCE PER ELBOW IN mm: ";

// Clears the page and writes the heading, then lines first to last one per row from the given row,
// each from the column; the last of them is empty and is written on row 20, so the prompt that
// follows starts at row 21, column 1.
void DrawPage(Console& console, const ScreenLineTable& lines, std::size_t first, std::size_t last,
              int row, int column) {
    console.ClearScreen();
    BannerBlock(console, lines[0], lines[1], lines[2]);
    for (std::size_t index = first; index < last; ++index, ++row) {
        console.MoveCursor(row, column);
        console.PrintLine(lines[index]);
    }
    console.MoveCursor(20, column);
    console.PrintLine(lines[last]);
}

}  // namespace

ScreenLineTable BuildTubeSelectionLines() {
    return {
        std::string(kVersionLine),
        std::string(kCreditLine),
        std::string(kTitleLine),
        "This program  provides a rapid  means of calculating  the dimensions",
        "for the  components of a Quadrifilar Helix Aerial to your own design",
        "requirements.",
        "",
        "Copper tube size affects  the allowances  made for each 90 degree end",
        "feed solder elbow.  Typically  elbows for  8mm and 10mm diameter tube",
        "each contribute 8mm to tube centre  line length,  while 15mm diameter",
        "tube elbows each contribute 11.4mm to  tube centre line length.  Each",
        "elbow has two solder joints contributing half these values per joint.",
        "Depending on your selected  tubing size  enter the required allowance",
        "per elbow, i.e. 8 or 11.4 or other value you wish the  program to use",
        "in calculating the corrected tube lengths.",
        "",
    };
}

void ShowTubeSelection(Console& console, std::string& tubeSizeText, float& elbowAllowanceMm) {
    console.SetScreenSize(80, 25);
    const ScreenLineTable lines = BuildTubeSelectionLines();
    console.SetColours(14, 1);
    console.SetViewport(1, 25);

    // The introduction on rows 11 to 13 from column 8.
    DrawPage(console, lines, 3, 6, 11, 8);
    tubeSizeText = ReadLineValue(console, {.prompt = kDiameterPrompt,
                                           .target = TargetKind::kText,
                                           .noQuestionMark = true,
                                           .stayOnLine = false})
                       .text;

    // The elbow text on rows 11 to 18 from column 6.
    DrawPage(console, lines, 7, 15, 11, 6);
    elbowAllowanceMm = ReadLineValue(console, {.prompt = kAllowancePrompt,
                                               .target = TargetKind::kNumber,
                                               .noQuestionMark = true,
                                               .stayOnLine = false})
                           .number;

    console.SetColours(7, 0);
    console.ClearScreen();
}

}  // namespace loopcalc
