// What the program's own word asks for, when the first argument names no command (see
// command_table.h). With no argument the program runs interactively and prints to the
// system's default printer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace loopcalc {

struct CommandLine {
    // kCompletion: the bash completion script (`--completion bash`, alone).
    enum class Action { kRun, kHelp, kVersion, kUsageError, kCompletion };
    Action action = Action::kRun;
    std::string printerPath;    // empty: the system's default printer
    bool printerNamed = false;  // the path came from --printer
    std::string problem;        // for kUsageError: one line naming it
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text for --help.
std::string UsageText();

// The line a usage error of the program's own word ends with, after the problem.
inline constexpr std::string_view kTryHelp = "Try 'loopcalc --help'.";

}  // namespace loopcalc
