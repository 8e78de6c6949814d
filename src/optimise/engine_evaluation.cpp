#include "optimise/engine_evaluation.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <variant>

#include "design/loop_clearance.h"
#include "simulation/nec_output.h"
#include "simulation/radiation_figures.h"

namespace loopcalc {

FrequencySweep CentreOnlySweep(const FrequencySweep& full) {
    const double centre = full.FrequencyMHz(full.points / 2);
    return {centre, centre, 1};
}

double TouchingDeviation(const OptimiseTarget& target, double mean, double aspect) {
    return TouchingDeviationPercent(target.values, mean, aspect, target.build);
}

SearchBox BoxFor(const OptimiseTarget& target, std::optional<std::pair<float, float>> aspectRange) {
    SearchBox box;  // the bounds kSearchBounds
    const auto aspect = static_cast<double>(target.values.aspectRatio);
    box.leastAspect = aspectRange ? static_cast<double>(aspectRange->first) : aspect;
    box.mostAspect = aspectRange ? static_cast<double>(aspectRange->second) : aspect;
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
    figures.lobeExcessDb = figures.lobeAtZenith ? 0.0 : check.mainLobeDbic - zenithWanted;
    figures.senseMarginDb = zenithWanted - UnwantedGainDbic(check.zenith, check.sense);
    figures.frontToBackDb = check.frontToBackDb;
    figures.frontToBackCircularDb = check.frontToBackCircularDb;
    const MeanCircularGain& at20 = GainsAtElevation(check, 20);
    figures.elevation20RhcpDbic = at20.rhcpDbic;
    figures.elevation20LhcpDbic = at20.lhcpDbic;
    return figures;
}

EngineEvaluator::EngineEvaluator(const OptimiseTarget& target, NecEngine& engine, int jobs)
    : target_(target), engine_(engine), jobs_(jobs), pointSweep_(CentreOnlySweep(target.sweep)) {}

std::optional<std::vector<DesignFigures>> EngineEvaluator::Evaluate(
    const std::vector<TypedDesign>& designs) {
    std::vector<DesignFigures> figures(designs.size());
    std::vector<NecModel> models;
    std::vector<std::size_t> modelled;
    std::vector<std::string> decks;
    for (std::size_t index = 0; index < designs.size(); ++index) {
        auto model = BuildNecModel(ParametersOf(target_, designs[index]), target_.sense,
                                   pointSweep_, std::nullopt, {}, target_.build);
        if (auto* built = std::get_if<NecModel>(&model)) {
            decks.push_back(DeckText(*built));
            models.push_back(std::move(*built));
            modelled.push_back(index);
        }
    }
    if (decks.empty()) {
        return figures;
    }
    EngineBatch batch = engine_.RunAll(decks, jobs_);
    engineRuns_ += static_cast<int>(decks.size());
    if (batch.failure) {
        Fail(CheckProblem{batch.failure->message, batch.failure->signalNumber});
        return std::nullopt;
    }
    for (std::size_t at = 0; at < modelled.size(); ++at) {
        const std::optional<DesignFigures> read = FiguresOfOutput(models[at], batch.outputs[at]);
        if (!read) {
            return std::nullopt;
        }
        figures[modelled[at]] = *read;
    }
    return figures;
}

std::optional<DesignFigures> EngineEvaluator::EvaluateQueued(const TypedDesign& design,
                                                             DeckQueue& queue) {
    const auto model = BuildNecModel(ParametersOf(target_, design), target_.sense, pointSweep_,
                                     std::nullopt, {}, target_.build);
    const auto* built = std::get_if<NecModel>(&model);
    if (built == nullptr) {
        return DesignFigures{};
    }
    const EngineRun run = queue.Run(DeckText(*built));
    if (run.outcome != EngineRun::Outcome::kFinished) {
        Fail(CheckProblem{run.message, run.signalNumber});
        return std::nullopt;
    }
    ++engineRuns_;
    return FiguresOfOutput(*built, run.output);
}

std::optional<CheckProblem> EngineEvaluator::Failure() const {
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
        CheckDesign(model, pointSweep_, std::get<NecOutput>(read), target_.sense, target_.lineOhm);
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

std::optional<DesignFigures> EngineDesignService::Evaluate(const TypedDesign& design) {
    return evaluator_.EvaluateQueued(design, queue_);
}

bool EngineDesignService::Serve(const std::function<void()>& answered) {
    queue_.SetAnswered(answered);
    const std::optional<EngineRun> failure =
        evaluator_.Engine().RunQueued(queue_, evaluator_.Jobs());
    queue_.SetAnswered(nullptr);
    return !failure && !evaluator_.Failure();
}

void EngineDesignService::Close() {
    queue_.Close();
}

}  // namespace loopcalc
