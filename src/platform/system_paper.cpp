/*
 * Looks for a paper name in the environment first and in a file second, passing the text from
 * either through the same parser.
 */
#include "platform/system_paper.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace loopcalc {

std::string PaperNameInConfiguration(std::string_view text) {
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        // Extraction skips leading blanks, so a line of spaces yields no word and an indented #
        // still marks a comment.
        if (!(words >> word) || word.starts_with('#')) {
            continue;
        }
        for (char& c : word) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return word;
    }
    return {};
}

SystemPaper SystemPaperSetting() {
    // A non-empty PAPERSIZE ends the search even when it holds only a comment: the name is then
    // empty and no file is read.
    if (const char* named = std::getenv("PAPERSIZE"); named != nullptr && *named != '\0') {
        return {PaperNameInConfiguration(named), "PAPERSIZE"};
    }
    const char* file = std::getenv("PAPERCONF");
    const std::string path = file != nullptr && *file != '\0' ? file : "/etc/papersize";
    std::ifstream configuration(path);
    // A file that cannot be opened reads as empty text, giving an empty name with the path still
    // reported.
    const std::string text{std::istreambuf_iterator<char>(configuration),
                           std::istreambuf_iterator<char>()};
    return {PaperNameInConfiguration(text), path};
}

}  // namespace loopcalc
