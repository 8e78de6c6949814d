// The engine service of the searches: their tasks each in a thread of its own, as far as the
// system has room for threads, with every signal blocked there, so that the calling thread,
// which runs the engine over a queue of the tasks' decks, takes them all. Where the system had
// no room for a thread per task, half of those it had room for take the tasks in turn (the
// engine's processes count against the same limit and need the rest); with none, the calling
// thread runs the tasks one after another, each deck run alone.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "simulation/deck_queue.h"
#include "simulation/engine_service.h"
#include "simulation/nec_engine.h"

namespace loopcalc {

class EngineExecutor final : public EngineService {
  public:
    // At most `jobs` runs at once.
    EngineExecutor(NecEngine& engine, int jobs) : engine_(engine), jobs_(jobs) {}

    EngineRun Run(const std::string& deck) override;
    std::optional<EngineRun> RunTasks(const std::vector<Task>& tasks,
                                      const std::function<void()>& answered = {}) override;
    int Slots() const override { return engine_.RunsSideBySide() ? jobs_ : 1; }

    // The most threads one RunTasks starts where the engine has fewer slots: enough for every
    // search at once; with more slots, one for each.
    static constexpr std::size_t kMostThreads = 64;

  private:
    std::size_t MostThreads(std::size_t tasks) const;
    // From a task's thread: its tasks in threads of their own, their decks on the same queue.
    void RunNested(const std::vector<Task>& tasks);
    std::optional<EngineRun> Failure();
    void Fail(const EngineRun& run);

    NecEngine& engine_;
    int jobs_;
    std::mutex mutex_;
    DeckQueue* queue_ = nullptr;      // while the calling thread serves one
    std::function<void()> answered_;  // read and set in the calling thread alone
    std::optional<EngineRun> failure_;
};

}  // namespace loopcalc
