#include "console/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

namespace loopcalc {
namespace {

__extension__ using Uint128 = unsigned __int128;

// A power of ten 10^j as mantissa * 2^binaryExponent, the mantissa normalised to 64 bits and
// rounded up when the power does not fit, so that a product with it never falls short.
struct PowerOfTen {
    std::uint64_t mantissa;
    int binaryExponent;
    bool exact;
};

// A single-precision magnitude m * 2^e times 10^j, with j from 7 - floor(log10 v), lies in
// [10^7, 2 * 10^8): j runs from -31 (near the largest value) to 52 (the smallest subnormal).
constexpr int kLowestPower = -31;
constexpr int kHighestPower = 52;

constexpr int BitWidth(Uint128 value) {
    const auto high = static_cast<std::uint64_t>(value >> 64);
    return static_cast<int>(high != 0 ? 64 + std::bit_width(high)
                                      : std::bit_width(static_cast<std::uint64_t>(value)));
}

constexpr PowerOfTen Normalise(Uint128 numerator, int binaryExponent) {
    const int width = BitWidth(numerator);
    if (width <= 64) {
        return {static_cast<std::uint64_t>(numerator << (64 - width)),
                binaryExponent - (64 - width), true};
    }
    const int drop = width - 64;
    const Uint128 rest = numerator & ((Uint128{1} << drop) - 1);
    auto mantissa = static_cast<std::uint64_t>(numerator >> drop);
    int exponent = binaryExponent + drop;
    if (rest != 0) {
        ++mantissa;
        if (mantissa == 0) {
            mantissa = std::uint64_t{1} << 63;
            ++exponent;
        }
    }
    return {mantissa, exponent, rest == 0};
}

// 10^-n = 2^-n / 5^n: long division of a power of two by 5^n, one quotient bit at a time, taken
// far enough for a 64-bit quotient and rounded up.
constexpr PowerOfTen NegativePowerOfTen(int n) {
    Uint128 divisor = 1;
    for (int i = 0; i < n; ++i) {
        divisor *= 5;
    }
    const int quotientBits = 64 + BitWidth(divisor) - 1;
    Uint128 remainder = 1;
    std::uint64_t quotient = 0;
    for (int i = 0; i < quotientBits; ++i) {
        remainder <<= 1;
        quotient <<= 1;
        if (remainder >= divisor) {
            remainder -= divisor;
            quotient |= 1;
        }
    }
    PowerOfTen power = Normalise(quotient, -quotientBits - n);
    if (remainder != 0) {
        ++power.mantissa;  // a wrap to 0 would fail AllNormalised below
        power.exact = false;
    }
    return power;
}

constexpr std::array<PowerOfTen, kHighestPower - kLowestPower + 1> MakePowersOfTen() {
    std::array<PowerOfTen, kHighestPower - kLowestPower + 1> powers{};
    for (int j = kLowestPower; j <= kHighestPower; ++j) {
        if (j >= 0) {
            Uint128 fivePower = 1;
            for (int i = 0; i < j; ++i) {
                fivePower *= 5;
            }
            powers[static_cast<std::size_t>(j - kLowestPower)] = Normalise(fivePower, j);
        } else {
            powers[static_cast<std::size_t>(j - kLowestPower)] = NegativePowerOfTen(-j);
        }
    }
    return powers;
}

constexpr auto kPowersOfTen = MakePowersOfTen();

constexpr bool AllNormalised() {
    for (const PowerOfTen& power : kPowersOfTen) {
        if ((power.mantissa >> 63) == 0) {
            return false;
        }
    }
    return true;
}
static_assert(AllNormalised());

// A small unsigned big integer, enough for the exact comparison below (values under 2^160).
class BigUnsigned {
  public:
    explicit BigUnsigned(std::uint64_t value)
        : limbs_{static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)} {}

    void MultiplyByFivePower(int count) {
        for (int i = 0; i < count; ++i) {
            std::uint64_t carry = 0;
            for (std::uint32_t& limb : limbs_) {
                const std::uint64_t product = std::uint64_t{limb} * 5 + carry;
                limb = static_cast<std::uint32_t>(product);
                carry = product >> 32;
            }
        }
    }

    void ShiftLeft(int bits) {
        const auto limbShift = static_cast<std::size_t>(bits / 32);
        const int bitShift = bits % 32;
        for (std::size_t i = kLimbs; i-- > 0;) {
            std::uint64_t moved = 0;
            if (i >= limbShift) {
                moved = std::uint64_t{limbs_[i - limbShift]} << bitShift;
                if (bitShift != 0 && i > limbShift) {
                    moved |= limbs_[i - limbShift - 1] >> (32 - bitShift);
                }
            }
            limbs_[i] = static_cast<std::uint32_t>(moved);
        }
    }

    friend bool operator>=(const BigUnsigned& left, const BigUnsigned& right) {
        for (std::size_t i = kLimbs; i-- > 0;) {
            if (left.limbs_[i] != right.limbs_[i]) {
                return left.limbs_[i] > right.limbs_[i];
            }
        }
        return true;
    }

  private:
    static constexpr std::size_t kLimbs = 8;
    std::array<std::uint32_t, kLimbs> limbs_{};
};

// Whether m * 2^e * 10^j >= candidate, decided exactly: 10^j * 2^e = 5^j * 2^(j+e).
bool ScaledValueReaches(std::uint32_t m, int e, int j, std::uint64_t candidate) {
    BigUnsigned scaled(m);
    BigUnsigned bound(candidate);
    const int twos = j + e;
    (j >= 0 ? scaled : bound).MultiplyByFivePower(j >= 0 ? j : -j);
    (twos >= 0 ? scaled : bound).ShiftLeft(twos >= 0 ? twos : -twos);
    return scaled >= bound;
}

// floor(m * 2^e * 10^j), for the j that puts it in [10^7, 2 * 10^8).
std::uint64_t ScaledFloor(std::uint32_t m, int e, int j) {
    const PowerOfTen& power = kPowersOfTen[static_cast<std::size_t>(j - kLowestPower)];
    const Uint128 product = Uint128{m} * power.mantissa;
    const int shift = -(power.binaryExponent + e);
    auto candidate = static_cast<std::uint64_t>(product >> shift);
    if (!power.exact) {
        // The rounded-up mantissa overshoots by less than 1, the product by less than m: only
        // a fraction below m can hide a true value just below the candidate.
        const Uint128 fraction = product & ((Uint128{1} << shift) - 1);
        if (fraction < m && !ScaledValueReaches(m, e, j, candidate)) {
            --candidate;
        }
    }
    return candidate;
}

constexpr std::uint32_t kSevenDigitLimit = 10'000'000;

// Rounded magnitude = digits * 10^exponent, digits of 1 to 7 places and not ending in 0.
struct DecimalDigits {
    std::uint32_t digits;
    int exponent;
};

DecimalDigits RoundToSevenDigits(std::uint32_t m, int e) {
    const int log2Floor = static_cast<int>(std::bit_width(m)) - 1 + e;
    const int log10Estimate = (log2Floor * 78913) >> 18;  // floor(log2Floor * log10(2))
    const int j = 7 - log10Estimate;
    std::uint64_t eightDigits = ScaledFloor(m, e, j);
    int exponent = -j;
    if (eightDigits >= 10 * std::uint64_t{kSevenDigitLimit}) {
        eightDigits /= 10;
        ++exponent;
    }
    // Only the 8th digit decides; an exact half rounds away from zero.
    auto digits = static_cast<std::uint32_t>(eightDigits / 10);
    ++exponent;
    if (eightDigits % 10 >= 5) {
        ++digits;
        if (digits == kSevenDigitLimit) {
            digits /= 10;
            ++exponent;
        }
    }
    while (digits % 10 == 0) {
        digits /= 10;
        ++exponent;
    }
    return {digits, exponent};
}

// Writes the digits of a value below 10^7, most significant first; returns their count.
int WriteDigits(std::uint32_t digits, char* out) {
    char reversed[7];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    } while (digits != 0);
    for (int i = 0; i < count; ++i) {
        out[i] = reversed[count - 1 - i];
    }
    return count;
}

// Fixed form of n digits times 10^e: no point for a whole number, no 0 before the point.
char* WriteFixed(const char* digits, int n, int e, char* out) {
    if (e >= 0) {
        for (int i = 0; i < n; ++i) {
            *out++ = digits[i];
        }
        for (int i = 0; i < e; ++i) {
            *out++ = '0';
        }
        return out;
    }
    const int before = e + n;
    if (before > 0) {
        for (int i = 0; i < before; ++i) {
            *out++ = digits[i];
        }
        *out++ = '.';
        for (int i = before; i < n; ++i) {
            *out++ = digits[i];
        }
        return out;
    }
    *out++ = '.';
    for (int i = 0; i < -before; ++i) {
        *out++ = '0';
    }
    for (int i = 0; i < n; ++i) {
        *out++ = digits[i];
    }
    return out;
}

char* WriteExponentForm(const char* digits, int n, int e, char* out) {
    *out++ = digits[0];
    if (n > 1) {
        *out++ = '.';
        for (int i = 1; i < n; ++i) {
            *out++ = digits[i];
        }
    }
    *out++ = 'E';
    const int power = e + n - 1;
    *out++ = power < 0 ? '-' : '+';
    int magnitude = power < 0 ? -power : power;
    if (magnitude >= 100) {
        *out++ = static_cast<char>('0' + magnitude / 100);
        magnitude %= 100;
    }
    *out++ = static_cast<char>('0' + magnitude / 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
    return out;
}

constexpr std::uint32_t kSignBit = 0x8000'0000U;
constexpr std::uint32_t kExponentMask = 0x7F80'0000U;
constexpr std::uint32_t kFractionMask = 0x007F'FFFFU;
constexpr std::uint32_t kUndefinedValue = 0xFFC0'0000U;  // what invalid operations produce

}  // namespace

NumberText FormatSingle(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    if ((bits & ~kSignBit) == 0) {
        return " 0";
    }
    char text[16];
    char* out = text;
    *out++ = (bits & kSignBit) != 0 ? '-' : ' ';
    const std::uint32_t biasedExponent = (bits & kExponentMask) >> 23;
    const std::uint32_t fraction = bits & kFractionMask;
    if (biasedExponent == 0xFF) {
        // The texts of the values that are not numbers pass as five digits times 10^-4.
        const char* word = fraction == 0 ? "1#INF" : bits == kUndefinedValue ? "1#IND" : "1#NAN";
        out = WriteFixed(word, 5, -4, out);
        return {text, out};
    }
    const std::uint32_t m = biasedExponent == 0 ? fraction : fraction | (kFractionMask + 1);
    const int e = biasedExponent == 0 ? -149 : static_cast<int>(biasedExponent) - 150;
    const DecimalDigits rounded = RoundToSevenDigits(m, e);
    char digits[7];
    const int n = WriteDigits(rounded.digits, digits);
    const bool fixedForm = rounded.exponent + n <= 7 && rounded.exponent >= -7;
    out = fixedForm ? WriteFixed(digits, n, rounded.exponent, out)
                    : WriteExponentForm(digits, n, rounded.exponent, out);
    return {text, out};
}

NumberText NumberWithoutSignPlace(float value) {
    NumberText text = FormatSingle(value);
    if (text.starts_with(' ')) {
        text.erase(0, 1);
    }
    return text;
}

namespace {

template <typename Real>
std::string RoundTripText(Real value) {
    char text[32];
    const std::to_chars_result written = std::to_chars(std::begin(text), std::end(text), value);
    return std::string(text, written.ptr);
}

}  // namespace

std::string ShortestRoundTripText(double value) {
    return RoundTripText(value);
}

std::string ShortestRoundTripText(float value) {
    return RoundTripText(value);
}

std::string CardExponentText(double value) {
    char text[32];
    const std::to_chars_result written =
        std::to_chars(std::begin(text), std::end(text), value, std::chars_format::scientific);
    const std::string scientific(text, written.ptr);  // "5.8e+07"
    const std::size_t e = scientific.find('e');
    const int exponent = std::stoi(scientific.substr(e + 1));
    return scientific.substr(0, e) + "E" + std::to_string(exponent);
}

std::string TwelveDigitText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", value);
    return text;
}

}  // namespace loopcalc
