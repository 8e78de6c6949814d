/*
 * Pins the number texts to literal strings, mostly through tables of a value and its expected
 * text. The FormatSingle tables cover rounding to seven digits, the choice between fixed and
 * exponent form, and the values that are not finite. The remaining tests cover the text without
 * its sign place and the conversions of doubles and floats that do not go through FormatSingle.
 * The expected strings include the leading space or minus, so a change to the sign position fails
 * here too.
 */
#include "console/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace loopcalc {
namespace {

struct FormatCase {
    float value;
    const char* text;
};

// Rounding and form are decided on the stripped digits. 1234567.5 scales to 12345675, whose last 5
// rounds up to 1234568. 0.0012345 is 12345 times 10^-7 and stays fixed, while 0.01234567 is
// 1234567 times 10^-8 and needs the exponent form.
TEST(NumberTextTest, WorkedExamples) {
    const FormatCase cases[] = {
        {0.0F, " 0"},
        {1.0F, " 1"},
        {-1.0F, "-1"},
        {0.5F, " .5"},
        {-0.05F, "-.05"},
        {145.9F, " 145.9"},
        {25.4F, " 25.4"},
        {3.1415927F, " 3.141593"},
        {1.0F / 3.0F, " .3333333"},
        {2.0F / 3.0F, " .6666667"},
        {100.0F / 3.0F, " 33.33333"},
        {1200000.0F, " 1200000"},
        {9999999.0F, " 9999999"},
        {1234567.5F, " 1234568"},
        {10000000.0F, " 1E+07"},
        {12345678.0F, " 1.234568E+07"},
        {0.1234567F, " .1234567"},
        {0.01234567F, " 1.234567E-02"},
        {0.0012345F, " .0012345"},
        {0.00123456F, " 1.23456E-03"},
        {0.0000001F, " .0000001"},
        {0.00000001F, " 1E-08"},
        {0.000000015F, " 1.5E-08"},
        {6.02E23F, " 6.02E+23"},
    };
    for (const FormatCase& example : cases) {
        EXPECT_EQ(FormatSingle(example.value), example.text) << example.text;
    }
}

// The largest float and the smallest subnormal scale by 10^-31 and 10^52, the two ends of the
// power table. Just below 2 the eight digits are 19999998, which round to 2000000 and lose their
// zeros.
TEST(NumberTextTest, EdgeCases) {
    const FormatCase cases[] = {
        {-0.0F, " 0"},
        {145.0F, " 145"},
        {0.25F, " .25"},
        {2.5F, " 2.5"},
        {std::nextafter(2.0F, 0.0F), " 2"},         // 1.99999988: carry through the nines
        {std::nextafter(1.0F, 0.0F), " .9999999"},  // 0.99999994: 8th digit 4
        {0.1F, " .1"},
        {1.1F, " 1.1"},
        {1234567.0F, " 1234567"},           // 7 places before the point
        {-1.234568E-05F, "-1.234568E-05"},  // the longest text
        {1E10F, " 1E+10"},                  // an exact power of ten above 10^7
        {std::numeric_limits<float>::max(), " 3.402823E+38"},
        {-std::numeric_limits<float>::max(), "-3.402823E+38"},
        {std::numeric_limits<float>::min(), " 1.175494E-38"},
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
        {3 * std::numeric_limits<float>::denorm_min(), " 4.203895E-45"},
        {std::numeric_limits<float>::infinity(), " 1.#INF"},
        {-std::numeric_limits<float>::infinity(), "-1.#INF"},
    };
    for (const FormatCase& edge : cases) {
        EXPECT_EQ(FormatSingle(edge.value), edge.text) << edge.text;
    }
}

// Built from bits because the text depends on the whole pattern: FFC00000 alone gives IND, and a
// cleared sign or another fraction gives NAN.
TEST(NumberTextTest, UndefinedValuesByBitPattern) {
    const struct {
        std::uint32_t bits;
        const char* text;
    } cases[] = {
        {0xFFC0'0000U, "-1.#IND"},  // the result of an invalid operation
        {0x7FC0'0000U, " 1.#NAN"},  // same fraction, sign clear
        {0xFFC0'0001U, "-1.#NAN"}, {0xFF80'0001U, "-1.#NAN"},
        {0x7F80'0001U, " 1.#NAN"}, {0xFFFF'FFFFU, "-1.#NAN"},
    };
    for (const auto& undefined : cases) {
        EXPECT_EQ(FormatSingle(std::bit_cast<float>(undefined.bits)), undefined.text)
            << undefined.text;
    }
}

// The form switches where the fixed form would need an 8th place on either side of the point.
TEST(NumberTextTest, FormBoundaries) {
    // 99999992 rounds to 9999999 times 10^1, which would take eight places before the point.
    // 0.0000012 is 12 times 10^-7 and just fits, but 0.00000123 is 123 times 10^-8.
    const FormatCase cases[] = {
        {9999999.0F, " 9999999"},   {99999992.0F, " 9.999999E+07"},     {0.0000009F, " .0000009"},
        {0.00000009F, " 9E-08"},    {0.0000012F, " .0000012"},          {0.00000123F, " 1.23E-06"},
        {-0.9999999F, "-.9999999"}, {0.000001234567F, " 1.234567E-06"},
    };
    for (const FormatCase& boundary : cases) {
        EXPECT_EQ(FormatSingle(boundary.value), boundary.text) << boundary.text;
    }
}

// Only a leading space is removed, so the minus of -3.27 stays.
TEST(NumberTextTest, WithoutTheSignPlaceAsAValueIsTyped) {
    EXPECT_EQ(NumberWithoutSignPlace(137.5F), "137.5");
    EXPECT_EQ(NumberWithoutSignPlace(1.45F), "1.45");
    EXPECT_EQ(NumberWithoutSignPlace(-3.27F), "-3.27");
    EXPECT_EQ(NumberWithoutSignPlace(134.27F), "134.27");
    EXPECT_EQ(NumberWithoutSignPlace(1E-34F), "1E-34");
}

// The two texts of a double: the shortest that reads back as the same value, and the
// 12-digit one that shows a sum of decimals as the decimal it stands for.
TEST(NumberTextTest, ShortestRoundTripAndTwelveDigitTexts) {
    const struct {
        double value;
        const char* shortest;
        const char* twelveDigits;
    } cases[] = {
        {2.0, "2", "2"},
        {0.002, "0.002", "0.002"},
        {1.1 + 3 * 0.1, "1.4000000000000001", "1.4"},
        {static_cast<double>(145.9F), "145.89999389648438", "145.899993896"},
        {1e15, "1e+15", "1e+15"},
        {-137.5, "-137.5", "-137.5"},
        {std::numeric_limits<double>::infinity(), "inf", "inf"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(ShortestRoundTripText(item.value), item.shortest) << item.shortest;
        EXPECT_EQ(TwelveDigitText(item.value), item.twelveDigits) << item.shortest;
    }
    // The argument's type picks the overload: as a float 145.9 needs four digits, while the same
    // value widened to double in the table above needs seventeen.
    EXPECT_EQ(ShortestRoundTripText(145.9F), "145.9");
    // The exponent is parsed and written again as a plain integer, which drops the plus sign and
    // the leading zero of "e+07" but keeps a zero exponent as E0.
    for (const auto& [value, card] : {std::pair{5.8e7, "5.8E7"}, std::pair{1e-3, "1E-3"},
                                      std::pair{2.5, "2.5E0"}, std::pair{-1.25e10, "-1.25E10"}}) {
        EXPECT_EQ(CardExponentText(value), card);
    }
    EXPECT_EQ(ShortestRoundTripText(-5.0F), "-5");
    EXPECT_EQ(ShortestRoundTripText(1.0F / 3.0F), "0.33333334");
}

}  // namespace
}  // namespace loopcalc
