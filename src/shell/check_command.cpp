/*
 * Carries out the check command, from its arguments to its exit status. ParseCheckArguments fills
 * one CheckRequest in stages, each run only while nothing has been refused, and RunCheckCommand
 * then takes one of three ways: a survey of heights, a single check, or a tuning made of repeated
 * checks. Both the survey and the sweep estimate their time from a built model, set the engine's
 * time limit from it and only then run the engine. Failures travel back as variants and become
 * messages and exit statuses in RunSurvey and RunCheckCommand, which also detach the engine's
 * progress callback before they print results.
 */
#include "shell/check_command.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <variant>

#include "console/number_text.h"
#include "console/progress_line.h"
#include "measurement/touchstone_writer.h"
#include "platform/processors.h"
#include "shell/build_options.h"
#include "shell/command_ending.h"
#include "shell/design_file.h"
#include "shell/design_options.h"
#include "shell/ground_options.h"
#include "shell/option_answer.h"
#include "shell/prefixed_lines.h"
#include "simulation/check_json.h"
#include "simulation/check_report.h"
#include "simulation/check_svg.h"
#include "simulation/design_check.h"
#include "simulation/engine_time.h"
#include "simulation/figure_text.h"
#include "simulation/height_survey.h"
#include "simulation/nec_model.h"
#include "simulation/nec_output.h"
#include "simulation/sweep_parts.h"
#include "simulation/terminal_command_line.h"

namespace loopcalc {
namespace {

// The lowest point of the sweep needs a neighbour on each side to be refined.
constexpr int kFewestCheckPoints = 3;

// The check's own values, once every option's value has been checked; stops at the first
// problem.
void ReadCheckOptions(const DesignArguments& read, CheckRequest& request) {
    // A reference into the request, so that whatever is written here is what ParseCheckArguments
    // and RunCheckCommand see; an empty string means no problem.
    std::string& problem = request.problem;
    request.sense = SenseOf(read);
    request.sweep = SweepOf(read, read.parameters.centreFrequencyMHz);
    // The default of 41 points passes, so a count below 3 was typed with --points and there is a
    // value to quote in the message.
    if (request.sweep.points < kFewestCheckPoints) {
        problem = std::string(kPointsOption.name) + " " + Quoted(*read.Value(kPointsOption.name)) +
                  ": the check needs at least 3 points, one each side of the lowest";
        return;
    }
    // Without --impedance the request keeps the line impedance it was made with.
    if (read.Given(kImpedanceOption.name)) {
        request.lineOhm = static_cast<double>(NumberOf(read, kImpedanceOption));
    }
    // Standard output can carry one document only, so two of these outputs sent there are refused
    // before anything is simulated.
    problem = TwoOnStandardOutput(read, {&kSvgOption, &kS1pOption, &kJsonOption});
    if (!problem.empty()) {
        return;
    }
    request.json = read.Given(kJsonOption.name);
    request.build = BuildOf(read);
    request.svgPath = read.Value(kSvgOption.name).value_or("");
    request.s1pPath = read.Value(kS1pOption.name).value_or("");
    if (const std::optional<std::string> tune = read.Value(kTuneOption.name)) {
        // Only swr selects the SWR; the other value, ar, which is also the default of a bare
        // --tune, gives the axial ratio.
        request.tune = *tune == "swr" ? TuneTarget::kSwr : TuneTarget::kAxialRatio;
    }
    // Without --jobs, the number of processors this process may use.
    request.jobs = read.As<int>(kJobsOption.name).value_or(UsableProcessors());
    request.estimate = read.Given(kEstimateOption.name);
    if (request.estimate) {
        // An estimate has no results to tune by, draw or write, so an option asking for them is
        // refused rather than silently ignored. --ground-heights is not in the list: a survey can
        // be estimated too.
        for (const OptionDeclaration* other :
             {&kTuneOption, &kJsonOption, &kSvgOption, &kS1pOption}) {
            if (read.Given(other->name)) {
                problem = std::string(kEstimateOption.name) +
                          " runs nothing: " + std::string(other->name) + " does not go with it";
                return;
            }
        }
    }
}

// --ground, or the survey's --ground-heights with --soil and none of the sweep's options.
void ReadGroundCheckOptions(const DesignArguments& read, CheckRequest& request) {
    std::string& problem = request.problem;
    const std::optional<std::string> heights = read.Value(kGroundHeightsOption.name);
    if (!heights) {
        request.ground = GroundOf(read, problem);
        // GroundOf reports a bad value through problem itself. The distance is tested only when
        // there is a ground, against the low end of the sweep, so ReadCheckOptions must have set
        // the sweep before this.
        if (request.ground) {
            if (auto tooFar =
                    GroundTooFarBelow(request.ground->heightMetres, request.sweep.lowMHz)) {
                problem = std::string(kGroundOption.name) + " " +
                          Quoted(*read.Value(kGroundOption.name)) + ": " + *tooFar;
            }
        }
        return;
    }
    // Options that need a sweep, or that place a single ground, contradict a survey. --json,
    // --jobs and --estimate are left out of the list because RunSurvey honours them.
    for (const OptionDeclaration* other :
         {&kGroundOption, &kTuneOption, &kSvgOption, &kS1pOption, &kSpanOption, &kPointsOption}) {
        if (read.Given(other->name)) {
            problem =
                std::string(kGroundHeightsOption.name) +
                " checks each height at the centre frequency alone: " + std::string(other->name) +
                " does not go with it";
            return;
        }
    }
    request.surveySoil = SoilOf(read);
    request.surveyHeights = read.As<std::vector<double>>(kGroundHeightsOption.name).value();
    // The survey checks each height at the centre frequency alone.
    const double centreMHz = DecimalOf(read.parameters.centreFrequencyMHz);
    // back() on an empty vector is undefined, hence the test. Only the last height is measured,
    // which speaks for the others as long as the heights ascend from LO to HI.
    if (!request.surveyHeights.empty()) {
        if (auto tooFar = GroundTooFarBelow(request.surveyHeights.back(), centreMHz)) {
            problem = std::string(kGroundHeightsOption.name) + " " + Quoted(*heights) +
                      ": its height " + TwelveDigitText(request.surveyHeights.back()) + " m is " +
                      *tooFar;
            // RunCheckCommand takes a non-empty list as the order to run a survey, so a refused
            // request is left without one.
            request.surveyHeights.clear();
        }
    }
}

// Past this the check says how long nec2c will be busy.
constexpr double kLongRunSeconds = 10.0;
// The estimate is good to a factor of two or so; a run is stopped only well past it.
constexpr double kTimeLimitOverEstimate = 4.0;
// The time limit of each run, estimated to take these seconds (the engine gives none less
// than its shortest, 30 s for nec2c).
void GiveTime(double secondsARun, NecEngine& engine) {
    // The limit is in whole milliseconds: a run estimated at 20 s gets 20 * 4 * 1000 = 80000 ms.
    engine.SetTimeLimit(
        std::chrono::milliseconds{std::llround(secondsARun * kTimeLimitOverEstimate * 1000.0)});
}

// A sweep that takes longer than the progress line waits is run in parts of half that long at
// most, so that by the time the line shows a part or more is done and the count moves while it
// runs, one at a time with --jobs 1.
int LeastParts(const NecModel& model, const FrequencySweep& sweep) {
    // Estimated for all the sweep's points in one run, before any division into parts.
    const double seconds = EstimatedNec2cSeconds(model.segmentCount, sweep.points, model.ground);
    const double aPart = std::chrono::duration<double>(kProgressDelay).count() / 2.0;
    // Rounded up so that no part exceeds the target. With a delay of 1 s a part may take 0.5 s,
    // and a sweep of 3.2 s needs ceil(6.4) = 7 parts. The floor of 1 covers an estimate of zero.
    return std::max(1, static_cast<int>(std::ceil(seconds / aPart)));
}

// How a check's sweep runs, and how long it takes: the parts of the sweep side by side, as many
// at once as there are jobs and processors.
struct SweepTime {
    int parts = 1;
    int sideBySide = 1;
    double secondsAPart = 0.0;  // the largest part's, nec2c's alone
    double seconds = 0.0;       // the whole check's, wall clock
};

SweepTime SweepTimeOf(const NecModel& model, const CheckRequest& request, const NecEngine& engine) {
    SweepTime time;
    // LeastParts is passed here exactly as Simulate passes it to SimulateSweep. If the two calls
    // differed, the estimate and the time limit would describe another division than the one run.
    time.parts =
        SweepPartCount(request.sweep, engine, request.jobs, LeastParts(model, request.sweep));
    // Whichever is scarcest decides: 7 parts with 8 jobs on 4 processors run 4 at once.
    time.sideBySide = std::min({time.parts, request.jobs, UsableProcessors()});
    // Division rounded up, since the points seldom divide evenly: 41 points in 4 parts give (41 +
    // 3) / 4 = 11, the other parts having 10.
    const int largestPart = (request.sweep.points + time.parts - 1) / time.parts;
    time.secondsAPart = EstimatedNec2cSeconds(model.segmentCount, largestPart, model.ground);
    time.seconds = EstimatedBatchSeconds(model.segmentCount,
                                         EngineBatchShape{time.parts, time.sideBySide, largestPart},
                                         model.ground);
    return time;
}

// --estimate's line: the seconds, the model's size and how its runs go.
std::string EstimateLine(double seconds, const NecModel& model, const std::string& runs) {
    // The caller words the runs, so sweep and survey share the line, for example "about 0.850 s:
    // 120 segments at 41 frequencies in 2 parts, 2 at once".
    return "about " + Fixed(seconds, 3) + " s: " + std::to_string(model.segmentCount) +
           " segments at " + runs + "\n";
}

// A large model is given the time it needs, and the builder is told to expect the wait.
void AllowTimeFor(const NecModel& model, const CheckRequest& request, NecEngine& engine,
                  std::ostream& errors) {
    const SweepTime time = SweepTimeOf(model, request, engine);
    // The warning goes by the wall clock of the whole check, because that is what the user waits
    // for, while the limit below goes by a single part.
    if (time.seconds > kLongRunSeconds) {
        errors << "warning: nec2c will take about " << std::lround(time.seconds) << " s for "
               << model.segmentCount << " segments at " << request.sweep.points << " frequencies";
        if (time.parts > 1) {
            errors << " in " << time.parts << " parts, " << time.sideBySide << " at once";
        }
        // Flushed at once, so that the warning is on the screen during the wait and not after it.
        errors << '\n' << std::flush;
    }
    // Each part is an engine run of its own, so the limit follows the largest part; the whole
    // check's seconds would be the wrong measure when parts run side by side.
    GiveTime(time.secondsAPart, engine);
}

// Runs the engine on the model, its sweep in parts side by side, and checks what it printed.
std::variant<DesignCheck, CheckProblem> Simulate(const NecModel& model, const CheckRequest& request,
                                                 NecEngine& engine, std::ostream& errors) {
    // The limit is kept by the engine, so it has to be set before the sweep starts, and again for
    // each model that tuning tries, as the estimate depends on the segment count.
    AllowTimeFor(model, request, engine, errors);
    auto output = SimulateSweep(model, engine, request.jobs, LeastParts(model, request.sweep));
    if (const auto* problem = std::get_if<CheckProblem>(&output)) {
        return *problem;
    }
    // The same sweep that the model was built with is handed on, so that the output is read
    // against the frequencies asked for.
    return CheckDesign(model, request.sweep, std::get<NecOutput>(output), request.sense,
                       request.lineOhm);
}

// The model of the design as given; its warnings go to the error stream.
std::variant<NecModel, ModelRefusal> ModelAsGiven(const CheckRequest& request,
                                                  std::ostream& errors) {
    auto model = BuildNecModel(request.parameters, request.sense, request.sweep, request.ground, {},
                               request.build);
    if (const auto* built = std::get_if<NecModel>(&model)) {
        // Printed here and not in Simulate, so that a tuning, which simulates several models,
        // shows the warnings of the given design once.
        for (const std::string& warning : built->warnings) {
            errors << "warning: " << warning << '\n';
        }
    }
    return model;
}

// Worded to fit in the middle of a sentence, as both tuning texts use it after "the".
const char* TargetWords(TuneTarget target) {
    return target == TuneTarget::kSwr ? "lowest SWR" : "best zenith axial ratio";
}

// The two frequencies differ on purpose: tuned already holds the design frequency found, for the
// sheet's command line, while centreMHz is still the one asked for, on which the target was to
// fall.
std::string TuneText(const TuneOutcome& tune, const DesignParameters& tuned,
                     const AerialBuild& build, double centreMHz) {
    std::string text = "Tuning: the " + std::string(TargetWords(tune.target)) + " on " +
                       Fixed(centreMHz, 3) + " MHz, within " + Fixed(kTuneTolerancePercent, 2) +
                       " %, in " + std::to_string(tune.steps.size()) + " checks\n";
    // One line for each check, in the order tried, so that the reader can follow how the search
    // closed in.
    for (const TuneStep& step : tune.steps) {
        text += "  entered " + NumberWithoutSignPlace(step.enteredMHz) +
                " MHz: " + TargetWords(tune.target) + " at " + Fixed(step.foundMHz, 3) + " MHz\n";
    }
    text += "Enter the design frequency " + NumberWithoutSignPlace(tune.enteredMHz) +
            " MHz. Its sheet:\n" + TerminalCommandLine(SheetCommandLine(tuned, build), "  ") +
            "\n\n";
    return text;
}

// The tuning's checks: the design entered at each frequency tried, the sweep kept around the
// centre asked for. The model as given stands for the first.
std::variant<TunedCheck, CheckProblem> Tune(const CheckRequest& request, const NecModel& given,
                                            NecEngine& engine, std::ostream& errors) {
    // Handed to TuneDesignFrequency as its way to measure: it takes a design frequency and gives a
    // full check or the reason there is none. It captures by reference, which is sound because the
    // search ends before Tune returns.
    const auto checkAt = [&](float enteredMHz) -> std::variant<DesignCheck, CheckProblem> {
        // Exact comparison of floats is right here: the search is given this very value to start
        // from, and only that value may reuse the model already built.
        if (enteredMHz == request.parameters.centreFrequencyMHz) {
            return Simulate(given, request, engine, errors);
        }
        // A copy, so that the request keeps the frequency asked for. Only the entered frequency
        // changes; request.sweep is passed on as it is, and the checks stay comparable with one
        // another.
        DesignParameters entered = request.parameters;
        entered.centreFrequencyMHz = enteredMHz;
        const auto model =
            BuildNecModel(entered, request.sense, request.sweep, request.ground, {}, request.build);
        if (const auto* refusal = std::get_if<ModelRefusal>(&model)) {
            // A refusal during the search becomes a CheckProblem, which ends the command with
            // status 1, where a refusal of the design as given ends it with 2. The message names
            // the frequency, since the user never typed it.
            return CheckProblem{"the design entered at " + NumberWithoutSignPlace(enteredMHz) +
                                " MHz: " + refusal->reason};
        }
        return Simulate(std::get<NecModel>(model), request, engine, errors);
    };
    // request.tune is dereferenced without a test, so call Tune only when --tune was given, as
    // RunCheckCommand does.
    return TuneDesignFrequency(request.parameters.centreFrequencyMHz, *request.tune, checkAt);
}

// Needs at least one step in the outcome, because the last one is quoted through back().
std::string NotTunedText(const TuneOutcome& tune, double centreMHz) {
    return "--tune found no design frequency that puts the " +
           std::string(TargetWords(tune.target)) + " within " + Fixed(kTuneTolerancePercent, 2) +
           " % of " + Fixed(centreMHz, 3) + " MHz in " + std::to_string(tune.steps.size()) +
           " checks (the last, entered at " + NumberWithoutSignPlace(tune.enteredMHz) +
           " MHz, put it at " + Fixed(tune.steps.back().foundMHz, 3) + " MHz)";
}

// The model's sweep as a one-port file, referred to the line, for the analyser's software.
std::string ModelSweepS1p(const DesignCheck& check, const CheckSubject& subject) {
    // The two lists run in parallel: entry i of the impedances belongs to entry i of the
    // frequencies, which is why both are filled in one loop.
    std::vector<double> frequencies;
    std::vector<std::complex<double>> impedances;
    for (const SweepFigures& point : check.sweep) {
        frequencies.push_back(point.frequencyMHz);
        impedances.push_back(point.impedanceOhm);
    }
    // LOOPCALC_VERSION has to be a string literal, as it is joined to its neighbours at compile
    // time. The second comment line holds the command that gives the design's sheet, so the file
    // tells which aerial it describes.
    return TouchstoneOnePortText(
        frequencies, impedances, check.lineOhm,
        {"loopcalc " LOOPCALC_VERSION ": the NEC-2 model of the design, simulated by nec2c",
         SheetCommandLine(subject.parameters, subject.build)});
}

// The survey's batch, one model at each height, up to --jobs of them side by side: the heights
// at once, and the seconds of one and of the whole batch.
struct SurveyTime {
    int sideBySide = 1;
    double secondsAHeight = 0.0;
    double seconds = 0.0;
};

SurveyTime SurveyTimeOf(const NecModel& model, std::size_t heights, int jobs,
                        const NecEngine& engine) {
    const int count = static_cast<int>(heights);
    SurveyTime time;
    // An engine that cannot run side by side takes the heights one by one, whatever --jobs says.
    // Otherwise 12 heights with 8 jobs on 4 processors run 4 at once.
    time.sideBySide = engine.RunsSideBySide() ? std::min({count, jobs, UsableProcessors()}) : 1;
    // One frequency, as a survey's run covers the centre alone.
    time.secondsAHeight = EstimatedNec2cSeconds(model.segmentCount, 1, model.ground);
    time.seconds = EstimatedBatchSeconds(model.segmentCount,
                                         EngineBatchShape{count, time.sideBySide, 1}, model.ground);
    return time;
}

// The survey's batch is given the time of its rounds.
void AllowTimeForSurvey(const NecModel& model, std::size_t heights, int jobs, NecEngine& engine,
                        std::ostream& errors) {
    const SurveyTime time = SurveyTimeOf(model, heights, jobs, engine);
    // As in AllowTimeFor, the warning looks at the whole batch and the limit at one run, which
    // here is one height.
    if (time.seconds > kLongRunSeconds) {
        errors << "warning: nec2c will take about " << std::lround(time.seconds) << " s for "
               << model.segmentCount << " segments at " << heights << " heights, "
               << time.sideBySide << " at once\n"
               << std::flush;
    }
    GiveTime(time.secondsAHeight, engine);
}

// The survey's models, one at each height at the centre frequency alone (segmented as the
// check's model, whatever its sweep), so that its figures are that check's at the centre; the
// first refusal instead, and the first model's warnings (the same at every
// height) on the error stream.
std::variant<std::vector<NecModel>, ModelRefusal> SurveyModels(const CheckRequest& request,
                                                               const FrequencySweep& centre,
                                                               std::ostream& errors) {
    std::vector<NecModel> models;
    for (const double height : request.surveyHeights) {
        // Only the height differs from one model to the next; design, sweep, soil and build are
        // the same, so differences in the figures come from the height.
        auto built = BuildNecModel(request.parameters, request.sense, centre,
                                   GroundPlacement{height, request.surveySoil}, {}, request.build);
        // One refused height refuses the whole survey, and no warnings are printed, since they
        // follow only after the last model is built.
        if (auto* refusal = std::get_if<ModelRefusal>(&built)) {
            return std::move(*refusal);
        }
        models.push_back(std::move(std::get<NecModel>(built)));
    }
    // front() needs at least one height. RunCheckCommand starts a survey only when the list is not
    // empty.
    for (const std::string& warning : models.front().warnings) {
        errors << "warning: " << warning << '\n';
    }
    return models;
}

// The checks of the survey's models, all run in one batch.
std::variant<std::vector<DesignCheck>, CheckProblem> SurveyChecks(
    const std::vector<NecModel>& models, const FrequencySweep& centre, const CheckRequest& request,
    NecEngine& engine, std::ostream& errors) {
    // The decks keep the order of the models, and the outputs are matched to the models by index
    // below, so neither list may be sorted or thinned out.
    std::vector<std::string> decks;
    for (const NecModel& model : models) {
        decks.push_back(DeckText(model));
    }
    // Any model would do for the estimate of a run; the first stands for all, with the number of
    // heights beside it.
    AllowTimeForSurvey(models.front(), models.size(), request.jobs, engine, errors);
    const EngineBatch batch = engine.RunAll(decks, request.jobs);
    // Looked at before the outputs, which are read only when the batch reports no failure. The
    // signal number goes along so that RunSurvey can tell an interruption from an ordinary
    // failure.
    if (batch.failure) {
        return CheckProblem{batch.failure->message, batch.failure->signalNumber};
    }
    std::vector<DesignCheck> checks;
    for (std::size_t index = 0; index < models.size(); ++index) {
        // Put before every message about this run, for example "at 2.500 m: ", because the reader
        // could not otherwise tell which height failed. The ground is there to read, as
        // SurveyModels places each model over one.
        const std::string at = "at " + Fixed(models[index].ground->heightMetres, 3) + " m: ";
        const auto output = ReadNecOutput(batch.outputs[index]);
        if (const auto* problem = std::get_if<OutputProblem>(&output)) {
            return CheckProblem{at + "nec2c's output could not be read: " + problem->reason};
        }
        auto result = CheckDesign(models[index], centre, std::get<NecOutput>(output), request.sense,
                                  request.lineOhm);
        // The first height that fails ends the survey; the checks already made are dropped, so the
        // table never lacks a row. The result is not const, so that its reason can be given the
        // prefix in place.
        if (auto* problem = std::get_if<CheckProblem>(&result)) {
            problem->reason = at + problem->reason;
            return std::move(*problem);
        }
        checks.push_back(std::move(std::get<DesignCheck>(result)));
    }
    return checks;
}

// Which height to mount the design at: the table of the survey, or its JSON; the heights done
// of all of them on the progress line.
int RunSurvey(const CheckRequest& request, NecEngine& engine, std::ostream& out,
              std::ostream& errors, ProgressLine& progress) {
    // A sweep of one point, the centre itself. The models are built with it and the outputs are
    // checked against it, so both must get this same object.
    const FrequencySweep centre =
        CentredSweep(DecimalOf(request.parameters.centreFrequencyMHz), kDefaultSpanPercent, 1);
    const auto models = SurveyModels(request, centre, errors);
    if (const auto* refusal = std::get_if<ModelRefusal>(&models)) {
        errors << refusal->reason << '\n';
        return 2;
    }
    const auto& built = std::get<std::vector<NecModel>>(models);
    // Comes after the models are built, because the estimate needs their segment count. A design
    // that makes no model is therefore refused with status 2 under --estimate as well.
    if (request.estimate) {
        const SurveyTime time = SurveyTimeOf(built.front(), built.size(), request.jobs, engine);
        out << EstimateLine(time.seconds, built.front(),
                            std::to_string(built.size()) + " heights, " +
                                std::to_string(time.sideBySide) + " at once");
        return Flushed(out, errors);
    }
    // The callback holds a reference to the progress line, so it is taken off the engine again as
    // soon as the batch is over.
    engine.SetProgress([&](std::size_t done, std::size_t total) { progress.Show(done, total); });
    // Named so that it lives until the function ends and warnings during the batch get through.
    // The progress line is cleared first, or the warning would be written onto the end of it.
    const EngineWarnings warnings(engine, [&](const std::string& line) {
        progress.Clear();
        errors << "warning: " << line << '\n' << std::flush;
    });
    const auto checks = SurveyChecks(built, centre, request, engine, errors);
    engine.SetProgress(nullptr);
    progress.Clear();
    if (const auto* problem = std::get_if<CheckProblem>(&checks)) {
        // A non-zero number means that a signal stopped the run. The command then ends by that
        // signal, 130 for Ctrl+C, and not with the status 1 of a failed check.
        if (problem->interruptingSignal != 0) {
            EndBySignal(problem->interruptingSignal, out, errors);
        }
        errors << problem->reason << '\n';
        return 1;
    }
    const HeightSurvey survey = SurveyOfHeights(std::get<std::vector<DesignCheck>>(checks));
    // The twist and feed words of the first model stand for the whole survey, as the heights share
    // one design and one build.
    CheckSubject subject{request.parameters, built.front().twistWords, centre,
                         built.front().feedWords};
    subject.build = request.build;
    out << (request.json ? HeightSurveyJson(survey, subject) : HeightSurveyText(survey, subject));
    return Flushed(out, errors);
}

}  // namespace

// Does not print or run anything: what is wrong with the arguments is left in problem or refusal
// for the caller. A request for help or the version skips the later stages, so it is answered even
// beside values that would be refused.
CheckRequest ParseCheckArguments(const std::vector<std::string>& arguments) {
    const DesignArguments read = ReadDesignArguments(arguments, CheckOptions());
    CheckRequest request;
    request.parameters = read.parameters;
    request.help = read.help;
    request.version = read.version;
    request.problem = read.problem;
    // A refusal is kept apart from a problem because RunCheckCommand points to --help only after a
    // problem, where the options themselves were wrong.
    if (!request.help && !request.version && request.problem.empty()) {
        request.refusal = FrequencyRefusal(read.parameters.centreFrequencyMHz).value_or("");
    }
    // Waits for the frequency to be accepted, since the sweep is laid around it.
    if (!request.help && !request.version && request.problem.empty() && request.refusal.empty()) {
        ReadCheckOptions(read, request);
    }
    // Tested again, as ReadCheckOptions may just have set problem. The ground comes last because
    // its distance is judged by the sweep read there.
    if (!request.help && !request.version && request.problem.empty() && request.refusal.empty()) {
        ReadGroundCheckOptions(read, request);
    }
    return request;
}

int RunCheckCommand(const std::vector<std::string>& arguments, NecEngine& engine, std::ostream& out,
                    std::ostream& errorStream, bool errorsIsATerminal) {
    // Puts the command's prefix on the messages. The progress line is given the bare stream and
    // the prefix separately.
    PrefixedLines errors(errorStream, CommandPrefix("check"));
    const CheckRequest request = ParseCheckArguments(arguments);
    // Answered before problem is looked at, so that --help works next to a mistyped option.
    if (request.help || request.version) {
        out << (request.help ? CheckUsageText() : VersionLine());
        return Flushed(out, errors);
    }
    if (!request.problem.empty()) {
        errors << request.problem << " (see loopcalc check --help)\n";
        return 2;
    }
    if (!request.refusal.empty()) {
        errors << request.refusal << '\n';
        return 2;
    }
    // The survey parts from the single check here, before ModelAsGiven, as it builds its own model
    // for each height.
    if (!request.surveyHeights.empty()) {
        ProgressLine progress(errorStream, errorsIsATerminal, CommandPrefix("check"), "heights");
        return RunSurvey(request, engine, out, errors, progress);
    }
    const auto model = ModelAsGiven(request, errors);
    if (const auto* refusal = std::get_if<ModelRefusal>(&model)) {
        errors << refusal->reason << '\n';
        return 2;
    }
    const NecModel& given = std::get<NecModel>(model);
    // Returns before the engine is given any callback or run; --estimate only reads what the
    // engine can do.
    if (request.estimate) {
        const SweepTime time = SweepTimeOf(given, request, engine);
        out << EstimateLine(time.seconds, given,
                            std::to_string(request.sweep.points) + " frequencies in " +
                                std::to_string(time.parts) +
                                (time.parts == 1 ? " part, " : " parts, ") +
                                std::to_string(time.sideBySide) + " at once");
        return Flushed(out, errors);
    }

    CheckSubject subject{request.parameters, given.twistWords, request.sweep, given.feedWords};
    subject.build = request.build;
    // Kept aside because subject.parameters takes the tuned frequency further down, while the
    // texts about tuning still need the one asked for.
    const auto centreMHz = static_cast<double>(request.parameters.centreFrequencyMHz);
    std::optional<TuneOutcome> tune;
    // Starts out as an empty DesignCheck; each branch below assigns it, so what is read afterwards
    // is a real check or a problem.
    std::variant<DesignCheck, CheckProblem> result;
    ProgressLine progress(errorStream, errorsIsATerminal, CommandPrefix("check"), "parts");
    engine.SetProgress([&](std::size_t done, std::size_t total) { progress.Show(done, total); });
    const EngineWarnings warnings(engine, [&](const std::string& line) {
        progress.Clear();
        errors << "warning: " << line << '\n' << std::flush;
    });
    if (!request.tune) {
        result = Simulate(given, request, engine, errors);
    } else if (auto tuned = Tune(request, given, engine, errors);
               auto* found = std::get_if<TunedCheck>(&tuned)) {
        // A search that ran to its end without reaching the target is a failure with status 1, and
        // its last check is not reported as though it were the answer.
        if (!found->outcome.converged) {
            result = CheckProblem{NotTunedText(found->outcome, centreMHz)};
        } else {
            // Copied out, as the tuned variant is gone after the if. That tune holds a value is
            // also what later tells the text and the JSON that there was a tuning.
            tune = found->outcome;
            // From here on the subject is the design to enter, so the report, the picture and the
            // one-port file all describe the tuned aerial.
            subject.parameters.centreFrequencyMHz = found->outcome.enteredMHz;
            subject.tuned = true;
            result = std::move(found->check);
        }
    } else {
        // Reached only when get_if found no TunedCheck, so the variant holds the problem and get
        // cannot throw.
        result = std::get<CheckProblem>(tuned);
    }
    // Both steps come before anything is printed: the callback refers to a local object, and a
    // progress line left standing would run into the messages or the report.
    engine.SetProgress(nullptr);
    progress.Clear();
    if (const auto* problem = std::get_if<CheckProblem>(&result)) {
        if (problem->interruptingSignal != 0) {
            EndBySignal(problem->interruptingSignal, out, errors);
        }
        errors << problem->reason << '\n';
        return 1;
    }
    const DesignCheck& check = std::get<DesignCheck>(result);
    // The files are written before the report, so a file that cannot be written ends the command
    // with status 1 and no report that looks like success.
    if (!request.s1pPath.empty()) {
        const std::string s1p = ModelSweepS1p(check, subject);
        if (request.s1pPath == kStandardOutputPath) {
            out << s1p;  // the file alone, for the analyser's software
            return Flushed(out, errors);
        }
        if (!WrittenToFile(request.s1pPath, s1p, "the model's sweep to ", errors)) {
            return 1;
        }
    }
    if (request.svgPath == kStandardOutputPath) {
        // The picture alone: a report after it would make it no SVG.
        out << CheckSvg(check, subject);
        return Flushed(out, errors);
    }
    // An empty path means that no --svg was given; the test comes first so that the picture is not
    // drawn for nothing.
    if (!request.svgPath.empty() && !WrittenToFile(request.svgPath, CheckSvg(check, subject),
                                                   "check", "the picture to ", errors)) {
        return 1;
    }
    if (request.json) {
        // A null pointer tells CheckJson that the design was not tuned.
        out << CheckJson(check, subject, tune ? &*tune : nullptr);
    } else {
        if (tune) {
            // Tuning comes first and the report of the tuned design after it, in the order the
            // help promises.
            out << TuneText(*tune, subject.parameters, subject.build, centreMHz);
        }
        out << CheckReportText(check, subject);
    }
    // The status comes from the flush, so output that never reached its destination, such as a
    // full disk, is not reported as 0.
    return Flushed(out, errors);
}

std::string CheckUsageText() {
    // The synopsis is made from CheckOptions, the same table the arguments are read with, and the
    // design and build options bring their own help. The prose between is typed by hand: defaults,
    // limits and exit statuses changed in the code above have to be changed here too, such as the
    // 10 s of kLongRunSeconds and the "four times" of kTimeLimitOverEstimate.
    return SynopsisOf(CheckOptions(), "Usage: ") +
           "\n"
           "Simulates the design's NEC-2 model (as `loopcalc nec` writes it) with nec2c over\n"
           "the centre frequency F +/- PERCENT and reports the feed impedance, SWR, circular\n"
           "gains at the zenith, 10, 20 and 30 degrees elevation (mean and lowest over\n"
           "azimuth) and the horizon, axial ratio, front-to-back (total and in the hand\n"
           "asked for) and where the main lobe points at F; the lowest SWR, the band with\n"
           "SWR below 2 and the best axial ratio over the sweep; a table of the sweep and a\n"
           "verdict.\n"
           "\n"
           "  --tube ... --deviation  the design values, read as `loopcalc sheet` reads them\n"
           "  --sense rhcp|lhcp  the hand of circular polarisation wanted at the zenith\n"
           "                    (default rhcp, right-hand as IEEE defines it)\n"
           "  --span PERCENT    half the width of the sweep, per cent of F (default 10)\n"
           "  --points N        frequencies in the sweep, odd so that F is one (default 41)\n"
           "  --impedance OHM   the feed line's impedance for the SWR, at least 1 (50)\n"
           "  --json            the figures as one JSON object instead of the text\n"
           "  --svg FILE        also draw the SWR and the elevation pattern in an SVG file\n"
           "                    (- the picture alone on standard output, without the report)\n"
           "  --tune [ar|swr]   search the design frequency to enter, the other values kept,\n"
           "                    that puts the best zenith axial ratio (ar, the default; or\n"
           "                    with swr the lowest SWR) on F within 0.05 %; prints it, the\n"
           "                    check of that design and the `loopcalc sheet` command line\n"
           "                    of its sheet\n"
           "  --ground H        the aerial over ground, its lowest tube centre (the taller\n"
           "                    loop's bottom tube) H metres above it: the figures of the\n"
           "                    upper half-space, at 5 to 60 degrees elevation, without\n"
           "                    nadir and front-to-back\n"
           "  --soil KIND       the ground: sea, fresh, wet, average (the default), city,\n"
           "                    very-dry or perfect (see loopcalc nec --help)\n"
           "  --ground-heights LO:HI:STEP  which height to mount it at: the design over the\n"
           "                    ground at each height from LO to HI metres (at most 100),\n"
           "                    at F alone; a table of RHCP at 5 to 30 degrees elevation\n"
           "                    (mean and lowest over azimuth), zenith axial ratio and SWR,\n"
           "                    the heights whose lowest RHCP from 10 to 30 degrees is\n"
           "                    below -3 dBic marked as nulls, and the best height, where\n"
           "                    that is highest (the hand asked for with --sense lhcp)\n"
           "  --jobs N          run the sweep in N parts, one nec2c each, side by side (a\n"
           "                    sweep of over a second in parts of half a second, N at a\n"
           "                    time), N from 1 to 1024 (default: the processors this\n"
           "                    process may use); with --ground-heights, N heights at a\n"
           "                    time\n"
           "  --estimate        print how long the check (or the survey) would take, as\n"
           "                    it estimates it, in one line, and run nothing\n"
           "  --s1p FILE        also write the model's sweep as a Touchstone 1.1 one-port\n"
           "                    (# MHz S RI R OHM), to overlay on a measurement in the\n"
           "                    analyser's software; - writes it alone to standard "
           "output\n" +
           DesignOptionHelp() + BuildOptionsUsage() +
           "  --help            this text (or -h); --version the program's version\n"
           "\n"
           "Every option also takes its value as --name=VALUE; -- ends the options. One\n"
           "output goes to standard output: --svg -, --s1p - and --json go with none of\n"
           "the others.\n"
           "\n"
           "nec2c must be on PATH (Debian: apt-get install nec2c); one check takes about a\n"
           "second. A model of many segments takes longer (the time grows as their square\n"
           "and then their cube, times the frequencies): past about 10 s the check says how\n"
           "long on standard error, and gives nec2c four times that, at least 30 s, before\n"
           "stopping it. Over a ground other than perfect nec2c takes two to three times as\n"
           "long. On a terminal, a check of more than a second counts its parts done on\n"
           "standard error, a survey its heights.\n"
           "\n"
           "Exit status: 0 checked; 1 nec2c missing or failed, its output unreadable or\n"
           "without radiation, a segment end of the model joined to nothing, no frequency\n"
           "found by --tune, or standard output or the picture could not be written;\n"
           "2 an option was missing or refused, or the values make no aerial to model;\n"
           "128+N ended by signal N (Ctrl+C 130), nec2c stopped and its folder removed.\n";
}

}  // namespace loopcalc
