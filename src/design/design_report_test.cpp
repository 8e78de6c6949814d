/*
 * Prints whole design sheets to a recording printer and compares the paper with golden sheets or
 * with chosen lines. WatchingRunner counts statements, so a test can tell which one failed; where
 * the error itself is wanted, DirectRunner lets it through. The calculation comes first, so sheet
 * line n is statement 16 + n, and it stands at index n - 1 of Lines as long as no earlier item
 * broke onto a further line. The refusal tests turn down a chosen byte and check what reached the
 * paper and what a retry adds.
 */
#include "design/design_report.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "console/printer_fakes.h"
#include "console/run_time_error.h"
#include "console/source_place.h"
#include "design/helix_design.h"
#include "design/sample_design.h"

namespace loopcalc {
namespace {

// What the error trap does, reduced to what a test can watch: a printer that is off line or
// out of paper is retried, an overflow is noted and gone past, and every statement is
// counted (the calculation's 16 steps first, then the 56 sheet lines).
class WatchingRunner final : public StatementRunner {
  public:
    // The count goes up once per statement, not per attempt, so the numbers in
    // overflowedStatements start at 1 and do not shift with retries. Retries have no limit: a
    // printer that kept refusing would never let this return.
    void Run(const std::function<void()>& statement, SourcePlace) override {
        ++statements;
        for (;;) {
            try {
                statement();
                return;
            } catch (const RunTimeError& failure) {
                // The statement counts as done with whatever it has printed so far; its line end
                // may be missing.
                if (failure.number == error::kOverflow) {
                    overflowedStatements.push_back(statements);
                    return;
                }
                if (failure.number != error::kDeviceFault && failure.number != error::kOutOfPaper) {
                    throw;
                }
                ++retries;
            }
        }
    }

    int statements = 0;
    int retries = 0;
    std::vector<int> overflowedStatements;
};

constexpr int kCalculationSteps = 16;

std::string PrintedSheet(const DesignParameters& parameters) {
    RecordingPrinter printer;
    PrinterChannel channel(printer);
    WatchingRunner runner;
    PrintDesignReport(parameters, channel, runner);
    return printer.paper;
}

// The printed lines, each without its CR LF.
std::vector<std::string> Lines(const std::string& paper) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // An empty line gives an empty text. Anything after the last CR LF is not returned but
    // reported below.
    for (std::size_t end = paper.find("\r\n"); end != std::string::npos;
         end = paper.find("\r\n", start)) {
        lines.push_back(paper.substr(start, end - start));
        start = end + 2;
    }
    // EXPECT, because the fatal ASSERT form cannot be used in a function that returns a value.
    EXPECT_EQ(start, paper.size()) << "the sheet does not end with a line end";
    return lines;
}

TEST(DesignReportTest, TheSampleSheetComesOutByteForByte) {
    const std::string golden = ReadGoldenSheet("sample_sheet.prn");
    RecordingPrinter printer;
    PrinterChannel channel(printer);
    WatchingRunner runner;
    PrintDesignReport(SampleDesignParameters(), channel, runner);
    EXPECT_EQ(printer.paper, golden);
    // The 56 lines, the form feed's among them, then the end of the document.
    EXPECT_EQ(runner.statements, kCalculationSteps + 56 + 1);
    EXPECT_TRUE(runner.overflowedStatements.empty());
    EXPECT_EQ(channel.column(), 0);
    EXPECT_EQ(printer.writes, 56);  // one per line
    EXPECT_EQ(printer.documents, std::vector<std::string>{"QFH 137.5 MHz, 10mm tube"});
    // The channel carries on from there: a second sheet is the same again.
    PrintDesignReport(SampleDesignParameters(), channel, runner);
    EXPECT_EQ(printer.paper, golden + golden);
    // Ending the first document leaves the channel open, so the second sheet needs no new opening.
    EXPECT_EQ(printer.opens, 1);
}

TEST(DesignReportTest, AFailedWavelengthStopsTheFourRatioLinesAfterTheirTab) {
    DesignParameters parameters = SampleDesignParameters();
    // The wavelength would be some 3E39 mm, above the largest single of about 3.4E38.
    parameters.centreFrequencyMHz = 1E-34F;
    RecordingPrinter printer;
    PrinterChannel channel(printer);
    WatchingRunner runner;
    PrintDesignReport(parameters, channel, runner);
    EXPECT_EQ(printer.paper, ReadGoldenSheet("tiny_frequency_sheet.prn"));
    const int sheet = kCalculationSteps;
    EXPECT_EQ(runner.overflowedStatements,
              (std::vector<int>{2, sheet + 11, sheet + 12, sheet + 15, sheet + 16}));
    EXPECT_EQ(channel.column(), 0);
}

TEST(DesignReportTest, TheTubeTextMovesTheHeadingItemsByTheFitCheck) {
    // The lead has 41 characters and the tail 14, on a line of 80. A tube text of 25 makes exactly
    // 80; with 26 only the tail moves down; 39 fills the line with lead and tube text; with 40 the
    // tube text moves down and the tail follows it.
    const std::string lead = "HALF TURN QUADRIFILAR HELIX AERIAL USING ";
    const std::string tail = "mm COPPER TUBE";
    const struct {
        std::size_t length;
        std::vector<std::string> heading;  // the first printed lines
        std::size_t printedLines;          // of the whole sheet, the form feed line included
    } cases[] = {
        {0, {lead + tail, ""}, 56},
        // Exactly 80 characters: the line ends by itself, and its statement adds an empty one.
        {25, {lead + std::string(25, 'T') + tail, ""}, 57},
        {26, {lead + std::string(26, 'T'), tail}, 57},
        {39, {lead + std::string(39, 'T'), tail}, 57},
        {40, {lead, std::string(40, 'T') + tail}, 57},
    };
    for (const auto& item : cases) {
        DesignParameters parameters = SampleDesignParameters();
        parameters.tubeSizeText = std::string(item.length, 'T');
        const std::vector<std::string> lines = Lines(PrintedSheet(parameters));
        ASSERT_GE(lines.size(), 2U);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), item.heading)
            << item.length;
        EXPECT_EQ(lines.size(), item.printedLines) << item.length;
    }
}

TEST(DesignReportTest, AnAllowanceInExponentFormBreaksOnlyTheHalfDiameterLine) {
    DesignParameters parameters = SampleDesignParameters();
    parameters.elbowAllowanceMm = 12345678.0F;
    const std::vector<std::string> lines = Lines(PrintedSheet(parameters));
    ASSERT_EQ(lines.size(), 58U);  // one more per loop block
    // The diameter cuts are normally at index 32 and 49; the line added in the small loop block
    // moves the second to 50.
    for (std::size_t first : {std::size_t{32}, std::size_t{50}}) {
        // Label, allowance and "mm" take 43 characters, so the tab adds one space. The value's
        // sign is at index 44 and its first digit at index 45.
        EXPECT_EQ(lines[first].substr(0, 44), " Diameter tube length less  1.234568E+07 mm ");
        EXPECT_NE(lines[first][45], ' ');  // the inch value on the same line
        EXPECT_EQ(lines[first + 1], " Half diameter tube length less  1.234568E+07 mm");
        EXPECT_EQ(lines[first + 2].substr(0, 45), std::string(44, ' ') + "-");
        EXPECT_EQ(lines[first + 3].substr(0, 45), " Helix tube length less  1.234568E+07 mm    -");
    }
}

TEST(DesignReportTest, AnOverflowingCutLengthLosesOnlyItsValueAndLineEnd) {
    DesignParameters parameters = SampleDesignParameters();
    parameters.centreFrequencyMHz = 1E-30F;  // loops of some 1E34 mm
    // A negative allowance lengthens the tubes. Adding some 1E34 mm to the largest single goes
    // beyond the half step of about 1E31 that would still round back, while the smaller inch
    // values fit.
    parameters.elbowAllowanceMm = -std::numeric_limits<float>::max();
    RecordingPrinter printer;
    PrinterChannel channel(printer);
    WatchingRunner runner;
    PrintDesignReport(parameters, channel, runner);
    const int sheet = kCalculationSteps;
    EXPECT_EQ(runner.overflowedStatements, (std::vector<int>{sheet + 33, sheet + 34, sheet + 35,
                                                             sheet + 50, sheet + 51, sheet + 52}));
    // Each cut line stops after its TAB(60), and the next label does not fit behind it; the
    // allowance's exponent form breaks the half diameter line as well, and the empty line after
    // the cuts ends the last of them.
    const std::vector<std::string> lines = Lines(printer.paper);
    // The count stays at 56: in each block the half diameter cut takes two lines, but the empty
    // line after the cuts only ends the helix line and adds none. So the large loop's first cut is
    // still at index 49.
    ASSERT_EQ(lines.size(), 56U);
    for (std::size_t diameterCut : {std::size_t{32}, std::size_t{49}}) {
        const std::size_t halfDiameterCut = diameterCut + 2;
        const std::size_t helixCut = diameterCut + 3;
        for (std::size_t cut : {diameterCut, halfDiameterCut, helixCut}) {
            // TAB(60) leaves 59 characters, and the millimetre value that should follow is the one
            // that failed.
            EXPECT_EQ(lines[cut].size(), 59U) << lines[cut];
            EXPECT_NE(lines[cut][45], ' ') << lines[cut];
        }
        EXPECT_EQ(lines[halfDiameterCut - 1], " Half diameter tube length less -3.402823E+38 mm");
        EXPECT_EQ(lines[helixCut + 1].substr(0, 29), "Formed radius for helix tube ");
    }
}

// Printable characters since the last carriage return.
int ColumnAfter(const std::string& paper) {
    const std::size_t lastReturn = paper.rfind('\r');
    int column = 0;
    // With no return yet, counting starts at the first byte. Line feed and form feed are below 32
    // and take no column.
    for (std::size_t index = lastReturn == std::string::npos ? 0 : lastReturn + 1;
         index < paper.size(); ++index) {
        column += static_cast<unsigned char>(paper[index]) >= 32 ? 1 : 0;
    }
    return column;
}

// Refuses each byte of the sample sheet in turn, for each listed kind of failure. DirectRunner
// lets the first error end the report, so the paper must hold exactly the bytes before the refused
// one.
TEST(DesignReportTest, ARefusedByteLeavesWhatWasSentAndRaisesItsError) {
    const std::string golden = ReadGoldenSheet("sample_sheet.prn");
    const struct {
        PrinterFailure failure;
        int error;
    } classes[] = {
        {PrinterFailure::kNotReady, 24},   {PrinterFailure::kWriteFault, 25},
        {PrinterFailure::kOutOfPaper, 27}, {PrinterFailure::kNoUnit, 68},
        {PrinterFailure::kSilent, 68},     {PrinterFailure::kOther, 57},
    };
    for (const auto& item : classes) {
        for (std::size_t refused = 0; refused < golden.size(); ++refused) {
            RecordingPrinter printer;
            printer.refuseAt = static_cast<long>(refused);
            printer.refusal = item.failure;
            PrinterChannel channel(printer);
            DirectRunner runner;
            int raised = 0;
            try {
                PrintDesignReport(SampleDesignParameters(), channel, runner);
            } catch (const RunTimeError& failure) {
                raised = failure.number;
            }
            const std::string sent = golden.substr(0, refused);
            ASSERT_EQ(raised, item.error) << refused;
            ASSERT_EQ(printer.paper, sent) << refused;
            ASSERT_EQ(channel.column(), ColumnAfter(sent)) << refused;
            // A refusal between CR and LF gives column 0 but no finished line end, so the column
            // alone would not tell the two states apart.
            ASSERT_EQ(channel.lastWasReturn(), sent.ends_with('\n')) << refused;
            ASSERT_TRUE(channel.isOpen()) << refused;
        }
    }
}

TEST(DesignReportTest, ALineRefusedAtItsFirstByteIsPrintedWholeOnRetry) {
    const std::string golden = ReadGoldenSheet("sample_sheet.prn");
    int lineStarts = 0;
    // Steps from line start to line start. The golden sheet must end in CR LF, so that the last
    // step lands on its size and ends the loop.
    for (std::size_t start = 0; start < golden.size(); start = golden.find("\r\n", start) + 2) {
        RecordingPrinter printer;
        printer.refuseAt = static_cast<long>(start);
        printer.refusal = PrinterFailure::kOutOfPaper;
        PrinterChannel channel(printer);
        WatchingRunner runner;
        PrintDesignReport(SampleDesignParameters(), channel, runner);
        ASSERT_EQ(printer.paper, golden) << start;
        ASSERT_EQ(runner.retries, 1) << start;
        ++lineStarts;
    }
    EXPECT_EQ(lineStarts, 56);
}

TEST(DesignReportTest, ALineRefusedAfterItsTabIsJoinedToItsPartOnRetry) {
    const std::string golden = ReadGoldenSheet("sample_sheet.prn");
    const std::string frequencyLine = "Frequency                                    137.5 MHz\r\n";
    const std::size_t lineStart = golden.find(frequencyLine);
    ASSERT_NE(lineStart, std::string::npos);
    RecordingPrinter printer;
    // The 44 characters before it, the label and the spaces of TAB(45), are already on paper when
    // the refusal comes.
    printer.refuseAt = static_cast<long>(lineStart + 44);  // the value's sign position
    printer.refusal = PrinterFailure::kWriteFault;
    PrinterChannel channel(printer);
    WatchingRunner runner;
    PrintDesignReport(SampleDesignParameters(), channel, runner);
    // The retry sends its label behind those 44 characters and reaches 54, past column 45. So its
    // tab ends the line and goes to column 45 of the next one, where the value follows.
    const std::string joined = "Frequency " + std::string(34, ' ') + "Frequency \r\n" +
                               std::string(44, ' ') + " 137.5 MHz\r\n";
    std::string expected = golden;
    expected.replace(lineStart, frequencyLine.size(), joined);
    EXPECT_EQ(printer.paper, expected);
    EXPECT_EQ(runner.retries, 1);
}

// Each figure is found on its own line of the printed sheet, in the sheet's columns, for the
// sample and for a design whose values need the exponent form.
TEST(DesignReportTest, SheetFiguresAreTheTextsThePrintedSheetShows) {
    DesignParameters huge = SampleDesignParameters();
    // Brings the wavelength to some 3E9 mm, too long for plain digits.
    huge.centreFrequencyMHz = 0.0001F;
    for (const DesignParameters& parameters : {SampleDesignParameters(), huge}) {
        DirectRunner direct;
        const SheetFigures figures =
            DesignSheetFigures(parameters, ComputeHelixDesign(parameters, direct));
        const std::vector<std::string> lines = Lines(PrintedSheet(parameters));
        ASSERT_EQ(lines.size(), 56U);
        EXPECT_EQ(lines[0], figures.heading);
        // A printed number has a sign position, blank when positive, and a space behind it; the
        // figures carry neither.
        const auto value = [](const std::string& text) { return " " + text + " "; };
        EXPECT_EQ(lines[4].substr(44), value(figures.frequencyMHz) + "MHz");
        EXPECT_EQ(lines[5].substr(44), value(figures.aspectRatio));
        EXPECT_EQ(lines[6].substr(44), value(figures.meanPerimeterRatio));
        EXPECT_EQ(lines[7].substr(44), "+/-" + value(figures.deviationPercent) + "%");
        const auto row = [&](std::size_t line, const SheetFigure& figure) {
            // On a line shorter than 59 characters substr(59) would throw. The ASSERT leaves only
            // this lambda, so the test goes on with the next row.
            ASSERT_GE(lines[line].size(), 60U) << line;
            EXPECT_EQ(lines[line].substr(44, 15).substr(0, figure.inches.size() + 2),
                      value(figure.inches))
                << line;
            EXPECT_EQ(lines[line].substr(59), value(figure.millimetres)) << line;
        };
        row(20, figures.wavelength);
        // Index 22 and 39 are the two block headings, so first + 10 is the diameter cut at index
        // 32 and 49.
        for (const auto& [first, loop] : {std::pair{std::size_t{22}, &figures.smallLoop},
                                          std::pair{std::size_t{39}, &figures.largeLoop}}) {
            row(first + 3, loop->diameter);
            row(first + 4, loop->height);
            row(first + 5, loop->helixLength);
            row(first + 6, loop->perimeter);
            EXPECT_EQ(lines[first + 8], "Dimensions of tubes less " + figures.jointAllowanceMm +
                                            " mm per joint for 90 deg. end feed elbows");
            row(first + 10, loop->diameterCut);
            row(first + 11, loop->halfDiameterCut);
            row(first + 12, loop->helixCut);
            row(first + 14, loop->formedRadius);
            row(first + 15, loop->endLift);
        }
    }
}

}  // namespace
}  // namespace loopcalc
