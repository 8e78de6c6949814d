// The printed design sheet: the helix design of a parameter set as 55 lines and a form feed.
#pragma once

#include <string>

#include "console/printer_channel.h"
#include "console/statement.h"
#include "design/design_parameters.h"
#include "design/helix_design.h"

namespace loopcalc {

// Computes the design, then prints the sheet, one statement per line through the runner. A
// sheet value is computed just before it is printed, so an overflow in it abandons the rest
// of its line, line end included, and the next line goes on from where it stopped.
void PrintDesignReport(const DesignParameters& parameters, PrinterChannel& printer,
                       StatementRunner& runner);

// The sheet's heading line: "HALF TURN QUADRIFILAR HELIX AERIAL USING 10mm COPPER TUBE".
std::string SheetHeading(const DesignParameters& parameters);

// A sheet value in the digits the sheet prints for it, without the sign position and the
// space after it, in inches and in millimetres.
struct SheetFigure {
    std::string inches;
    std::string millimetres;
};

// One loop's figures of the sheet's loop block.
struct LoopSheetFigures {
    std::string perimeterRatio;  // to the wavelength, as are the next two
    std::string diameterRatio;
    std::string heightRatio;
    SheetFigure diameter;
    SheetFigure height;
    SheetFigure helixLength;
    SheetFigure perimeter;
    SheetFigure diameterCut;
    SheetFigure halfDiameterCut;
    SheetFigure helixCut;
    SheetFigure formedRadius;
    SheetFigure endLift;
};

// The sheet's texts of a design, for other documents that show the same figures. An overflow of a
// value worked out for the sheet raises its run-time error.
struct SheetFigures {
    std::string heading;
    std::string frequencyMHz;
    std::string aspectRatio;
    std::string meanPerimeterRatio;
    std::string deviationPercent;
    std::string allowanceMm;
    std::string jointAllowanceMm;
    SheetFigure wavelength;
    LoopSheetFigures smallLoop;
    LoopSheetFigures largeLoop;
};
SheetFigures DesignSheetFigures(const DesignParameters& parameters, const HelixDesign& design);

}  // namespace loopcalc
