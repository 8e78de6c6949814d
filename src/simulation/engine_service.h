// The engine as the searches see it: tasks that run side by side, each asking for one deck's
// run at a time. Where the tasks run, with which signals and within which limits of the
// system is the service's business, not the searches'.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "simulation/nec_engine.h"

namespace loopcalc {

class EngineService {
  public:
    virtual ~EngineService() = default;
    // From a task, or from the calling thread outside RunTasks: the deck's run. Once a run has
    // not finished, every run asked for after it gets that one.
    virtual EngineRun Run(const std::string& deck) = 0;
    // Runs every task to its end, side by side as far as there is room, while the engine runs
    // their decks; `answered`, where given, is called in the calling thread as each run ends.
    // A task may call RunTasks too: its own tasks then run side by side with every other.
    // Returns the first run that did not finish, if any.
    using Task = std::function<void()>;
    virtual std::optional<EngineRun> RunTasks(const std::vector<Task>& tasks,
                                              const std::function<void()>& answered = {}) = 0;
    // How many runs go at once: asking for more together gains no time.
    virtual int Slots() const = 0;
};

// The tasks one after another in the calling thread, each deck run by the engine alone: for
// an engine that runs one deck at a time.
class SerialEngineService final : public EngineService {
  public:
    explicit SerialEngineService(NecEngine& engine) : engine_(engine) {}

    EngineRun Run(const std::string& deck) override;
    std::optional<EngineRun> RunTasks(const std::vector<Task>& tasks,
                                      const std::function<void()>& answered = {}) override;
    int Slots() const override { return 1; }

  private:
    NecEngine& engine_;
    std::optional<EngineRun> failure_;
    std::function<void()> answered_;
};

}  // namespace loopcalc
