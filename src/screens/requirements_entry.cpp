/*
 * Draws a heading with the tube size and then asks for four numbers on rows 9 to 12, writing each
 * straight into the caller's parameters. The tube text is only read here. Values are not checked
 * for range, so 0 and negative numbers are stored as typed.
 */
#include "screens/requirements_entry.h"

#include <string_view>

#include "console/line_input.h"

namespace loopcalc {

namespace {

// Padded to 60 characters, so that every typed value starts in column 70.
constexpr std::string_view kFrequencyPrompt =
    "Enter Aerial Centre FREQUENCY in MHz                        ";
constexpr std::string_view kAspectRatioPrompt =
    "Enter ASPECT RATIO of Loops (height to diam. eg 1.45)       ";
constexpr std::string_view kMeanRatioPrompt =
    "Enter MEAN PERIMETER TO WAVELENGTH RATIO of Loops (eg 1.07) ";
constexpr std::string_view kDeviationPrompt =
    "Enter Loop PERCENTAGE DEVIATION from Mean Ratio (eg 3.27)   ";

// The prompt takes columns 10 to 69, so typing starts at column 70 without a question mark.
float ReadNumberAt(Console& console, int row, std::string_view prompt) {
    console.MoveCursor(row, 10);
    return ReadLineValue(console, {.prompt = prompt,
                                   .target = TargetKind::kNumber,
                                   .noQuestionMark = true,
                                   .stayOnLine = false})
        .number;
}

}  // namespace

void EnterRequirements(Console& console, DesignParameters& parameters) {
    console.ClearScreen();
    // Three items, so that a long tube text is placed by the fit check item by item.
    console.MoveCursor(5, 13);
    console.PrintItem("HALF TURN QUADRIFILAR HELIX AERIAL USING ");
    console.PrintItem(parameters.tubeSizeText);
    console.PrintLine("mm COPPER TUBE");
    console.MoveCursor(7, 10);
    console.PrintLine("Printer must be on-line on LPT1");

    parameters.centreFrequencyMHz = ReadNumberAt(console, 9, kFrequencyPrompt);
    // Each prompt has a fixed row. If the frequency was refused and asked again further down, the
    // later prompts are written over what that left.
    parameters.aspectRatio = ReadNumberAt(console, 10, kAspectRatioPrompt);
    parameters.meanPerimeterRatio = ReadNumberAt(console, 11, kMeanRatioPrompt);
    parameters.deviationPercent = ReadNumberAt(console, 12, kDeviationPrompt);
}

}  // namespace loopcalc
