// Finding the program a name stands for, as execvp would, and saying why one of that name
// cannot be run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace loopcalc {

// What execvp searches when PATH is not set at all.
inline constexpr std::string_view kDefaultSearchPath = "/bin:/usr/bin";

// Where a program name leads, as execvp would find it: a name with a slash is taken as it
// is, any other is looked up in the colon-separated search path (empty entries are skipped,
// so the current folder never counts). Only executable regular files count.
std::optional<std::filesystem::path> FindProgram(std::string_view name,
                                                 std::string_view searchPath);

// When FindProgram finds nothing: why the first file of that name it passed over cannot be
// run ("/usr/bin/tool is not executable", "... is a folder", "... is a link to nothing"), or
// nothing when there is no file of that name at all.
std::optional<std::string> UnrunnableProgram(std::string_view name, std::string_view searchPath);

}  // namespace loopcalc
