#include "fit/sweep_fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <nlopt.hpp>
#include <numbers>
#include <utility>
#include <variant>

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
// The local search: its first step, its end and its most models, in factor units.
constexpr double kFirstStep = 0.01;
constexpr double kFactorTolerance = 1e-4;
constexpr int kMostSearchModels = 120;
// The curvature's stencil: a step well above the search's end, well below the ranges.
constexpr double kCurvatureStep = 0.004;
// What a pair of factors the model refuses stands for: worse than any reflection can be.
constexpr double kRefusedObjective = 10.0;
// The inductance: a scan in steps of a nanohenry, then golden sections around its best.
constexpr int kInductanceScanSteps = 50;
constexpr int kGoldenSections = 40;

using FactorKey = std::pair<double, double>;

// Every pair of factors modelled once, its best objective kept.
class ObjectiveCache {
  public:
    ObjectiveCache(const FitTarget& target, const MeasuredReflections& measured,
                   const ImpedanceModels& models, NecEngine& engine)
        : target_(target), measured_(measured), models_(models), engine_(engine) {}

    // False once the engine has failed (failure() says why).
    bool Evaluate(const std::vector<LoopScale>& scales) {
        std::vector<LoopScale> missing;
        for (const LoopScale& scale : scales) {
            const FactorKey key{scale.small, scale.large};
            const bool queued = std::any_of(
                missing.begin(), missing.end(),
                [&](const LoopScale& s) { return s.small == key.first && s.large == key.second; });
            if (!queued && known_.find(key) == known_.end()) {
                missing.push_back(scale);
            }
        }
        if (missing.empty() || failure_) {
            return !failure_;
        }
        const ImpedanceBatch batch = RunImpedanceModels(models_, missing, engine_);
        engineRuns_ += batch.engineRuns;
        if (batch.failure) {
            failure_ = FitFailure{*batch.failure, batch.interruptingSignal};
            return false;
        }
        for (std::size_t index = 0; index < missing.size(); ++index) {
            Entry entry;
            if (const ModelImpedances& modelled = batch.models[index]) {
                entry.impedances = *modelled;
                entry.objective = BestObjective(
                    measured_, Interpolated(models_.sweep, *modelled, measured_.frequencyMHz),
                    target_.lineOhm);
            } else {
                entry.objective.meanSquare = kRefusedObjective;
            }
            known_[{missing[index].small, missing[index].large}] = std::move(entry);
        }
        return true;
    }

    struct Entry {
        FitObjective objective;
        std::optional<std::vector<std::complex<double>>> impedances;
    };

    const Entry& At(const LoopScale& scale) const { return known_.at({scale.small, scale.large}); }
    const std::map<FactorKey, Entry>& Known() const { return known_; }
    const std::optional<FitFailure>& Failure() const { return failure_; }
    int EngineRuns() const { return engineRuns_; }

  private:
    const FitTarget& target_;
    const MeasuredReflections& measured_;
    const ImpedanceModels& models_;
    NecEngine& engine_;
    std::map<FactorKey, Entry> known_;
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
std::vector<LoopScale> StartsOf(const std::vector<LoopScale>& grid, const ObjectiveCache& cache) {
    std::vector<LoopScale> sorted = grid;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const LoopScale& a, const LoopScale& b) {
        return cache.At(a).objective.meanSquare < cache.At(b).objective.meanSquare;
    });
    const double step = (kMostLoopFactor - kLeastLoopFactor) / (kGridSteps - 1);
    std::vector<LoopScale> starts;
    for (const LoopScale& point : sorted) {
        if (static_cast<int>(starts.size()) == kSearchStarts ||
            !(cache.At(point).objective.meanSquare < kRefusedObjective)) {
            break;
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

LoopScale BestKnown(const ObjectiveCache& cache) {
    LoopScale best{1.0, 1.0};
    double least = kRefusedObjective * 2.0;
    for (const auto& [key, entry] : cache.Known()) {
        if (entry.objective.meanSquare < least) {
            least = entry.objective.meanSquare;
            best = {key.first, key.second};
        }
    }
    return best;
}

// BOBYQA from the start, one model a step.
void SearchFrom(const LoopScale& start, ObjectiveCache& cache) {
    nlopt::opt optimiser(nlopt::LN_BOBYQA, 2);
    optimiser.set_lower_bounds(kLeastLoopFactor);
    optimiser.set_upper_bounds(kMostLoopFactor);
    optimiser.set_min_objective(
        [](unsigned, const double* x, double*, void* data) {
            auto& own = *static_cast<ObjectiveCache*>(data);
            const LoopScale scale{x[0], x[1]};
            if (!own.Evaluate({scale})) {
                throw nlopt::forced_stop();
            }
            return own.At(scale).objective.meanSquare;
        },
        &cache);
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

FactorRange Within(double centre, double halfWidth) {
    return {std::max(kLeastLoopFactor, centre - halfWidth),
            std::min(kMostLoopFactor, centre + halfWidth)};
}

// The ranges from the curvature of the objective at the fit, from a 3 x 3 stencil.
void SetRanges(const ObjectiveCache& cache, SweepFit& fit, double least) {
    const double h = kCurvatureStep;
    const auto at = [&](int i, int j) {
        return cache.At({fit.factors.small + i * h, fit.factors.large + j * h})
            .objective.meanSquare;
    };
    const double hss = (at(1, 0) - 2.0 * least + at(-1, 0)) / (h * h);
    const double hll = (at(0, 1) - 2.0 * least + at(0, -1)) / (h * h);
    const double hsl = (at(1, 1) - at(1, -1) - at(-1, 1) + at(-1, -1)) / (4.0 * h * h);
    const double determinant = hss * hll - hsl * hsl;
    const double noise = least / std::sqrt(static_cast<double>(fit.points));
    const bool curved = hss > 0.0 && hll > 0.0 && determinant > 0.0 &&
                        at(1, 0) < kRefusedObjective && at(-1, 0) < kRefusedObjective &&
                        at(0, 1) < kRefusedObjective && at(0, -1) < kRefusedObjective;
    fit.meanFactor = (fit.factors.small + fit.factors.large) / 2.0;
    if (!curved) {
        fit.smallRange = {kLeastLoopFactor, kMostLoopFactor};
        fit.largeRange = fit.smallRange;
        fit.meanRange = fit.smallRange;
        return;
    }
    // The inverse of the curvature, as the profile of each factor sees it.
    const double inverseSs = hll / determinant;
    const double inverseLl = hss / determinant;
    const double inverseSl = -hsl / determinant;
    const double inverseMean = (inverseSs + 2.0 * inverseSl + inverseLl) / 4.0;
    fit.smallRange = Within(fit.factors.small, std::sqrt(2.0 * noise * inverseSs));
    fit.largeRange = Within(fit.factors.large, std::sqrt(2.0 * noise * inverseLl));
    fit.meanRange = Within(fit.meanFactor, std::sqrt(2.0 * noise * inverseMean));
}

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
    FitObjective result{least, best * step};
    const double middle = (low + high) / 2.0;
    if (const double value = objective(middle); value < least) {
        result = {value, middle};
    }
    return result;
}

std::variant<SweepFit, FitFailure> FitSweep(const FitTarget& target,
                                            const MeasuredReflections& measured,
                                            NecEngine& engine) {
    SweepFit fit;
    fit.points = static_cast<int>(measured.frequencyMHz.size());
    if (fit.points < 4) {
        return FitFailure{"the fit needs at least 4 measured points within the band"};
    }
    fit.modelSweep = {measured.frequencyMHz.front(), measured.frequencyMHz.back(),
                      std::max(4, target.modelPoints)};
    const ImpedanceModels models{target.parameters, target.sense, fit.modelSweep, target.jobs,
                                 target.build};
    ObjectiveCache cache(target, measured, models, engine);
    const std::vector<LoopScale> grid = StartGrid();
    std::vector<LoopScale> modelled = grid;
    modelled.push_back({1.0, 1.0});  // the design, for the picture
    if (!cache.Evaluate(modelled)) {
        return *cache.Failure();
    }
    for (const LoopScale& start : StartsOf(grid, cache)) {
        SearchFrom(start, cache);
        if (cache.Failure()) {
            return *cache.Failure();
        }
    }
    fit.factors = BestKnown(cache);
    const ObjectiveCache::Entry& best = cache.At(fit.factors);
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
    if (!cache.Evaluate(stencil)) {
        return *cache.Failure();
    }
    SetRanges(cache, fit, least);
    fit.residualRms = std::sqrt(least);
    fit.spreadRms = SpreadRms(measured);
    fit.explained = fit.residualRms <= kExplainedResidualShare * fit.spreadRms;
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
