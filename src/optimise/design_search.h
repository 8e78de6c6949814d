// The search for the design values a builder types: the mean perimeter ratio and the deviation
// (and, where it is freed, the aspect ratio) that give the lowest zenith axial ratio at the
// design frequency with the SWR under a limit and the main lobe at the zenith, in the hand
// asked for. A coarse grid over the box chooses the starts; COBYLA (NLopt) searches locally
// from the best of them, every search of every limit at once, each a task of its own that asks
// a service for its next design as soon as it has the last one's figures, so that the engine
// never waits for the slowest search of a round. Where the tasks run is the service's.
#pragma once

#include <functional>
#include <optional>
#include <vector>

namespace loopcalc {

// Values as the design holds them: single precision, as read from the typed text.
struct TypedDesign {
    float mean = 0.0F;
    float deviation = 0.0F;
    float aspect = 0.0F;
    bool operator==(const TypedDesign&) const = default;
};

// What the search needs of one design at the design frequency, and what the reports show.
struct DesignFigures {
    bool modelled = false;  // false: the model refuses the design, it lies outside the box
    double axialRatioDb = 0.0;
    double swr = 0.0;
    bool lobeAtZenith = false;   // the wanted hand is strongest at the zenith
    double lobeExcessDb = 0.0;   // by how much the main lobe beats the zenith (0 when it is there)
    double senseMarginDb = 0.0;  // wanted less unwanted hand at the zenith: above 0 as asked
    double frontToBackDb = 0.0;  // total power gain, zenith against nadir
    double frontToBackCircularDb = 0.0;  // the hand asked for alone
    double elevation20RhcpDbic = 0.0;
    double elevation20LhcpDbic = 0.0;
};

// Whether a design meets the limit: modelled, SWR at most the limit, main lobe at the zenith
// and the zenith in the hand asked for.
bool MeetsLimit(const DesignFigures& figures, double maxSwr);

// What the search asks for: the figures of one design at a time, from any of its tasks, and its
// tasks run side by side as far as the service can.
class DesignService {
  public:
    virtual ~DesignService() = default;
    // From a task: nullopt once the evaluation has failed (the service keeps the reason).
    virtual std::optional<DesignFigures> Evaluate(const TypedDesign& design) = 0;
    // Runs every task to its end; `answered` is called in the calling thread as designs are
    // answered. False when the evaluation failed.
    virtual bool RunTasks(const std::vector<std::function<void()>>& tasks,
                          const std::function<void()>& answered) = 0;
};

// The bounds of the box the optimiser searches: the mean ratio from least to most, the
// deviation from where the loops' bottom tubes would touch up to most (percent).
struct SearchBounds {
    double leastMean;
    double mostMean;
    double mostDeviation;
};
inline constexpr SearchBounds kSearchBounds{0.95, 1.25, 15.0};

struct SearchBox {
    double leastMean = kSearchBounds.leastMean;
    double mostMean = kSearchBounds.mostMean;
    double mostDeviation = kSearchBounds.mostDeviation;
    double leastAspect = 1.0;  // equal to mostAspect: the aspect ratio is fixed
    double mostAspect = 1.0;
    // The deviation at which the loops' bottom tubes touch, for a mean and an aspect ratio.
    std::function<double(double mean, double aspect)> touchingDeviation;

    bool AspectFree() const { return mostAspect > leastAspect; }
};

// The SWR limits of the trade-off.
inline constexpr double kTradeOffLimits[] = {1.1, 1.2, 1.3, 1.5, 2.0};

struct LimitChoice {
    double maxSwr = 0.0;
    bool met = false;
    TypedDesign design;  // rounded to what a person types
    DesignFigures figures;
};

struct SearchOutcome {
    bool failed = false;              // the evaluator failed: nothing else holds
    std::vector<LimitChoice> limits;  // in the order asked
    TypedDesign lowestSwrDesign;      // rounded: the best match found, for a limit not met
    DesignFigures lowestSwrFigures;
    int designsEvaluated = 0;  // distinct designs, each once
};

struct SearchSettings {
    int gridMeans = 13;  // the coarse grid: points along each axis, ends included
    int gridDeviations = 11;
    int gridAspects = 5;
    int startsPerLimit = 3;
    int mostEvaluationsPerSearch = 150;
    // Called in the calling thread as designs are evaluated: how many are so far, and the
    // most there can be.
    std::function<void(int done, int most)> progress;
};

// Searches the box for each limit; the aspect ratio of a fixed box is box.leastAspect as given.
// The grid's designs are asked for side by side, each a task of its own; the local searches
// then run side by side, each a task that asks for its next design as soon as it has the last
// one's figures; then the typed designs, side by side.
SearchOutcome SearchDesigns(const SearchBox& box, const std::vector<double>& maxSwrLimits,
                            DesignService& service, const SearchSettings& settings = {});

// A value rounded to `decimals` places, as the prompt reads its text.
float TypedValue(double value, int decimals);
inline constexpr int kMeanDecimals = 4;
inline constexpr int kDeviationDecimals = 2;
inline constexpr int kAspectDecimals = 2;

// Every design of a grid over the box: the mean from the least in steps (typed to the step's
// decimals), the deviation in steps from the first multiple past the touching point, the
// aspect as box.leastAspect (fixed) or in steps from the least.
std::vector<TypedDesign> GridDesigns(const SearchBox& box, double meanStep, double deviationStep,
                                     double aspectStep = 0.01);

}  // namespace loopcalc
