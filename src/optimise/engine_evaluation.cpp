/*
 * Turns a candidate design into the figures the search compares, by way of a nec2c run. Evaluate
 * builds the model, swaps in the reduced pattern, has the engine service run the deck, and passes
 * the text through FiguresOfOutput, where SearchCheck reduces it to a DesignCheck and FiguresOf to
 * DesignFigures. A model refusal yields figures not marked as modelled, while an engine or output
 * problem yields nullopt and is kept by Fail. Tasks may call Evaluate side by side, so the run
 * count is atomic and the kept failure sits behind a mutex.
 */
#include "optimise/engine_evaluation.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "design/loop_clearance.h"
#include "simulation/nec_output.h"
#include "simulation/radiation_figures.h"

namespace loopcalc {

namespace {

// The elevation at which the trade-off shows the gains over azimuth.
constexpr int kShownElevationDeg = 20;

// Scans for the point at this theta on the phi 0 cut, comparing angles with SameAngle rather than
// ==. The pointer returned points into the caller's pattern, so it is good only while that vector
// lives unchanged; null means no such point.
const PatternPoint* PointAt(const std::vector<PatternPoint>& pattern, double thetaDeg) {
    for (const PatternPoint& point : pattern) {
        if (SameAngle(point.thetaDeg, thetaDeg) && SameAngle(point.phiDeg, 0.0)) {
            return &point;
        }
    }
    return nullptr;
}

// What the search reads of the check at the design frequency, from the search's pattern: the
// centre's impedance, SWR, zenith, front-to-back, main lobe and gains at the shown elevation,
// each as CheckDesign finds it from the whole pattern.
std::variant<DesignCheck, CheckProblem> SearchCheck(const NecModel& model, const NecOutput& output,
                                                    TwistSense sense, double lineOhm) {
    // The code below reads only frequencies.front(), so an empty list or a second frequency is
    // refused first.
    if (output.frequencies.size() != 1) {
        return CheckProblem{"nec2c's output has " + std::to_string(output.frequencies.size()) +
                            " frequencies, not the design frequency alone"};
    }
    if (!SegmentsWithFreeEnds(output).empty()) {
        return CheckProblem{"nec2c's output shows a segment end joined to nothing"};
    }
    const std::vector<PatternPoint>& pattern = output.frequencies.front().pattern;
    const PatternPoint* zenith = PointAt(pattern, 0.0);
    const PatternPoint* nadir = PointAt(pattern, 180.0);
    if (zenith == nullptr || nadir == nullptr) {
        return CheckProblem{"nec2c's output lacks the zenith or the nadir"};
    }
    DesignCheck check;
    check.sense = sense;
    check.lineOhm = lineOhm;
    // A missing feed source arrives as an exception; it becomes a CheckProblem here so that it is
    // reported like the other refusals.
    try {
        check.impedanceOhm = FeedImpedance(model, output.frequencies.front());
    } catch (const std::out_of_range&) {
        return CheckProblem{"nec2c's output lacks a feed source"};
    }
    check.swr = StandingWaveRatio(check.impedanceOhm, lineOhm);
    check.zenith = CircularGainOf(*zenith);
    check.nadir = CircularGainOf(*nadir);
    // Gains in dB subtract to give a ratio: 4 dBi at the zenith and -12 dBi at the nadir make 16
    // dB.
    check.frontToBackDb = zenith->totalGainDbi - nadir->totalGainDbi;
    check.frontToBackCircularDb =
        WantedGainDbic(check.zenith, sense) - WantedGainDbic(check.nadir, sense);
    // The pattern is indexed by theta, measured down from the zenith, so elevation 20 is theta 70.
    // FiguresOf looks this entry up by the same constant.
    check.elevations = {{kShownElevationDeg, MeanOverAzimuth(pattern, 90.0 - kShownElevationDeg)}};
    // Starting from minus infinity lets the first real gain win. The strict comparison below keeps
    // the earliest point among equals, so pattern order decides the lobe's theta on a tie.
    check.mainLobeDbic = -std::numeric_limits<double>::infinity();
    for (const PatternPoint& point : pattern) {
        if (const double gain = WantedGainDbic(CircularGainOf(point), sense);
            gain > check.mainLobeDbic) {
            check.mainLobeDbic = gain;
            check.mainLobeThetaDeg = point.thetaDeg;
        }
    }
    // Written as a negation so that a lobe still at minus infinity, or one no higher than the
    // no-field floor, is refused.
    if (!(check.mainLobeDbic > kNoFieldDbi)) {
        return CheckProblem{
            "nec2c's output has no radiation at the design frequency: nec2c "
            "failed on this model"};
    }
    return check;
}

}  // namespace

PatternCut SearchPattern() {
    PatternCut cut = FullPattern(false);
    cut.phiCount = kPatternPhiCount / 2;
    return cut;
}

FrequencySweep CentreOnlySweep(const FrequencySweep& full) {
    // Integer division picks the middle index: 41 points give 20, with 20 points on either side.
    const double centre = full.FrequencyMHz(full.points / 2);
    return {centre, centre, 1};
}

double TouchingDeviation(const OptimiseTarget& target, double mean, double aspect) {
    return TouchingDeviationPercent(target.values, mean, aspect, target.build);
}

SearchBox BoxFor(const OptimiseTarget& target, std::optional<std::pair<float, float>> aspectRange) {
    SearchBox box;  // the bounds kSearchBounds
    const auto aspect = static_cast<double>(target.values.aspectRatio);
    // Without a range both bounds take the target's own aspect, which leaves the search no freedom
    // in it.
    box.leastAspect = aspectRange ? static_cast<double>(aspectRange->first) : aspect;
    box.mostAspect = aspectRange ? static_cast<double>(aspectRange->second) : aspect;
    // The target is captured by reference, so it must outlive the box and each copy of this
    // function.
    box.touchingDeviation = [&target](double mean, double aspectRatio) {
        return TouchingDeviation(target, mean, aspectRatio);
    };
    return box;
}

DesignParameters ParametersOf(const OptimiseTarget& target, const TypedDesign& design) {
    DesignParameters parameters = target.values;
    parameters.meanPerimeterRatio = design.mean;
    parameters.deviationPercent = design.deviation;
    parameters.aspectRatio = design.aspect;
    return parameters;
}

DesignFigures FiguresOf(const DesignCheck& check) {
    DesignFigures figures;
    figures.modelled = true;
    figures.axialRatioDb = check.zenith.axialRatioDb;
    figures.swr = check.swr;
    const double zenithWanted = WantedGainDbic(check.zenith, check.sense);
    figures.lobeAtZenith = SameAngle(check.mainLobeThetaDeg, 0.0);
    // Set to exactly zero on the zenith; otherwise a main lobe of 5 dBic over a zenith of 3 dBic
    // gives 2 dB.
    figures.lobeExcessDb = figures.lobeAtZenith ? 0.0 : check.mainLobeDbic - zenithWanted;
    // Positive when the wanted sense is the stronger one at the zenith, negative when the twist
    // comes out the other way.
    figures.senseMarginDb = zenithWanted - UnwantedGainDbic(check.zenith, check.sense);
    figures.frontToBackDb = check.frontToBackDb;
    figures.frontToBackCircularDb = check.frontToBackCircularDb;
    const MeanCircularGain& at20 = GainsAtElevation(check, kShownElevationDeg);
    figures.elevation20RhcpDbic = at20.rhcpDbic;
    figures.elevation20LhcpDbic = at20.lhcpDbic;
    return figures;
}

// Target and service are held by reference and must outlive the evaluator. The one-point sweep is
// worked out once here, so a later change to the target's sweep has no effect on it.
EngineEvaluator::EngineEvaluator(const OptimiseTarget& target, EngineService& service)
    : target_(target), service_(service), pointSweep_(CentreOnlySweep(target.sweep)) {}

std::optional<DesignFigures> EngineEvaluator::Evaluate(const TypedDesign& design) {
    auto model = BuildNecModel(ParametersOf(target_, design), target_.sense, pointSweep_,
                               std::nullopt, {}, target_.build);
    auto* built = std::get_if<NecModel>(&model);
    if (built == nullptr) {
        // An engaged optional holding default figures tells the search the design is unusable
        // without stopping it; nullopt would mean a failure.
        return DesignFigures{};
    }
    // Must come before DeckText, which writes the model's pattern request into the deck.
    built->pattern = {SearchPattern()};
    const EngineRun run = service_.Run(DeckText(*built));
    if (run.outcome != EngineRun::Outcome::kFinished) {
        Fail(CheckProblem{run.message, run.signalNumber});
        return std::nullopt;
    }
    // Counts finished runs only, and does so before the output is read, so a run with unreadable
    // output still counts.
    ++engineRuns_;
    return FiguresOfOutput(*built, run.output);
}

bool EngineEvaluator::RunTasks(const std::vector<std::function<void()>>& tasks,
                               const std::function<void()>& answered) {
    const std::optional<EngineRun> failure = service_.RunTasks(tasks, answered);
    if (failure) {
        Fail(CheckProblem{failure->message, failure->signalNumber});
    }
    // Tasks return nothing, so a failure inside Evaluate shows only through Failure(). Since a
    // kept failure is not cleared, later batches on this evaluator report false too.
    return !failure && !Failure();
}

std::optional<CheckProblem> EngineEvaluator::Failure() const {
    // Returns a copy made under the lock, so the caller can read it while other tasks are still
    // failing.
    const std::lock_guard lock(failureMutex_);
    return failure_;
}

std::optional<DesignFigures> EngineEvaluator::FiguresOfOutput(const NecModel& model,
                                                              const std::string& output) {
    const auto read = ReadNecOutput(output);
    if (const auto* problem = std::get_if<OutputProblem>(&read)) {
        Fail(CheckProblem{"nec2c's output could not be read: " + problem->reason});
        return std::nullopt;
    }
    const auto check =
        SearchCheck(model, std::get<NecOutput>(read), target_.sense, target_.lineOhm);
    if (const auto* problem = std::get_if<CheckProblem>(&check)) {
        Fail(*problem);
        return std::nullopt;
    }
    return FiguresOf(std::get<DesignCheck>(check));
}

void EngineEvaluator::Fail(CheckProblem problem) {
    // The first failure is the one to tell: those after it follow from it.
    const std::lock_guard lock(failureMutex_);
    if (!failure_) {
        failure_ = std::move(problem);
    }
}

}  // namespace loopcalc
