// The wall time of a fit of a 121-point sweep over the design frequency +/-10 %, and the
// nec2c runs it takes, on every processor: the sample design built with its small loop 2 %
// too large, its large loop 1.5 % too small and 8 nH of feed leads, the reflection coefficient
// with noise of 0.003 (a fixed seed). The sweep is made once by the real nec2c.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <variant>

#include "design/design_parameters.h"
#include "design/sample_design.h"
#include "fit/as_built_check.h"
#include "fit/model_impedance.h"
#include "fit/sweep_fit.h"
#include "measurement/feed_line.h"
#include "platform/engine_executor.h"
#include "platform/nec2c_engine.h"
#include "platform/processors.h"
#include "simulation/design_check.h"

namespace loopcalc {
namespace {

// Holds the result in a function-local static, so the engine sweep runs on the first call only and
// later calls return a reference to the same data.
const MeasuredReflections& Measured() {
    static const MeasuredReflections measured = [] {
        const FrequencySweep sweep = CentredSweep(137.5, 10.0, 121);
        Nec2cEngine engine;
        EngineExecutor executor(engine, UsableProcessors());
        const ImpedanceBatch built = RunImpedanceModels(
            {SampleDesignParameters(), TwistSense::kRightHand, sweep, UsableProcessors()},
            {{1.02, 0.985}}, executor);
        // The failure is tested first, so front() is reached only without one; an empty first
        // entry is the other way to have no model, and is reported as "refused".
        if (built.failure || !built.models.front()) {
            std::fprintf(stderr, "the built aerial's model: %s\n",
                         built.failure.value_or("refused").c_str());
            std::exit(1);
        }
        std::mt19937 random(1);
        // The deviation is split over the real and imaginary parts: about 0.00212 each, which
        // gives the complex noise an RMS size of 0.003.
        std::normal_distribution<double> component(0.0, 0.003 / std::sqrt(2.0));
        MeasuredReflections reflections;
        for (int index = 0; index < sweep.points; ++index) {
            const double frequency = sweep.FrequencyMHz(index);
            reflections.frequencyMHz.push_back(frequency);
            // The inductance goes into the impedance before the conversion, since its reactance
            // grows with frequency: 8 nH is about 6.9 ohms at 137.5 MHz. The noise is added
            // afterwards, to the reflection itself.
            reflections.reflection.push_back(
                ReflectionOf(
                    WithFeedInductance((*built.models.front())[static_cast<std::size_t>(index)],
                                       frequency, 8e-9),
                    50.0) +
                std::complex<double>(component(random), component(random)));
        }
        return reflections;
    }();
    return measured;
}

void BM_FitOf121PointSweep(benchmark::State& state) {
    // Fetched before the loop, so that making the sweep is not timed.
    const MeasuredReflections& measured = Measured();
    const int jobs = UsableProcessors();
    // The target is the nominal design, not the built one, so the fit has to recover factors near
    // 1.02 and 0.985.
    const FitTarget target{SampleDesignParameters(), TwistSense::kRightHand, 50.0};
    Nec2cEngine engine;
    EngineExecutor executor(engine, jobs);
    for (auto _ : state) {
        const auto fitted = FitSweep(target, measured, executor);
        const auto* fit = std::get_if<SweepFit>(&fitted);
        if (fit == nullptr) {
            state.SkipWithError(std::get<FitFailure>(fitted).reason.c_str());
            return;
        }
        // This check of the fitted aerial stands inside the timed loop, so its 41 frequencies
        // count in the reported time.
        const auto checked = AsBuiltCheck({SampleDesignParameters(), TwistSense::kRightHand, 50.0,
                                           fit->factors, fit->inductanceH},
                                          CentredSweep(137.5, 10.0, 41), engine, jobs);
        if (!std::holds_alternative<DesignCheck>(checked)) {
            state.SkipWithError(std::get<CheckProblem>(checked).reason.c_str());
            return;
        }
        // Taken from the fit alone, without the check's runs; each iteration overwrites the
        // values, so the last one is reported.
        state.counters["engine_runs"] = fit->engineRuns;
        state.counters["models"] = fit->modelsRun;
        state.counters["small_factor"] = fit->factors.small;
        state.counters["large_factor"] = fit->factors.large;
        state.counters["jobs"] = jobs;
    }
}
// Real time is used because the calling thread's CPU time would miss work done elsewhere.
BENCHMARK(BM_FitOf121PointSweep)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace loopcalc

BENCHMARK_MAIN();
