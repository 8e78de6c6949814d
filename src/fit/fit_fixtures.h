// Test support: sweeps of the aerial built with known errors, made with the program's own
// model run by the real nec2c: each loop scaled, a feed inductance, a length of coax between
// the analyser and the feed, and noise of a fixed seed on the reflection coefficient.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "design/design_parameters.h"
#include "fit/model_impedance.h"
#include "measurement/feed_line.h"
#include "measurement/measured_sweep.h"
#include "simulation/design_check.h"
#include "simulation/nec_engine.h"
#include "simulation/nec_model.h"

namespace loopcalc::fit_fixtures {

struct BuiltAerial {
    DesignParameters parameters;
    LoopScale scale;
    double inductanceH = 0.0;
    std::optional<FeedLine> line;  // the sweep taken at its near end
    double noise = 0.0;            // rms of the complex noise on the reflection coefficient
    unsigned seed = 1;
};

// The load a lossy line of this length shows at its near end: Zc (ZL + Zc t) / (Zc + ZL t),
// t = tanh(gamma l), as a hand would work it.
inline std::complex<double> SeenThroughLine(std::complex<double> load, double frequencyMHz,
                                            const FeedLine& line) {
    constexpr double kLightMetresPerSecond = 299792458.0;
    constexpr double kDbPerNeper = 8.685889638;
    const double beta = 2.0 * 3.14159265358979323846 * frequencyMHz * 1e6 /
                        (line.velocityFactor * kLightMetresPerSecond);
    const double alpha =
        line.lossDbPer100mAt100MHz * std::sqrt(frequencyMHz / 100.0) / 100.0 / kDbPerNeper;
    const std::complex<double> t = std::tanh(std::complex<double>(alpha, beta) * line.metres);
    const double zc = line.impedanceOhm;
    return zc * (load + zc * t) / (zc + load * t);
}

// The sweep an analyser would record of the aerial, referred to 50 ohm.
inline MeasuredSweep MeasuredBuild(const BuiltAerial& built, const FrequencySweep& sweep,
                                   NecEngine& engine, int jobs) {
    const ImpedanceModels models{built.parameters, TwistSense::kRightHand, sweep, jobs};
    const ImpedanceBatch batch = RunImpedanceModels(models, {built.scale}, engine);
    MeasuredSweep measured;
    measured.file = "built.s1p";
    if (batch.failure || !batch.models.front()) {
        ADD_FAILURE() << "the built aerial's model: " << batch.failure.value_or("refused");
        return measured;
    }
    std::mt19937 random(built.seed);
    std::normal_distribution<double> component(0.0, built.noise / std::sqrt(2.0));
    for (int index = 0; index < sweep.points; ++index) {
        const double frequency = sweep.FrequencyMHz(index);
        std::complex<double> z = WithFeedInductance(
            (*batch.models.front())[static_cast<std::size_t>(index)], frequency, built.inductanceH);
        if (built.line) {
            z = SeenThroughLine(z, frequency, *built.line);
        }
        std::complex<double> gamma = (z - 50.0) / (z + 50.0);
        gamma += std::complex<double>(component(random), component(random));
        measured.frequencyMHz.push_back(frequency);
        measured.impedanceOhm.push_back(50.0 * (1.0 + gamma) / (1.0 - gamma));
    }
    return measured;
}

// The same as an SWR table: the magnitudes alone.
inline MeasuredSweep AsSwrTable(const MeasuredSweep& sweep) {
    MeasuredSweep table = sweep;
    table.kind = MeasurementKind::kSwrTable;
    table.impedanceOhm.clear();
    for (const std::complex<double>& z : sweep.impedanceOhm) {
        const double gamma = std::abs((z - 50.0) / (z + 50.0));
        table.swr.push_back((1.0 + gamma) / (1.0 - gamma));
    }
    return table;
}

// The real engine, each deck run once: a deck asked for again is answered with its first
// output, so that fits of many sweeps of one design share the models they have in common (the
// coarse grid above all).
class RememberingEngine final : public NecEngine {
  public:
    explicit RememberingEngine(NecEngine& engine) : engine_(engine) {}
    void SetTimeLimit(std::chrono::milliseconds limit) override { engine_.SetTimeLimit(limit); }
    EngineRun Run(const std::string& deck) override {
        return RunAll({deck}, 1).failure.value_or(
            EngineRun{EngineRun::Outcome::kFinished, outputs_.at(deck), "", 0});
    }
    EngineBatch RunAll(const std::vector<std::string>& decks, int jobs) override {
        std::vector<std::string> missing;
        for (const std::string& deck : decks) {
            if (outputs_.find(deck) == outputs_.end() &&
                std::find(missing.begin(), missing.end(), deck) == missing.end()) {
                missing.push_back(deck);
            }
        }
        EngineBatch batch;
        if (!missing.empty()) {
            batch = engine_.RunAll(missing, jobs);
            if (batch.failure) {
                return batch;
            }
            for (std::size_t index = 0; index < missing.size(); ++index) {
                outputs_[missing[index]] = batch.outputs[index];
            }
        }
        batch.outputs.clear();
        for (const std::string& deck : decks) {
            batch.outputs.push_back(outputs_.at(deck));
        }
        return batch;
    }
    bool RunsSideBySide() const override { return engine_.RunsSideBySide(); }
    std::size_t DecksRun() const { return outputs_.size(); }

  private:
    NecEngine& engine_;
    std::map<std::string, std::string> outputs_;
};

}  // namespace loopcalc::fit_fixtures
