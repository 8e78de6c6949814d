// The program's commands, each registered once: its word and options (its CommandOptions), the
// words the program's --help says of it, and what runs it.
//
// Usage:
//   if (const Command* command = CommandNamed(arguments.front())) {
//       return command->run(rest, {std::cout, std::cerr, errorsIsATerminal});
//   }
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/option_reader.h"

namespace loopcalc {

// Where a command writes, whether its error stream is a terminal (for its progress) and
// whether its output is (where binary output has no place).
struct CommandStreams {
    std::ostream& out;
    std::ostream& errors;
    bool errorsIsATerminal = false;
    bool outIsATerminal = false;
};

struct Command {
    const CommandOptions& (*options)();  // its word is options().command
    std::string_view otherSpelling;      // a second word for it ("optimize"); empty: none
    std::string_view summary;            // the program's --help on it, lines of 58 columns
    std::string (*usage)();              // its own --help
    int (*run)(const std::vector<std::string>& arguments, const CommandStreams& streams);
};

// Every command, in the order the program's --help shows them.
std::span<const Command> Commands();

// The command `word` names, or nullptr.
const Command* CommandNamed(std::string_view word);

}  // namespace loopcalc
