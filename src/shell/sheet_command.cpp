#include "shell/sheet_command.h"

#include <unistd.h>

#include <array>
#include <cstddef>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>

#include "console/number_reading.h"
#include "console/printer_channel.h"
#include "console/run_time_error.h"
#include "design/design_report.h"
#include "platform/printer_device.h"
#include "shell/error_trap.h"
#include "shell/printer_choice.h"

namespace loopcalc {

namespace {

enum Option : std::size_t {
    kTube,
    kAllowance,
    kFrequency,
    kAspect,
    kMean,
    kDeviation,
    kPrinter,
    kOptionCount
};

constexpr std::array<std::string_view, kOptionCount> kOptionNames = {
    "--tube", "--allowance", "--frequency", "--aspect", "--mean", "--deviation", "--printer"};

using OptionValues = std::array<std::optional<std::string>, kOptionCount>;

std::optional<Option> FindOption(std::string_view argument) {
    for (std::size_t index = 0; index < kOptionCount; ++index) {
        if (kOptionNames[index] == argument) {
            return static_cast<Option>(index);
        }
    }
    return std::nullopt;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Converts one number option as its prompt would; on refusal, says why in `problem`.
float ReadNumberOption(const OptionValues& values, Option option, std::string& problem) {
    const std::string& text = *values[option];
    const NumberReading reading = ReadNumber(text);
    const std::string name(kOptionNames[option]);
    if (reading.outcome == NumberReading::Outcome::kRefused) {
        problem = name + " " + Quoted(text) + ": not a number";
    } else if (reading.outcome == NumberReading::Outcome::kOverflow) {
        problem = name + " " + Quoted(text) + ": too large (Overflow)";
    }
    return reading.value;
}

// Fills the parameters from the values once every option is there, stopping at the first
// problem.
void ConvertValues(const OptionValues& values, SheetRequest& request) {
    for (Option required : {kTube, kAllowance, kFrequency, kAspect, kMean, kDeviation}) {
        if (!values[required]) {
            request.problem = std::string(kOptionNames[required]) + " is missing";
            return;
        }
    }
    const TextReading tube = ReadText(*values[kTube]);
    if (!tube.accepted) {
        request.problem = "--tube " + Quoted(*values[kTube]) +
                          ": not a text (a comma must stand inside double quotes)";
        return;
    }
    DesignParameters& parameters = request.parameters;
    parameters.tubeSizeText = tube.text;
    const std::pair<Option, float DesignParameters::*> numbers[] = {
        {kAllowance, &DesignParameters::elbowAllowanceMm},
        {kFrequency, &DesignParameters::centreFrequencyMHz},
        {kAspect, &DesignParameters::aspectRatio},
        {kMean, &DesignParameters::meanPerimeterRatio},
        {kDeviation, &DesignParameters::deviationPercent},
    };
    for (const auto& [option, field] : numbers) {
        parameters.*field = ReadNumberOption(values, option, request.problem);
        if (!request.problem.empty()) {
            return;
        }
    }
    if (!parameters.RequirementsEntered()) {
        request.problem = "--frequency " + Quoted(*values[kFrequency]) +
                          ": must not be 0 (a frequency of 0 means no design)";
        return;
    }
    if (values[kPrinter]) {
        request.printerPath = *values[kPrinter];
        if (request.printerPath.empty()) {
            request.problem = "--printer needs a path";
        }
    }
}

}  // namespace

SheetRequest ParseSheetArguments(const std::vector<std::string>& arguments) {
    SheetRequest request;
    OptionValues values;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--help" || argument == "-h") {
            request.help = true;
            continue;
        }
        const std::optional<Option> option = FindOption(argument);
        if (!option) {
            if (request.problem.empty()) {
                request.problem = "unknown option " + Quoted(argument);
            }
            continue;
        }
        if (index + 1 == arguments.size()) {
            if (request.problem.empty()) {
                request.problem = argument + " needs a value";
            }
            continue;
        }
        values[*option] = arguments[++index];
    }
    if (request.help) {
        request.problem.clear();
        return request;
    }
    if (request.problem.empty()) {
        ConvertValues(values, request);
    }
    return request;
}

void OverflowReportingRunner::Run(const std::function<void()>& statement, std::source_location) {
    try {
        statement();
    } catch (const RunTimeError& failure) {
        if (failure.number != error::kOverflow) {
            throw;
        }
        errors_ << kOverflowWarning << '\n';
        ++overflows_;
    }
}

int PrintSheet(const DesignParameters& parameters, PrinterPort& device, std::ostream& errors) {
    PrinterChannel printer(device);
    OverflowReportingRunner runner(errors);
    bool printerFailed = false;
    try {
        PrintDesignReport(parameters, printer, runner);
    } catch (const RunTimeError& failure) {
        // Nobody is there to put the printer right: the sheet stops here.
        errors << RunTimeErrorText(failure.number) << '\n';
        printerFailed = true;
    }
    printer.Close();
    return printerFailed || runner.overflows() > 0 ? 1 : 0;
}

int RunSheetCommand(const std::vector<std::string>& arguments, std::ostream& errors) {
    const SheetRequest request = ParseSheetArguments(arguments);
    if (request.help) {
        std::cout << SheetUsageText() << std::flush;
        return 0;
    }
    if (!request.problem.empty()) {
        errors << "loopcalc sheet: " << request.problem << " (see loopcalc sheet --help)\n";
        return 2;
    }
    if (request.printerPath.empty()) {
        // The sheet's bytes go to the descriptor itself, a line at a time, past std::cout.
        std::cout.flush();
        DescriptorPrinterDevice standardOutput(STDOUT_FILENO);
        return PrintSheet(request.parameters, standardOutput, errors);
    }
    // A spooler's request id and messages go with the program's own, as lp writes them.
    const std::unique_ptr<PrinterPort> printer =
        MakePrinterPort(request.printerPath, true, &errors);
    return PrintSheet(request.parameters, *printer, errors);
}

const char* SheetUsageText() {
    return "Usage: loopcalc sheet --tube TEXT --allowance A --frequency F --aspect AR --mean MR\n"
           "                      --deviation DEV [--printer PRINTER]\n"
           "\n"
           "Prints the design sheet of a half-turn quadrifilar helix aerial, the sheet that\n"
           "menu option 2 prints, to standard output or to PRINTER.\n"
           "\n"
           "  --tube TEXT       tube size in mm, as it stands in the sheet's heading\n"
           "  --allowance A     length in mm that one elbow adds to a tube's centre line\n"
           "  --frequency F     centre frequency in MHz, not 0\n"
           "  --aspect AR       aspect ratio of loop height to diameter\n"
           "  --mean MR         mean ratio of loop perimeter to wavelength\n"
           "  --deviation DEV   deviation of the two loops' ratios from the mean, percent\n"
           "  --printer PRINTER cups:QUEUE (or cups:QUEUE/INSTANCE, as lp -d names them) for\n"
           "                    a CUPS print queue, cups: for your default one; otherwise a\n"
           "                    printer device (/dev/lp0, /dev/usb/lp0) or a file, which the\n"
           "                    sheet is added to at its end\n"
           "  --help            this text\n"
           "\n"
           "Each value is read as the program's prompts read it (1 000 is 1000; 2.5D3 is\n"
           "2500); a tube text with a comma needs double quotes. The sheet has CR LF line\n"
           "ends and closes with a form feed. Through CUPS it is one text/plain job named\n"
           "after the design; its request id (request id is QUEUE-N) goes to standard error,\n"
           "and the command waits up to 30 seconds for the printer to take it:\n"
           "\n"
           "  loopcalc sheet --tube 10 --allowance 8 --frequency 137.5 --aspect 1.45 \\\n"
           "      --mean 1.07 --deviation 3.27 --printer cups:\n"
           "\n"
           "Exit status: 0 printed (or, through CUPS, still queued after 30 seconds); 1\n"
           "printed with an overflow warning (results not valid), or stopped by a printer\n"
           "failure (for CUPS, the server's message on standard error); 2 an option was\n"
           "missing or refused, nothing printed.\n";
}

}  // namespace loopcalc
