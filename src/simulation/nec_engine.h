// The NEC-2 engine as the check sees it: a deck goes in, the engine's output file comes out.
// The platform layer runs the real engine (nec2c); tests replace it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace loopcalc {

struct EngineRun {
    enum class Outcome {
        kFinished,      // output holds the engine's whole output file
        kNotInstalled,  // message says how to install the engine
        kFailed,        // message says what went wrong, with the engine's own words
        kInterrupted,   // a signal from outside (signalNumber) stopped the engine
    };
    Outcome outcome = Outcome::kFailed;
    std::string output;
    std::string message;
    int signalNumber = 0;
};

// The runs of several independent decks.
struct EngineBatch {
    std::vector<std::string> outputs;  // when all finished: each deck's output, in their order
    std::optional<EngineRun> failure;  // otherwise the first run that did not finish
};

class NecEngine {
  public:
    virtual ~NecEngine() = default;
    // The longest one run (each run of a batch, from its own start) may take before it is
    // taken to have hung and is stopped; a large model needs more than most. An engine may
    // hold to a shortest limit of its own.
    virtual void SetTimeLimit(std::chrono::milliseconds limit) = 0;
    virtual EngineRun Run(const std::string& deck) = 0;
    // Runs every deck, at most `jobs` at once where the engine can; the first that does not
    // finish ends the batch. This one runs them one after another.
    virtual EngineBatch RunAll(const std::vector<std::string>& decks, int jobs);
    // Whether RunAll runs decks side by side, so that splitting work into decks gains time.
    virtual bool RunsSideBySide() const { return false; }

    // Told as each run of a batch finishes: how many of the batch have, of how many.
    using Progress = std::function<void(std::size_t done, std::size_t total)>;
    void SetProgress(Progress progress) { progress_ = std::move(progress); }

    // Told, in one line, of what the builder should know although the runs went on (fewer at
    // once than asked, say).
    using Warning = std::function<void(const std::string& line)>;
    void SetWarning(Warning warning) { warning_ = std::move(warning); }

  protected:
    void ReportProgress(std::size_t done, std::size_t total) const {
        if (progress_) {
            progress_(done, total);
        }
    }
    void Warn(const std::string& line) const {
        if (warning_) {
            warning_(line);
        }
    }

  private:
    Progress progress_;
    Warning warning_;
};

// The engine's warnings go to `warning` for as long as the object lives, and nowhere after.
class EngineWarnings {
  public:
    EngineWarnings(NecEngine& engine, NecEngine::Warning warning) : engine_(engine) {
        engine_.SetWarning(std::move(warning));
    }
    ~EngineWarnings() { engine_.SetWarning(nullptr); }
    EngineWarnings(const EngineWarnings&) = delete;
    EngineWarnings& operator=(const EngineWarnings&) = delete;

  private:
    NecEngine& engine_;
};

}  // namespace loopcalc
