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

}  // namespace loopcalc
