// Test support: sweeps of the aerial built with known errors, made with the program's own
// model run by the real nec2c: each loop scaled, a feed inductance, a length of coax between
// the analyser and the feed, and noise of a fixed seed on the reflection coefficient.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "design/design_parameters.h"
#include "fit/model_impedance.h"
#include "measurement/feed_line.h"
#include "measurement/measured_sweep.h"
#include "platform/engine_executor.h"
#include "simulation/design_check.h"
#include "simulation/engine_service.h"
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
    EngineExecutor executor(engine, jobs);
    const ImpedanceBatch batch = RunImpedanceModels(models, {built.scale}, executor);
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

// The engine's service, each deck run once: a deck asked for again is answered with its first
// output, so that fits of many sweeps of one design share the models they have in common (the
// coarse grid above all). From any of the service's tasks at once.
class RememberingService final : public EngineService {
  public:
    explicit RememberingService(EngineService& service) : service_(service) {}
    EngineRun Run(const std::string& deck) override {
        {
            const std::lock_guard lock(mutex_);
            if (const auto known = outputs_.find(deck); known != outputs_.end()) {
                return {EngineRun::Outcome::kFinished, known->second, "", 0};
            }
        }
        EngineRun run = service_.Run(deck);
        if (run.outcome == EngineRun::Outcome::kFinished) {
            const std::lock_guard lock(mutex_);
            outputs_.emplace(deck, run.output);
        }
        return run;
    }
    std::optional<EngineRun> RunTasks(const std::vector<Task>& tasks,
                                      const std::function<void()>& answered = {}) override {
        return service_.RunTasks(tasks, answered);
    }
    int Slots() const override { return service_.Slots(); }

  private:
    EngineService& service_;
    std::mutex mutex_;
    std::map<std::string, std::string> outputs_;
};

}  // namespace loopcalc::fit_fixtures
