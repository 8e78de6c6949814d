/*
 * Checks the line breaking at its exact limit, on a long command and on an option wider than a
 * line. Options of a chosen length make the column sums plain, and the long command is put
 * together again from its lines to show that no word is lost.
 */
#include "simulation/terminal_command_line.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <vector>

namespace loopcalc {
namespace {

// An option of `length` characters with its leading blank: " --aaa...".
std::string Option(std::size_t length) {
    // `length` counts the blank and both dashes, so it must be at least 3.
    return " --" + std::string(length - 3, 'a');
}

TEST(TerminalCommandLineTest, AShortCommandStaysOnOneLineAfterTheIndent) {
    EXPECT_EQ(TerminalCommandLine("loopcalc sheet --tube 22 --allowance 13.5", "  "),
              "  loopcalc sheet --tube 22 --allowance 13.5");
    EXPECT_EQ(TerminalCommandLine("loopcalc sheet", ""), "loopcalc sheet");
}

TEST(TerminalCommandLineTest, ALineOf78ColumnsFitsAndOneMoreBreaksBeforeTheOption) {
    const std::string start = "cmd" + Option(20) + Option(20) + Option(20);  // 63 columns
    // 2 + 63 + 13 is 78 and fits; 14 makes 79 and breaks. Without the indent the limit moves to
    // 15, as 63 + 15 is 78.
    EXPECT_EQ(TerminalCommandLine(start + Option(13), "  "), "  " + start + Option(13));
    EXPECT_EQ(TerminalCommandLine(start + Option(14), "  "),
              "  " + start + " \\\n" + "     " + Option(14).substr(1));
    EXPECT_EQ(TerminalCommandLine(start + Option(15), ""), start + Option(15));
    EXPECT_EQ(TerminalCommandLine(start + Option(16), ""),
              start + " \\\n" + "   " + Option(16).substr(1));
}

TEST(TerminalCommandLineTest, EveryLineEndsWithinTheTerminalAndTheWordsAreKept) {
    std::string command = "loopcalc check";
    for (int option = 0; option < 12; ++option) {
        command += " --option" + std::to_string(option) + " 12.345";
    }
    std::istringstream text(TerminalCommandLine(command, "  "));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    ASSERT_GT(lines.size(), 2U);
    std::string joined;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string& line = lines[index];
        EXPECT_LE(line.size(), 80U) << line;
        const bool last = index + 1 == lines.size();
        // Leaves out the blank and backslash that end each line but the last.
        const std::size_t end = last ? line.size() : line.size() - 2;
        if (!last) {
            EXPECT_EQ(line.substr(end), " \\") << line;
        }
        EXPECT_EQ(line.substr(0, index == 0 ? 2 : 5), index == 0 ? "  " : "     ") << line;
        const std::size_t first = line.find_first_not_of(' ');
        // Puts back the one blank that the break and indentation replaced.
        joined += (index == 0 ? "" : " ") + line.substr(first, end - first);
    }
    EXPECT_EQ(joined, command);
}

TEST(TerminalCommandLineTest, AnOptionTooLongForAnyLineStandsAloneOnItsOwn) {
    const std::string command = "cmd" + Option(100) + Option(10);
    EXPECT_EQ(TerminalCommandLine(command, ""),
              "cmd \\\n   " + Option(100).substr(1) + " \\\n   " + Option(10).substr(1));
}

}  // namespace
}  // namespace loopcalc
