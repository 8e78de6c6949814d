// The options that stand the aerial over real ground, for `loopcalc nec` and `loopcalc check`:
// --ground H (the lowest tube centre H metres above it), --soil KIND, and for the check's
// survey of mounting heights --ground-heights LO:HI:STEP.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/design_options.h"
#include "simulation/ground.h"

namespace loopcalc {

inline const CommandOption kGroundOption{"--ground", OptionKind::kValue, {}};
inline const CommandOption kSoilOption{"--soil", OptionKind::kValue, {}};
inline const CommandOption kGroundHeightsOption{"--ground-heights", OptionKind::kValue, {}};

// The most heights one survey runs.
inline constexpr int kMostSurveyHeights = 100;

// --soil KIND, the default soil when not given; nullopt with `problem` set for a name that is
// not one of SoilKinds().
std::optional<Soil> ReadSoilOption(const DesignArguments& arguments, std::string& problem);

// --ground H with --soil: where the aerial stands. nullopt in free space (no --ground), and
// when a value is refused, with `problem` set: H not a number above 0, a soil not known,
// --soil without --ground.
std::optional<GroundPlacement> ReadGroundOptions(const DesignArguments& arguments,
                                                 std::string& problem);

// --ground-heights LO:HI:STEP: LO, LO + STEP, ... up to HI, each the decimal its numbers make
// to 12 significant digits. Empty with `problem` set when refused: not three numbers, LO or
// STEP not above 0, HI below LO, more than kMostSurveyHeights heights.
std::vector<double> ReadGroundHeights(const std::string& text, std::string& problem);

}  // namespace loopcalc
