/*
 * Checks ReadNumber and ReadText with tables of lines and expected results, without a console. The
 * number tests cover the accepted syntax, the refusals, rounding at the edges of single precision,
 * and the digits past the eighteenth. Every expected float is compared exactly, since the
 * conversion promises the nearest single and not an approximation.
 */
#include "console/number_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace loopcalc {
namespace {

using Outcome = NumberReading::Outcome;

// Serves both the accepted and the refused table, so each row names its outcome; refusals and
// overflows expect the value 0.
struct NumberCase {
    std::string line;
    Outcome outcome;
    float value;
};

// The last rows sit at the edges of the range. Half of the smallest single is about 7.006E-46, so
// 7.1E-46 rounds up to it and 7E-46 down to 0. 3.40282356E38 is above the largest single but still
// nearer to it than to the next power of two.
TEST(NumberReadingTest, AcceptedForms) {
    const NumberCase cases[] = {
        {"", Outcome::kAccepted, 0.0F},
        {"   ", Outcome::kAccepted, 0.0F},
        {"-", Outcome::kAccepted, 0.0F},
        {"+", Outcome::kAccepted, 0.0F},
        {".", Outcome::kAccepted, 0.0F},
        {"-.", Outcome::kAccepted, 0.0F},
        {"-0", Outcome::kAccepted, 0.0F},
        {"E", Outcome::kAccepted, 0.0F},
        {"1 000", Outcome::kAccepted, 1000.0F},
        {"\t1\r\n", Outcome::kAccepted, 1.0F},
        {"145.9   ", Outcome::kAccepted, 145.9F},
        {"-.5", Outcome::kAccepted, -0.5F},
        {".5", Outcome::kAccepted, 0.5F},
        {"5.", Outcome::kAccepted, 5.0F},
        {"+7", Outcome::kAccepted, 7.0F},
        {"- 5", Outcome::kAccepted, -5.0F},
        {"2.5E3", Outcome::kAccepted, 2500.0F},
        {"2.5e3", Outcome::kAccepted, 2500.0F},
        {"2.5D3", Outcome::kAccepted, 2500.0F},
        {"2.5d+3", Outcome::kAccepted, 2500.0F},
        {"1.5 E -3", Outcome::kAccepted, 0.0015F},
        {"5E", Outcome::kAccepted, 5.0F},
        {"5E+", Outcome::kAccepted, 5.0F},
        {"5e-", Outcome::kAccepted, 5.0F},
        {"0.1", Outcome::kAccepted, 0.1F},
        {"1.07", Outcome::kAccepted, 1.07F},
        {"16777217", Outcome::kAccepted, 16777216.0F},  // a tie goes to the even neighbour
        {"16777219", Outcome::kAccepted, 16777220.0F},
        {"3.40282356E38", Outcome::kAccepted, std::numeric_limits<float>::max()},
        {"1.4E-45", Outcome::kAccepted, std::numeric_limits<float>::denorm_min()},
        {"7.1E-46", Outcome::kAccepted, std::numeric_limits<float>::denorm_min()},
        {"7E-46", Outcome::kAccepted, 0.0F},
        {"1E-50", Outcome::kAccepted, 0.0F},
        {"-1E-50", Outcome::kAccepted, 0.0F},
        {"0E999999999999999999999", Outcome::kAccepted, 0.0F},
        {"1E-99999999999999999999", Outcome::kAccepted, 0.0F},
    };
    for (const NumberCase& accepted : cases) {
        const NumberReading reading = ReadNumber(accepted.line);
        EXPECT_EQ(reading.outcome, accepted.outcome) << accepted.line;
        EXPECT_EQ(reading.value, accepted.value) << accepted.line;
        // 0.0 and -0.0 compare equal, so only the sign bit shows that "-", "-0" and "-1E-50" give
        // a plain zero.
        EXPECT_EQ(std::signbit(reading.value), std::signbit(accepted.value)) << accepted.line;
    }
}

// A sign is accepted only in first place or right after the exponent mark, hence "--5", "5-" and
// "5E+-5". The line with a zero byte is built with its length, as a plain literal would end before
// that byte. 3.4028236E38 lies just past the point where rounding still reaches the largest
// single.
TEST(NumberReadingTest, RefusedForms) {
    const NumberCase cases[] = {
        {"1,5", Outcome::kRefused, 0.0F},
        {"145.9MHz", Outcome::kRefused, 0.0F},
        {"1.2.3", Outcome::kRefused, 0.0F},
        {"5EE", Outcome::kRefused, 0.0F},
        {"5E5.5", Outcome::kRefused, 0.0F},
        {"5E+-5", Outcome::kRefused, 0.0F},
        {"--5", Outcome::kRefused, 0.0F},
        {"5-", Outcome::kRefused, 0.0F},
        {"5!", Outcome::kRefused, 0.0F},
        {"5#", Outcome::kRefused, 0.0F},
        {"5%", Outcome::kRefused, 0.0F},
        {"5&", Outcome::kRefused, 0.0F},
        {"&H10", Outcome::kRefused, 0.0F},
        {"&O17", Outcome::kRefused, 0.0F},
        {std::string("1\0", 2), Outcome::kRefused, 0.0F},
        {"\x80", Outcome::kRefused, 0.0F},
        {"1E39", Outcome::kOverflow, 0.0F},
        {"-1E39", Outcome::kOverflow, 0.0F},
        {"3.4028236E38", Outcome::kOverflow, 0.0F},
        {"1E99999999999999999999", Outcome::kOverflow, 0.0F},
    };
    for (const NumberCase& refused : cases) {
        const NumberReading reading = ReadNumber(refused.line);
        EXPECT_EQ(reading.outcome, refused.outcome) << refused.line;
        EXPECT_EQ(reading.value, 0.0F) << refused.line;
    }
}

// 1 + 3 * 2^-24 lies exactly half way between two singles; cut to 18 digits it lies below.
TEST(NumberReadingTest, OnlyEighteenDigitsCount) {
    // The cut leaves 1.00000017881393432, just below the middle, so the lower single wins. Had all
    // digits counted, the tie would have gone to the even neighbour above.
    EXPECT_EQ(ReadNumber("1.000000178813934326171875").value, std::nextafter(1.0F, 2.0F));
    // One more in the 18th digit lies above the middle and gives the upper single.
    EXPECT_EQ(ReadNumber("1.00000017881393433").value,
              std::nextafter(std::nextafter(1.0F, 2.0F), 2.0F));
}

// In the second row five of the 23 digits before the point are dropped and raise the scale by 5,
// while ".99" adds nothing. In the fourth, 18 of 5001 digits are kept as 10^17 and the other 4983
// raise the scale; with the exponent -5000 that leaves -17, so the value is 1.
TEST(NumberReadingTest, DigitsBeyondTheEighteenthScale) {
    const struct {
        std::string line;
        float value;
    } cases[] = {
        {"1234567890123456789", 1.23456789012345678E18F},
        {"12345678901234567890123.99", 1.23456789012345678E22F},
        {"0." + std::string(5000, '0') + "1E5001", 1.0F},
        {"1" + std::string(5000, '0') + "E-5000", 1.0F},
        {"1" + std::string(5000, '0'), std::numeric_limits<float>::infinity()},
    };
    for (const auto& scaled : cases) {
        const NumberReading reading = ReadNumber(scaled.line);
        // Infinity in the table marks a line that must overflow; ReadNumber itself reports 0
        // there.
        if (std::isinf(scaled.value)) {
            EXPECT_EQ(reading.outcome, Outcome::kOverflow);
        } else {
            // The length identifies the row in a failure without printing thousands of digits.
            EXPECT_EQ(reading.outcome, Outcome::kAccepted) << scaled.line.size();
            EXPECT_EQ(reading.value, scaled.value) << scaled.line.size();
        }
    }
}

struct TextCase {
    std::string line;
    bool accepted;
    std::string text;
};

// The pairs to compare are a comma inside and outside quotes, and blanks or other characters after
// the closing quote. A quote that is not the first character, as in ab"c, is ordinary text, and
// bytes above 0x7F pass through unchanged.
TEST(TextReadingTest, Conversions) {
    const TextCase cases[] = {
        {"", true, ""},
        {"   ", true, ""},
        {"15 8", true, "15 8"},
        {"  \t\n15 mm  ", true, "15 mm"},
        {"15\t", true, "15\t"},  // only spaces are trailing blanks
        {"\r15", true, "\r15"},  // and a carriage return is no leading one
        {"15, 8", false, ""},
        {"15,", false, ""},
        {",", false, ""},
        {"\"a, b  c\"", true, "a, b  c"},
        {"  \"x\"  \t", true, "x"},
        {"\"open, to the end ", true, "open, to the end "},
        {"\"\"", true, ""},
        {"\"x\" y", false, ""},
        {"\"x\",", false, ""},
        {"ab\"c", true, "ab\"c"},
        {"\x80\xFF", true, "\x80\xFF"},
    };
    for (const TextCase& example : cases) {
        const TextReading reading = ReadText(example.line);
        EXPECT_EQ(reading.accepted, example.accepted) << example.line;
        EXPECT_EQ(reading.text, example.text) << example.line;
    }
}

}  // namespace
}  // namespace loopcalc
