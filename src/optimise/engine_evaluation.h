// The designs of the search evaluated with the real engine: each one's NEC-2 model run at the
// design frequency alone, asking for the search's pattern, one deck at a time from each of the
// search's tasks, and its figures found there as `loopcalc check` finds them at the centre of its
// sweep.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "design/design_parameters.h"
#include "optimise/design_search.h"
#include "simulation/design_check.h"
#include "simulation/engine_service.h"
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

// What the search needs of a check at the design frequency: its impedance, SWR, zenith,
// front-to-back, main lobe and the gains at 20 degrees elevation.
DesignFigures FiguresOf(const DesignCheck& check);

// The pattern the search asks for: every theta of the whole sphere's, at half its azimuths
// (phi 0 to 165). The aerial is the same turned half a turn about its axis (each loop onto
// itself, the feed reversed), so every direction's gains are those of the direction half a
// turn round, and these give each figure the search reads as the whole pattern does, at half
// nec2c's work on the pattern.
PatternCut SearchPattern();

// The designs evaluated as they are asked for: each one's model built and its output read in
// the asking task, its deck run by the engine service.
class EngineEvaluator final : public DesignService {
  public:
    EngineEvaluator(const OptimiseTarget& target, EngineService& service);

    // nullopt when the engine failed, its output was unreadable or the check refused it
    // (Failure() says why); a design the model refuses is outside the box, not a failure.
    std::optional<DesignFigures> Evaluate(const TypedDesign& design) override;
    bool RunTasks(const std::vector<std::function<void()>>& tasks,
                  const std::function<void()>& answered) override;

    int EngineRuns() const { return engineRuns_; }
    std::optional<CheckProblem> Failure() const;

  private:
    // The figures of a design's checked output; nullopt, with the failure kept, when the
    // output cannot be read or checked.
    std::optional<DesignFigures> FiguresOfOutput(const NecModel& model, const std::string& output);
    void Fail(CheckProblem problem);

    const OptimiseTarget& target_;
    EngineService& service_;
    FrequencySweep pointSweep_;
    std::atomic<int> engineRuns_ = 0;
    mutable std::mutex failureMutex_;
    std::optional<CheckProblem> failure_;
};

}  // namespace loopcalc
