/*
 * Turns the typed ground options into a soil, a placement over ground or a list of mounting
 * heights. GroundOf and GroundHeightsOf put the reason for a refusal in a string of the caller's
 * and leave it alone on success, so it must come in empty. GroundHeightsProblem wraps
 * GroundHeightsOf as an option check that also stores the list.
 */
#include "shell/ground_options.h"

#include <cmath>
#include <cstdlib>

#include "console/number_reading.h"
#include "console/number_text.h"
#include "shell/design_options.h"
#include "shell/option_table.h"

namespace loopcalc {
namespace {

constexpr const char* kNotThreeNumbers = "needs LO:HI:STEP, three numbers of metres";

// Heights a step apart stay the decimals they stand for: 1.1 + 3 x 0.1 is 1.4, not
// 1.4000000000000001.
double TwelveDigitsOf(double value) {
    return std::strtod(TwelveDigitText(value).c_str(), nullptr);
}

// One of LO, HI, STEP as a prompt reads it.
std::optional<double> HeightNumber(const std::string& part) {
    const NumberReading reading = ReadNumber(part);
    // The empty part is refused whatever ReadNumber makes of it, so 1::0.5 has no middle number.
    if (part.empty() || reading.outcome != NumberReading::Outcome::kAccepted) {
        return std::nullopt;
    }
    return DecimalOf(reading.value);
}

}  // namespace

std::string GroundHeightsProblem(const std::string& value, OptionValue& typed) {
    std::string reason;
    // On refusal typed holds an empty list; the returned reason tells the two outcomes apart.
    typed = GroundHeightsOf(value, reason);
    return reason;
}

Soil SoilOf(const OptionValues& read) {
    const std::optional<std::string> name = read.Value(kSoilOption.name);
    return name ? SoilNamed(*name).value_or(DefaultSoil()) : DefaultSoil();
}

std::optional<GroundPlacement> GroundOf(const OptionValues& read, std::string& problem) {
    if (!read.Given(kGroundOption.name)) {
        // With neither option given, nullopt comes back and problem stays as it was: that is free
        // space, not a refusal.
        if (read.Given(kSoilOption.name)) {
            problem = std::string(kSoilOption.name) + " needs " + std::string(kGroundOption.name) +
                      " H, the height over that ground";
        }
        return std::nullopt;
    }
    return GroundPlacement{DecimalOf(NumberOf(read, kGroundOption)), SoilOf(read)};
}

std::vector<double> GroundHeightsOf(const std::string& text, std::string& reason) {
    const std::size_t first = text.find(':');
    // A missing first colon is passed on as npos, since npos + 1 would wrap round to 0.
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos || text.find(':', second + 1) != std::string::npos) {
        reason = kNotThreeNumbers;
        return {};
    }
    const std::optional<double> low = HeightNumber(text.substr(0, first));
    const std::optional<double> high = HeightNumber(text.substr(first + 1, second - first - 1));
    const std::optional<double> step = HeightNumber(text.substr(second + 1));
    if (!low || !high || !step) {
        reason = kNotThreeNumbers;
        return {};
    }
    if (!(*low > 0.0)) {
        reason = "LO must be above 0 (metres from the ground to the lowest tube centre)";
        return {};
    }
    if (*high < *low) {
        reason = "HI must not be below LO";
        return {};
    }
    if (!(*step > 0.0)) {
        reason = "STEP must be above 0";
        return {};
    }
    // A height within a millionth of a step of HI is HI: the decimals do not add up exactly.
    const double count = std::floor((*high - *low) / *step + 1e-6) + 1.0;
    // For 1:1.9:0.5 the quotient 1.8 floors to 1, and LO itself makes 2. The count is compared as
    // a double because 1:1E30:1E-30 gives about 1E60, which no int holds.
    if (!(count <= kMostSurveyHeights)) {
        reason = "more than " + std::to_string(kMostSurveyHeights) + " heights";
        return {};
    }
    std::vector<double> heights;
    for (int index = 0; index < static_cast<int>(count); ++index) {
        // Each height is worked out from LO, so rounding errors do not build up from step to step.
        heights.push_back(TwelveDigitsOf(*low + index * *step));
    }
    return heights;
}

}  // namespace loopcalc
