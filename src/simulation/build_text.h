// The build in words, for the reports that name it, and as the JSON's `build` object.
#pragma once

#include <string>

#include "design/aerial_build.h"

namespace loopcalc {

// "corners bent to 15 mm radius, insulation 4.9 mm, permittivity 3, feed terminals 20 mm apart";
// empty for a build without any of its values given.
std::string BuildText(const AerialBuild& build);

// The build object's keys.
inline constexpr const char* kBendRadiusKey = "bend_radius_mm";
inline constexpr const char* kInsulationKey = "insulation_mm";
inline constexpr const char* kPermittivityKey = "permittivity";
inline constexpr const char* kFeedGapKey = "feed_gap_mm";

// {"bend_radius_mm": 15, "insulation_mm": null, "permittivity": null, "feed_gap_mm": null}, each
// value null when not given, indented as a field of an object at `indent`.
std::string BuildJson(const AerialBuild& build, const std::string& indent);

}  // namespace loopcalc
