// What a builder does about a fit: cut or lengthen each loop to the design's electrical size,
// or rebuild from design values that, built with the same errors, give the loops the sizes
// the design asked for.
#pragma once

#include <string>

#include "design/design_parameters.h"
#include "simulation/nec_model.h"

namespace loopcalc {

// The change of one loop's conductor that brings it to the design's size, in mm (negative:
// shorten), and how it splits over the loop's tubes: all of them scale alike.
struct LoopChange {
    double totalMm = 0.0;
    double eachHelixTubeMm = 0.0;
    double bottomTubeMm = 0.0;
    double eachTopHalfMm = 0.0;  // the top tube's halves at the feed
};

struct LoopChanges {
    LoopChange small;
    LoopChange large;
};

// A loop that behaves `factor` times its design's size is that much longer everywhere: it
// needs (1 - factor) times each designed length.
LoopChanges ChangesFor(const DesignParameters& parameters, const LoopScale& factors);

// The rebuild: the same tube, allowance, frequency and aspect ratio, the mean ratio (4
// decimals) and deviation (2 decimals) with which the small loop's ratio M (1 - D/100) and the
// large loop's M (1 + D/100), each times its factor, are the design's. Where the model (as
// `loopcalc check` builds it) refuses those values, the nearest deviation it takes with the
// same mean ratio, and what that cannot restore; where it takes none, no rebuild.
struct Rebuild {
    bool buildable = true;  // false: no deviation makes a model at this aspect ratio
    DesignParameters parameters;
    std::string sheetCommand;  // the `loopcalc sheet` command line of the rebuild's sheet
    std::string exactRefusal;  // why the exact values are refused; empty: they are not
    // Built with the same errors, how much larger than the design asked for each loop comes
    // out (1, 1 for the exact rebuild).
    LoopScale outcome;
};

// What `loopcalc check` would model a rebuild with: its sense, sweep and build (the rebuild is
// of the same build: its sheet's command line carries the build's options).
struct RebuildCheck {
    TwistSense sense = TwistSense::kRightHand;
    FrequencySweep sweep;
    AerialBuild build = {};
};

Rebuild RebuildFor(const DesignParameters& parameters, const LoopScale& factors,
                   const RebuildCheck& check);

// "the small loop behaves 1.2 % larger than designed, the large loop 0.4 % smaller"
std::string FactorWords(const LoopScale& factors);

// A rebuild's outcome: "its small loop comes out 0.4 % larger than the design asked for, its
// large loop 0.4 % smaller"
std::string OutcomeWords(const LoopScale& outcome);

}  // namespace loopcalc
