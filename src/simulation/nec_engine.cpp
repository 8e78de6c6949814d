#include "simulation/nec_engine.h"

#include <utility>

namespace loopcalc {

EngineBatch NecEngine::RunAll(const std::vector<std::string>& decks, int /*jobs*/) {
    EngineBatch batch;
    for (const std::string& deck : decks) {
        EngineRun run = Run(deck);
        if (run.outcome != EngineRun::Outcome::kFinished) {
            batch.outputs.clear();
            batch.failure = std::move(run);
            return batch;
        }
        batch.outputs.push_back(std::move(run.output));
        ReportProgress(batch.outputs.size(), decks.size());
    }
    return batch;
}

}  // namespace loopcalc
