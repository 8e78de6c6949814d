// The NEC-2 engine on Linux: the nec2c program, run in a private folder that is removed
// afterwards, with a time limit.
#pragma once

#include <chrono>
#include <string>

#include "simulation/nec_engine.h"

namespace loopcalc {

// A designed aerial takes about a second; the solve grows as the cube of the segment count,
// so this leaves room for models several times larger while still stopping a deck that
// makes nec2c loop for ever (a zero-length wire does). The check gives a larger model more
// (see simulation/engine_time.h).
inline constexpr std::chrono::milliseconds kNec2cTimeLimit{120'000};

inline constexpr const char* kNec2cInstallHint =
    "nec2c is not installed; on Debian: apt-get install nec2c";

class Nec2cEngine final : public NecEngine {
  public:
    // The program is looked up on PATH (a name with a slash is taken as a path).
    explicit Nec2cEngine(std::chrono::milliseconds timeLimit = kNec2cTimeLimit,
                         std::string program = "nec2c");

    void SetTimeLimit(std::chrono::milliseconds limit) override { timeLimit_ = limit; }
    EngineRun Run(const std::string& deck) override;

  private:
    std::chrono::milliseconds timeLimit_;
    std::string program_;
};

}  // namespace loopcalc
