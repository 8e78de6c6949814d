// Text split as the tests read the program's output: into its lines, a line into its fields,
// and wrapped sentences joined again.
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

// The text with its line breaks and indents as single blanks, for sentences that wrap.
inline std::string Joined(const std::string& text) {
    std::istringstream words(text);
    std::string joined;
    for (std::string word; words >> word;) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    return joined;
}

}  // namespace test_support
