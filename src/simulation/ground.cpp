/*
 * Holds the table of soils and answers questions from it: lookup by name, the default, and texts
 * for messages and reports. The lookups and the name list read the same constant array, so a new
 * row shows up in all of them. GroundTooFarBelow stands apart from the table and limits the height
 * by a fixed distance and by the wavelength.
 */
#include "simulation/ground.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "console/number_text.h"
#include "design/helix_design.h"

namespace loopcalc {
namespace {

// Row order matters: SoilNameList prints it as it stands, and the default is picked by position.
constexpr std::array<Soil, 7> kSoils = {{
    {"sea", "sea water", 70.0, 5.0, false},
    {"fresh", "fresh water", 80.0, 0.01, false},
    {"wet", "wet ground", 30.0, 0.01, false},
    {"average", "medium dry ground", 15.0, 0.002, false},
    {"city", "city ground", 5.0, 0.001, false},
    {"very-dry", "very dry ground", 3.0, 0.0001, false},
    {"perfect", "a perfectly conducting plane", 0.0, 0.0, true},
}};
// Index of "average"; it must move with that row if rows are added before it.
constexpr std::size_t kDefaultSoil = 3;

}  // namespace

std::span<const Soil> SoilKinds() {
    return kSoils;
}

const Soil& DefaultSoil() {
    return kSoils[kDefaultSoil];
}

std::optional<Soil> SoilNamed(std::string_view name) {
    // An exact, case-sensitive match.
    const auto found = std::find_if(kSoils.begin(), kSoils.end(),
                                    [&](const Soil& soil) { return soil.name == name; });
    if (found == kSoils.end()) {
        return std::nullopt;
    }
    return *found;
}

std::string SoilNameList() {
    std::string list;
    for (std::size_t index = 0; index < kSoils.size(); ++index) {
        // The separator goes before each name: none before the first, " or " before the last.
        list += index == 0 ? "" : index + 1 == kSoils.size() ? " or " : ", ";
        list += kSoils[index].name;
    }
    return list;
}

std::string SoilText(const Soil& soil) {
    std::string text = std::string(soil.words) + " (" + std::string(soil.name);
    if (!soil.perfect) {
        text += ": relative permittivity " + TwelveDigitText(soil.relativePermittivity) +
                ", conductivity " + TwelveDigitText(soil.conductivitySPerM) + " S/m";
    }
    return text + ")";
}

std::optional<std::string> GroundTooFarBelow(double heightMetres, double lowestMHz) {
    static const std::string kWhy =
        ": that far below the aerial the ground only adds numerical noise to the figures";
    // Negated so that a NaN height is refused as well.
    if (!(heightMetres <= kDeepestGroundMetres)) {
        return "above " + TwelveDigitText(kDeepestGroundMetres) + " m" + kWhy;
    }
    // Millimetres times MHz over MHz gives millimetres, then metres. At 137.5 MHz the limit is
    // 218.03 m; below about 30 MHz the fixed 1000 m is the tighter one.
    const double wavelengthMetres = kWavelengthMmTimesMHz / lowestMHz / 1000.0;
    const double deepest = kDeepestGroundWavelengths * wavelengthMetres;
    if (!(heightMetres <= deepest)) {
        char metres[32];
        std::snprintf(metres, sizeof metres, "%.4g", deepest);
        return "above " + TwelveDigitText(kDeepestGroundWavelengths) + " wavelengths at " +
               TwelveDigitText(lowestMHz) + " MHz (" + metres + " m)" + kWhy;
    }
    return std::nullopt;
}

}  // namespace loopcalc
