/*
 * Keeps one table that ties each command's options, its help texts and the function that runs it
 * together. Commands() hands the table out in help order, and CommandNamed() searches the same
 * table, so a command added there is both listed and found. Each entry's lambda turns the common
 * call of arguments and streams into the call its own command takes, passing on just the streams
 * that command uses. The commands that simulate also get an engine made for that one run.
 */
#include "shell/command_table.h"

#include <algorithm>

#include "platform/nec2c_engine.h"
#include "shell/check_command.h"
#include "shell/fit_command.h"
#include "shell/nec_command.h"
#include "shell/optimise_command.h"
#include "shell/option_table.h"
#include "shell/sheet_command.h"
#include "shell/template_command.h"

namespace loopcalc {

// The table is a static local: it is built on the first call, and the span stays valid afterwards,
// as do the pointers CommandNamed() gives into it.
std::span<const Command> Commands() {
    static const Command commands[] = {
        {&SheetOptions, "",
         "print the design sheet for the given values without the\n"
         "screens (see loopcalc sheet --help)",
         &SheetUsageText,
         [](const std::vector<std::string>& arguments, const CommandStreams& streams) {
             return RunSheetCommand(arguments, streams.errors);
         }},
        {&NecOptions, "",
         "write the NEC-2 model of the aerial for nec2c and other\n"
         "NEC-2 programs (see loopcalc nec --help)",
         &NecUsageText,
         [](const std::vector<std::string>& arguments, const CommandStreams& streams) {
             return RunNecCommand(arguments, streams.out, streams.errors);
         }},
        {&CheckOptions, "",
         "simulate the design with nec2c: match, circular\n"
         "polarisation and its hand, how far off frequency\n"
         "(see loopcalc check --help)",
         &CheckUsageText,
         [](const std::vector<std::string>& arguments, const CommandStreams& streams) {
             // Made inside the lambda, so listing or looking up commands builds no engine; it
             // lives on the stack until the run returns.
             Nec2cEngine engine;
             return RunCheckCommand(arguments, engine, streams.out, streams.errors,
                                    streams.errorsIsATerminal);
         }},
        {&TemplateOptions, "",
         "the builder's 1:1 bending and drilling templates as a PDF\n"
         "(see loopcalc template --help)",
         &TemplateUsageText,
         [](const std::vector<std::string>& arguments, const CommandStreams& streams) {
             // This command is told whether output is a terminal but is not handed the output
             // stream itself.
             return RunTemplateCommand(arguments, streams.errors, streams.outIsATerminal);
         }},
        {&OptimiseOptions, "optimize",
         "search the mean ratio and deviation with nec2c for the best\n"
         "circularity under an SWR limit\n"
         "(see loopcalc optimise --help)",
         &OptimiseUsageText,
         [](const std::vector<std::string>& arguments, const CommandStreams& streams) {
             Nec2cEngine engine;
             return RunOptimiseCommand(arguments, engine, streams.out, streams.errors,
                                       streams.errorsIsATerminal);
         }},
        {&FitOptions, "",
         "read an analyser's sweep of the built aerial: how much\n"
         "each loop is off, what to cut, and the values to rebuild\n"
         "with (see loopcalc fit --help)",
         &FitUsageText,
         [](const std::vector<std::string>& arguments, const CommandStreams& streams) {
             Nec2cEngine engine;
             return RunFitCommand(arguments, engine, streams.out, streams.errors,
                                  streams.errorsIsATerminal);
         }},
    };
    return commands;
}

const Command* CommandNamed(std::string_view word) {
    const std::span<const Command> commands = Commands();
    const auto found = std::find_if(commands.begin(), commands.end(), [&](const Command& command) {
        // The empty word has to be ruled out first: most entries have an empty otherSpelling, so
        // "" would otherwise match the first of them.
        return !word.empty() &&
               (command.options().command == word || command.otherSpelling == word);
    });
    return found == commands.end() ? nullptr : &*found;
}

}  // namespace loopcalc
