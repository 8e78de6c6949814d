#include "platform/nec2c_output_size.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace loopcalc {

namespace {

// nec2c 1.3's output, fitted to our models (93 to 445 segments, 1 to 41 frequencies, 456 and
// 888 pattern points, free space and ground): the title and the tables of the structure, the
// lines of each segment in them, and at each frequency its heading and power budget, a
// current line for each segment and a pattern line for each point.
constexpr std::uintmax_t kFixedBytes = 5'000;
constexpr std::uintmax_t kBytesPerSegment = 204;
constexpr std::uintmax_t kBytesPerFrequency = 2'700;
constexpr std::uintmax_t kBytesPerSegmentAndFrequency = 100;
constexpr std::uintmax_t kBytesPerPatternPoint = 120;

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r,", at);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = line.find_first_of(" \t\r,", start);
        fields.push_back(line.substr(start, end - start));
        at = end == std::string_view::npos ? line.size() : end;
    }
    return fields;
}

// The whole number in the field, or 0.
std::uintmax_t Count(const std::vector<std::string_view>& fields, std::size_t index) {
    std::uintmax_t count = 0;
    if (index < fields.size()) {
        const std::string_view field = fields[index];
        std::from_chars(field.data(), field.data() + field.size(), count);
    }
    return count;
}

}  // namespace

std::uintmax_t ExpectedNec2cOutputBytes(std::string_view deck) {
    std::uintmax_t segments = 0;
    std::uintmax_t frequencies = 0;
    std::uintmax_t points = 0;
    while (!deck.empty()) {
        const std::size_t newline = deck.find('\n');
        const std::vector<std::string_view> fields = Fields(deck.substr(0, newline));
        deck = newline == std::string_view::npos ? std::string_view{} : deck.substr(newline + 1);
        if (fields.empty()) {
            continue;
        }
        const std::string_view card = fields.front();
        if (card == "GW" || card == "GA" || card == "GH") {
            segments += Count(fields, 2);
        } else if (card == "FR") {
            frequencies += Count(fields, 2);
        } else if (card == "RP") {
            points += Count(fields, 2) * Count(fields, 3);
        }
    }
    // Without an FR card nec2c runs at one frequency of its own.
    frequencies = std::max<std::uintmax_t>(frequencies, 1);
    return kFixedBytes + kBytesPerSegment * segments +
           frequencies * (kBytesPerFrequency + kBytesPerSegmentAndFrequency * segments +
                          kBytesPerPatternPoint * points);
}

}  // namespace loopcalc
