/*
 * Reduces the program's arguments to one CommandLine and builds the text its --help shows. Parsing
 * picks a set of options, lets ReadOptions apply it, then turns the outcome into a single action,
 * testing help and version first, then a problem, then completion, and otherwise leaving the
 * default kRun. The usage text is assembled from the command table and the same option tables, so
 * its lists follow what those tables declare.
 */
#include "shell/command_line.h"

#include <algorithm>

#include "shell/bash_completion.h"
#include "shell/command_table.h"
#include "shell/option_reader.h"
#include "shell/option_table.h"

namespace loopcalc {
namespace {

// Where a command's words begin on the lines of the program's --help.
constexpr std::size_t kSummaryColumn = 21;

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    // Asking for the completion script is a way of calling the program of its own, which takes
    // nothing else.
    const bool completion =
        !arguments.empty() && arguments.front().starts_with(kCompletionOption.name);
    // The set chosen here decides what counts as unknown: after a leading --completion even
    // --printer is refused, and --completion in any later place is refused too.
    const OptionValues read =
        ReadOptions(arguments, completion ? CompletionOptions() : ProgramOptions());
    // Tested before the problem, so a request for help or the version is answered even if the
    // reader also reports an error; help wins over version.
    if (read.help || read.version) {
        result.action = read.help ? CommandLine::Action::kHelp : CommandLine::Action::kVersion;
        return result;
    }
    if (!read.problem.empty()) {
        result.action = CommandLine::Action::kUsageError;
        result.problem = read.problem;
        return result;
    }
    if (completion) {
        result.action = CommandLine::Action::kCompletion;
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
    const std::string completionHead =
        "  " + std::string(kCompletionOption.name) + " " + std::string(kCompletionOption.valueName);
    std::vector<const CommandOptions*> everyCommandsOptions;
    std::string summaries;
    for (const Command& command : Commands()) {
        const CommandOptions& options = command.options();
        everyCommandsOptions.push_back(&options);
        text += SynopsisOf(options, "       ");
        std::string head = "  " + std::string(options.command);
        std::string_view summary = command.summary;
        // Each pass takes one line of the summary. For "ab\ncd", end is 2, then 3 to step over the
        // newline, leaving "cd"; there find gives npos, min makes it 2, and nothing remains.
        for (std::size_t end = 0; !summary.empty(); summary.remove_prefix(end)) {
            end = std::min(summary.find('\n'), summary.size());
            // The head must not exceed kSummaryColumn, or the unsigned subtraction wraps to a huge
            // count. "  optimise" has 10 characters and gets 11 spaces; later lines have an empty
            // head and get all 21.
            summaries += head + std::string(kSummaryColumn - head.size(), ' ') +
                         std::string(summary.substr(0, end)) + "\n";
            head.clear();
            end += end < summary.size() ? 1 : 0;
        }
    }
    return text + SynopsisOf(CompletionOptions(), "       ") +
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
           "                     /dev/lp0-3 and /dev/usb/lp0-3 that exists\n" +
           completionHead + std::string(kSummaryColumn - completionHead.size(), ' ') +
           std::string(kCompletionOption.help) + "\n" + summaries +
           "\n"
           "The commands' options, each read the same way by every command that takes it\n"
           "(--name VALUE or --name=VALUE; -- ends the options):\n" +
           OptionHelpOf(everyCommandsOptions);
}

}  // namespace loopcalc
