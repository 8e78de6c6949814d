// What a command answers to --help and --version, and how it tells that its standard output
// or an output file could not be written (a full disk, a closed pipe).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "shell/option_reader.h"

namespace loopcalc {

// "loopcalc 1.3.0", the line of --version.
std::string VersionLine();

// "cannot write standard output: No space left on device": the system's reason where the
// stream is the program's standard output (see DescriptorOutput), else the words alone.
std::string CannotWriteStandardOutput(const std::ostream& out);

// Flushes `out`: 0 when all written to it reached it; 1 when not, with the line of
// CannotWriteStandardOutput on `errors`, a command's stream whose lines carry its prefix (see
// PrefixedLines).
int Flushed(std::ostream& out, std::ostream& errors);
// The same on a stream without the prefix: the line begins with CommandPrefix(command).
int Flushed(std::ostream& out, std::ostream& errors, std::string_view command);

// Replaces the file at `path` whole with `bytes`, or leaves whatever was there as it was: true
// when done; when not, "cannot write WHATPATH: why" on the command's `errors`, WHAT naming the
// output ("the picture to ") or empty for the command's one output.
bool WrittenToFile(const std::string& path, std::string_view bytes, std::string_view what,
                   std::ostream& errors);
// The same on a stream without the prefix: the line begins with CommandPrefix(command).
bool WrittenToFile(const std::string& path, std::string_view bytes, std::string_view command,
                   std::string_view what, std::ostream& errors);

// For `read.help` the usage text, for `read.version` the version line, written and flushed
// (a failure on the command's `errors`).
int AnswerHelpOrVersion(const OptionValues& read, const std::string& usage, std::ostream& out,
                        std::ostream& errors);

}  // namespace loopcalc
