#include "fit/model_impedance.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <variant>

#include "simulation/nec_output.h"
#include "simulation/radiation_figures.h"
#include "simulation/sweep_parts.h"

namespace loopcalc {

ImpedanceBatch RunImpedanceModels(const ImpedanceModels& models,
                                  const std::vector<LoopScale>& scales, NecEngine& engine) {
    ImpedanceBatch batch;
    batch.models.resize(scales.size());
    // Enough parts of each sweep that every processor has a deck.
    const int built = static_cast<int>(scales.size());
    const int partsEach =
        engine.RunsSideBySide() ? std::max(1, (models.jobs + built - 1) / std::max(built, 1)) : 1;
    const std::vector<SweepPart> parts = SplitSweep(models.sweep, partsEach);
    std::vector<NecModel> modelled;
    std::vector<std::size_t> modelledIndex;
    std::vector<std::string> decks;
    for (std::size_t index = 0; index < scales.size(); ++index) {
        auto model = BuildNecModel(models.parameters, models.sense, models.sweep, std::nullopt,
                                   scales[index], models.build);
        if (!std::holds_alternative<NecModel>(model)) {
            continue;
        }
        std::get<NecModel>(model).pattern = {ZenithPattern()};
        const std::vector<std::string> partDecks = PartDecks(std::get<NecModel>(model), parts);
        decks.insert(decks.end(), partDecks.begin(), partDecks.end());
        modelled.push_back(std::move(std::get<NecModel>(model)));
        modelledIndex.push_back(index);
    }
    if (decks.empty()) {
        return batch;
    }
    const EngineBatch runs = engine.RunAll(decks, models.jobs);
    batch.engineRuns = static_cast<int>(decks.size());
    if (runs.failure) {
        batch.failure = runs.failure->message;
        batch.interruptingSignal = runs.failure->signalNumber;
        return batch;
    }
    for (std::size_t model = 0; model < modelled.size(); ++model) {
        const auto first = runs.outputs.begin() + static_cast<std::ptrdiff_t>(model * parts.size());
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
        batch.models[modelledIndex[model]] = std::move(impedances);
    }
    return batch;
}

}  // namespace loopcalc
