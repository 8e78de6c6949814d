// Whether the two loops' bottom tubes clear each other: they cross the axis at their loops'
// heights, one above the other, and must stand further apart between centres than the
// conductor's outside (its insulation's, where it has one). The one rule for every command:
// the model, the optimiser's search box and the fit's factors.
#pragma once

#include "design/aerial_build.h"
#include "design/design_parameters.h"
#include "design/helix_design.h"

namespace loopcalc {

// How much larger than designed each loop is built: its diameter and height scaled together
// about the feed, the tube and the segments' count unchanged (1 is as designed).
struct LoopScale {
    double small = 1.0;
    double large = 1.0;
    bool Scaled() const { return small != 1.0 || large != 1.0; }
};

// The conductor's outside diameter in mm: the insulation's where the build has one, else the
// tube's.
double OutsideDiameterMm(double tubeMm, const AerialBuild& build);

struct BottomClearance {
    double gapMm = 0.0;      // between the bottom tubes' centres, the large loop's lower: > 0
    double outsideMm = 0.0;  // the conductor's outside diameter
    // Clear: further apart than the outside diameter, and in the design's order (the loop
    // designed taller still the lower one).
    bool clear = false;
};

BottomClearance BottomTubesClearance(const HelixDesign& design, double tubeMm,
                                     const AerialBuild& build, const LoopScale& scale = {});

// The deviation in per cent at and below which, for this mean ratio and aspect ratio (and the
// values' tube and frequency), the bottom tubes do not clear; any deviation above it that
// single precision holds does (by the rule above, on the design's own single-precision values).
double TouchingDeviationPercent(const DesignParameters& values, double mean, double aspect,
                                const AerialBuild& build);

}  // namespace loopcalc
