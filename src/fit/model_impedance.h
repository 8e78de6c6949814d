// The feed impedance of the aerial as built, over a sweep, for many pairs of loop size
// factors at once: each model asks for the zenith alone of the pattern (the impedances are the
// whole pattern's, at a third of the engine's time), and the decks
// of all the models (each sweep in parts where there are more processors than models) run as
// one batch of the engine.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "design/design_parameters.h"
#include "simulation/nec_engine.h"
#include "simulation/nec_model.h"

namespace loopcalc {

struct ImpedanceModels {
    DesignParameters parameters;
    TwistSense sense = TwistSense::kRightHand;
    FrequencySweep sweep;
    int jobs = 1;
    AerialBuild build = {};  // the models are of the aerial as built this way
};

// One model's impedances at the sweep's frequencies, without any feed inductance; none where
// the model refuses the factors (the loops would touch).
using ModelImpedances = std::optional<std::vector<std::complex<double>>>;

struct ImpedanceBatch {
    std::vector<ModelImpedances> models;  // in the order of the scales asked for
    std::optional<std::string> failure;   // the engine failed, or its output was unreadable
    int interruptingSignal = 0;
    int engineRuns = 0;
};

ImpedanceBatch RunImpedanceModels(const ImpedanceModels& models,
                                  const std::vector<LoopScale>& scales, NecEngine& engine);

}  // namespace loopcalc
