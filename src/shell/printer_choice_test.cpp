#include "shell/printer_choice.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace loopcalc
