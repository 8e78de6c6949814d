// The aerial as built, checked as `loopcalc check` checks a design: the model with each loop
// scaled by its fitted factor and the feed inductance in series, over the check's sweep. What
// a builder learns here for the first time is its circularity, which an analyser cannot show.
#pragma once

#include <variant>

#include "design/design_parameters.h"
#include "simulation/design_check.h"
#include "simulation/nec_engine.h"
#include "simulation/nec_model.h"

namespace loopcalc {

struct AsBuilt {
    DesignParameters parameters;
    TwistSense sense = TwistSense::kRightHand;
    double lineOhm = 50.0;
    LoopScale factors;
    double inductanceH = 0.0;
    AerialBuild build = {};
};

std::variant<DesignCheck, CheckProblem> AsBuiltCheck(const AsBuilt& built,
                                                     const FrequencySweep& sweep, NecEngine& engine,
                                                     int jobs);

}  // namespace loopcalc
