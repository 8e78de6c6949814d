// The NEC-2 engine on Linux: the nec2c program, run in a private folder that is removed
// afterwards, with a time limit.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "simulation/nec_engine.h"

namespace loopcalc {

// A designed aerial takes under a second; this stops a deck that makes nec2c loop for ever (a
// zero-length wire does) without keeping anybody waiting long. The check gives a larger model
// more (see simulation/engine_time.h).
inline constexpr std::chrono::milliseconds kNec2cTimeLimit{30'000};

inline constexpr const char* kNec2cInstallHint =
    "nec2c is not installed; on Debian: apt-get install nec2c";

class Nec2cEngine final : public NecEngine {
  public:
    // The program is looked up on PATH (a name with a slash is taken as a path). No run is
    // given less than `shortestLimit`. The private folders that the engine of a loopcalc
    // killed outright left under TMPDIR are removed.
    explicit Nec2cEngine(std::chrono::milliseconds shortestLimit = kNec2cTimeLimit,
                         std::string program = "nec2c");

    // Each run's own limit: the longer of this and the shortest limit.
    void SetTimeLimit(std::chrono::milliseconds limit) override;
    EngineRun Run(const std::string& deck) override;
    // Runs the queue's decks as they come, each started as soon as there is room for it: at
    // most `jobs` nec2c processes at once, each in a private folder of its own, removed as its
    // run ends, and each with the time limit from its own start. Each finished run is told to
    // the progress as (runs finished, decks asked for so far); the first run that fails (or a
    // signal) stops all of them. Where the system has no room for so many processes, the
    // runs and those after them go on with as many as it had room for, and the engine warns
    // of it once. SIGINT, SIGTERM and SIGHUP are held off in the calling thread only: any
    // other thread of the process must hold them off too. This is the one way nec2c is run.
    std::optional<EngineRun> RunQueued(DeckQueue& queue, int jobs) override;
    // The decks asked for from a queue of their own, closed, and run as RunQueued runs them.
    EngineBatch RunAll(const std::vector<std::string>& decks, int jobs) override;
    bool RunsSideBySide() const override { return true; }

  private:
    // At most `jobs` at once, or as many as the system last had room for; warns once when
    // the batch found room for fewer.
    int AtOnce(int jobs) const { return mostAtOnce_ > 0 ? std::min(jobs, mostAtOnce_) : jobs; }
    void NoteRoom(std::size_t fewestAtOnce);

    std::chrono::milliseconds shortestLimit_;
    std::chrono::milliseconds timeLimit_;
    std::string program_;
    int mostAtOnce_ = 0;  // once the system had room for no more; 0 while it had
};

}  // namespace loopcalc
