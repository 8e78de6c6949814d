// The fit of the aerial as built to a measured sweep: each loop's size factor and the feed's
// series inductance that make the model's reflection coefficient closest to the measured one
// over the design's band, how well the sweep pins each value down, and whether the model
// explains the sweep at all.
#pragma once

#include <complex>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fit/model_impedance.h"
#include "measurement/measured_sweep.h"
#include "simulation/engine_service.h"
#include "simulation/nec_model.h"

namespace loopcalc {

// The searched box: each factor, and the inductance in henries.
inline constexpr double kLeastLoopFactor = 0.85;
inline constexpr double kMostLoopFactor = 1.15;
inline constexpr double kMostFeedInductanceH = 50e-9;
// The local search ends within this of the least, in factor units.
inline constexpr double kFactorTolerance = 1e-4;
// The curvature's stencil about the fit: a step well above the search's end, well below the
// ranges.
inline constexpr double kCurvatureStep = 0.004;
// The model's sweep over the measured band: coarser than most measurements, the model is
// interpolated between its points.
inline constexpr int kFitModelPoints = 21;
// The model explains a sweep whose residual is at most this share of the measured values'
// spread about their mean.
inline constexpr double kExplainedResidualShare = 0.2;

// The measured reflection coefficients within the design's band, referred to the line:
// complex, or (an SWR table) magnitudes alone, as real numbers.
struct MeasuredReflections {
    std::vector<double> frequencyMHz;
    std::vector<std::complex<double>> reflection;
    bool phaseKnown = true;
};

// The sweep's points within +/-15 % of the centre, its impedances (or SWRs) as reflection
// coefficients on a line of lineOhm.
MeasuredReflections ReflectionsWithinBand(const MeasuredSweep& sweep, double centreMHz,
                                          double lineOhm);

// The model's values at the measured frequencies: through the four nearest points of its
// equally spaced sweep (a cubic), the first or last four at the ends.
std::vector<std::complex<double>> Interpolated(const FrequencySweep& sweep,
                                               const std::vector<std::complex<double>>& values,
                                               const std::vector<double>& atMHz);

struct FitObjective {
    double meanSquare = 0.0;
    double inductanceH = 0.0;  // the best in 0 to 50 nH for these impedances
};

// The mean square distance between the measured reflections and the model's (its impedances
// at the measured frequencies, plus the inductance), the inductance chosen for the least.
FitObjective BestObjective(const MeasuredReflections& measured,
                           const std::vector<std::complex<double>>& impedanceOhm, double lineOhm);

// The mean square distance for one inductance.
double MeanSquareDistance(const MeasuredReflections& measured,
                          const std::vector<std::complex<double>>& impedanceOhm, double lineOhm,
                          double inductanceH);

struct FitTarget {
    DesignParameters parameters;
    TwistSense sense = TwistSense::kRightHand;
    double lineOhm = 50.0;
    int modelPoints = kFitModelPoints;
    AerialBuild build = {};  // the factors are relative to the model of the aerial as built so
};

struct FactorRange {
    double low = 0.0;
    double high = 0.0;
};

// Why the model does not explain a sweep, each found alone; none of them: it explains it.
struct FitDoubts {
    bool residualTooLarge = false;  // above kExplainedResidualShare of the spread
    // Where the fit rests on a bound of the searched box: "the small loop's factor at 1.15",
    // "the feed inductance at 50 nH" (none: inside it). The inductance's 0 is no bound of the
    // search but of a feed, which has no negative inductance.
    std::vector<std::string> pinned;
    // The loops' bottom tubes within the model's clearance of each other somewhere within the
    // factors' ranges: the fitted aerial is one whose loops would touch.
    bool loopsTouch = false;
    // The largest reflection magnitude measured at the feed, and where: above
    // kMostPlausibleReflection no passive aerial gives it (the calibration or the cable values).
    double largestReflection = 0.0;
    double largestReflectionMHz = 0.0;
    bool implausibleAtFeed = false;
};

struct SweepFit {
    LoopScale factors;
    double inductanceH = 0.0;
    FactorRange smallRange;
    FactorRange largeRange;
    double meanFactor = 0.0;  // of the two loops: what an SWR table tells best
    FactorRange meanRange;
    double residualRms = 0.0;  // sqrt of the least mean square distance
    double spreadRms = 0.0;    // of the measured values about their mean
    FitDoubts doubts;
    bool explained = false;  // none of the doubts
    int points = 0;          // measured, within the band

    FrequencySweep modelSweep;
    std::vector<std::complex<double>> fittedImpedanceOhm;  // with the inductance
    std::vector<std::complex<double>> designImpedanceOhm;  // factors 1, no inductance
    int engineRuns = 0;
    int modelsRun = 0;
};

struct FitFailure {
    std::string reason;
    int interruptingSignal = 0;
};

// A coarse grid of factor pairs side by side, then local searches (NLopt) from the best of
// them, side by side, each of their steps the model's sweep in parts that share the engine's
// slots among the searches still going (the last takes them all); the inductance is chosen
// for each model's impedances without running it again. The ranges come from the objective's
// curvature at the fit: each factor's range is where the objective, the other factor chosen
// for the least, rises by no more than its noise level, widened by how far the model's
// interpolation can move the fit (see the ranges' note in sweep_fit.cpp). Needs at least 4
// measured points. `progress` is told, in the calling thread, as each run ends: how many have
// (how many there will be is known only once the searches have converged).
std::variant<SweepFit, FitFailure> FitSweep(const FitTarget& target,
                                            const MeasuredReflections& measured,
                                            EngineService& service,
                                            const std::function<void(int done)>& progress = {});

}  // namespace loopcalc
