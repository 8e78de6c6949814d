// The program's bash completion, written from the command table and the options' declarations
// (`loopcalc --completion bash`; the build installs it as share/bash-completion/completions/
// loopcalc), so that it offers what the commands take and cannot drift from them: the command
// words, each command's options, the fixed values an option declares, file names where an
// option or the operand names a file, and nothing of its own after an option whose value is
// any text.
//
// Usage:
//   if (arguments.front() starts with "--completion") {
//       const OptionValues read = ReadOptions(arguments, CompletionOptions());
//       ...std::cout << BashCompletionScript();
//   }
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/option_reader.h"

namespace loopcalc {

// The program's own word asking for the script: `loopcalc --completion bash`, alone.
extern const OptionDeclaration kCompletionOption;
const CommandOptions& CompletionOptions();

// The fixed values an option takes as its declaration gives them: an optional value's words,
// or a value shown as lower-case words between bars ("rhcp|lhcp"); none for any other.
std::vector<std::string_view> ChoicesOf(const OptionDeclaration& option);

// Whether a value or an operand shown so ("FILE") is the name of a file.
bool NamesAFile(std::string_view valueName);

// The script: the function `_loopcalc` and the `complete` that binds it to loopcalc.
std::string BashCompletionScript();

}  // namespace loopcalc
