// Where the aerial stands, for `loopcalc nec` and `loopcalc check`: --ground H (the lowest
// tube centre H metres above the ground), --soil KIND, and for the check's survey of mounting
// heights --ground-heights LO:HI:STEP. Their values are checked as they are read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/option_reader.h"
#include "simulation/ground.h"

namespace loopcalc {

// --soil KIND, the default soil when not given.
Soil SoilOf(const OptionValues& read);

// --ground H with --soil: where the aerial stands; nullopt in free space (no --ground). A
// --soil without --ground is refused with `problem` set.
std::optional<GroundPlacement> GroundOf(const OptionValues& read, std::string& problem);

// --ground-heights LO:HI:STEP: LO, LO + STEP, ... up to HI, each the decimal its numbers make
// to 12 significant digits. Empty with `reason` set when refused: not three numbers, LO or
// STEP not above 0, HI below LO, more than kMostSurveyHeights heights.
std::vector<double> GroundHeightsOf(const std::string& text, std::string& reason);

}  // namespace loopcalc
