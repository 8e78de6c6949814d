#include "shell/command_line.h"

#include "shell/design_options.h"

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
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument == "--help" || argument == "-h") {
            result.action = CommandLine::Action::kHelp;
            return result;
        }
        if (argument == "--version") {
            result.action = CommandLine::Action::kVersion;
            return result;
        }
        if (argument == "--printer" || argument.starts_with("--printer=")) {
            std::string path;
            if (argument != "--printer") {
                path = argument.substr(std::string("--printer=").size());
            } else if (at + 1 < arguments.size() && !arguments[at + 1].starts_with("--")) {
                path = arguments[++at];
            }
            if (path.empty()) {
                result.action = CommandLine::Action::kUsageError;
                result.problem = "option --printer needs a path";
                return result;
            }
            result.printerPath = path;
            result.printerNamed = true;
            continue;
        }
        result.action = CommandLine::Action::kUsageError;
        result.problem = (argument.starts_with("-") ? "unknown option " : "unexpected argument ") +
                         CutForMessage(argument);
        return result;
    }
    return result;
}

const char* UsageText() {
    return "usage: loopcalc [--printer PRINTER]\n"
           "       loopcalc sheet --tube TEXT --allowance A --frequency F --aspect AR\n"
           "                      --mean MR --deviation DEV [--printer PRINTER]\n"
           "       loopcalc nec --tube MM --allowance A --frequency F --aspect AR\n"
           "                    --mean MR --deviation DEV [--sense rhcp|lhcp]\n"
           "                    [--span PERCENT] [--points N] [--output FILE]\n"
           "       loopcalc check --tube MM --allowance A --frequency F --aspect AR\n"
           "                      --mean MR --deviation DEV [--sense rhcp|lhcp] [--json]\n"
           "                      [--svg FILE] [--tune [ar|swr]] [...]\n"
           "       loopcalc template --tube MM --allowance A --frequency F --aspect AR\n"
           "                         --mean MR --deviation DEV [--mast MM]\n"
           "                         [--paper a4|letter|full] (--output FILE.pdf |\n"
           "                         --printer cups:[QUEUE])\n"
           "       loopcalc optimise --tube MM --allowance A --frequency F\n"
           "                         --aspect AR|LO:HI [--max-swr S] [--json] [...]\n"
           "       loopcalc --help | --version\n"
           "\n"
           "Interactive design calculator for a half-turn quadrifilar helix aerial built\n"
           "from copper tube and 90-degree elbows; it prints a one-page design sheet.\n"
           "\n"
           "  --printer PRINTER  where the design sheet goes: cups:QUEUE (or\n"
           "                     cups:QUEUE/INSTANCE) a CUPS print queue, cups: your default\n"
           "                     CUPS queue, or a printer device or file (default /dev/lp0,\n"
           "                     the first parallel port; a file is created if needed and\n"
           "                     appended to)\n"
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
           "                     (see loopcalc optimise --help)\n";
}

}  // namespace loopcalc
