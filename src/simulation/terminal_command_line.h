// A command line laid out for a terminal of 80 columns.
#pragma once

#include <string>

namespace loopcalc {

// The command after `indent`, broken before an option where a line would pass 80 columns: each
// break a backslash and a newline, the next line indented three more, so that it can still be
// pasted as it stands.
std::string TerminalCommandLine(const std::string& command, const std::string& indent);

}  // namespace loopcalc
