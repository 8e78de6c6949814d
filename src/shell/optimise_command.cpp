/*
 * Searches for the design with the lowest axial ratio within an SWR limit, then simulates that
 * design again over the full sweep and reports it. RunOptimiseCommand reads the request, tries one
 * extreme design on the model before any simulation, runs the search and picks the entry for the
 * limit asked for. The search and the full check share one engine and one number of jobs. Problems
 * of the engine travel up as CheckProblem values and end in Failed, which turns them into an exit
 * status or a signal.
 */
#include "shell/optimise_command.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <iterator>
#include <variant>

#include "console/number_text.h"
#include "console/progress_line.h"
#include "optimise/design_search.h"
#include "optimise/optimise_report.h"
#include "platform/engine_executor.h"
#include "platform/nec2c_engine.h"
#include "platform/processors.h"
#include "shell/build_options.h"
#include "shell/command_ending.h"
#include "shell/design_file.h"
#include "shell/design_options.h"
#include "shell/option_answer.h"
#include "shell/prefixed_lines.h"
#include "simulation/nec_output.h"
#include "simulation/sweep_parts.h"

namespace loopcalc {
namespace {

// Impedance, SWR limit and jobs are written only when given, so the defaults of OptimiseRequest
// stand otherwise. The centre frequency must already be in request.target.values, because the
// sweep is laid round it.
void ReadOwnOptions(const DesignArguments& read, OptimiseRequest& request) {
    request.target.sense = SenseOf(read);
    if (read.Given(kImpedanceOption.name)) {
        request.target.lineOhm = DecimalOf(NumberOf(read, kImpedanceOption));
    }
    if (read.Given(kMaxSwrOption.name)) {
        request.maxSwr = DecimalOf(NumberOf(read, kMaxSwrOption));
    }
    if (const std::optional<int> jobs = read.As<int>(kJobsOption.name)) {
        request.jobs = *jobs;
    }
    request.json = read.Given(kJsonOption.name);
    request.target.build = BuildOf(read);
    request.target.sweep = SweepOf(read, request.target.values.centreFrequencyMHz);
}

// The design of the box whose loops' bottom tubes lie furthest apart: the largest mean and
// deviation, and the largest aspect ratio. Where the model refuses it (a tube too thick or
// too close to its twin, an aspect ratio of 0), it refuses every design.
std::optional<std::string> RefusalOfTarget(const OptimiseRequest& request, const SearchBox& box) {
    const TypedDesign widest{static_cast<float>(box.mostMean),
                             static_cast<float>(box.mostDeviation),
                             static_cast<float>(box.mostAspect)};
    // The nullopt is the ground: this model stands in free space, as the one in FullCheck does.
    const auto model = BuildNecModel(ParametersOf(request.target, widest), request.target.sense,
                                     request.target.sweep, std::nullopt, {}, request.target.build);
    if (const auto* refusal = std::get_if<ModelRefusal>(&model)) {
        return refusal->reason;
    }
    return std::nullopt;
}

// The chosen design checked over the full sweep, as `loopcalc check` checks it: in parts,
// side by side.
std::variant<DesignCheck, CheckProblem> FullCheck(const OptimiseRequest& request,
                                                  const DesignParameters& design, int jobs,
                                                  NecEngine& engine) {
    const auto model = BuildNecModel(design, request.target.sense, request.target.sweep,
                                     std::nullopt, {}, request.target.build);
    if (const auto* refusal = std::get_if<ModelRefusal>(&model)) {
        // The prefix tells the reader that the search itself had ended and only its result was
        // refused.
        return CheckProblem{"the chosen design: " + refusal->reason};
    }
    const NecModel& built = std::get<NecModel>(model);
    auto output = SimulateSweep(built, engine, jobs);
    // Handed on unchanged, so that a signal number in it still reaches Failed.
    if (const auto* problem = std::get_if<CheckProblem>(&output)) {
        return *problem;
    }
    return CheckDesign(built, request.target.sweep, std::get<NecOutput>(output),
                       request.target.sense, request.target.lineOhm);
}

// A signal number other than 0 means that the run was interrupted, and the command then ends by
// that signal: SIGINT, number 2, shows as 130 under the 128+N of the usage text. Any other problem
// is one line on the error stream and status 1.
int Failed(const CheckProblem& problem, std::ostream& out, std::ostream& errors) {
    if (problem.interruptingSignal != 0) {
        EndBySignal(problem.interruptingSignal, out, errors);
    }
    errors << problem.reason << '\n';
    return 1;
}

}  // namespace

// On help, version or a problem the request comes back with its target unfilled, so a caller has
// to look at those three before it uses anything else.
OptimiseRequest ParseOptimiseArguments(const std::vector<std::string>& arguments) {
    OptimiseRequest request;
    const DesignArguments read = ReadDesignArguments(arguments, OptimiseOptions());
    request.help = read.help;
    request.version = read.version;
    request.problem = read.problem;
    if (request.help || request.version || !request.problem.empty()) {
        return request;
    }
    request.target.values = read.parameters;
    // --aspect LO:HI: the range the search chooses the aspect ratio in, its low end the design's.
    if (const auto range = read.As<std::pair<float, float>>(kAspectRangeOption.name)) {
        // For --aspect 1.0:2.2 the range becomes 1.0 to 2.2 and the design's own aspect ratio 1.0.
        request.aspectRange = *range;
        request.target.values.aspectRatio = range->first;
    }
    // Comes after the design values are copied, since the sweep needs their centre frequency.
    ReadOwnOptions(read, request);
    return request;
}

int RunOptimiseCommand(const std::vector<std::string>& arguments, NecEngine& engine,
                       std::ostream& out, std::ostream& errorStream, bool errorsIsATerminal) {
    PrefixedLines errors(errorStream, CommandPrefix("optimise"));
    // Taken before the arguments are read, so the seconds reported cover the whole command.
    const auto started = std::chrono::steady_clock::now();
    const OptimiseRequest request = ParseOptimiseArguments(arguments);
    if (request.help || request.version) {
        out << (request.help ? OptimiseUsageText() : VersionLine());
        return Flushed(out, errors);
    }
    if (!request.problem.empty()) {
        errors << request.problem << " (see loopcalc optimise --help)\n";
        return 2;
    }
    const SearchBox box = BoxFor(request.target, request.aspectRange);
    // One model without a simulation settles whether the target is possible at all. An impossible
    // one costs no engine run and gives status 2, not the 1 of a search that found nothing.
    if (const std::optional<std::string> refusal = RefusalOfTarget(request, box)) {
        errors << *refusal << '\n';
        return 2;
    }

    // A number of jobs that is not above 0 stands for the processors this process may use.
    const int jobs = request.jobs > 0 ? request.jobs : UsableProcessors();
    // The evaluator works through this executor, so the executor is declared first and destroyed
    // after it.
    EngineExecutor executor(engine, jobs);
    EngineEvaluator evaluator(request.target, executor);
    std::vector<double> limits(std::begin(kTradeOffLimits), std::end(kTradeOffLimits));
    // One search serves the table of limits and the user's own. The default 1.5 is already in the
    // table, while 1.4 is added as a further entry. Exact comparison works because DecimalOf makes
    // a typed 1.3 the double 1.3, not the nearest single.
    if (std::find(limits.begin(), limits.end(), request.maxSwr) == limits.end()) {
        limits.push_back(request.maxSwr);
    }
    ProgressLine progress(errorStream, errorsIsATerminal, CommandPrefix("optimise"), "designs");
    SearchSettings settings;
    // Holds progress by reference, so progress has to be declared before the settings and outlive
    // the search.
    settings.progress = [&](int done) { progress.Show(static_cast<std::size_t>(done)); };
    // Kept in a named object until the function returns, so it also spans the full check after the
    // search.
    const EngineWarnings warnings(engine, [&](const std::string& line) {
        // The counter is wiped first so that the warning does not land on the same line, and the
        // flush shows it while the search goes on.
        progress.Clear();
        errors << "warning: " << line << '\n' << std::flush;
    });
    const SearchOutcome outcome = SearchDesigns(box, limits, evaluator, settings);
    progress.Clear();
    if (outcome.failed) {
        // The evaluator may have no failure of its own to give; the general text then stands in.
        return Failed(evaluator.Failure().value_or(CheckProblem{"the search failed"}), out, errors);
    }
    // Relies on the search returning an entry for each limit it was given, since the result is
    // used without a test for the end. That is why request.maxSwr was added to the limits above.
    const auto chosen =
        std::find_if(outcome.limits.begin(), outcome.limits.end(),
                     [&](const LimitChoice& c) { return c.maxSwr == request.maxSwr; });
    // A missed limit alone does not stop here: as long as some design could be modelled, the one
    // with the lowest SWR is still checked and shown, with status 1 at the end.
    if (!chosen->met && !outcome.lowestSwrFigures.modelled) {
        errors << "the model refused every design of the box\n";
        return 1;
    }

    OptimiseResult result;
    result.target = request.target;
    result.maxSwr = request.maxSwr;
    result.aspectRange = request.aspectRange;
    result.design = ParametersOf(request.target, chosen->design);
    // This runs the engine again and can fail even though the search succeeded; no report is
    // printed then.
    const auto check = FullCheck(request, result.design, jobs, engine);
    if (const auto* problem = std::get_if<CheckProblem>(&check)) {
        return Failed(*problem, out, errors);
    }
    result.check = std::get<DesignCheck>(check);
    // The full check's own figures decide, as the builder's check will.
    result.met = chosen->met && MeetsLimit(FiguresOf(result.check), request.maxSwr);
    // Only the fixed limits become rows, in the order of the table. A limit of the user's own such
    // as 1.4 decides the chosen design but gets no row.
    for (const double limit : kTradeOffLimits) {
        result.tradeOff.push_back(
            *std::find_if(outcome.limits.begin(), outcome.limits.end(),
                          [&](const LimitChoice& c) { return c.maxSwr == limit; }));
    }
    // The parts are counted with the same sweep, engine and jobs that FullCheck used; other
    // arguments here would make the total wrong.
    result.engineRuns = evaluator.EngineRuns() + SweepPartCount(request.target.sweep, engine, jobs);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    out << (request.json ? OptimiseJson(result) : OptimiseReportText(result));
    // A report that did not arrive gives 1 even when the design meets the limit.
    if (Flushed(out, errors) != 0) {
        return 1;
    }
    return result.met ? 0 : 1;
}

// The search bounds and the most jobs are taken from their constants. The list of SWR limits and
// the defaults 1.5 and 50 are plain text and must be kept in step with kTradeOffLimits and the
// request's defaults by hand.
std::string OptimiseUsageText() {
    return SynopsisOf(OptimiseOptions(), "Usage: ") +
           "\n"
           "Searches the mean perimeter ratio (" +
           TwelveDigitText(kSearchBounds.leastMean) + " to " +
           TwelveDigitText(kSearchBounds.mostMean) +
           ") and the deviation (from where\n"
           "the loops' bottom tubes would touch to " +
           TwelveDigitText(kSearchBounds.mostDeviation) +
           " %) for the lowest zenith axial ratio\n"
           "at F, with the SWR at F at most S and the main lobe at the zenith, simulating\n"
           "each design with nec2c. Prints the design to type with its `loopcalc sheet` and\n"
           "`loopcalc check` command lines, its figures at F as `loopcalc check` finds them,\n"
           "and the best designs for the SWR limits 1.1, 1.2, 1.3, 1.5 and 2.0.\n"
           "\n"
           "  --tube ... --aspect  the values kept, read as `loopcalc check` reads them;\n"
           "                    --aspect LO:HI (for example 1.0:2.2) lets the search choose\n"
           "                    the aspect ratio in that range too\n"
           "  --max-swr S       the highest SWR at F allowed (default 1.5)\n"
           "  --sense rhcp|lhcp  the hand of circular polarisation wanted at the zenith\n"
           "                    (default rhcp)\n"
           "  --impedance OHM   the feed line's impedance for the SWR, at least 1 (50)\n"
           "  --jobs N          nec2c runs at once, 1 to " +
           std::to_string(kMostJobs) +
           " (default: the CPUs this\n"
           "                    process may use)\n"
           "  --json            the outcome as one JSON object instead of the "
           "text\n" +
           DesignOptionHelp() + BuildOptionsUsage() +
           "  --help            this text (or -h); --version the program's version\n"
           "\n"
           "Every option also takes its value as --name=VALUE; -- ends the options.\n"
           "\n"
           "The values chosen are rounded to what a person types (mean 4 decimals, deviation\n"
           "and aspect 2), and every figure shown is the rounded design's.\n"
           "\n"
           "Exit status: 0 a design meets the limit; 1 none does (the design with the lowest\n"
           "SWR found is shown), or nec2c is missing or failed; 2 an option was missing or\n"
           "refused, or the values make no aerial to model; 128+N ended by signal N.\n";
}

}  // namespace loopcalc
