// A strict reading of JSON text as RFC 8259 defines it, for the tests of the commands' JSON:
// no .5, no 5., no leading zeros, no nan or inf, no trailing commas, one value and nothing after
// it but blanks. Not a parser of values: it says where the text first leaves the grammar.
#pragma once

#include <cctype>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace loopcalc::testing {

// Values that a writer of JSON numbers gets wrong: fractions (".5"), tiny and huge magnitudes
// (exponents, long integer parts), negative zero, and what is not a number at all.
inline constexpr double kAwkwardJsonValues[] = {0.5,
                                                -0.25,
                                                0.001,
                                                1e-9,
                                                -0.0,
                                                2.5e6,
                                                1e7,
                                                123456789.125,
                                                1e300,
                                                std::numeric_limits<double>::infinity(),
                                                -std::numeric_limits<double>::infinity(),
                                                std::numeric_limits<double>::quiet_NaN()};

class StrictJson {
  public:
    // Empty when the text is one JSON value; else what is wrong and at which byte.
    static std::string ProblemIn(std::string_view text) {
        StrictJson reader(text);
        try {
            reader.Value();
            reader.Blanks();
            if (reader.at_ != text.size()) {
                reader.Fail("text after the value");
            }
        } catch (const std::string& problem) {
            return problem;
        }
        return "";
    }

  private:
    explicit StrictJson(std::string_view text) : text_(text) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw what + " at byte " + std::to_string(at_) + ": \"" +
            std::string(text_.substr(at_, 20)) + "\"";
    }
    bool AtEnd() const { return at_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
    void Blanks() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
            ++at_;
        }
    }
    void Expect(char wanted) {
        if (Peek() != wanted) {
            Fail(std::string("expected '") + wanted + "'");
        }
        ++at_;
    }
    void Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) {
            Fail("not a JSON value");
        }
        at_ += word.size();
    }
    bool Digit() const { return std::isdigit(static_cast<unsigned char>(Peek())) != 0; }
    void Digits() {
        if (!Digit()) {
            Fail("expected a digit");
        }
        while (Digit()) {
            ++at_;
        }
    }

    void Value() {
        Blanks();
        switch (Peek()) {
            case '{':
                Object();
                break;
            case '[':
                Array();
                break;
            case '"':
                String();
                break;
            case 't':
                Word("true");
                break;
            case 'f':
                Word("false");
                break;
            case 'n':
                Word("null");
                break;
            default:
                Number();
        }
    }
    void Object() {
        Expect('{');
        Blanks();
        if (Peek() == '}') {
            ++at_;
            return;
        }
        for (;;) {
            Blanks();
            String();
            Blanks();
            Expect(':');
            Value();
            Blanks();
            if (Peek() == '}') {
                ++at_;
                return;
            }
            Expect(',');
        }
    }
    void Array() {
        Expect('[');
        Blanks();
        if (Peek() == ']') {
            ++at_;
            return;
        }
        for (;;) {
            Value();
            Blanks();
            if (Peek() == ']') {
                ++at_;
                return;
            }
            Expect(',');
        }
    }
    void String() {
        Expect('"');
        for (;;) {
            if (AtEnd()) {
                Fail("unterminated string");
            }
            const auto code = static_cast<unsigned char>(text_[at_]);
            if (code == '"') {
                ++at_;
                return;
            }
            if (code < 0x20) {
                Fail("control character in a string");
            }
            ++at_;
            if (code == '\\') {
                const char escape = Peek();
                if (escape == 'u') {
                    ++at_;
                    for (int digit = 0; digit < 4; ++digit, ++at_) {
                        if (std::isxdigit(static_cast<unsigned char>(Peek())) == 0) {
                            Fail("bad \\u escape");
                        }
                    }
                } else if (std::string_view("\"\\/bfnrt").find(escape) != std::string_view::npos &&
                           escape != '\0') {
                    ++at_;
                } else {
                    Fail("bad escape");
                }
            }
        }
    }
    void Number() {
        if (Peek() == '-') {
            ++at_;
        }
        if (Peek() == '0') {
            ++at_;
        } else {
            Digits();  // refuses .5, nan, inf and anything else that is not a value
        }
        if (Peek() == '.') {
            ++at_;
            Digits();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++at_;
            if (Peek() == '+' || Peek() == '-') {
                ++at_;
            }
            Digits();
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace loopcalc::testing
