// The feed impedance of the aerial as built, over a sweep, for many pairs of loop size
// factors at once: each model asks for no pattern at all (the impedances are those of a run
// that computes the pattern too, at a third of the engine's time or less), and the decks of all
// the models (each sweep in parts where there are more runs at once than models) run side by
// side, each a task of the engine service.
#pragma once

#include <complex>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "design/design_parameters.h"
#include "simulation/engine_service.h"
#include "simulation/nec_model.h"

namespace loopcalc {

struct ImpedanceModels {
    DesignParameters parameters;
    TwistSense sense = TwistSense::kRightHand;
    FrequencySweep sweep;
    int runsAtOnce = 1;      // the share of the engine's slots the models are to fill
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

// `answered` as in EngineService::RunTasks.
ImpedanceBatch RunImpedanceModels(const ImpedanceModels& models,
                                  const std::vector<LoopScale>& scales, EngineService& service,
                                  const std::function<void()>& answered = {});

// How many decks each of `modelCount` models' sweeps runs in.
int PartsPerModel(const ImpedanceModels& models, int modelCount, const EngineService& service);

}  // namespace loopcalc
