// Text split as the tests read the program's output: into its lines, and a line into its fields.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// The lines, without their line ends; no empty line after the last line end.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The fields of a line, as separated by blanks.
inline std::vector<std::string> Fields(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> fields;
    for (std::string field; stream >> field;) {
        fields.push_back(field);
    }
    return fields;
}

}  // namespace test_support
