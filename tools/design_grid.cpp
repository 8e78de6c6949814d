// The fine grid search that `loopcalc optimise` is measured against: every design of the box
// on a grid of mean step 0.002 and deviation step 0.1, each checked by nec2c at the design
// frequency as the optimiser checks its designs, and the best of them for each SWR limit.
//
//   build/design_grid --tube 10 --allowance 8 --frequency 137.5 --aspect 1.45 [--jobs 12]
//
// Takes the arguments of `loopcalc optimise` (the aspect fixed); prints one line per limit
// (the trade-off's and --max-swr), the designs, the engine runs and the wall time.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "optimise/design_search.h"
#include "optimise/engine_evaluation.h"
#include "platform/engine_executor.h"
#include "platform/nec2c_engine.h"
#include "shell/optimise_command.h"

namespace {

constexpr double kMeanStep = 0.002;
constexpr double kDeviationStep = 0.1;

}  // namespace

int main(int argc, char** argv) {
    using namespace loopcalc;
    const auto started = std::chrono::steady_clock::now();
    const OptimiseRequest request =
        ParseOptimiseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!request.problem.empty() || request.help || request.aspectRange) {
        std::cerr << "design_grid: "
                  << (request.problem.empty() ? "needs a fixed --aspect" : request.problem) << '\n';
        return 2;
    }
    const SearchBox box = BoxFor(request.target, std::nullopt);
    const std::vector<TypedDesign> grid = GridDesigns(box, kMeanStep, kDeviationStep);
    Nec2cEngine engine;
    EngineExecutor executor(engine, request.jobs > 0 ? request.jobs : 12);
    EngineEvaluator evaluator(request.target, executor);
    std::vector<DesignFigures> figures(grid.size());
    std::vector<std::function<void()>> tasks;
    for (std::size_t index = 0; index < grid.size(); ++index) {
        tasks.emplace_back([&, index] {
            if (const std::optional<DesignFigures> done = evaluator.Evaluate(grid[index])) {
                figures[index] = *done;
            }
        });
    }
    const bool showProgress = ::isatty(STDERR_FILENO) == 1;
    std::size_t answered = 0;
    if (!evaluator.RunTasks(tasks, [&] {
            if (showProgress) {
                std::cerr << '\r' << ++answered << " of " << grid.size() << " designs"
                          << std::flush;
            }
        })) {
        std::cerr << "design_grid: " << evaluator.Failure()->reason << '\n';
        return 1;
    }
    if (showProgress) {
        std::cerr << '\n';
    }
    std::vector<double> limits(std::begin(kTradeOffLimits), std::end(kTradeOffLimits));
    if (std::find(limits.begin(), limits.end(), request.maxSwr) == limits.end()) {
        limits.push_back(request.maxSwr);
    }
    for (const double limit : limits) {
        std::size_t best = grid.size();
        for (std::size_t index = 0; index < grid.size(); ++index) {
            if (MeetsLimit(figures[index], limit) &&
                (best == grid.size() || figures[index].axialRatioDb < figures[best].axialRatioDb)) {
                best = index;
            }
        }
        if (best == grid.size()) {
            std::printf("SWR %.1f: no design of the grid meets it\n", limit);
            continue;
        }
        const DesignFigures& f = figures[best];
        std::printf(
            "SWR %.1f: mean %.3f deviation %.1f: SWR %.3f, zenith AR %.3f dB, F/B %.2f dB,"
            " RHCP 20 deg %.2f dBic\n",
            limit, static_cast<double>(grid[best].mean), static_cast<double>(grid[best].deviation),
            f.swr, f.axialRatioDb, f.frontToBackDb, f.elevation20RhcpDbic);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%zu designs, %d engine runs, %.1f s\n", grid.size(), evaluator.EngineRuns(),
                seconds);
    return 0;
}
