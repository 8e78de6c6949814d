// The designs of the search evaluated with the real check: each one's NEC-2 model run by the
// engine at the design frequency alone (one batch of decks for many designs, or one deck at a
// time from each search's thread) and checked there as `loopcalc check` checks the centre of
// its sweep.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "design/design_parameters.h"
#include "optimise/design_search.h"
#include "simulation/deck_queue.h"
#include "simulation/design_check.h"
#include "simulation/nec_engine.h"
#include "simulation/nec_model.h"

namespace loopcalc {

// What stays fixed while the search chooses the mean, the deviation and perhaps the aspect.
struct OptimiseTarget {
    DesignParameters values;  // tube, allowance, frequency and the aspect ratio as read
    TwistSense sense = TwistSense::kRightHand;
    double lineOhm = 50.0;
    FrequencySweep sweep;    // the check's full sweep around the design frequency
    AerialBuild build = {};  // how the aerial is built: the search optimises it as built
};

// The centre of the full sweep alone: its model is segmented as the full sweep's (the segments
// do not follow the sweep), so that the figures equal the full check's at the centre.
FrequencySweep CentreOnlySweep(const FrequencySweep& full);

// The deviation in per cent at and below which the loops' bottom tubes would touch, by the
// one clearance rule the model refuses them by, for the target's tube and build.
double TouchingDeviation(const OptimiseTarget& target, double mean, double aspect);

// The search's box for the target: the mean and the deviation within kSearchBounds (the
// deviation from the touching point), the aspect fixed at the target's or free from least to
// most.
SearchBox BoxFor(const OptimiseTarget& target, std::optional<std::pair<float, float>> aspectRange);

DesignParameters ParametersOf(const OptimiseTarget& target, const TypedDesign& design);

// What the search needs of a check at the design frequency.
DesignFigures FiguresOf(const DesignCheck& check);

class EngineEvaluator {
  public:
    EngineEvaluator(const OptimiseTarget& target, NecEngine& engine, int jobs);

    // nullopt when the engine failed, its output was unreadable or the check refused it
    // (Failure() says why); a design the model refuses is outside the box, not a failure.
    std::optional<std::vector<DesignFigures>> Evaluate(const std::vector<TypedDesign>& designs);

    // One design, from any thread while the queue is served: its model built and its output
    // read in the calling thread, its deck run by the queue's engine.
    std::optional<DesignFigures> EvaluateQueued(const TypedDesign& design, DeckQueue& queue);

    int EngineRuns() const { return engineRuns_; }
    std::optional<CheckProblem> Failure() const;
    NecEngine& Engine() const { return engine_; }
    int Jobs() const { return jobs_; }

  private:
    // The figures of a design's checked output; nullopt, with the failure kept, when the
    // output cannot be read or checked.
    std::optional<DesignFigures> FiguresOfOutput(const NecModel& model, const std::string& output);
    void Fail(CheckProblem problem);

    const OptimiseTarget& target_;
    NecEngine& engine_;
    int jobs_;
    FrequencySweep pointSweep_;
    std::atomic<int> engineRuns_ = 0;
    mutable std::mutex failureMutex_;
    std::optional<CheckProblem> failure_;
};

// The local searches' designs evaluated by the engine as they are asked for: the calling
// thread runs the engine over a queue of decks, at most the evaluator's jobs at once.
class EngineDesignService final : public DesignService {
  public:
    explicit EngineDesignService(EngineEvaluator& evaluator) : evaluator_(evaluator) {}

    std::optional<DesignFigures> Evaluate(const TypedDesign& design) override;
    bool Serve(const std::function<void()>& answered) override;
    void Close() override;

  private:
    EngineEvaluator& evaluator_;
    DeckQueue queue_;
};

}  // namespace loopcalc
