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

// As lp chooses: LPDEST, then PRINTER, then CUPS' default (asked only when neither is set);
// then the first line printer device; else a refusal that names all three.
TEST(PrinterChoiceTest, TheDefaultPrinterIsWhereLpPrintsElseALinePrinterDevice) {
    const struct {
        const char* lpdest;
        const char* printer;
        const char* cupsDefault;
        const char* device;
        const char* chosen;
        bool asksCups;
    } cases[] = {
        {"office", "hall", "shed", "/dev/lp0", "cups:office", false},
        {"office/draft", "", "", "", "cups:office/draft", false},
        {"", "hall", "shed", "/dev/lp0", "cups:hall", false},
        {"", "", "shed/a4", "/dev/lp0", "cups:shed/a4", true},
        {"", "", "", "/dev/usb/lp0", "/dev/usb/lp0", true},
        {"", "", "", "", "", true},
    };
    for (const auto& item : cases) {
        bool asked = false;
        const DefaultPrinter chosen = ChooseDefaultPrinter(
            item.lpdest, item.printer,
            [&] {
                asked = true;
                return std::string(item.cupsDefault);
            },
            item.device);
        EXPECT_EQ(chosen.printer, item.chosen) << item.chosen;
        EXPECT_EQ(asked, item.asksCups) << item.chosen;
        if (*item.chosen != '\0') {
            EXPECT_EQ(chosen.refusal, "") << item.chosen;
        } else {
            EXPECT_EQ(chosen.refusal,
                      "no printer: neither LPDEST nor PRINTER is set, CUPS has no default "
                      "destination (lpstat -d) and no line printer device exists (/dev/lp0, "
                      "/dev/usb/lp0); choose one with --printer FILE or --printer cups:[QUEUE]");
        }
    }
}

}  // namespace
}  // namespace loopcalc
