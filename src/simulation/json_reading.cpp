/*
 * Turns a JSON text into a tree of values by recursive descent, in one pass from left to right.
 * ReadJson builds a Reader over the text and calls Document; from there Any picks a routine by a
 * value's first character, and objects and arrays call Any again one level deeper. The routines
 * share the cursor at_ and start with it on the first character of what they read. A fault throws
 * a Failure holding the cursor's offset, so no routine returns an error, and ReadJson has Where
 * turn that offset into a line and a column.
 */
#include "simulation/json_reading.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace loopcalc::json {
namespace {

// Any recurses once a level, so this also bounds the stack that a long run of '[' can take. The
// message in Any spells out the 64, so the two change together.
constexpr int kDeepest = 64;

// The length of the whole UTF-8 character that starts at `at` (shortest form, no surrogate,
// at most U+10FFFF), or 0 where none does.
std::size_t Utf8CharacterAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xE0) == 0xC0 ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    // The shifted mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    std::uint32_t code = length == 1 ? lead : lead & (0x7FU >> length);
    for (std::size_t next = 1; next < length; ++next) {
        const auto byte = static_cast<unsigned char>(text[at + next]);
        if ((byte & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte & 0x3FU);
    }
    // The least code for each length, indexed by the length, refuses overlong forms: C0 AF decodes
    // to 0x2F, below 0x80, so the result is 0.
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool whole =
        code >= kLeast[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return whole ? length : 0;
}

struct Failure {
    std::size_t at;
    std::string what;
};

// One Reader reads one text once: the cursor starts at 0 and Document does not rewind it. The text
// is viewed, not copied, so it must outlive the Reader.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    Value Document() {
        if (text_.starts_with("\xEF\xBB\xBF")) {
            at_ = 3;
        }
        Value value = Any(0);
        Blanks();
        if (at_ < text_.size()) {
            Fail("text after the value");
        }
        return value;
    }

  private:
    // The position reported is wherever the cursor stands, so a caller that has already read past
    // the fault moves it back first.
    [[noreturn]] void Fail(std::string what) const { throw Failure{at_, std::move(what)}; }

    void Blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    // The cursor moves on a match alone, so optional characters can be tried one after another, as
    // Number does with 'e' and 'E'.
    bool Next(char wanted) {
        if (at_ < text_.size() && text_[at_] == wanted) {
            ++at_;
            return true;
        }
        return false;
    }

    // substr stops at the end of the text, so a cut-off "tru" merely compares unequal. What
    // follows the word is left to the caller: "truex" fails there as text after the value.
    void Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) {
            Fail("not a value");
        }
        at_ += word.size();
    }

    Value Any(int depth) {
        // The depth is the number of containers around this value. 64 nested empty arrays use
        // depths 0 to 63 and are read; a number inside the innermost would be at 64 and is
        // refused.
        if (depth >= kDeepest) {
            Fail("nested more than 64 deep");
        }
        Blanks();
        if (at_ >= text_.size()) {
            Fail("the text ends where a value should be");
        }
        Value value;
        switch (text_[at_]) {
            case '{':
                value.kind = Value::Kind::kObject;
                Members(value, depth);
                return value;
            case '[':
                value.kind = Value::Kind::kArray;
                Items(value, depth);
                return value;
            case '"':
                value.kind = Value::Kind::kString;
                value.text = String();
                return value;
            case 't':
                Word("true");
                value.kind = Value::Kind::kBoolean;
                value.boolean = true;
                return value;
            case 'f':
                Word("false");
                value.kind = Value::Kind::kBoolean;
                return value;
            case 'n':
                Word("null");
                return value;
            // Whatever starts no other kind of value lands here too; Number refuses it with "not a
            // value" when it finds no digit.
            default:
                value.kind = Value::Kind::kNumber;
                value.text = Number();
                return value;
        }
    }

    // The empty object is settled before the loop, since each pass demands a key. That is also
    // what refuses a trailing comma: after it the next pass finds '}' where a quote should be.
    void Members(Value& object, int depth) {
        ++at_;
        Blanks();
        if (Next('}')) {
            return;
        }
        std::set<std::string, std::less<>> keys;
        do {
            Blanks();
            if (at_ >= text_.size() || text_[at_] != '"') {
                Fail("a key in double quotes expected");
            }
            const std::size_t keyAt = at_;
            std::string key = String();
            if (!keys.insert(key).second) {
                at_ = keyAt;
                Fail("the key \"" + key + "\" twice in one object");
            }
            Blanks();
            if (!Next(':')) {
                Fail("':' expected after a key");
            }
            Value member = Any(depth + 1);
            object.members.push_back({std::move(key), std::move(member)});
            Blanks();
        } while (Next(','));
        if (!Next('}')) {
            Fail("',' or '}' expected");
        }
    }

    // As in Members, the empty case comes first; after a comma Any must find a value, so "[1,]"
    // fails at the ']'.
    void Items(Value& array, int depth) {
        ++at_;
        Blanks();
        if (Next(']')) {
            return;
        }
        do {
            array.items.push_back(Any(depth + 1));
            Blanks();
        } while (Next(','));
        if (!Next(']')) {
            Fail("',' or ']' expected");
        }
    }

    bool Digit() const { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; }

    void Digits() {
        if (!Digit()) {
            Fail("a digit expected");
        }
        while (Digit()) {
            ++at_;
        }
    }

    // Only the grammar is checked while the cursor moves; the characters passed over are returned
    // unconverted, so no digit is rounded or lost.
    std::string Number() {
        const std::size_t start = at_;
        Next('-');
        if (!Digit()) {
            Fail("not a value");
        }
        // A leading zero ends the whole part. "01" yields "0", and the caller then meets the 1
        // where it wants a comma or an end.
        if (!Next('0')) {
            Digits();
        }
        if (Next('.')) {
            Digits();
        }
        if (Next('e') || Next('E')) {
            // At most one sign is taken, so "1e+-5" fails in Digits.
            if (!Next('+')) {
                Next('-');
            }
            Digits();
        }
        return std::string(text_.substr(start, at_ - start));
    }

    unsigned Hex4() {
        unsigned code = 0;
        // The cursor advances with each digit accepted, so a failure points at the first bad
        // character. The end of the text reads as '\0', which is no hexadecimal digit.
        for (int index = 0; index < 4; ++index, ++at_) {
            const char c = at_ < text_.size() ? text_[at_] : '\0';
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                Fail("four hexadecimal digits expected after \\u");
            }
            code = code * 16 + static_cast<unsigned>(digit);
        }
        return code;
    }

    // Appends the code in its shortest UTF-8 form: 0xE9 becomes C3 A9. Escaped hands over no lone
    // surrogate, so the output stays valid.
    static void Utf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::uint32_t Escaped() {
        std::uint32_t code = Hex4();
        if (code >= 0xDC00 && code <= 0xDFFF) {
            Fail("a low surrogate without its high one");
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (!(Next('\\') && Next('u'))) {
                Fail("a high surrogate without its low one");
            }
            const std::uint32_t low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) {
                Fail("a high surrogate without its low one");
            }
            // Each surrogate carries ten bits. For D83D DE00: 0x3D << 10 is 0xF400, plus 0x200 and
            // 0x10000 gives 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        return code;
    }

    // Serves keys and string values alike: it starts on the opening quote and returns with the
    // cursor past the closing one.
    std::string String() {
        ++at_;
        std::string out;
        while (true) {
            if (at_ >= text_.size()) {
                Fail("a string does not end");
            }
            const char c = text_[at_++];
            if (c == '"') {
                return out;
            }
            // Where char is signed, bytes from 0x80 up would be negative and pass for control
            // characters without the cast.
            if (static_cast<unsigned char>(c) < 0x20) {
                --at_;
                Fail("a control character in a string");
            }
            if (static_cast<unsigned char>(c) >= 0x80) {
                // Stepping back to the lead byte lets the whole character be checked at once and
                // makes a failure point at its start.
                const std::size_t length = Utf8CharacterAt(text_, --at_);
                if (length == 0) {
                    Fail("a byte that is not UTF-8 in a string");
                }
                out.append(text_.substr(at_, length));
                at_ += length;
                continue;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            const char escape = at_ < text_.size() ? text_[at_++] : '\0';
            // The two strings are matched by position: 'n' is at index 5 of the first, and index 5
            // of the second is the line feed.
            constexpr std::string_view kFrom = "\"\\/bfnrt";
            constexpr std::string_view kTo = "\"\\/\b\f\n\r\t";
            if (const std::size_t which = kFrom.find(escape); which != std::string_view::npos) {
                out += kTo[which];
            } else if (escape == 'u') {
                Utf8(out, Escaped());
            } else {
                --at_;
                Fail("an unknown escape in a string");
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Columns count bytes, not characters, so an é earlier on the line adds two. An offset just after
// a line feed gives column 1 of the next line.
std::string Where(std::string_view text, std::size_t at) {
    const std::string_view before = text.substr(0, std::min(at, text.size()));
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = at - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

// Searches in order of writing, so the cost grows with the number of members. The pointer leads
// into this value and is good only while its members stay in place.
const Value* Value::Member(std::string_view key) const {
    for (const auto& [name, value] : members) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

std::variant<Value, std::string> ReadJson(std::string_view text) {
    // Only Failure becomes a message; other exceptions, such as a failed allocation, pass on to
    // the caller.
    try {
        return Reader(text).Document();
    } catch (const Failure& failure) {
        return Where(text, failure.at) + ": " + failure.what;
    }
}

}  // namespace loopcalc::json
