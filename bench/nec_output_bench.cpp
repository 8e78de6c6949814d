// The cost of reading nec2c's output back against the cost of nec2c itself, on a full check
// sweep: 41 frequencies, each with the check's radiation pattern (37 x 24 points), of an
// aerial of 160 segments (crossed dipoles fed at one node, in quadrature). The output is
// made once by the real nec2c.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/nec2c_engine.h"
#include "simulation/nec_model.h"
#include "simulation/nec_output.h"

namespace loopcalc {
namespace {

constexpr int kSweepPoints = 41;

std::string SweepDeck() {
    std::ostringstream deck;
    deck << "CM crossed dipoles in quadrature, fed at one node\nCE\n"
         << "GW 1 40 0 0 0 0.52 0 0 0.005\nGW 2 40 0 0 0 -0.52 0 0 0.005\n"
         << "GW 3 40 0 0 0 0 0.48 0 0.005\nGW 4 40 0 0 0 0 -0.48 0 0.005\n"
         << "GE 0\nLD 5 0 0 0 5.8E7\n"
         << "FR 0 " << kSweepPoints << " 0 0 123.75 0.6875\n"
         << "EX 0 1 1 0 0.5 0\nEX 0 2 1 0 -0.5 0\nEX 0 3 1 0 0 -0.5\nEX 0 4 1 0 0 0.5\n"
         << "RP 0 " << kPatternThetaCount << " " << kPatternPhiCount << " 1000 0 0 "
         << kPatternThetaStepDeg << " " << kPatternPhiStepDeg << "\nEN\n";
    return deck.str();
}

EngineRun RunOrStop(const std::string& deck) {
    EngineRun run = Nec2cEngine().Run(deck);
    if (run.outcome != EngineRun::Outcome::kFinished) {
        std::fprintf(stderr, "%s\n", run.message.c_str());
        std::exit(1);
    }
    return run;
}

const std::string& SweepOutput() {
    static const std::string output = RunOrStop(SweepDeck()).output;
    return output;
}

void BM_ReadNecOutput(benchmark::State& state) {
    const std::string& output = SweepOutput();
    for (auto _ : state) {
        auto read = ReadNecOutput(output);
        if (!std::holds_alternative<NecOutput>(read) ||
            std::get<NecOutput>(read).frequencies.size() != kSweepPoints) {
            state.SkipWithError("the sweep output was not read");
            break;
        }
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(output.size()));
}
BENCHMARK(BM_ReadNecOutput)->Unit(benchmark::kMillisecond);

void BM_Nec2cSweep(benchmark::State& state) {
    const std::string deck = SweepDeck();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunOrStop(deck));
    }
}
BENCHMARK(BM_Nec2cSweep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace loopcalc

BENCHMARK_MAIN();
