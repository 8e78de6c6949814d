/*
 * Turns pairs of loop size factors into feed impedances over a sweep by running nec2c on many
 * decks side by side. Each pair the model accepts becomes one deck per part of the sweep, and all
 * the decks go to the engine service as a single list of tasks. The outputs are then cut back into
 * one group per model, joined and read. Everything after the runs relies on that flat order:
 * models in sequence, each with its parts in sequence.
 */
#include "fit/model_impedance.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <variant>

#include "simulation/nec_output.h"
#include "simulation/radiation_figures.h"
#include "simulation/sweep_parts.h"

namespace loopcalc {
namespace {

// Enough parts of each sweep that every slot of the share has a deck.
std::vector<SweepPart> PartsOf(const ImpedanceModels& models, int modelCount,
                               const EngineService& service) {
    // The division rounds up: 4 slots over 3 models give (4 + 2) / 3 = 2 parts each. A count of
    // zero is taken as 1, which keeps the divisor from being zero.
    const int built = std::max(modelCount, 1);
    const int share = std::min(models.runsAtOnce, service.Slots());
    return SplitSweep(models.sweep, std::max(1, (share + built - 1) / built));
}

}  // namespace

int PartsPerModel(const ImpedanceModels& models, int modelCount, const EngineService& service) {
    return static_cast<int>(PartsOf(models, modelCount, service).size());
}

ImpedanceBatch RunImpedanceModels(const ImpedanceModels& models,
                                  const std::vector<LoopScale>& scales, EngineService& service,
                                  const std::function<void()>& answered) {
    ImpedanceBatch batch;
    batch.models.resize(scales.size());
    // Counted over all the scales, refused ones included, so the split is the one PartsPerModel
    // gives for the same count.
    const std::vector<SweepPart> parts = PartsOf(models, static_cast<int>(scales.size()), service);
    std::vector<NecModel> modelled;
    std::vector<std::size_t> modelledIndex;
    std::vector<std::string> decks;
    for (std::size_t index = 0; index < scales.size(); ++index) {
        auto model = BuildNecModel(models.parameters, models.sense, models.sweep, std::nullopt,
                                   scales[index], models.build);
        if (!std::holds_alternative<NecModel>(model)) {
            continue;
        }
        std::get<NecModel>(model).pattern = {};  // the feed's currents alone
        const std::vector<std::string> partDecks = PartDecks(std::get<NecModel>(model), parts);
        decks.insert(decks.end(), partDecks.begin(), partDecks.end());
        modelled.push_back(std::move(std::get<NecModel>(model)));
        modelledIndex.push_back(index);
    }
    if (decks.empty()) {
        return batch;
    }
    std::vector<EngineRun> runs(decks.size());
    std::vector<EngineService::Task> tasks;
    for (std::size_t index = 0; index < decks.size(); ++index) {
        // Each task writes only its own element, so `runs` needs its full size beforehand and must
        // not grow while tasks hold references to it; `index` is copied because the loop moves on.
        tasks.emplace_back([&, index] { runs[index] = service.Run(decks[index]); });
    }
    const std::optional<EngineRun> failure = service.RunTasks(tasks, answered);
    batch.engineRuns = static_cast<int>(decks.size());
    std::vector<std::string> outputs;
    for (EngineRun& run : runs) {
        if (run.outcome != EngineRun::Outcome::kFinished) {
            batch.failure = run.message;
            batch.interruptingSignal = run.signalNumber;
            return batch;
        }
        outputs.push_back(std::move(run.output));
    }
    if (failure) {
        batch.failure = failure->message;
        batch.interruptingSignal = failure->signalNumber;
        return batch;
    }
    for (std::size_t model = 0; model < modelled.size(); ++model) {
        // With 2 parts per model, model 1 owns outputs 2 and 3.
        const auto first = outputs.begin() + static_cast<std::ptrdiff_t>(model * parts.size());
        const auto output =
            JoinedOutput({first, first + static_cast<std::ptrdiff_t>(parts.size())});
        if (const auto* problem = std::get_if<OutputProblem>(&output)) {
            batch.failure = "nec2c's output could not be read: " + problem->reason;
            return batch;
        }
        const NecOutput& read = std::get<NecOutput>(output);
        if (read.frequencies.size() != static_cast<std::size_t>(models.sweep.points)) {
            batch.failure = "nec2c's output has " + std::to_string(read.frequencies.size()) +
                            " frequencies, not the sweep's " + std::to_string(models.sweep.points);
            return batch;
        }
        std::vector<std::complex<double>> impedances;
        try {
            for (const FrequencyOutput& block : read.frequencies) {
                impedances.push_back(FeedImpedance(modelled[model], block));
            }
        } catch (const std::out_of_range&) {
            batch.failure = "nec2c's output lacks a feed source";
            return batch;
        }
        // `model` counts accepted models only, so the index leads back to the caller's order: if
        // scale 0 was refused, accepted model 0 fills entry 1 and entry 0 stays empty.
        batch.models[modelledIndex[model]] = std::move(impedances);
    }
    return batch;
}

}  // namespace loopcalc
