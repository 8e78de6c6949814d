// The sheet's lengths along the conductor for a bent build: for each loop, from the feed end
// of its terminal C top half round to the other, each straight, helical and arc part and the
// marks where each bend starts and ends, read from the model's wires by their roles.
#pragma once

#include <string>
#include <vector>

#include "design/aerial_build.h"
#include "design/design_report.h"
#include "simulation/nec_model.h"

namespace loopcalc {

// One part of a loop's conductor, in order from its first end: its name ("top half", "bend",
// "helix", "bottom"), for a bend its number in the loop (else 0), its length and where it starts
// along the conductor.
struct ConductorPart {
    const char* name;
    int bend;
    double lengthMm;
    double fromMm;
};

// The parts of the model's loop, from the feed end of its terminal C top half.
std::vector<ConductorPart> ConductorParts(const NecModel& model, ModelLoop loop);

// A length along the conductor in the digits the section below prints: to 0.1 mm, 0.01 in.
SheetFigure AlongConductorFigure(double mm);

// The model's loop along its conductor's centre line, end to end: the section's "conductor".
double ConductorLengthMm(const NecModel& model, ModelLoop loop);

// The section printed after the sheet: the lengths where the build bends the corners or
// parts the feed, and where it has insulation, that its effect is in the model and not in
// these lengths; empty for a build that changes neither.
std::string BentLengthsText(const NecModel& model, const AerialBuild& build);

}  // namespace loopcalc
