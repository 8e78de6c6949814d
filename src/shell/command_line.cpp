#include "shell/command_line.h"

#include "shell/option_reader.h"
#include "shell/option_table.h"

namespace loopcalc {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    if (!arguments.empty() && arguments.front() == "sheet") {
        result.action = CommandLine::Action::kSheet;
        result.sheetArguments.assign(arguments.begin() + 1, arguments.end());
        return result;
    }
    if (!arguments.empty() && arguments.front() == "nec") {
        result.action = CommandLine::Action::kNec;
        result.necArguments.assign(arguments.begin() + 1, arguments.end());
        return result;
    }
    if (!arguments.empty() && arguments.front() == "check") {
        result.action = CommandLine::Action::kCheck;
        result.checkArguments.assign(arguments.begin() + 1, arguments.end());
        return result;
    }
    if (!arguments.empty() && arguments.front() == "template") {
        result.action = CommandLine::Action::kTemplate;
        result.templateArguments.assign(arguments.begin() + 1, arguments.end());
        return result;
    }
    if (!arguments.empty() &&
        (arguments.front() == "optimise" || arguments.front() == "optimize")) {
        result.action = CommandLine::Action::kOptimise;
        result.optimiseArguments.assign(arguments.begin() + 1, arguments.end());
        return result;
    }
    if (!arguments.empty() && arguments.front() == "fit") {
        result.action = CommandLine::Action::kFit;
        result.fitArguments.assign(arguments.begin() + 1, arguments.end());
        return result;
    }
    const OptionValues read = ReadOptions(arguments, ProgramOptions());
    if (read.help || read.version) {
        result.action = read.help ? CommandLine::Action::kHelp : CommandLine::Action::kVersion;
        return result;
    }
    if (!read.problem.empty()) {
        result.action = CommandLine::Action::kUsageError;
        result.problem = read.problem;
        return result;
    }
    if (const std::optional<std::string> printer = read.Value(kPrinterOption.name)) {
        result.printerPath = *printer;
        result.printerNamed = true;
    }
    return result;
}

std::string UsageText() {
    std::string text = SynopsisOf(ProgramOptions(), "usage: ");
    for (const CommandOptions* command : EveryCommandsOptions()) {
        text += SynopsisOf(*command, "       ");
    }
    return text +
           "       loopcalc [COMMAND] --help | --version\n"
           "\n"
           "Interactive design calculator for a half-turn quadrifilar helix aerial built\n"
           "from copper tube and 90-degree elbows; it prints a one-page design sheet.\n"
           "\n"
           "  --printer PRINTER  where the design sheet goes: cups:QUEUE (or\n"
           "                     cups:QUEUE/INSTANCE) a CUPS print queue, cups: your default\n"
           "                     CUPS queue, or a printer device or file (a file is created\n"
           "                     if needed and appended to); default: where lp prints\n"
           "                     (LPDEST, PRINTER, the CUPS default), else the first of\n"
           "                     /dev/lp0-3 and /dev/usb/lp0-3 that exists\n"
           "  sheet              print the design sheet for the given values without the\n"
           "                     screens (see loopcalc sheet --help)\n"
           "  nec                write the NEC-2 model of the aerial for nec2c and other\n"
           "                     NEC-2 programs (see loopcalc nec --help)\n"
           "  check              simulate the design with nec2c: match, circular\n"
           "                     polarisation and its hand, how far off frequency\n"
           "                     (see loopcalc check --help)\n"
           "  template           the builder's 1:1 bending and drilling templates as a PDF\n"
           "                     (see loopcalc template --help)\n"
           "  optimise           search the mean ratio and deviation with nec2c for the best\n"
           "                     circularity under an SWR limit\n"
           "                     (see loopcalc optimise --help)\n"
           "  fit                read an analyser's sweep of the built aerial: how much\n"
           "                     each loop is off, what to cut, and the values to rebuild\n"
           "                     with (see loopcalc fit --help)\n"
           "\n"
           "The commands' options, each read the same way by every command that takes it\n"
           "(--name VALUE or --name=VALUE; -- ends the options):\n" +
           OptionHelpOf(EveryCommandsOptions());
}

}  // namespace loopcalc
