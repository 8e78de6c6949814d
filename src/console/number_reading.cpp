/*
 * Turns a typed line into a number or a text, without touching the console. ReadNumber walks the
 * line once as a small state machine and feeds the digits to DecimalValue, which gathers an
 * integer and a power of ten and rounds only at the end, in ToSingle. ReadText has two separate
 * paths, for a text that opens with a quote and for one that does not.
 */
#include "console/number_reading.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace loopcalc {
namespace {

bool IsNumberBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
// Unlike in numbers, a carriage return is part of the text here.
bool IsTextBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsSign(char c) {
    return c == '+' || c == '-';
}
bool IsExponentMark(char c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// Any 18-digit integer fits in 64 bits, so the significand cannot overflow.
constexpr int kSignificantDigits = 18;
// An exponent beyond this is as good as infinite; saturating keeps every sum in range.
constexpr std::int64_t kExponentLimit = 1'000'000'000;
// Beyond these powers of ten any significand of 18 digits overflows or rounds to 0.
constexpr std::int64_t kOverflowScale = 60;
// Both limits leave a wide margin: a significand of at least 1 times 10^61 is far above the
// largest single, and one below 10^18 times 10^-101 is far below the smallest.
constexpr std::int64_t kZeroScale = -100;

// The value as significand * 10^scale, the significand holding the first 18 significant digits.
class DecimalValue {
  public:
    void AddDigit(char digit, bool afterPoint) {
        const auto value = static_cast<std::uint64_t>(digit - '0');
        if (significand_ == 0 && value == 0) {
            // In "0.005" the two zeros after the point bring the scale to -2 and the 5 brings it
            // to -3, giving 5 * 10^-3. Leading zeros do not use up any of the 18 digits.
            scale_ -= afterPoint ? 1 : 0;  // a leading zero only places the point
        } else if (keptDigits_ < kSignificantDigits) {
            significand_ = significand_ * 10 + value;
            ++keptDigits_;
            scale_ -= afterPoint ? 1 : 0;
        } else {
            // A dropped digit before the point still multiplies the value by ten; one after the
            // point changes nothing.
            scale_ += afterPoint ? 0 : 1;  // beyond the 18th digit only the scale counts
        }
    }

    void AddExponentDigit(char digit) {
        exponent_ = std::min(exponent_ * 10 + (digit - '0'), kExponentLimit);
    }
    void NegateExponent() { exponentNegative_ = true; }

    // The nearest single-precision magnitude; false when it would exceed the largest one.
    bool ToSingle(float& magnitude) const {
        // Zero is settled before the scale is looked at, or "0E999" would be reported as an
        // overflow.
        if (significand_ == 0) {
            magnitude = 0.0F;
            return true;
        }
        // Only the sum is judged, because a long row of zeros and a large exponent can cancel out:
        // 5000 zeros after the point, then "1E5001", is -5001 + 5001 = 0.
        const std::int64_t scale = scale_ + (exponentNegative_ ? -exponent_ : exponent_);
        if (scale > kOverflowScale) {
            return false;
        }
        if (scale < kZeroScale) {
            magnitude = 0.0F;
            return true;
        }
        // At most 18 digits and a small exponent: the C library rounds this correctly.
        char text[48];
        // The text holds no decimal point, so the locale's choice of one does not matter. At most
        // 18 digits, the "e" and a scale down to -100 fit easily.
        std::snprintf(text, sizeof text, "%" PRIu64 "e%" PRId64, significand_, scale);
        magnitude = std::strtof(text, nullptr);
        // strtof gives infinity for a value too large, which becomes the false result here.
        return std::isfinite(magnitude);
    }

  private:
    std::uint64_t significand_ = 0;
    int keptDigits_ = 0;
    std::int64_t scale_ = 0;  // bounded by the line's length
    std::int64_t exponent_ = 0;
    bool exponentNegative_ = false;
};

// ReadNumber moves through these parts in this order and never back, so a second exponent mark is
// refused as a non-digit.
enum class NumberPart { kSign, kMantissa, kExponentSign, kExponentDigits };

}  // namespace

NumberReading ReadNumber(std::string_view line) {
    constexpr NumberReading kRefused{NumberReading::Outcome::kRefused, 0.0F};
    DecimalValue decimal;
    NumberPart part = NumberPart::kSign;
    bool negative = false;
    bool afterPoint = false;
    for (const char c : line) {
        if (IsNumberBlank(c)) {
            continue;
        }
        // The first character that is not blank ends this part whether or not it is a sign; when
        // it is none, the same character goes on to the mantissa check below. The exponent's sign
        // works alike.
        if (part == NumberPart::kSign) {
            part = NumberPart::kMantissa;
            if (IsSign(c)) {
                negative = c == '-';
                continue;
            }
        }
        if (part == NumberPart::kMantissa) {
            if (IsDigit(c)) {
                decimal.AddDigit(c, afterPoint);
            } else if (c == '.' && !afterPoint) {
                afterPoint = true;
            } else if (IsExponentMark(c)) {
                part = NumberPart::kExponentSign;
            } else {
                return kRefused;
            }
            continue;
        }
        if (part == NumberPart::kExponentSign) {
            part = NumberPart::kExponentDigits;
            if (IsSign(c)) {
                if (c == '-') {
                    decimal.NegateExponent();
                }
                continue;
            }
        }
        if (!IsDigit(c)) {
            return kRefused;
        }
        decimal.AddExponentDigit(c);
    }
    // The line may end in any part, so "-", "." and "5E" need no special case: missing digits
    // leave 0.
    float magnitude = 0.0F;
    if (!decimal.ToSingle(magnitude)) {
        return {NumberReading::Outcome::kOverflow, 0.0F};
    }
    return {NumberReading::Outcome::kAccepted,
            negative && magnitude != 0.0F ? -magnitude : magnitude};
}

TextReading ReadText(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && IsTextBlank(line[start])) {
        ++start;
    }
    const std::string_view rest = line.substr(start);
    if (!rest.empty() && rest.front() == '"') {
        const std::size_t closing = rest.find('"', 1);
        if (closing == std::string_view::npos) {
            // Without a closing quote everything counts, trailing spaces too.
            return {true, std::string(rest.substr(1))};
        }
        for (const char c : rest.substr(closing + 1)) {
            if (!IsTextBlank(c)) {
                return {false, {}};
            }
        }
        return {true, std::string(rest.substr(1, closing - 1))};
    }
    if (rest.find(',') != std::string_view::npos) {
        return {false, {}};
    }
    // Only spaces are trimmed, so a tab at the end stays. As leading blanks are gone, nothing is
    // found only when the rest is empty.
    const std::size_t last = rest.find_last_not_of(' ');
    return {true, std::string(last == std::string_view::npos ? std::string_view{}
                                                             : rest.substr(0, last + 1))};
}

}  // namespace loopcalc
