#include "shell/printer_choice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "platform/cups_printer.h"
#include "platform/printer_device.h"

namespace loopcalc {
namespace {

TEST(PrinterChoiceTest, TheCupsPrefixNamesADestinationAndNothingElseDoes) {
    const struct {
        const char* printer;
        bool isCups;
    } cases[] = {
        {"cups:", true},          {"cups:office", true},  {"cups:office/draft", true},
        {"/dev/lp0", false},      {"sheet.prn", false},   {"cups", false},
        {"./cups:office", false}, {"CUPS:office", false},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(NamesCupsDestination(item.printer), item.isCups) << item.printer;
        std::ostringstream notices;
        const std::unique_ptr<PrinterPort> port = MakePrinterPort(item.printer, true, &notices);
        EXPECT_EQ(dynamic_cast<CupsPrinterPort*>(port.get()) != nullptr, item.isCups)
            << item.printer;
        EXPECT_EQ(dynamic_cast<LinuxPrinterDevice*>(port.get()) != nullptr, !item.isCups)
            << item.printer;
    }
}

// Only a named queue is looked up: a device, a file and the default destination never are,
// whatever the print server (here one that cannot exist) would say.
TEST(PrinterChoiceTest, OnlyANamedQueueIsLookedUp) {
    ::setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    for (const char* printer : {"", "/dev/lp0", "sheet.prn", "cups:", "cups:/draft"}) {
        EXPECT_EQ(MissingCupsQueue(printer, std::chrono::milliseconds(100)), "") << printer;
    }
    // No server answers: not missing, a printer that is off line.
    EXPECT_EQ(MissingCupsQueue("cups:office", std::chrono::milliseconds(100)), "");
    ::unsetenv("CUPS_SERVER");
}

// The line says which printer, why, and how to choose another; CUPS destinations are looked
// up by MissingCupsQueue instead.
TEST(PrinterChoiceTest, ADeviceThatCannotBeOpenedIsRefusedWithHowToChooseAnother) {
    EXPECT_EQ(UnusablePrinterDevice("/dev/loopcalc-missing-printer", false),
              "cannot print to /dev/loopcalc-missing-printer (the default printer): No such file "
              "or directory; choose another with --printer FILE or --printer cups:[QUEUE]");
    EXPECT_EQ(UnusablePrinterDevice("/dev/loopcalc-missing-printer", true),
              "cannot print to /dev/loopcalc-missing-printer: No such file or directory; choose "
              "another with --printer FILE or --printer cups:[QUEUE]");
    for (const char* printer : {"/dev/null", "cups:", "cups:office", "cups:/nonexistent"}) {
        EXPECT_EQ(UnusablePrinterDevice(printer, true), "") << printer;
    }
}

}  // namespace
}  // namespace loopcalc
