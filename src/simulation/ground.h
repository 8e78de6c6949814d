// The ground under the aerial: the kinds of soil a builder can name, with their electrical
// constants at VHF, and where the aerial stands over one.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace loopcalc {

struct Soil {
    std::string_view name;            // as --soil names it
    std::string_view words;           // what it is, for a reader
    double relativePermittivity = 0;  // both 0 for a perfect conductor
    double conductivitySPerM = 0;
    bool perfect = false;  // a perfectly conducting plane (a metal roof)
};

// From ITU-R P.527's curves at VHF; "average" is the default.
std::span<const Soil> SoilKinds();
const Soil& DefaultSoil();
// The soil of that name; none for a name not in SoilKinds().
std::optional<Soil> SoilNamed(std::string_view name);
// "sea, fresh, ... or perfect", for a message.
std::string SoilNameList();

struct GroundPlacement {
    double heightMetres = 0.0;  // of the lowest tube centre above the ground
    Soil soil;
};

// "medium dry ground (average: relative permittivity 15, conductivity 0.002 S/m)", or
// "a perfectly conducting plane (perfect)", for the reports.
std::string SoilText(const Soil& soil);
// How far below the aerial a ground is modelled: the lower of these. Further down, the lobes
// of its reflection are far finer than the pattern's 5-degree steps and its pull on the feed
// impedance is negligible, so that the ground only adds numerical noise to the figures.
inline constexpr double kDeepestGroundMetres = 1000.0;
inline constexpr double kDeepestGroundWavelengths = 100.0;

// Why a ground `heightMetres` below the lowest tube centre is refused for a sweep whose lowest
// frequency is `lowestMHz` ("above 1000 m, ..."), or none within the bounds.
std::optional<std::string> GroundTooFarBelow(double heightMetres, double lowestMHz);

}  // namespace loopcalc
