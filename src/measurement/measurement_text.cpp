/*
 * Splits a measurement's text into numbered lines and words, reads its numbers, and words the
 * problems found in it. MeaningfulLines comes first, and the line numbers it attaches are what
 * ProblemAtLine later prints. Lines and words are views into the caller's text, which must outlive
 * them. Problem lines pass names and quoted words through the console helpers before they are
 * shown.
 */
#include "measurement/measurement_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "console/message_text.h"

namespace loopcalc {

namespace {

// The carriage return counts as blank, so the lines of a CRLF file lose it in Trimmed.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::vector<MeasurementLine> MeaningfulLines(std::string_view text) {
    std::vector<MeasurementLine> lines;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank and comment lines are dropped, so the number is the one an editor
        // shows.
        ++number;
        line = Trimmed(line.substr(0, line.find('!')));
        if (!line.empty()) {
            lines.push_back({number, line});
        }
    }
    return lines;
}

std::vector<std::string_view> BlankSeparatedWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t position = 0;
    while (position < text.size()) {
        while (position < text.size() && IsBlank(text[position])) {
            ++position;
        }
        const std::size_t start = position;
        while (position < text.size() && !IsBlank(text[position])) {
            ++position;
        }
        if (position > start) {
            words.push_back(text.substr(start, position - start));
        }
    }
    return words;
}

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // tolower is undefined for a negative char, hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

bool ReadFiniteNumber(std::string_view word, double& value) {
    // from_chars takes no plus sign, which some writers put before a positive value.
    if (word.size() > 1 && word.front() == '+' && word[1] != '-' && word[1] != '+') {
        word.remove_prefix(1);
    }
    if (word.empty()) {
        return false;
    }
    const char* const end = word.data() + word.size();
    const std::from_chars_result result = std::from_chars(word.data(), end, value);
    // "1e999" fails on ec, "12x" on ptr, and "nan" or "inf", which from_chars accepts, on
    // isfinite. The value may have been overwritten even when the result is false.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

std::string MegahertzText(double frequencyMHz) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", frequencyMHz);
    std::string result = text;
    // A huge value is cut by the buffer before its point; without this test its whole-number zeros
    // would be erased. Otherwise "137.500000" becomes "137.5" and "134.000000" becomes "134".
    if (result.find('.') != std::string::npos) {
        result.erase(result.find_last_not_of('0') + 1);
        if (result.back() == '.') {
            result.pop_back();
        }
    }
    // A tiny negative value rounds to "-0.000000", which is stripped to "-0".
    return result == "-0" ? "0" : result;
}

std::string Enclosed(std::string_view open, std::string_view text, std::string_view close) {
    // Appended piece by piece: GCC 12 at -O3 takes "'" + std::string(view) for an overlapping
    // copy of any length and refuses it under -Werror=restrict.
    std::string result;
    const std::string echoed = EchoedValue(text);
    result.reserve(open.size() + echoed.size() + close.size());
    result.append(open).append(echoed).append(close);
    return result;
}

std::string ProblemAtLine(std::string_view name, std::size_t line, std::string_view what) {
    // A problem quotes the file's own words: no control character of theirs reaches the terminal.
    return EchoedValue(name) + ":" + std::to_string(line) + ": " + OnePlainLine(what);
}

std::string ProblemInFile(std::string_view name, std::string_view what) {
    return EchoedValue(name) + ": " + OnePlainLine(what);
}

}  // namespace loopcalc
