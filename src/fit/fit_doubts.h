// Why the model may not explain a fitted sweep: a residual too large for it, a fit resting on a
// bound of the searched box, loops whose bottom tubes would touch, a sweep no passive aerial
// gives at the feed.
#pragma once

#include "fit/sweep_fit.h"

namespace loopcalc {

// The doubts about a fit whose factors, inductance, ranges, residual and spread are set.
FitDoubts DoubtsOf(const FitTarget& target, const MeasuredReflections& measured,
                   const SweepFit& fit);

// None of the doubts.
bool Explained(const FitDoubts& doubts);

}  // namespace loopcalc
