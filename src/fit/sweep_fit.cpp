#include "fit/sweep_fit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <nlopt.hpp>
#include <numbers>
#include <set>
#include <utility>
#include <variant>

#include "fit/fit_doubts.h"
#include "measurement/feed_line.h"
#include "measurement/measurement_band.h"
#include "simulation/design_check.h"

namespace loopcalc {
namespace {

// The coarse grid: this many factors along each loop's axis, ends included; the local
// searches start from the best of its points that are not neighbours on it (an SWR table's
// mismatch has more than one valley: a loop's size trades against the feed inductance).
constexpr int kGridSteps = 7;
constexpr int kSearchStarts = 3;
// The local search: its first step and its most models, in factor units.
constexpr double kFirstStep = 0.01;
constexpr int kMostSearchModels = 120;
// The ranges: a mismatch that rises by z^2 times its noise level's variance, z = 2 (about
// 95 % for a quadratic valley), and the share of the interpolation error the model's own
// points show at twice their spacing that remains at their spacing (a cubic's error falls as
// the fourth power of the spacing: 1/16, taken as 1/8 to hold it safely).
constexpr double kRangeStandardErrors = 2.0;
constexpr double kInterpolationErrorShare = 1.0 / 8.0;
// The values fitted: the two factors and the inductance.
constexpr double kFittedValues = 3.0;
// The least a pair of factors the model refuses stands for (a passive model is never as far
// from a plausible sweep).
constexpr double kLeastRefusedObjective = 10.0;
// The inductance: a scan in steps of a nanohenry, then golden sections around its best.
constexpr int kInductanceScanSteps = 50;
// Each section keeps about 0.618 of the bracket, so 40 of them shrink it some 200 million times.
constexpr int kGoldenSections = 40;

using FactorKey = std::pair<double, double>;

// Every pair of factors modelled once, its best objective kept; from any of the searches' tasks
// at once, a pair asked for while another task has it modelled waits for that model.
class ObjectiveCache {
  public:
    ObjectiveCache(const FitTarget& target, const MeasuredReflections& measured,
                   const ImpedanceModels& models, EngineService& service,
                   std::function<void()> answered)
        : target_(target),
          measured_(measured),
          models_(models),
          service_(service),
          answered_(std::move(answered)) {
        // What a pair of factors the model refuses stands for: worse than any passive model
        // can be, |measured| + 1 away from every point, and never below 10.
        double largest = 0.0;
        for (const std::complex<double>& value : measured.reflection) {
            if (std::isfinite(std::abs(value))) {
                largest = std::max(largest, std::abs(value));
            }
        }
        refused_ = std::max(kLeastRefusedObjective, 2.0 * (1.0 + largest) * (1.0 + largest));
    }

    // False once the engine has failed (Failure() says why). The models' decks fill
    // `runsAtOnce` of the engine's slots.
    bool Evaluate(const std::vector<LoopScale>& scales, int runsAtOnce) {
        const std::vector<LoopScale> missing = Claim(scales);
        if (missing.empty()) {
            return !Failure();
        }
        ImpedanceModels share = models_;
        share.runsAtOnce = runsAtOnce;
        const ImpedanceBatch batch = RunImpedanceModels(share, missing, service_, answered_);
        std::vector<Entry> entries;
        for (std::size_t index = 0; index < missing.size() && !batch.failure; ++index) {
            entries.push_back(EntryOf(batch.models[index]));
        }
        const std::lock_guard lock(mutex_);
        engineRuns_ += batch.engineRuns;
        for (std::size_t index = 0; index < missing.size(); ++index) {
            inFlight_.erase(KeyOf(missing[index]));
            if (!batch.failure) {
                known_[KeyOf(missing[index])] = std::move(entries[index]);
            }
        }
        if (batch.failure && !failure_) {
            failure_ = FitFailure{*batch.failure, batch.interruptingSignal};
        }
        changed_.notify_all();
        return !failure_;
    }

    // The impedances are kept without feed inductance, and are empty where the model refused the
    // pair; the inductance that suits them best is in the objective.
    struct Entry {
        FitObjective objective;
        std::optional<std::vector<std::complex<double>>> impedances;
    };

    // Of a pair modelled already.
    Entry At(const LoopScale& scale) {
        const std::lock_guard lock(mutex_);
        return known_.at(KeyOf(scale));
    }
    // Once no search runs.
    const std::map<FactorKey, Entry>& Known() const { return known_; }
    std::optional<FitFailure> Failure() {
        const std::lock_guard lock(mutex_);
        return failure_;
    }
    int EngineRuns() const { return engineRuns_; }

  private:
    // The pairs none has modelled or is modelling, now taken to be this task's to model, once
    // none of those asked for is another's; none once the engine has failed.
    std::vector<LoopScale> Claim(const std::vector<LoopScale>& scales) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            return failure_ || std::none_of(scales.begin(), scales.end(), [&](const LoopScale& s) {
                       return inFlight_.contains(KeyOf(s));
                   });
        });
        std::vector<LoopScale> missing;
        for (const LoopScale& scale : scales) {
            if (!failure_ && !known_.contains(KeyOf(scale)) &&
                inFlight_.insert(KeyOf(scale)).second) {
                missing.push_back(scale);
            }
        }
        return missing;
    }

    Entry EntryOf(const ModelImpedances& modelled) const {
        Entry entry;
        if (modelled) {
            entry.impedances = *modelled;
            entry.objective = BestObjective(
                measured_, Interpolated(models_.sweep, *modelled, measured_.frequencyMHz),
                target_.lineOhm);
        } else {
            entry.objective.meanSquare = refused_;
        }
        return entry;
    }

    static FactorKey KeyOf(const LoopScale& scale) { return {scale.small, scale.large}; }

    const FitTarget& target_;
    const MeasuredReflections& measured_;
    const ImpedanceModels& models_;
    EngineService& service_;
    std::function<void()> answered_;
    double refused_ = 0.0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<FactorKey, Entry> known_;
    std::set<FactorKey> inFlight_;
    std::optional<FitFailure> failure_;
    int engineRuns_ = 0;
};

std::vector<LoopScale> StartGrid() {
    std::vector<LoopScale> grid;
    for (int i = 0; i < kGridSteps; ++i) {
        for (int j = 0; j < kGridSteps; ++j) {
            const double step = (kMostLoopFactor - kLeastLoopFactor) / (kGridSteps - 1);
            grid.push_back({kLeastLoopFactor + i * step, kLeastLoopFactor + j * step});
        }
    }
    return grid;
}

// The best grid points, no two of them neighbours on the grid.
std::vector<LoopScale> StartsOf(const std::vector<LoopScale>& grid, ObjectiveCache& cache) {
    std::vector<LoopScale> sorted = grid;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const LoopScale& a, const LoopScale& b) {
        return cache.At(a).objective.meanSquare < cache.At(b).objective.meanSquare;
    });
    const double step = (kMostLoopFactor - kLeastLoopFactor) / (kGridSteps - 1);
    std::vector<LoopScale> starts;
    for (const LoopScale& point : sorted) {
        if (static_cast<int>(starts.size()) == kSearchStarts) {
            break;
        }
        if (!cache.At(point).impedances) {
            continue;
        }
        const bool crowded = std::any_of(starts.begin(), starts.end(), [&](const LoopScale& start) {
            return std::abs(start.small - point.small) < 1.5 * step &&
                   std::abs(start.large - point.large) < 1.5 * step;
        });
        if (!crowded) {
            starts.push_back(point);
        }
    }
    return starts;
}

// The best of the models the engine ran (the design's among them).
LoopScale BestKnown(const ObjectiveCache& cache) {
    LoopScale best{1.0, 1.0};
    double least = std::numeric_limits<double>::infinity();
    for (const auto& [key, entry] : cache.Known()) {
        if (entry.impedances && entry.objective.meanSquare < least) {
            least = entry.objective.meanSquare;
            best = {key.first, key.second};
        }
    }
    return best;
}

// The searches that have not ended, and the slots they share: each model's decks fill an
// equal share, which grows as searches end, so that the last search's steps take the slots of
// those that ended (the model's impedances do not depend on the parts its sweep runs in).
class SearchShares {
  public:
    SearchShares(int searches, int slots) : going_(searches), slots_(slots) {}
    int RunsAtOnce() const {
        const int going = std::max(going_.load(), 1);
        return (slots_ + going - 1) / going;
    }
    void Ended() { --going_; }

  private:
    std::atomic<int> going_;
    int slots_;
};

// BOBYQA from the start, one model a step, its decks filling the searches' share of the
// engine's slots.
void SearchFrom(const LoopScale& start, ObjectiveCache& cache, SearchShares& shares) {
    struct Context {
        ObjectiveCache* cache;
        SearchShares* shares;
    } context{&cache, &shares};
    struct Ended {
        SearchShares& shares;
        ~Ended() { shares.Ended(); }
    } ended{shares};
    nlopt::opt optimiser(nlopt::LN_BOBYQA, 2);
    optimiser.set_lower_bounds(kLeastLoopFactor);
    optimiser.set_upper_bounds(kMostLoopFactor);
    optimiser.set_min_objective(
        [](unsigned, const double* x, double*, void* data) {
            const auto& own = *static_cast<Context*>(data);
            const LoopScale scale{x[0], x[1]};
            if (!own.cache->Evaluate({scale}, own.shares->RunsAtOnce())) {
                throw nlopt::forced_stop();
            }
            return own.cache->At(scale).objective.meanSquare;
        },
        &context);
    optimiser.set_xtol_abs(kFactorTolerance);
    optimiser.set_maxeval(kMostSearchModels);
    optimiser.set_initial_step(kFirstStep);
    std::vector<double> x = {start.small, start.large};
    double value = 0.0;
    try {
        optimiser.optimize(x, value);
    } catch (const std::exception&) {
        // A stop (the engine failed) or a search NLopt gave up: what it evaluated stands.
    }
}

// Cuts the range to the searched box, beyond which the fit has no say.
FactorRange Within(double centre, double halfWidth) {
    return {std::max(kLeastLoopFactor, centre - halfWidth),
            std::min(kMostLoopFactor, centre + halfWidth)};
}

// The mean square error of the model's interpolation between its points: each inner point
// against the cubic through its neighbours at twice the spacing, scaled to the spacing itself.
double InterpolationMeanSquare(const std::vector<std::complex<double>>& impedanceOhm,
                               const FrequencySweep& sweep, double lineOhm, double inductanceH) {
    std::vector<std::complex<double>> reflection;
    for (std::size_t index = 0; index < impedanceOhm.size(); ++index) {
        reflection.push_back(ReflectionOf(
            WithFeedInductance(impedanceOhm[index], sweep.FrequencyMHz(static_cast<int>(index)),
                               inductanceH),
            lineOhm));
    }
    double sum = 0.0;
    int count = 0;
    for (std::size_t k = 3; k + 3 < reflection.size(); ++k) {
        const std::complex<double> cubic = (-reflection[k - 3] + 9.0 * reflection[k - 1] +
                                            9.0 * reflection[k + 1] - reflection[k + 3]) /
                                           16.0;
        sum += std::norm((reflection[k] - cubic) * kInterpolationErrorShare);
        ++count;
    }
    return count > 0 ? sum / count : 0.0;
}

// The ranges from the curvature H of the objective at the fit (a 3 x 3 stencil), the other
// factor and the inductance chosen for the least. Near its least the objective's profile along
// a factor rises as (change)^2 / (2 (H^-1)ii). Two things move the fit from the truth:
// - the noise: the least's residual is its variance, spread over the real values compared (two
//   a point with the phase, one without) less the three fitted; the profile's rise of z^2 of
//   that variance is a range of z standard errors;
// - the model's interpolation between its points: an error of mean square e^2 moves the fit
//   by at most sqrt(2 e^2 (H^-1)ii);
// and the search ends within its tolerance. The range adds the three.
void SetRanges(ObjectiveCache& cache, SweepFit& fit, double least, bool phaseKnown,
               double interpolationMeanSquare) {
    const double h = kCurvatureStep;
    const auto entry = [&](int i, int j) {
        return cache.At({fit.factors.small + i * h, fit.factors.large + j * h});
    };
    const auto at = [&](int i, int j) { return entry(i, j).objective.meanSquare; };
    bool modelled = true;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            modelled = modelled && entry(i, j).impedances.has_value();
        }
    }
    const double hss = (at(1, 0) - 2.0 * least + at(-1, 0)) / (h * h);
    const double hll = (at(0, 1) - 2.0 * least + at(0, -1)) / (h * h);
    const double hsl = (at(1, 1) - at(1, -1) - at(-1, 1) + at(-1, -1)) / (4.0 * h * h);
    const double determinant = hss * hll - hsl * hsl;
    const bool curved = modelled && hss > 0.0 && hll > 0.0 && determinant > 0.0;
    fit.meanFactor = (fit.factors.small + fit.factors.large) / 2.0;
    if (!curved) {
        fit.smallRange = {kLeastLoopFactor, kMostLoopFactor};
        fit.largeRange = fit.smallRange;
        fit.meanRange = fit.smallRange;
        return;
    }
    const double values = (phaseKnown ? 2.0 : 1.0) * fit.points;
    const double variance = least * fit.points / std::max(values - kFittedValues, 1.0);
    const double noiseRise = kRangeStandardErrors * kRangeStandardErrors * variance / fit.points;
    const auto halfWidth = [&](double inverse) {
        return std::sqrt(2.0 * noiseRise * inverse) +
               std::sqrt(2.0 * interpolationMeanSquare * inverse) + kFactorTolerance;
    };
    // The inverse of the curvature, as the profile of each factor sees it.
    const double inverseSs = hll / determinant;
    const double inverseLl = hss / determinant;
    const double inverseSl = -hsl / determinant;
    const double inverseMean = (inverseSs + 2.0 * inverseSl + inverseLl) / 4.0;
    fit.smallRange = Within(fit.factors.small, halfWidth(inverseSs));
    fit.largeRange = Within(fit.factors.large, halfWidth(inverseLl));
    fit.meanRange = Within(fit.meanFactor, halfWidth(inverseMean));
}

// The residual that a single constant reflection would leave, the yardstick for whether the model
// explains anything. Needs at least one point.
double SpreadRms(const MeasuredReflections& measured) {
    std::complex<double> mean;
    for (const std::complex<double>& value : measured.reflection) {
        mean += value;
    }
    mean /= static_cast<double>(measured.reflection.size());
    double sum = 0.0;
    for (const std::complex<double>& value : measured.reflection) {
        sum += std::norm(value - mean);
    }
    return std::sqrt(sum / static_cast<double>(measured.reflection.size()));
}

}  // namespace

// Keeps the sweep's order and may return nothing. An SWR table has no phase, so its magnitudes are
// stored as real numbers and phaseKnown tells later steps to compare magnitudes only.
MeasuredReflections ReflectionsWithinBand(const MeasuredSweep& sweep, double centreMHz,
                                          double lineOhm) {
    MeasuredReflections measured;
    measured.phaseKnown = sweep.kind != MeasurementKind::kSwrTable;
    for (std::size_t index = 0; index < sweep.frequencyMHz.size(); ++index) {
        const double frequency = sweep.frequencyMHz[index];
        if (!WithinMeasurementBand(frequency, centreMHz)) {
            continue;
        }
        measured.frequencyMHz.push_back(frequency);
        measured.reflection.push_back(
            measured.phaseKnown ? ReflectionOf(sweep.impedanceOhm[index], lineOhm)
                                : std::complex<double>(ReflectionMagnitudeOfSwr(sweep.swr[index])));
    }
    return measured;
}

// Cubic Lagrange interpolation through four neighbouring nodes. With fewer than four values, or no
// positive step, each frequency gets the first value, or zero if there is none.
std::vector<std::complex<double>> Interpolated(const FrequencySweep& sweep,
                                               const std::vector<std::complex<double>>& values,
                                               const std::vector<double>& atMHz) {
    std::vector<std::complex<double>> result;
    const int count = static_cast<int>(values.size());
    const double step = sweep.StepMHz();
    for (const double frequency : atMHz) {
        if (count < 4 || !(step > 0.0)) {
            result.push_back(values.empty() ? std::complex<double>() : values.front());
            continue;
        }
        const double t = (frequency - sweep.lowMHz) / step;
        // Puts two nodes on each side of t where it can: of 31 nodes, t = 10.3 uses 9 to 12, while
        // 0.2 uses 0 to 3 and 29.6 uses 27 to 30.
        const int first = std::clamp(static_cast<int>(std::floor(t)) - 1, 0, count - 4);
        std::complex<double> sum;
        for (int node = first; node < first + 4; ++node) {
            double weight = 1.0;
            for (int other = first; other < first + 4; ++other) {
                if (other != node) {
                    weight *= (t - other) / static_cast<double>(node - other);
                }
            }
            sum += weight * values[static_cast<std::size_t>(node)];
        }
        result.push_back(sum);
    }
    return result;
}

// Needs one impedance for each measured frequency, in the same order. The inductance is added
// before the reflection is formed, as its reactance depends on the frequency. No points give 0.
double MeanSquareDistance(const MeasuredReflections& measured,
                          const std::vector<std::complex<double>>& impedanceOhm, double lineOhm,
                          double inductanceH) {
    double sum = 0.0;
    for (std::size_t index = 0; index < measured.frequencyMHz.size(); ++index) {
        const std::complex<double> model = ReflectionOf(
            WithFeedInductance(impedanceOhm[index], measured.frequencyMHz[index], inductanceH),
            lineOhm);
        sum += measured.phaseKnown
                   ? std::norm(measured.reflection[index] - model)
                   : std::pow(std::abs(measured.reflection[index]) - std::abs(model), 2);
    }
    return sum / static_cast<double>(std::max<std::size_t>(measured.frequencyMHz.size(), 1));
}

FitObjective BestObjective(const MeasuredReflections& measured,
                           const std::vector<std::complex<double>>& impedanceOhm, double lineOhm) {
    const auto objective = [&](double inductance) {
        return MeanSquareDistance(measured, impedanceOhm, lineOhm, inductance);
    };
    const double step = kMostFeedInductanceH / kInductanceScanSteps;
    int best = 0;
    double least = objective(0.0);
    for (int index = 1; index <= kInductanceScanSteps; ++index) {
        const double value = objective(index * step);
        if (value < least) {
            least = value;
            best = index;
        }
    }
    // One scan step on each side of the best, cut at the ends: a best at step 8 is searched from 7
    // to 9, a best at 0 from 0 to 1.
    double low = std::max(0, best - 1) * step;
    double high = std::min(kMostFeedInductanceH, (best + 1) * step);
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int section = 0; section < kGoldenSections; ++section) {
        const double a = high - ratio * (high - low);
        const double b = low + ratio * (high - low);
        if (objective(a) < objective(b)) {
            high = b;
        } else {
            low = a;
        }
    }
    // The scan's best stands unless the refined value is strictly lower, so refining cannot make
    // the result worse, and an inductance of exactly 0 can survive.
    FitObjective result{least, best * step};
    const double middle = (low + high) / 2.0;
    if (const double value = objective(middle); value < least) {
        result = {value, middle};
    }
    return result;
}

std::variant<SweepFit, FitFailure> FitSweep(const FitTarget& target,
                                            const MeasuredReflections& measured,
                                            EngineService& service,
                                            const std::function<void(int done)>& progress) {
    SweepFit fit;
    fit.points = static_cast<int>(measured.frequencyMHz.size());
    if (fit.points < static_cast<int>(kLeastPointsInBand)) {
        return FitFailure{"the fit needs at least " + std::to_string(kLeastPointsInBand) +
                          " measured points within the band"};
    }
    fit.modelSweep = {measured.frequencyMHz.front(), measured.frequencyMHz.back(),
                      std::max(4, target.modelPoints)};
    const int slots = service.Slots();
    const ImpedanceModels models{target.parameters, target.sense, fit.modelSweep, slots,
                                 target.build};
    const std::vector<LoopScale> grid = StartGrid();
    std::vector<LoopScale> modelled = grid;
    modelled.push_back({1.0, 1.0});  // the design, for the picture
    int done = 0;
    const auto answered = [&] {
        ++done;
        if (progress) {
            progress(done);
        }
    };
    ObjectiveCache cache(target, measured, models, service, answered);
    if (!cache.Evaluate(modelled, slots)) {
        return *cache.Failure();
    }
    // The searches side by side, each step's model in parts that share the slots among them.
    const std::vector<LoopScale> starts = StartsOf(grid, cache);
    SearchShares shares(static_cast<int>(starts.size()), slots);
    std::vector<EngineService::Task> searches;
    for (const LoopScale& start : starts) {
        searches.emplace_back([&, start] { SearchFrom(start, cache, shares); });
    }
    service.RunTasks(searches, answered);
    if (const std::optional<FitFailure> failure = cache.Failure()) {
        return *failure;
    }
    fit.factors = BestKnown(cache);
    const ObjectiveCache::Entry best = cache.At(fit.factors);
    if (!best.impedances) {
        return FitFailure{"no pair of loop sizes in the searched box makes a model of this design"};
    }
    const double least = best.objective.meanSquare;
    fit.inductanceH = best.objective.inductanceH;
    const double h = kCurvatureStep;
    std::vector<LoopScale> stencil;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            stencil.push_back({fit.factors.small + i * h, fit.factors.large + j * h});
        }
    }
    if (!cache.Evaluate(stencil, slots)) {
        return *cache.Failure();
    }
    SetRanges(
        cache, fit, least, measured.phaseKnown,
        InterpolationMeanSquare(*best.impedances, fit.modelSweep, target.lineOhm, fit.inductanceH));
    fit.residualRms = std::sqrt(least);
    fit.spreadRms = SpreadRms(measured);
    fit.doubts = DoubtsOf(target, measured, fit);
    fit.explained = Explained(fit.doubts);
    for (std::size_t index = 0; index < best.impedances->size(); ++index) {
        fit.fittedImpedanceOhm.push_back(WithFeedInductance(
            (*best.impedances)[index], fit.modelSweep.FrequencyMHz(static_cast<int>(index)),
            fit.inductanceH));
    }
    if (const auto& design = cache.At({1.0, 1.0}).impedances) {
        fit.designImpedanceOhm = *design;
    }
    fit.engineRuns = cache.EngineRuns();
    fit.modelsRun = static_cast<int>(cache.Known().size());
    return fit;
}

}  // namespace loopcalc
