// The error trap and the design sheet together, as the menu runs them: the screen over which
// the trap's messages appear, and what reaches paper.
#include <gtest/gtest.h>

#include <string>

#include "console/console_fakes.h"
#include "console/printer_channel.h"
#include "console/printer_fakes.h"
#include "console/program_exit.h"
#include "design/design_report.h"
#include "design/sample_design.h"
#include "shell/error_trap.h"

namespace loopcalc {
namespace {

class ErrorTrapSheetTest : public ::testing::Test, protected HeadlessConsole {
  protected:
    ErrorTrapSheetTest() : channel(printer), trap(console) {
        // The menu's screen: yellow on blue, 23 rows written, the cursor at row 24.
        PrepareWorkingScreen();
        for (int row = 1; row <= 23; ++row) {
            console.PrintLine("menu");
        }
        trap.Arm();
    }

    RecordingPrinter printer;
    PrinterChannel channel;
    ErrorTrap trap;
    DesignParameters parameters = SampleDesignParameters();
};

TEST_F(ErrorTrapSheetTest, OffLineInTheMiddleOfALineResumesTheSheetWhereItFailed) {
    const std::string golden = ReadGoldenSheet("sample_sheet.prn");
    printer.refuseAt = 10;  // the 11th character of the first line
    printer.refusal = PrinterFailure::kWriteFault;
    keys.Type("k");
    PrintDesignReport(parameters, channel, trap);
    // The first ten characters, then the whole line again joined to them: its three items
    // still fit behind the partial line.
    EXPECT_EQ(printer.paper, golden.substr(0, 10) + golden);
    EXPECT_EQ(display.beeps, 1);
    EXPECT_TRUE(keys.keys.empty());
    console.Flush();
    EXPECT_EQ(display.last.RowText(24), std::string(80, ' '));
    EXPECT_EQ(console.cursorRow(), 25);
    EXPECT_EQ(channel.column(), 0);
}

TEST_F(ErrorTrapSheetTest, ATinyFrequencyWarnsOncePerFailingStatementAndCompletesTheSheet) {
    parameters.centreFrequencyMHz = 1E-34F;
    keys.Type("12345X");  // one key per warning; the sixth must be left over
    PrintDesignReport(parameters, channel, trap);
    // The wavelength step, then the four ratios to the wavelength on the sheet.
    EXPECT_EQ(display.beeps, 5);
    ASSERT_EQ(keys.keys.size(), 1U);
    EXPECT_EQ(keys.keys.front(), "X");
    console.Flush();
    EXPECT_EQ(display.last.RowText(24), std::string(80, ' '));
    EXPECT_EQ(display.last.RowText(23), Padded("menu"));  // nothing scrolled
    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(console.attribute(), 0x1E);

    // Each ratio line stops after its TAB(45); the next statement goes on from there.
    const std::string expectedSmallLoop =
        "Small loop Perimeter to Wavelength ratio     1.035011 \r\n"
        "Small loop Diameter to Wavelength ratio     \r\n"
        "Small loop Height to Wavelength ratio       \r\n"
        "Large loop Perimeter to Wavelength ratio     1.104989 \r\n"
        "Large loop Diameter to Wavelength ratio     \r\n"
        "Large loop Height to Wavelength ratio       \r\n"
        "\r\n"
        "DIMENSIONS";
    EXPECT_NE(printer.paper.find(expectedSmallLoop), std::string::npos) << printer.paper;
    EXPECT_EQ(printer.paper.substr(printer.paper.size() - 3), "\f\r\n");
}

TEST_F(ErrorTrapSheetTest, PrinterFailuresThatCannotBePutRightEndTheProgram) {
    const struct {
        bool atOpening;
        PrinterFailure failure;
        const char* text;
    } cases[] = {
        {false, PrinterFailure::kNotReady, "Device timeout"},
        {true, PrinterFailure::kNoUnit, "Device unavailable"},
        {false, PrinterFailure::kOther, "Device I/O error"},
    };
    for (const auto& failing : cases) {
        HeadlessConsole own;
        own.PrepareWorkingScreen();
        own.console.MoveCursor(24, 1);
        RecordingPrinter ownPrinter;
        if (failing.atOpening) {
            ownPrinter.openFailure = failing.failure;
        } else {
            ownPrinter.refuseAt = 100;
            ownPrinter.refusal = failing.failure;
        }
        PrinterChannel ownChannel(ownPrinter);
        ErrorTrap ownTrap(own.console);
        ownTrap.Arm();
        int exitStatus = 0;
        try {
            PrintDesignReport(parameters, ownChannel, ownTrap);
        } catch (const ProgramTermination& termination) {
            exitStatus = termination.exitStatus;
        }
        EXPECT_EQ(exitStatus, 1) << failing.text;
        EXPECT_EQ(ownPrinter.paper.size(), failing.atOpening ? 0U : 100U) << failing.text;
        EXPECT_EQ(own.Row(22), Padded("Undetermined error - program terminated"));
        EXPECT_EQ(own.Row(24).rfind(
                      std::string(failing.text) + " in line 0 of module LOOPCALC at address ", 0),
                  0U)
            << own.Row(24);
    }
}

}  // namespace
}  // namespace loopcalc
