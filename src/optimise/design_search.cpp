/*
 * Finds the typed design with the lowest axial ratio under each SWR limit, asking a service for
 * the figures of single designs. SearchDesigns evaluates a coarse grid, starts COBYLA searches
 * from its best points, then rounds the best designs found to typed values and chooses among those
 * and their lattice neighbours. The stages share one EvaluationCache, which tasks fill under its
 * mutex and which is read without the lock between stages, when no task runs. Searches work in
 * unit coordinates that UnitBox turns into designs. A failed evaluation is final: the cache
 * refuses further work and the outcome is marked failed.
 */
#include "optimise/design_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <nlopt.hpp>
#include <set>
#include <tuple>

#include "console/number_reading.h"
#include "simulation/design_check.h"

namespace loopcalc {
namespace {

// A figure that stands for "far outside" where a design has none.
constexpr double kFarOutside = 1e3;
// The local search's first step and its end, in the box's unit coordinates: a first step
// about half the coarse grid's, and an end well below the typed values' last decimal.
constexpr double kFirstStep = 0.04;
// Over the default mean range of 0.30 this is 6e-6, against a typed step of 1e-4; over a deviation
// range of about 15 it is 3e-4, against 1e-2.
constexpr double kCoordinateTolerance = 2e-5;

using DesignKey = std::tuple<float, float, float>;

// Keys compare the single-precision values exactly, so two unit points so close that they round to
// the same three floats count as one design and cost one evaluation.
DesignKey KeyOf(const TypedDesign& design) {
    return {design.mean, design.deviation, design.aspect};
}

// Every design evaluated once: a design asked for again is answered from here, and one asked
// for while another task has it evaluated waits for those figures.
class EvaluationCache {
  public:
    explicit EvaluationCache(DesignService& service) : service_(service) {}

    // From any task: the service is asked for a design none has asked for yet.
    std::optional<DesignFigures> Evaluate(const TypedDesign& design) {
        // The answer is one of three: known figures, figures another task is fetching, or a new
        // request. The lock is held while deciding, so two tasks can't both decide to ask for the
        // same key.
        const DesignKey key = KeyOf(design);
        std::unique_lock lock(mutex_);
        // A failure also ends the wait. The design waited for may be the one that failed, and then
        // it never appears in known_.
        changed_.wait(lock, [&] { return failed_ || !inFlight_.contains(key); });
        if (failed_) {
            return std::nullopt;
        }
        if (const auto known = known_.find(key); known != known_.end()) {
            return known->second.second;
        }
        // Marked before the lock is released, so that a task arriving during the service call
        // waits instead of asking again. The call itself runs unlocked, which lets different
        // designs be evaluated side by side.
        inFlight_.insert(key);
        lock.unlock();
        const std::optional<DesignFigures> figures = service_.Evaluate(design);
        lock.lock();
        // The key leaves inFlight_ under the same lock that stores the figures or sets failed_, so
        // a woken task finds one or the other.
        inFlight_.erase(key);
        if (figures) {
            known_[key] = {design, *figures};
        } else {
            failed_ = true;
        }
        // All waiters share one condition variable though they wait for different keys, so each
        // has to be woken to test its own.
        changed_.notify_all();
        return figures;
    }

    // Every design's figures, each design a task; false when the evaluation failed.
    bool EvaluateAll(const std::vector<TypedDesign>& designs,
                     const std::function<void()>& answered) {
        std::vector<std::function<void()>> tasks;
        // The same design may be listed twice, for instance where the rings of two limits overlap.
        // A second task for it would only wait for the first.
        std::set<DesignKey> asked;
        for (const TypedDesign& design : designs) {
            if (asked.insert(KeyOf(design)).second) {
                tasks.emplace_back([this, design] { Evaluate(design); });
            }
        }
        // The tasks drop the result of Evaluate, so a failure inside one is seen through failed_
        // as well as through the service's own answer.
        return service_.RunTasks(tasks, answered) && !Failed();
    }

    // Whether a design's evaluation failed: none is evaluated after it.
    bool Failed() {
        const std::lock_guard lock(mutex_);
        return failed_;
    }

    // Counts answered designs only, not those in flight. It takes the lock because progress may be
    // reported while tasks are still running.
    int Count() {
        const std::lock_guard lock(mutex_);
        return static_cast<int>(known_.size());
    }

    // Once no task runs.
    const std::map<DesignKey, std::pair<TypedDesign, DesignFigures>>& Known() const {
        return known_;
    }
    DesignService& Service() const { return service_; }

  private:
    DesignService& service_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Ordered by mean, deviation and aspect, so a walk over it doesn't depend on which task
    // finished first. That keeps the choice between equal designs the same from run to run.
    std::map<DesignKey, std::pair<TypedDesign, DesignFigures>> known_;
    std::set<DesignKey> inFlight_;
    // Never reset: one failure ends the use of this cache.
    bool failed_ = false;
};

// The box in unit coordinates: mean, the deviation's share of its range above the touching
// point, and (when free) the aspect ratio.
class UnitBox {
  public:
    // Keeps a reference, so the box must outlive this object.
    explicit UnitBox(const SearchBox& box) : box_(box) {}

    int Dimensions() const { return box_.AspectFree() ? 3 : 2; }

    // The deviation's lower end depends on mean and aspect, so those two are settled first. With a
    // least deviation of 1 and a most of 15, a share of 0.5 gives 8. Every point of the unit cube
    // thus maps to a design, without a separate constraint for touching tubes.
    TypedDesign DesignAt(const std::vector<double>& unit) const {
        const double mean = Between(box_.leastMean, box_.mostMean, unit[0]);
        const double aspect = box_.AspectFree()
                                  ? Between(box_.leastAspect, box_.mostAspect, unit[2])
                                  : box_.leastAspect;
        // The touching point of the mean and aspect as the design holds them. Where the tubes
        // touch even at the most deviation, the design is outside the box.
        const auto typedMean = static_cast<float>(mean);
        const auto typedAspect = static_cast<float>(aspect);
        const double least = std::min(
            LeastDeviation(static_cast<double>(typedMean), static_cast<double>(typedAspect)),
            box_.mostDeviation);
        const double deviation = Between(least, box_.mostDeviation, unit[1]);
        return {typedMean, static_cast<float>(deviation), typedAspect};
    }

    // The touching deviation is rounded to single precision and then moved one float up, so that a
    // share of 0 doesn't land on the touching value itself.
    double LeastDeviation(double mean, double aspect) const {
        // The first deviation single precision holds past the touching one clears.
        return static_cast<double>(
            std::nextafter(static_cast<float>(box_.touchingDeviation(mean, aspect)),
                           std::numeric_limits<float>::infinity()));
    }

  private:
    // Shares outside 0 to 1 are taken as the nearest end.
    static double Between(double low, double high, double share) {
        return low + (high - low) * std::clamp(share, 0.0, 1.0);
    }
    const SearchBox& box_;
};

// A point of the coarse grid: its index along each axis, its unit coordinates and, once the grid
// is evaluated, its figures. With a fixed aspect the third index stays 0 and unit has two entries.
struct GridStart {
    std::array<int, 3> cell{};
    std::vector<double> unit;
    DesignFigures figures;
};

// How far a design misses a limit; 0 for one that meets it.
double Shortfall(const DesignFigures& figures, double maxSwr) {
    if (!figures.modelled) {
        return kFarOutside;
    }
    // The cap keeps an infinite or huge SWR finite, so that the sums still compare.
    double shortfall = std::max(0.0, std::min(figures.swr, kFarOutside) - maxSwr);
    if (!figures.lobeAtZenith) {
        // The fixed 1.0 makes a lobe off the zenith count even when its excess is tiny. With a
        // limit of 1.5, an SWR of 1.8 and an excess of 0.5 dB, the shortfall is 0.3 + 1.5 = 1.8.
        shortfall += 1.0 + figures.lobeExcessDb;
    }
    if (!(figures.senseMarginDb > 0.0)) {
        // The wrong hand weighs more: a margin of -3 dB adds 13, and a margin of exactly 0 adds
        // 10.
        shortfall += 10.0 - figures.senseMarginDb;
    }
    return shortfall;
}

// The axial ratio decides only between equal shortfalls, which in practice means between designs
// that both meet the limit at 0. A design that misses it is never preferred for its circularity.
bool Better(const DesignFigures& a, const DesignFigures& b, double maxSwr) {
    const double shortA = Shortfall(a, maxSwr);
    const double shortB = Shortfall(b, maxSwr);
    if (shortA != shortB) {
        return shortA < shortB;
    }
    return a.axialRatioDb < b.axialRatioDb;
}

// Cells touching by a side or a corner count as neighbours, and so does a cell with itself.
bool Neighbours(const GridStart& a, const GridStart& b) {
    for (std::size_t axis = 0; axis < a.cell.size(); ++axis) {
        if (std::abs(a.cell[axis] - b.cell[axis]) > 1) {
            return false;
        }
    }
    return true;
}

// The best grid points for a limit, no two of them neighbours.
std::vector<std::vector<double>> StartsFor(std::vector<GridStart> grid, double maxSwr, int count) {
    // Stable, so points that rank equal keep the grid's order and the starts are the same each
    // time.
    std::stable_sort(grid.begin(), grid.end(), [&](const GridStart& a, const GridStart& b) {
        return Better(a.figures, b.figures, maxSwr);
    });
    std::vector<GridStart> chosen;
    for (const GridStart& point : grid) {
        // May return fewer than count starts, or none when the best point isn't modelled.
        if (static_cast<int>(chosen.size()) == count || !point.figures.modelled) {
            break;
        }
        // Starts lying side by side would tend to run into the same minimum; spacing them gives
        // other basins a search of their own.
        const bool crowded = std::any_of(chosen.begin(), chosen.end(),
                                         [&](const GridStart& c) { return Neighbours(c, point); });
        if (!crowded) {
            chosen.push_back(point);
        }
    }
    std::vector<std::vector<double>> starts;
    for (const GridStart& point : chosen) {
        starts.push_back(point.unit);
    }
    return starts;
}

struct LocalSearch {
    double maxSwr = 0.0;
    std::vector<double> start;
};

using DesignFiguresOf = std::function<std::optional<DesignFigures>(const TypedDesign&)>;

// One COBYLA search: the objective and the constraints of a point come from one evaluation.
void RunLocalSearch(const LocalSearch& search, const UnitBox& unitBox, int mostEvaluations,
                    const DesignFiguresOf& evaluate) {
    // NLopt asks for the objective and the constraints in separate calls with the same
    // coordinates. The last point's figures are kept so that the second call needs no lookup. The
    // memo starts with an empty unit, which matches no real point.
    struct Memo {
        std::vector<double> unit;
        DesignFigures figures;
    } memo;
    using FiguresAt = std::function<const DesignFigures&(const double*, unsigned)>;
    const FiguresAt figuresAt = [&](const double* x, unsigned n) -> const DesignFigures& {
        std::vector<double> unit(x, x + n);
        if (unit != memo.unit) {
            const std::optional<DesignFigures> figures = evaluate(unitBox.DesignAt(unit));
            if (!figures) {
                // The only way out of a callback: NLopt's C++ wrapper catches it, stops the search
                // and throws again from optimize.
                throw nlopt::forced_stop();
            }
            memo = {unit, *figures};
        }
        return memo.figures;
    };
    // NLopt takes plain functions with a data pointer, so the callbacks can't capture and reach
    // the figures through this. It lives on the stack, which is enough because optimize returns
    // before it goes.
    struct Context {
        const FiguresAt* figures;
        double maxSwr;
    } context{&figuresAt, search.maxSwr};

    const auto dimensions = static_cast<unsigned>(unitBox.Dimensions());
    nlopt::opt optimiser(nlopt::LN_COBYLA, dimensions);
    optimiser.set_lower_bounds(0.0);
    optimiser.set_upper_bounds(1.0);
    // COBYLA needs no derivatives, so the gradient argument is ignored. A refused design has no
    // axial ratio and gets a fixed value; the constraints are what push the search away from it.
    optimiser.set_min_objective(
        [](unsigned n, const double* x, double*, void* data) {
            const auto& figures = (*static_cast<Context*>(data)->figures)(x, n);
            return figures.modelled ? CrossPowerRatio(figures.axialRatioDb) : 1.0;
        },
        &context);
    // The length of this vector sets the number of constraints, so it must match the three results
    // written below.
    const std::vector<double> tolerances(3, 0.0);
    optimiser.add_inequality_mconstraint(
        [](unsigned m, double* result, unsigned n, const double* x, double*, void* data) {
            const auto* own = static_cast<Context*>(data);
            const auto& figures = (*own->figures)(x, n);
            if (!figures.modelled) {
                std::fill(result, result + m, kFarOutside);
                return;
            }
            // NLopt counts a constraint as met at 0 or below: an SWR of 1.8 under a limit of 1.5
            // gives 0.3. MeetsLimit is stricter, wanting a sense margin above 0, and it alone
            // decides which designs count in the end.
            result[0] = std::min(figures.swr, kFarOutside) - own->maxSwr;
            result[1] = figures.lobeExcessDb;
            result[2] = -figures.senseMarginDb;
        },
        &context, tolerances);
    optimiser.set_xtol_abs(kCoordinateTolerance);
    optimiser.set_maxeval(mostEvaluations);
    // One step for every axis. With 13 means the grid points lie 1/12 = 0.083 apart and with 11
    // deviations 0.1, so the first step stays short of the next grid point.
    optimiser.set_initial_step(kFirstStep);
    // optimize overwrites this with its final point, which isn't used: each design evaluated is in
    // the cache, and the choice is made from there.
    std::vector<double> unit = search.start;
    double value = 0.0;
    try {
        optimiser.optimize(unit, value);
    } catch (const std::exception&) {
        // A stop (the evaluator failed) or a search NLopt gave up: what it evaluated stands.
    }
}

// Runs every search at once, each a task of its own; false when the evaluation failed.
bool RunLocalSearches(const std::vector<LocalSearch>& searches, const UnitBox& unitBox,
                      int mostEvaluations, EvaluationCache& cache,
                      const std::function<void()>& answered) {
    // The tasks hold this by reference, so it has to live until RunTasks has run them to their
    // end.
    const DesignFiguresOf figuresOf = [&](const TypedDesign& design) {
        return cache.Evaluate(design);
    };
    std::vector<std::function<void()>> tasks;
    for (const LocalSearch& search : searches) {
        tasks.emplace_back(
            [&, search] { RunLocalSearch(search, unitBox, mostEvaluations, figuresOf); });
    }
    return cache.Service().RunTasks(tasks, answered) && !cache.Failed();
}

// Index 6 of 13 gives 6 / 12 = 0.5, and the first and last indices give exactly 0 and 1. An axis
// with a single point sits in the middle, which also avoids a division by zero.
std::vector<double> UnitPoint(const std::array<int, 3>& cell, const std::array<int, 3>& counts,
                              int dimensions) {
    std::vector<double> unit;
    for (int axis = 0; axis < dimensions; ++axis) {
        const auto at = static_cast<std::size_t>(axis);
        unit.push_back(counts[at] > 1 ? static_cast<double>(cell[at]) / (counts[at] - 1) : 0.5);
    }
    return unit;
}

// With the default settings this makes 13 x 11 = 143 points, or 715 with a free aspect. The
// figures are left empty for SearchDesigns to fill in.
std::vector<GridStart> CoarseGrid(const UnitBox& unitBox, const SearchSettings& settings) {
    const int dimensions = unitBox.Dimensions();
    const std::array<int, 3> counts = {settings.gridMeans, settings.gridDeviations,
                                       dimensions == 3 ? settings.gridAspects : 1};
    std::vector<GridStart> grid;
    for (int i = 0; i < counts[0]; ++i) {
        for (int j = 0; j < counts[1]; ++j) {
            for (int k = 0; k < counts[2]; ++k) {
                GridStart point;
                point.cell = {i, j, k};
                point.unit = UnitPoint(point.cell, counts, dimensions);
                grid.push_back(point);
            }
        }
    }
    return grid;
}

// Whether a design lies in the box: past the touching point, and within the ranges (the
// single-precision value of an end counts as that end).
bool InBox(const TypedDesign& design, const SearchBox& box) {
    // Relative, for ends that single precision can't hold: 0.95F is about 0.94999999, which would
    // otherwise fall below a least mean of 0.95.
    constexpr double kSingleTolerance = 1e-6;
    const auto within = [&](float value, double low, double high) {
        const auto number = static_cast<double>(value);
        return number >= low - kSingleTolerance * low && number <= high + kSingleTolerance * high;
    };
    return within(design.mean, box.leastMean, box.mostMean) &&
           within(design.aspect, box.leastAspect, box.mostAspect) &&
           within(design.deviation, 0.0, box.mostDeviation) &&
           static_cast<double>(design.deviation) >
               box.touchingDeviation(static_cast<double>(design.mean),
                                     static_cast<double>(design.aspect));
}

// The typed design nearest to a design, and its neighbours on the typed values' lattice
// within `reach` steps.
std::vector<TypedDesign> TypedNeighbours(const TypedDesign& design, const SearchBox& box,
                                         int reach) {
    const bool aspectFree = box.AspectFree();
    constexpr double kMeanStep = 1e-4;
    constexpr double kDeviationStep = 1e-2;
    constexpr double kAspectStep = 1e-2;
    // Each value is first moved to the nearest lattice point, and the steps are counted from
    // there, so that reach 0 gives the rounded design alone.
    const double mean = std::round(static_cast<double>(design.mean) / kMeanStep) * kMeanStep;
    const double deviation =
        std::round(static_cast<double>(design.deviation) / kDeviationStep) * kDeviationStep;
    const double aspect =
        std::round(static_cast<double>(design.aspect) / kAspectStep) * kAspectStep;
    // A fixed aspect is neither stepped nor rounded: the design keeps it as given.
    const int aspectReach = aspectFree ? reach : 0;
    std::vector<TypedDesign> designs;
    for (int i = -reach; i <= reach; ++i) {
        for (int j = -reach; j <= reach; ++j) {
            for (int k = -aspectReach; k <= aspectReach; ++k) {
                const TypedDesign typed{
                    TypedValue(mean + i * kMeanStep, kMeanDecimals),
                    TypedValue(deviation + j * kDeviationStep, kDeviationDecimals),
                    aspectFree ? TypedValue(aspect + k * kAspectStep, kAspectDecimals)
                               : design.aspect};
                // Neighbours outside the box are dropped, so the ring may be smaller than its full
                // 9 or 27 designs, or empty.
                if (InBox(typed, box)) {
                    designs.push_back(typed);
                }
            }
        }
    }
    return designs;
}

// The typed design nearest to a design inside the box.
TypedDesign NearestTyped(const TypedDesign& design, const SearchBox& box) {
    const std::vector<TypedDesign> nearest = TypedNeighbours(design, box, 0);
    if (!nearest.empty()) {
        return nearest.front();
    }
    // Rounding down can put the deviation at or below the touching point. With touching at 0.692,
    // a deviation of 0.694 rounds to 0.69 and is refused; one step more gives 0.70. If that is
    // refused too, the design is returned unrounded.
    TypedDesign above = design;
    above.deviation = TypedValue(static_cast<double>(design.deviation) + 0.01, kDeviationDecimals);
    return TypedNeighbours(above, box, 0).empty() ? design : TypedNeighbours(above, box, 0).front();
}

// The best design evaluated so far for a limit, if any meets it.
std::optional<TypedDesign> BestMeeting(const EvaluationCache& cache, double maxSwr) {
    std::optional<std::pair<TypedDesign, DesignFigures>> best;
    for (const auto& [key, entry] : cache.Known()) {
        if (MeetsLimit(entry.second, maxSwr) &&
            (!best || entry.second.axialRatioDb < best->second.axialRatioDb)) {
            best = entry;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return best->first;
}

// Looks at the SWR alone, whatever the lobe and the hand. The modelled test matters because
// refused designs carry an SWR of 0 by default and would win.
std::optional<TypedDesign> LowestSwr(const EvaluationCache& cache) {
    std::optional<std::pair<TypedDesign, DesignFigures>> best;
    for (const auto& [key, entry] : cache.Known()) {
        if (entry.second.modelled && (!best || entry.second.swr < best->second.swr)) {
            best = entry;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return best->first;
}

// Counts the places until the scaled step is whole: 0.002 goes through 0.02 and 0.2 to 2, which
// gives 3. It stops at 9 for a step that never becomes whole.
int DecimalsOf(double step) {
    int decimals = 0;
    while (decimals < 9 && std::abs(step * std::pow(10.0, decimals) -
                                    std::round(step * std::pow(10.0, decimals))) > 1e-9) {
        ++decimals;
    }
    return decimals;
}

}  // namespace

bool MeetsLimit(const DesignFigures& figures, double maxSwr) {
    return figures.modelled && figures.swr <= maxSwr && figures.lobeAtZenith &&
           figures.senseMarginDb > 0.0;
}

// Goes through text, so the float is the very one that reading the typed digits gives: 1.08614 to
// 4 decimals becomes "1.0861" and then 1.0861F. Arithmetic rounding could end on a neighbouring
// float, and the cache would take that for another design.
float TypedValue(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return ReadNumber(text).value;
}

std::vector<TypedDesign> GridDesigns(const SearchBox& box, double meanStep, double deviationStep,
                                     double aspectStep) {
    const int meanDecimals = DecimalsOf(meanStep);
    const int deviationDecimals = DecimalsOf(deviationStep);
    const int aspectDecimals = DecimalsOf(aspectStep);
    std::vector<double> aspects;
    if (box.AspectFree()) {
        // Each value is computed from its index, so errors don't add up, and the 1e-9 keeps the
        // last step when it lands a hair above the end.
        for (int k = 0; box.leastAspect + k * aspectStep <= box.mostAspect + 1e-9; ++k) {
            aspects.push_back(box.leastAspect + k * aspectStep);
        }
    } else {
        aspects.push_back(box.leastAspect);
    }
    std::vector<TypedDesign> designs;
    for (int i = 0; box.leastMean + i * meanStep <= box.mostMean + 1e-9; ++i) {
        const float mean = TypedValue(box.leastMean + i * meanStep, meanDecimals);
        for (const double aspectValue : aspects) {
            const float aspect = box.AspectFree() ? TypedValue(aspectValue, aspectDecimals)
                                                  : static_cast<float>(aspectValue);
            const double touching =
                box.touchingDeviation(static_cast<double>(mean), static_cast<double>(aspect));
            // With touching at 0.69 and steps of 0.1, floor gives 6 and the first deviation is
            // 0.7. A touching point that is exactly a multiple is itself skipped.
            for (auto k = static_cast<int>(std::floor(touching / deviationStep)) + 1;
                 k * deviationStep <= box.mostDeviation + 1e-9; ++k) {
                designs.push_back({mean, TypedValue(k * deviationStep, deviationDecimals), aspect});
            }
        }
    }
    return designs;
}

SearchOutcome SearchDesigns(const SearchBox& box, const std::vector<double>& maxSwrLimits,
                            DesignService& service, const SearchSettings& settings) {
    SearchOutcome outcome;
    EvaluationCache cache(service);
    const UnitBox unitBox(box);

    std::vector<GridStart> grid = CoarseGrid(unitBox, settings);
    const int searchCount = static_cast<int>(maxSwrLimits.size()) * settings.startsPerLimit;
    // The size of a full ring at reach 1: 3 x 3 designs, or 3 x 3 x 3 with a free aspect.
    const int ringSize = unitBox.Dimensions() == 3 ? 27 : 9;
    const int most = static_cast<int>(grid.size()) +
                     searchCount * settings.mostEvaluationsPerSearch +
                     (static_cast<int>(maxSwrLimits.size()) + 1) * ringSize;
    const auto report = [&] {
        if (settings.progress) {
            settings.progress(cache.Count(), most);
        }
    };

    // Kept in the grid's order, so that an index finds both a point and its design when the
    // figures are copied back.
    std::vector<TypedDesign> gridDesigns;
    for (const GridStart& point : grid) {
        gridDesigns.push_back(unitBox.DesignAt(point.unit));
    }
    if (!cache.EvaluateAll(gridDesigns, report)) {
        outcome.failed = true;
        return outcome;
    }
    for (std::size_t index = 0; index < grid.size(); ++index) {
        grid[index].figures = cache.Known().at(KeyOf(gridDesigns[index])).second;
    }

    std::vector<LocalSearch> searches;
    for (const double maxSwr : maxSwrLimits) {
        // StartsFor sorts its own copy of the grid, so each limit ranks the points afresh.
        for (std::vector<double>& start : StartsFor(grid, maxSwr, settings.startsPerLimit)) {
            searches.push_back({maxSwr, std::move(start)});
        }
    }
    if (!RunLocalSearches(searches, unitBox, settings.mostEvaluationsPerSearch, cache, report)) {
        outcome.failed = true;
        return outcome;
    }

    // The values rounded to what a person types, and their neighbours on that lattice: the
    // best of them that still meets the limit is the choice.
    const std::optional<TypedDesign> lowestSwr = LowestSwr(cache);
    // One entry per limit, in the order asked, empty where no design met it. Taken before the
    // typed designs are evaluated, so the rings evaluated here and those walked below have the
    // same centre.
    std::vector<std::optional<TypedDesign>> found;
    std::vector<TypedDesign> typed;
    for (const double maxSwr : maxSwrLimits) {
        found.push_back(BestMeeting(cache, maxSwr));
        if (found.back()) {
            const std::vector<TypedDesign> ring = TypedNeighbours(*found.back(), box, 1);
            typed.insert(typed.end(), ring.begin(), ring.end());
        }
    }
    if (lowestSwr) {
        typed.push_back(NearestTyped(*lowestSwr, box));
    }
    if (!cache.EvaluateAll(typed, report)) {
        outcome.failed = true;
        return outcome;
    }
    // Only for designs already evaluated: at throws for a key the cache doesn't know.
    const auto figuresOf = [&](const TypedDesign& design) {
        return cache.Known().at(KeyOf(design)).second;
    };
    if (lowestSwr) {
        // The same call as before the evaluation, with the same arguments, so it gives the same
        // design and its figures are there.
        outcome.lowestSwrDesign = NearestTyped(*lowestSwr, box);
        outcome.lowestSwrFigures = figuresOf(outcome.lowestSwrDesign);
    }
    for (std::size_t index = 0; index < maxSwrLimits.size(); ++index) {
        LimitChoice choice;
        choice.maxSwr = maxSwrLimits[index];
        // The fallback, with met still false: a limit no typed design meets reports the lowest SWR
        // design instead.
        choice.design = outcome.lowestSwrDesign;
        choice.figures = outcome.lowestSwrFigures;
        if (found[index]) {
            // Rounding can push every design of the first ring over a tight limit. Only then is
            // the wider one tried, up to 25 designs with a fixed aspect, of which the cache
            // already holds the inner 9.
            for (int reach = 1; reach <= 2 && !choice.met; ++reach) {
                const std::vector<TypedDesign> ring = TypedNeighbours(*found[index], box, reach);
                if (reach > 1 && !cache.EvaluateAll(ring, report)) {
                    outcome.failed = true;
                    return outcome;
                }
                for (const TypedDesign& design : ring) {
                    const DesignFigures figures = figuresOf(design);
                    // The first design that meets the limit replaces the fallback whatever its
                    // axial ratio; from then on only a lower one does.
                    if (MeetsLimit(figures, choice.maxSwr) &&
                        (!choice.met || figures.axialRatioDb < choice.figures.axialRatioDb)) {
                        choice = {choice.maxSwr, true, design, figures};
                    }
                }
            }
        }
        outcome.limits.push_back(choice);
    }
    outcome.designsEvaluated = static_cast<int>(cache.Known().size());
    return outcome;
}

}  // namespace loopcalc
