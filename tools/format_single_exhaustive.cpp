// Formats every one of the 2^32 single-precision bit patterns with FormatSingle and compares
// the text with one built by a slow, independent method: the exact decimal expansion printed by
// the C library with more digits than any single needs, and the rounding and layout rules
// applied to that digit string. Prints every mismatch (the first few in full), the number of
// values whose text would differ if the digits were first rounded to 17 places, and the time.
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/number_text.h"

namespace {

// Every single has a finite decimal expansion of at most 112 significant digits.
constexpr int kExactDigits = 120;

struct Digits {
    std::string significant;  // all of them, first digit not 0
    int power;                // of ten of the first digit
};

Digits ExactDigits(float magnitude) {
    char text[kExactDigits + 16];
    std::snprintf(text, sizeof text, "%.*e", kExactDigits, static_cast<double>(magnitude));
    Digits digits{std::string(1, text[0]), 0};
    const char* cursor = text + 2;
    while (*cursor != 'e') {
        digits.significant += *cursor++;
    }
    digits.power = std::atoi(cursor + 1);
    return digits;
}

// The digit string rounded to `places` digits, half away from zero, as the kept digits and
// the power of ten of the first one.
Digits RoundedDigits(const Digits& exact, std::size_t places) {
    Digits rounded{exact.significant.substr(0, places), exact.power};
    if (exact.significant[places] >= '5') {
        std::size_t i = places;
        while (i > 0 && rounded.significant[i - 1] == '9') {
            rounded.significant[--i] = '0';
        }
        if (i == 0) {
            // Every kept digit carried over: 99..9 became 00..0 and is now 10..0, one power up.
            rounded.significant.front() = '1';
            ++rounded.power;
        } else {
            ++rounded.significant[i - 1];
        }
    }
    return rounded;
}

std::string Layout(char sign, Digits digits) {
    while (digits.significant.size() > 1 && digits.significant.back() == '0') {
        digits.significant.pop_back();
    }
    const std::string& d = digits.significant;
    const int n = static_cast<int>(d.size());
    const int e = digits.power - n + 1;  // value = d * 10^e
    std::string text(1, sign);
    if (e + n <= 7 && e >= -7) {
        if (e >= 0) {
            text += d + std::string(static_cast<std::size_t>(e), '0');
        } else if (e + n > 0) {
            text += d.substr(0, static_cast<std::size_t>(e + n)) + "." +
                    d.substr(static_cast<std::size_t>(e + n));
        } else {
            text.append(1, '.').append(static_cast<std::size_t>(-(e + n)), '0').append(d);
        }
    } else {
        text += d.substr(0, 1);
        if (n > 1) {
            text.append(1, '.').append(d, 1);
        }
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "E%c%02d", digits.power < 0 ? '-' : '+',
                      std::abs(digits.power));
        text += exponent;
    }
    return text;
}

struct Reference {
    std::string text;
    bool seventeenPlacesDiffer;
};

Reference ReferenceText(std::uint32_t bits) {
    const float value = std::bit_cast<float>(bits);
    const char sign = std::signbit(value) ? '-' : ' ';
    if (std::isinf(value)) {
        return {std::string(1, sign) + "1.#INF", false};
    }
    if (std::isnan(value)) {
        return {std::string(1, sign) + (bits == 0xFFC00000U ? "1.#IND" : "1.#NAN"), false};
    }
    if (value == 0.0F) {
        return {" 0", false};
    }
    const Digits exact = ExactDigits(std::fabs(value));
    const std::string text = Layout(sign, RoundedDigits(exact, 7));
    const std::string viaSeventeen = Layout(sign, RoundedDigits(RoundedDigits(exact, 17), 7));
    return {text, text != viaSeventeen};
}

}  // namespace

int main() {
    constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
    constexpr std::uint64_t kChunk = std::uint64_t{1} << 20;
    const unsigned threads = std::max(1U, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> nextChunk{0};
    std::atomic<std::uint64_t> mismatches{0};
    std::atomic<std::uint64_t> seventeenPlaceTraps{0};
    std::mutex printing;
    const auto start = std::chrono::steady_clock::now();

    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (std::uint64_t chunk; (chunk = nextChunk.fetch_add(kChunk)) < kPatterns;) {
                for (std::uint64_t pattern = chunk; pattern < chunk + kChunk; ++pattern) {
                    const auto bits = static_cast<std::uint32_t>(pattern);
                    const std::string text = loopcalc::FormatSingle(std::bit_cast<float>(bits));
                    const Reference reference = ReferenceText(bits);
                    if (reference.seventeenPlacesDiffer) {
                        ++seventeenPlaceTraps;
                    }
                    if (text != reference.text && ++mismatches <= 20) {
                        const std::lock_guard lock(printing);
                        std::printf("mismatch %08X: \"%s\", expected \"%s\"\n", bits, text.c_str(),
                                    reference.text.c_str());
                    }
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%llu bit patterns, %u threads, %.1f s\n",
                static_cast<unsigned long long>(kPatterns), threads, elapsed.count());
    std::printf("mismatches: %llu\n", static_cast<unsigned long long>(mismatches.load()));
    std::printf("values whose text would change if rounded to 17 digits first: %llu\n",
                static_cast<unsigned long long>(seventeenPlaceTraps.load()));
    return mismatches.load() == 0 ? 0 : 1;
}
