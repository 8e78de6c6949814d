// The check's cost with the build's extra segments: the sample design's full check (41
// frequencies in parts side by side, the full pattern, the figures read) bare, with 15 mm
// bends and with a 20 mm feed gap, and nec2c alone on each one's whole deck in one run. The
// goal: a bent or gapped check at most 1.3 times the bare one, and at most 0.3 times nec2c
// alone on the same deck.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <variant>

#include "design/sample_design.h"
#include "platform/nec2c_engine.h"
#include "platform/processors.h"
#include "simulation/design_check.h"
#include "simulation/nec_model.h"
#include "simulation/sweep_parts.h"

namespace loopcalc {
namespace {

const AerialBuild kBuilds[] = {{}, {.bendRadiusMm = 15.0}, {.feedGapMm = 20.0}};

NecModel ModelOf(const benchmark::State& state) {
    const auto built = BuildNecModel(SampleDesignParameters(), TwistSense::kRightHand,
                                     CentredSweep(137.5, 10.0, 41), std::nullopt, {},
                                     kBuilds[static_cast<std::size_t>(state.range(0))]);
    if (!std::holds_alternative<NecModel>(built)) {
        std::fprintf(stderr, "%s\n", std::get<ModelRefusal>(built).reason.c_str());
        std::exit(1);
    }
    return std::get<NecModel>(built);
}

// The whole check, as `loopcalc check` runs it.
void BM_Check(benchmark::State& state) {
    const NecModel model = ModelOf(state);
    Nec2cEngine engine;
    const int jobs = UsableProcessors();
    for (auto _ : state) {
        const auto output = SimulateSweep(model, engine, jobs);
        if (!std::holds_alternative<NecOutput>(output)) {
            state.SkipWithError(std::get<CheckProblem>(output).reason.c_str());
            break;
        }
        benchmark::DoNotOptimize(CheckDesign(model, model.sweep, std::get<NecOutput>(output),
                                             TwistSense::kRightHand, 50.0));
    }
    state.counters["segments"] = model.segmentCount;
}
BENCHMARK(BM_Check)
    ->ArgName("build")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// nec2c alone on the same deck, the whole sweep in one run.
void BM_Nec2cAlone(benchmark::State& state) {
    const std::string deck = DeckText(ModelOf(state));
    Nec2cEngine engine;
    for (auto _ : state) {
        const EngineRun run = engine.Run(deck);
        if (run.outcome != EngineRun::Outcome::kFinished) {
            state.SkipWithError(run.message.c_str());
            break;
        }
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_Nec2cAlone)
    ->ArgName("build")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
}  // namespace loopcalc

BENCHMARK_MAIN();
