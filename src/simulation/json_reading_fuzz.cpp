// Random texts into the JSON reader. A text is either read, to a value that keeps the reader's
// promises (at most 64 levels, no key twice in an object, numbers as JSON writes them, strings
// of whole UTF-8 characters), or refused with one line that says where.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "simulation/json_reading.h"

namespace loopcalc {
namespace {

// Stated apart from the reader's own limit, so a change of depth has to be made in both.
constexpr int kMostLevels = 64;

// Aborts where assert would vanish under NDEBUG; libFuzzer takes the abort as a crash and reports
// the input that caused it.
void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "json reading fuzz: %s\n", what);
        std::abort();
    }
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// RFC 8259's number: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
bool JsonNumberText(std::string_view text) {
    std::size_t at = 0;
    // Moves past a run of digits and says whether there was at least one, which the grammar
    // demands after a point and after an exponent.
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < text.size() && Digit(text[at])) {
            ++at;
        }
        return at > from;
    };
    if (at < text.size() && text[at] == '-') {
        ++at;
    }
    // After a leading zero no more digits are taken, so "01" stops at the 1 and fails the
    // comparison with the size at the end.
    if (at < text.size() && text[at] == '0') {
        ++at;
    } else if (!digits()) {
        return false;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (!digits()) {
            return false;
        }
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        if (!digits()) {
            return false;
        }
    }
    return at == text.size();
}

// Whole characters of UTF-8, none of them a surrogate or past U+10FFFF.
bool WholeUtf8(std::string_view text) {
    // The step is made at the foot of the loop, by the length of the character just checked, so
    // each pass starts on a lead byte.
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // Decoded here independently of the reader's own check, so that a mistake in one shows up
        // against the other. A continuation byte such as 0x80 fits none of the patterns and gives
        // 0.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || at + length > text.size()) {
            return false;
        }
        std::uint32_t code = length == 1 ? lead : lead & (0x7FU >> length);
        for (std::size_t next = 1; next < length; ++next) {
            const auto byte = static_cast<unsigned char>(text[at + next]);
            if ((byte >> 6) != 0x2) {
                return false;
            }
            code = (code << 6) | (byte & 0x3FU);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // The length is known to be 1 to 4 here. ED A0 80 has the right shape but decodes to
        // 0xD800, a surrogate, and is refused by this line.
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        at += length;
    }
    return true;
}

// Walks the tree depth first. The level counts the value itself, so the root is 1 where the
// reader's depth is 0, and the deepest value the reader allows, at depth 63, is level 64 here.
void RequireKeepsItsPromises(const json::Value& value, int level) {
    Require(level <= kMostLevels, "a value nested deeper than 64 levels");
    switch (value.kind) {
        case json::Value::Kind::kNumber:
            Require(JsonNumberText(value.text), "a number whose text JSON does not write");
            break;
        case json::Value::Kind::kString:
            Require(WholeUtf8(value.text), "a string that is not whole UTF-8");
            break;
        case json::Value::Kind::kArray:
            for (const json::Value& item : value.items) {
                RequireKeepsItsPromises(item, level + 1);
            }
            break;
        case json::Value::Kind::kObject: {
            std::set<std::string> keys;
            for (const json::Value::Field& field : value.members) {
                Require(WholeUtf8(field.key), "a key that is not whole UTF-8");
                Require(keys.insert(field.key).second, "a key twice in one object");
                // The addresses are compared, not the contents: Member gives the first match, so
                // it must be this very field once the line above has ruled out an equal key before
                // it.
                Require(value.Member(field.key) == &field.value, "a member not found by its key");
                RequireKeepsItsPromises(field.value, level + 1);
            }
            break;
        }
        // Neither kind holds text, items or members that need a check.
        case json::Value::Kind::kNull:
        case json::Value::Kind::kBoolean:
            break;
    }
}

}  // namespace
}  // namespace loopcalc

// libFuzzer calls this once for each input. The view takes its length from size, so zero bytes
// inside the data belong to the text and do not end it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace loopcalc;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = json::ReadJson(text);
    if (const std::string* problem = std::get_if<std::string>(&read)) {
        Require(!problem->empty() && problem->find('\n') == std::string::npos,
                "a refusal that is not one line");
        // rfind with position 0 can match at the start alone, so this is a test for the prefix.
        Require(problem->rfind("line ", 0) == 0, "a refusal that does not say where");
        return 0;
    }
    RequireKeepsItsPromises(std::get<json::Value>(read), 1);
    return 0;
}
