// What the command line asks for. With no argument the program runs interactively and prints
// to the system's default printer.
#pragma once

#include <string>
#include <vector>

namespace loopcalc {

struct CommandLine {
    enum class Action {
        kRun,
        kSheet,
        kNec,
        kCheck,
        kTemplate,
        kOptimise,
        kFit,
        kHelp,
        kVersion,
        kUsageError
    };
    Action action = Action::kRun;
    std::string printerPath;                     // empty: the system's default printer
    bool printerNamed = false;                   // the path came from --printer
    std::vector<std::string> sheetArguments;     // after the word "sheet"
    std::vector<std::string> necArguments;       // after the word "nec"
    std::vector<std::string> checkArguments;     // after the word "check"
    std::vector<std::string> templateArguments;  // after the word "template"
    std::vector<std::string> optimiseArguments;  // after "optimise" or "optimize"
    std::vector<std::string> fitArguments;       // after the word "fit"
    std::string problem;                         // for kUsageError: one line naming it
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text for --help and after a usage error.
std::string UsageText();

}  // namespace loopcalc
