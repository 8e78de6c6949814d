/*
 * Runs decks one after another through the engine's own Run, from a list or a queue, and stops at
 * the first that does not finish.
 */
#include "simulation/nec_engine.h"

#include <utility>

#include "simulation/deck_queue.h"

namespace loopcalc {

EngineBatch NecEngine::RunAll(const std::vector<std::string>& decks, int /*jobs*/) {
    EngineBatch batch;
    for (const std::string& deck : decks) {
        EngineRun run = Run(deck);
        if (run.outcome != EngineRun::Outcome::kFinished) {
            // Outputs already gathered are dropped, so a batch never holds both outputs and a
            // failure.
            batch.outputs.clear();
            batch.failure = std::move(run);
            return batch;
        }
        batch.outputs.push_back(std::move(run.output));
        ReportProgress(batch.outputs.size(), decks.size());
    }
    return batch;
}

std::optional<EngineRun> NecEngine::RunQueued(DeckQueue& queue, int /*jobs*/) {
    while (std::optional<DeckQueue::Deck> deck = queue.AwaitDeck()) {
        EngineRun run = Run(deck->text);
        if (run.outcome != EngineRun::Outcome::kFinished) {
            // Passed without a move, because the same run is returned next.
            queue.Fail(run);
            return run;
        }
        queue.Answer(deck->ticket, std::move(run));
    }
    return std::nullopt;
}

}  // namespace loopcalc
