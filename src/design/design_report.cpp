/*
 * Produces the design sheet in two forms from the same parameters and computed design: printed
 * lines and a record of texts. PrintDesignReport computes the design, then SheetPrinter sends each
 * line through the runner as one statement, so the order of the calls is the order on paper.
 * DesignSheetFigures formats the values without printer or runner, calling the same cut, ratio and
 * inch functions, so a value changed in one form has to be changed in the other as well.
 */
#include "design/design_report.h"

#include <string>
#include <string_view>

#include "console/number_text.h"
#include "console/source_place.h"
#include "design/helix_design.h"

namespace loopcalc {

namespace {

constexpr int kValueColumn = 45;       // a lone value, and the inch values
constexpr int kMillimetreColumn = 60;  // the millimetre values
// Sent as an ordinary text item at the end of the sheet.
constexpr std::string_view kFormFeed = "\f";

// Each label is one text item: the fit check places it as a whole.
struct RatioLabels {
    std::string_view perimeter;
    std::string_view diameter;
    std::string_view height;
};
// The longest label here has 41 characters, so a label that starts a line ends short of the value
// column at 45.
constexpr RatioLabels kSmallLoopRatios = {"Small loop Perimeter to Wavelength ratio ",
                                          "Small loop Diameter to Wavelength ratio ",
                                          "Small loop Height to Wavelength ratio "};
constexpr RatioLabels kLargeLoopRatios = {"Large loop Perimeter to Wavelength ratio ",
                                          "Large loop Diameter to Wavelength ratio ",
                                          "Large loop Height to Wavelength ratio "};

// How a spooler names the sheet's job: "QFH 137.5 MHz, 10mm tube".
std::string SheetTitle(const DesignParameters& parameters) {
    return "QFH " + NumberWithoutSignPlace(parameters.centreFrequencyMHz) + " MHz, " +
           parameters.tubeSizeText + "mm tube";
}

// Every line is its own statement, run where it is written, so that a run-time error names
// the line and a retry sends the line again from its first item. A value worked out while
// the line prints is handed over as its computation, so that an overflow in it leaves the
// items before it on paper.
class SheetPrinter {
  public:
    // Only references are kept, so all four arguments must outlive the object.
    SheetPrinter(const DesignParameters& parameters, const HelixDesign& design,
                 PrinterChannel& printer, StatementRunner& runner)
        : parameters_(parameters), design_(design), printer_(printer), runner_(runner) {}

    void PrintSheet();

  private:
    void PrintCriteria();
    void PrintRatios(const RatioLabels& labels, const LoopDimensions& loop);
    void PrintLoopBlock(std::string_view heading, const LoopDimensions& loop);
    // The default argument is evaluated where the call is written, so the runner is told the line
    // in PrintSheet or PrintLoopBlock that asked for the empty line, and not a line of the shared
    // helper. PrintDimension does the same.
    void PrintEmptyLine(SourcePlace where = SourcePlace::current());
    void PrintDimension(std::string_view label, float millimetres,
                        SourcePlace where = SourcePlace::current());

    const DesignParameters& parameters_;
    const HelixDesign& design_;
    PrinterChannel& printer_;
    StatementRunner& runner_;
};

void SheetPrinter::PrintSheet() {
    // The lambdas here capture by reference, so a runner has to finish with a statement before Run
    // returns. It may run one more than once, which is why a statement only prints and changes
    // none of the sheet's own data.
    runner_.Run([&] {
        // Three items, each placed by itself. With a two-character tube size the line is 41 + 2 +
        // 14 = 57 characters, well within the 80 of the printer.
        printer_.SelectPrinter()
            .Text("HALF TURN QUADRIFILAR HELIX AERIAL USING ")
            .Text(parameters_.tubeSizeText)
            .Text("mm COPPER TUBE")
            .EndLine();
    });
    PrintEmptyLine();
    runner_.Run([&] { printer_.SelectPrinter().Text("BASIC DESIGN CRITERIA").EndLine(); });
    PrintEmptyLine();
    PrintCriteria();
    PrintEmptyLine();
    PrintRatios(kSmallLoopRatios, design_.smallLoop);
    PrintEmptyLine();
    PrintRatios(kLargeLoopRatios, design_.largeLoop);
    PrintEmptyLine();
    PrintEmptyLine();
    runner_.Run([&] {
        printer_.SelectPrinter()
            .Text("DIMENSIONS")
            .Tab(kValueColumn)
            .Text("INCHES")
            .Tab(kMillimetreColumn)
            .Text("MILLIMETRES")
            .EndLine();
    });
    PrintEmptyLine();
    PrintDimension("Wavelength ", design_.wavelengthMm);
    PrintEmptyLine();
    PrintLoopBlock("SMALL LOOP", design_.smallLoop);
    PrintEmptyLine();
    PrintLoopBlock("LARGE LOOP", design_.largeLoop);
    // Ejecting the page and ending the document are separate statements, so that a retry of the
    // second does not send another form feed. EndDocument has to stay last, because a spooler
    // sends what it has collected as one job at that point.
    runner_.Run([&] { printer_.SelectPrinter().Text(kFormFeed).EndLine(); });
    runner_.Run([&] { printer_.EndDocument(SheetTitle(parameters_)); });
}

// These four values are the user's own entries and need no working out, so they are passed as
// plain numbers instead of computations.
void SheetPrinter::PrintCriteria() {
    runner_.Run([&] {
        printer_.SelectPrinter()
            .Text("Frequency ")
            .Tab(kValueColumn)
            .Number(parameters_.centreFrequencyMHz)
            .Text("MHz")
            .EndLine();
    });
    runner_.Run([&] {
        printer_.SelectPrinter()
            .Text("Aspect ratio of Height to Diameter")
            .Tab(kValueColumn)
            .Number(parameters_.aspectRatio)
            .EndLine();
    });
    runner_.Run([&] {
        printer_.SelectPrinter()
            .Text("Mean Perimeter to Wavelength ratio")
            .Tab(kValueColumn)
            .Number(parameters_.meanPerimeterRatio)
            .EndLine();
    });
    runner_.Run([&] {
        printer_.SelectPrinter()
            .Text("Deviation of Perim. to Wl. ratios")
            .Tab(kValueColumn)
            .Text("+/-")
            .Number(parameters_.deviationPercent)
            .Text("%")
            .EndLine();
    });
}

// The perimeter ratio is already stored in the loop, while the other two ratios are worked out
// from the design as their lines print.
void SheetPrinter::PrintRatios(const RatioLabels& labels, const LoopDimensions& loop) {
    runner_.Run([&] {
        printer_.SelectPrinter()
            .Text(labels.perimeter)
            .Tab(kValueColumn)
            .Number(loop.perimeterRatio)
            .EndLine();
    });
    // Number calls the lambda itself and, on a run-time error, flushes the queued label and tab
    // before passing the error on. A value worked out before the call to Number would miss that
    // flush.
    runner_.Run([&] {
        printer_.SelectPrinter()
            .Text(labels.diameter)
            .Tab(kValueColumn)
            .Number([&] { return DiameterToWavelengthRatio(design_, loop); })
            .EndLine();
    });
    runner_.Run([&] {
        printer_.SelectPrinter()
            .Text(labels.height)
            .Tab(kValueColumn)
            .Number([&] { return HeightToWavelengthRatio(design_, loop); })
            .EndLine();
    });
}

void SheetPrinter::PrintLoopBlock(std::string_view heading, const LoopDimensions& loop) {
    // One copy serves every line of the block. The lambdas refer to this local, which lives until
    // the block is printed.
    const float allowanceMm = parameters_.elbowAllowanceMm;
    runner_.Run([&] { printer_.SelectPrinter().Text(heading).EndLine(); });
    runner_.Run([&] { printer_.SelectPrinter().Text("Dimensions to tube centres").EndLine(); });
    PrintEmptyLine();
    PrintDimension(" Diameter ", loop.diameterMm);
    PrintDimension(" Height ", loop.heightMm);
    PrintDimension(" Length of helix ", loop.helixLengthMm);
    PrintDimension(" Perimeter ", loop.perimeterMm);
    PrintEmptyLine();
    // The joint allowance is worked out again for each loop's block, though it depends on the
    // elbow allowance alone and is the same in both.
    runner_.Run([&] {
        printer_.SelectPrinter()
            .Text("Dimensions of tubes less")
            .Number([&] { return JointAllowanceMm(allowanceMm); })
            .Text("mm per joint for 90 deg. end feed elbows")
            .EndLine();
    });
    PrintEmptyLine();
    // Inches and millimetres come from separate computations. If the millimetre one raises an
    // error, the label, the allowance and the inch value are already on their way to paper, and a
    // retry prints the whole line again from its label.
    runner_.Run([&] {
        printer_.SelectPrinter()
            .Text(" Diameter tube length less ")
            .Number(allowanceMm)
            .Text("mm")
            .Tab(kValueColumn)
            .Number([&] { return DiameterCutInches(loop, allowanceMm); })
            .Tab(kMillimetreColumn)
            .Number([&] { return DiameterCutMm(loop, allowanceMm); })
            .EndLine();
    });
    runner_.Run([&] {
        printer_.SelectPrinter()
            .Text(" Half diameter tube length less ")
            .Number(allowanceMm)
            .Text("mm")
            .Tab(kValueColumn)
            .Number([&] { return HalfDiameterCutInches(loop, allowanceMm); })
            .Tab(kMillimetreColumn)
            .Number([&] { return HalfDiameterCutMm(loop, allowanceMm); })
            .EndLine();
    });
    // The helix line follows the pattern of the two cuts above, so the three stay aligned at
    // columns 45 and 60.
    runner_.Run([&] {
        printer_.SelectPrinter()
            .Text(" Helix tube length less ")
            .Number(allowanceMm)
            .Text("mm")
            .Tab(kValueColumn)
            .Number([&] { return HelixCutInches(loop, allowanceMm); })
            .Tab(kMillimetreColumn)
            .Number([&] { return HelixCutMm(loop, allowanceMm); })
            .EndLine();
    });
    PrintEmptyLine();
    PrintDimension("Formed radius for helix tube ", loop.formedRadiusMm);
    PrintDimension("Formed end lift for helix tube (each end)", loop.endLiftMm);
}

// The place is passed on explicitly, since leaving it out would make Run report this line for
// every empty line of the sheet.
void SheetPrinter::PrintEmptyLine(SourcePlace where) {
    runner_.Run([&] { printer_.SelectPrinter().EndLine(); }, where);
}

// label; TAB(45); the length in inches; TAB(60); the length in millimetres.
void SheetPrinter::PrintDimension(std::string_view label, float millimetres, SourcePlace where) {
    runner_.Run(
        [&] {
            // The inch value is derived while the line prints and can therefore fail after the
            // label, whereas the millimetre value is the stored one and is passed as it is.
            printer_.SelectPrinter()
                .Text(label)
                .Tab(kValueColumn)
                .Number([&] { return InchValue(millimetres); })
                .Tab(kMillimetreColumn)
                .Number(millimetres)
                .EndLine();
        },
        where);
}

// The digits of a print item's number text, as the sheet shows a value.
std::string SheetDigits(float value) {
    return NumberWithoutSignPlace(value);
}

// Inches first, then millimetres, in the order of the sheet's columns.
SheetFigure FigureOf(float millimetres) {
    return {SheetDigits(InchValue(millimetres)), SheetDigits(millimetres)};
}

// Mirrors PrintRatios and PrintLoopBlock value by value. Nothing here goes through a runner, so an
// error in any computation leaves at once and the caller gets no partly filled record.
LoopSheetFigures LoopFiguresOf(const HelixDesign& design, const LoopDimensions& loop,
                               float allowanceMm) {
    LoopSheetFigures figures;
    figures.perimeterRatio = SheetDigits(loop.perimeterRatio);
    figures.diameterRatio = SheetDigits(DiameterToWavelengthRatio(design, loop));
    figures.heightRatio = SheetDigits(HeightToWavelengthRatio(design, loop));
    figures.diameter = FigureOf(loop.diameterMm);
    figures.height = FigureOf(loop.heightMm);
    figures.helixLength = FigureOf(loop.helixLengthMm);
    figures.perimeter = FigureOf(loop.perimeterMm);
    // The cuts use their own inch functions, as the printed lines do, instead of FigureOf, which
    // would convert the millimetre result and might differ in the last digit.
    figures.diameterCut = {SheetDigits(DiameterCutInches(loop, allowanceMm)),
                           SheetDigits(DiameterCutMm(loop, allowanceMm))};
    figures.halfDiameterCut = {SheetDigits(HalfDiameterCutInches(loop, allowanceMm)),
                               SheetDigits(HalfDiameterCutMm(loop, allowanceMm))};
    figures.helixCut = {SheetDigits(HelixCutInches(loop, allowanceMm)),
                        SheetDigits(HelixCutMm(loop, allowanceMm))};
    figures.formedRadius = FigureOf(loop.formedRadiusMm);
    figures.endLift = FigureOf(loop.endLiftMm);
    return figures;
}

}  // namespace

std::string SheetHeading(const DesignParameters& parameters) {
    // Must read the same as the three items that PrintSheet sends as its first line.
    return "HALF TURN QUADRIFILAR HELIX AERIAL USING " + parameters.tubeSizeText + "mm COPPER TUBE";
}

// The design has to be the one computed from these parameters: the allowance and the entries are
// read from the parameters, the dimensions from the design, and nothing here checks that they
// belong together.
SheetFigures DesignSheetFigures(const DesignParameters& parameters, const HelixDesign& design) {
    SheetFigures figures;
    figures.heading = SheetHeading(parameters);
    figures.frequencyMHz = SheetDigits(parameters.centreFrequencyMHz);
    figures.aspectRatio = SheetDigits(parameters.aspectRatio);
    figures.meanPerimeterRatio = SheetDigits(parameters.meanPerimeterRatio);
    figures.deviationPercent = SheetDigits(parameters.deviationPercent);
    figures.allowanceMm = SheetDigits(parameters.elbowAllowanceMm);
    // Held once for the whole sheet, because it does not depend on the loop.
    figures.jointAllowanceMm = SheetDigits(JointAllowanceMm(parameters.elbowAllowanceMm));
    figures.wavelength = FigureOf(design.wavelengthMm);
    figures.smallLoop = LoopFiguresOf(design, design.smallLoop, parameters.elbowAllowanceMm);
    figures.largeLoop = LoopFiguresOf(design, design.largeLoop, parameters.elbowAllowanceMm);
    return figures;
}

void PrintDesignReport(const DesignParameters& parameters, PrinterChannel& printer,
                       StatementRunner& runner) {
    // The whole design is computed before the first line is sent, so an error that leaves this
    // call leaves the paper untouched.
    const HelixDesign design = ComputeHelixDesign(parameters, runner);
    // The temporary printer object refers to the local design, and both last until PrintSheet
    // returns.
    SheetPrinter(parameters, design, printer, runner).PrintSheet();
}

}  // namespace loopcalc
