// A file written whole or not at all: the bytes go to a new file beside it, which then takes
// its name, so that a reader never sees part of it and a failed write leaves the old one.
#pragma once

#include <string>
#include <string_view>

namespace loopcalc {

// The file at `path` holds `bytes`. A link, live or dangling, is followed to the file it names;
// a file replaced keeps its permissions, a new one gets those the umask gives. A device or a
// pipe (/dev/stdout) is written as it is, a FIFO only when a program is reading it; a folder
// or a write-protected file is refused. False with the reason (the system's words) when it
// could not be written, and then nothing is left behind. A signal that ends the program
// (SIGINT, SIGTERM, SIGHUP, and SIGXFSZ past the file size limit) while the new file is
// written, synced or renamed is held until the file is removed, the old one kept, and then
// ends the program as it would have.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& whyNot);

}  // namespace loopcalc
