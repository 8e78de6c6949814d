/*
 * Runs decks inline through one engine and latches the first unfinished run, which is never
 * cleared and so outlasts its RunTasks call.
 */
#include "simulation/engine_service.h"

#include <utility>

namespace loopcalc {

EngineRun SerialEngineService::Run(const std::string& deck) {
    if (failure_) {
        return *failure_;
    }
    EngineRun run = engine_.Run(deck);
    if (run.outcome != EngineRun::Outcome::kFinished) {
        failure_ = run;
    }
    // Replayed failures return earlier, so only real engine runs are reported.
    if (answered_) {
        answered_();
    }
    return run;
}

std::optional<EngineRun> SerialEngineService::RunTasks(const std::vector<Task>& tasks,
                                                       const std::function<void()>& answered) {
    // A nested call without a callback keeps the enclosing one.
    std::function<void()> outer = std::exchange(answered_, answered ? answered : answered_);
    for (const Task& task : tasks) {
        task();
    }
    answered_ = std::move(outer);
    return failure_;
}

}  // namespace loopcalc
