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
// large loop's M (1 + D/100), each times its factor, are the design's.
struct Rebuild {
    DesignParameters parameters;
    std::string sheetCommand;  // the `loopcalc sheet` command line of the rebuild's sheet
};

Rebuild RebuildFor(const DesignParameters& parameters, const LoopScale& factors);

// "the small loop behaves 1.2 % larger than designed, the large loop 0.4 % smaller"
std::string FactorWords(const LoopScale& factors);

}  // namespace loopcalc
