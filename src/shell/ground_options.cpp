#include "shell/ground_options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace loopcalc {
namespace {

// Heights a step apart stay the decimals they stand for: 1.1 + 3 x 0.1 is 1.4, not
// 1.4000000000000001.
double TwelveDigitsOf(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", value);
    return std::strtod(text, nullptr);
}

// One of LO, HI, STEP as a prompt reads it.
std::optional<double> HeightNumber(const std::string& range, const std::string& part,
                                   std::string& problem) {
    std::string refused;
    const float value = ReadNumberOption(kGroundHeightsOption.name, part, refused);
    if (!refused.empty() || part.empty()) {
        problem = kGroundHeightsOption.name + " " + Quoted(range) +
                  ": needs LO:HI:STEP, three numbers of metres";
        return std::nullopt;
    }
    return DecimalOf(value);
}

}  // namespace

std::optional<Soil> ReadSoilOption(const DesignArguments& arguments, std::string& problem) {
    const std::optional<std::string> name = arguments.Value(kSoilOption.name);
    if (!name) {
        return DefaultSoil();
    }
    std::optional<Soil> soil = SoilNamed(*name);
    if (!soil) {
        problem = kSoilOption.name + " " + Quoted(*name) + ": must be " + SoilNameList();
    }
    return soil;
}

std::optional<GroundPlacement> ReadGroundOptions(const DesignArguments& arguments,
                                                 std::string& problem) {
    const std::optional<std::string> height = arguments.Value(kGroundOption.name);
    if (!height) {
        if (arguments.Given(kSoilOption.name)) {
            problem = kSoilOption.name + " needs " + kGroundOption.name +
                      " H, the height over that ground";
        }
        return std::nullopt;
    }
    const float metres = ReadNumberOption(kGroundOption.name, *height, problem);
    if (!problem.empty()) {
        return std::nullopt;
    }
    if (!(metres > 0.0F)) {
        problem = kGroundOption.name + " " + Quoted(*height) +
                  ": must be above 0 (metres from the ground to the lowest tube centre)";
        return std::nullopt;
    }
    const std::optional<Soil> soil = ReadSoilOption(arguments, problem);
    if (!soil) {
        return std::nullopt;
    }
    return GroundPlacement{DecimalOf(metres), *soil};
}

std::vector<double> ReadGroundHeights(const std::string& text, std::string& problem) {
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos || text.find(':', second + 1) != std::string::npos) {
        problem = kGroundHeightsOption.name + " " + Quoted(text) +
                  ": needs LO:HI:STEP, three numbers of metres";
        return {};
    }
    const std::optional<double> low = HeightNumber(text, text.substr(0, first), problem);
    const std::optional<double> high =
        low ? HeightNumber(text, text.substr(first + 1, second - first - 1), problem)
            : std::nullopt;
    const std::optional<double> step =
        high ? HeightNumber(text, text.substr(second + 1), problem) : std::nullopt;
    if (!step) {
        return {};
    }
    const std::string given = kGroundHeightsOption.name + " " + Quoted(text) + ": ";
    if (!(*low > 0.0)) {
        problem = given + "LO must be above 0 (metres from the ground to the lowest tube centre)";
        return {};
    }
    if (*high < *low) {
        problem = given + "HI must not be below LO";
        return {};
    }
    if (!(*step > 0.0)) {
        problem = given + "STEP must be above 0";
        return {};
    }
    // A height within a millionth of a step of HI is HI: the decimals do not add up exactly.
    const double count = std::floor((*high - *low) / *step + 1e-6) + 1.0;
    if (!(count <= kMostSurveyHeights)) {
        problem = given + "more than " + std::to_string(kMostSurveyHeights) + " heights";
        return {};
    }
    std::vector<double> heights;
    for (int index = 0; index < static_cast<int>(count); ++index) {
        heights.push_back(TwelveDigitsOf(*low + index * *step));
    }
    return heights;
}

}  // namespace loopcalc
