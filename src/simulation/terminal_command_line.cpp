/*
 * Breaks a command into pieces at each " --" and fills lines with them greedily.
 */
#include "simulation/terminal_command_line.h"

#include <cstddef>

namespace loopcalc {

std::string TerminalCommandLine(const std::string& command, const std::string& indent) {
    constexpr std::size_t kRoom = 78;  // a line's text, then room for the backslash
    std::string text = indent;
    std::size_t lineStart = 0;
    std::size_t at = 0;
    while (at < command.size()) {
        // Searching from `at + 1` passes over the option that starts at `at`.
        std::size_t next = command.find(" --", at + 1);
        if (next == std::string::npos) {
            next = command.size();
        }
        const std::string piece = command.substr(at, next - at);
        // The first piece never breaks, so the command's name stays on the first line; the blank
        // dropped after a break is replaced by the indentation.
        if (at > 0 && text.size() - lineStart + piece.size() > kRoom) {
            text += " \\\n";
            lineStart = text.size();
            text += indent + "   " + piece.substr(1);
        } else {
            text += piece;
        }
        at = next;
    }
    return text;
}

}  // namespace loopcalc
