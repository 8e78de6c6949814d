// The program entry: reads the command line, wires the terminal and the printer port into
// the console model and the printer channel, and runs the main sequence.
#include <unistd.h>

#include <chrono>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/printer_channel.h"
#include "console/program_exit.h"
#include "console/run_time_error_report.h"
#include "design/design_parameters.h"
#include "platform/terminal.h"
#include "shell/bash_completion.h"
#include "shell/command_line.h"
#include "shell/command_table.h"
#include "shell/error_trap.h"
#include "shell/main_sequence.h"
#include "shell/option_answer.h"
#include "shell/prefixed_lines.h"
#include "shell/printer_choice.h"

namespace loopcalc {
namespace {

// Long enough for a print server on this machine or the local network; one that takes longer
// is left to the error trap, as a printer that is off line.
constexpr std::chrono::milliseconds kQueueLookUpTimeout{1'000};

int RunInteractive(const CommandLine& commandLine) {
    std::string printerPath = commandLine.printerPath;
    if (!commandLine.printerNamed) {
        const DefaultPrinter chosen = SystemDefaultPrinter(kQueueLookUpTimeout);
        if (!chosen.refusal.empty()) {
            std::cerr << "loopcalc: " << chosen.refusal << '\n';
            return 2;
        }
        printerPath = chosen.printer;
    }
    // A queue that does not exist, or a device that cannot be opened, is refused before any
    // value is typed in for it; one that fails later is the error trap's.
    for (const std::string& refusal :
         {MissingCupsQueue(printerPath, kQueueLookUpTimeout),
          UnusablePrinterDevice(printerPath, commandLine.printerNamed)}) {
        if (!refusal.empty()) {
            std::cerr << CommandPrefix("") << refusal << '\n';
            return 2;
        }
    }
    std::string whyNot;
    std::unique_ptr<Terminal> terminal;
    try {
        terminal = Terminal::Open(whyNot);
    } catch (const ProgramExit& exit) {  // the terminal went away while it was set up
        return exit.exitStatus;
    }
    if (!terminal) {
        std::cerr << CommandPrefix("") << whyNot << '\n';
        return 2;
    }
    // The spooler's notices have no place on the screen: its failures reach the error trap.
    const std::unique_ptr<PrinterPort> port =
        MakePrinterPort(printerPath, commandLine.printerNamed, nullptr);
    PrinterChannel printer(*port);
    Console console(*terminal, *terminal);
    ErrorTrap trap(console);
    DesignParameters parameters;
    int exitStatus = 0;
    try {
        try {
            RunMainSequence(console, parameters, printer, trap);
            printer.Close();
        } catch (const ProgramTermination& termination) {
            printer.Close();  // before the ending waits for its key
            exitStatus = termination.exitStatus;
            FinishAfterFailure(console);
        }
        console.Flush();
        terminal->Close();
    } catch (const ProgramExit& exit) {  // the device closes the printer as it goes
        exitStatus = exit.exitStatus;
    } catch (const std::exception& failure) {
        // Not a run-time error of the program's own: give the terminal back before saying so.
        terminal->Close();
        std::cerr << CommandPrefix("") << failure.what() << '\n';
        exitStatus = 1;
    }
    return exitStatus;
}

}  // namespace
}  // namespace loopcalc

int main(int argc, char** argv) {
    using loopcalc::CommandLine;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const loopcalc::Command* command =
            arguments.empty() ? nullptr : loopcalc::CommandNamed(arguments.front())) {
        return command->run({arguments.begin() + 1, arguments.end()},
                            {std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1});
    }
    const CommandLine commandLine = loopcalc::ParseCommandLine(arguments);
    switch (commandLine.action) {
        case CommandLine::Action::kHelp:
            std::cout << loopcalc::UsageText();
            return loopcalc::Flushed(std::cout, std::cerr, "");
        case CommandLine::Action::kVersion:
            std::cout << loopcalc::VersionLine();
            return loopcalc::Flushed(std::cout, std::cerr, "");
        case CommandLine::Action::kCompletion:
            std::cout << loopcalc::BashCompletionScript();
            return loopcalc::Flushed(std::cout, std::cerr, "");
        case CommandLine::Action::kUsageError:
            std::cerr << loopcalc::CommandPrefix("") << commandLine.problem << ". "
                      << loopcalc::kTryHelp << '\n';
            return 2;
        case CommandLine::Action::kRun:
            break;
    }
    return loopcalc::RunInteractive(commandLine);
}
