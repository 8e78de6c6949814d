// The sheet's lengths along the conductor for a bent build: for each loop, from the feed end
// of its terminal C top half round to the other, each straight, helical and arc part and the
// marks where each bend starts and ends, read from the model's wires by their roles.
#pragma once

#include <string>

#include "design/aerial_build.h"
#include "simulation/nec_model.h"

namespace loopcalc {

// The section printed after the sheet: the lengths where the build bends the corners or
// parts the feed, and where it has insulation, that its effect is in the model and not in
// these lengths; empty for a build that changes neither.
std::string BentLengthsText(const NecModel& model, const AerialBuild& build);

}  // namespace loopcalc
