#include "shell/optimise_command.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <iterator>
#include <variant>

#include "console/progress_line.h"
#include "optimise/design_search.h"
#include "optimise/optimise_report.h"
#include "platform/nec2c_engine.h"
#include "platform/processors.h"
#include "shell/command_ending.h"
#include "shell/design_options.h"
#include "simulation/nec_output.h"
#include "simulation/sweep_parts.h"

namespace loopcalc {
namespace {

const CommandOption kImpedanceOption{"--impedance", OptionKind::kValue, {}};
const CommandOption kMaxSwrOption{"--max-swr", OptionKind::kValue, {}};
const CommandOption kJobsOption{"--jobs", OptionKind::kValue, {}};
const CommandOption kJsonOption{"--json", OptionKind::kFlag, {}};
const std::vector<CommandOption> kOwnOptions = {kSenseOption, kImpedanceOption, kMaxSwrOption,
                                                kJobsOption, kJsonOption};
constexpr int kMostJobs = 1024;

// The values that take the next argument, as ReadDesignArguments reads them.
bool TakesValue(const std::string& argument) {
    static const char* const kValues[] = {"--tube",      "--allowance", "--frequency", "--aspect",
                                          "--impedance", "--max-swr",   "--jobs",      "--sense"};
    return std::any_of(std::begin(kValues), std::end(kValues),
                       [&](const char* name) { return argument == name; });
}

// The arguments as the design reader takes them: the aspect's range replaced by its low end,
// and a mean and deviation that the search replaces. A --mean or --deviation given is refused.
std::vector<std::string> DesignReaderArguments(const std::vector<std::string>& arguments,
                                               std::optional<std::string>& aspectRange,
                                               std::string& problem) {
    std::vector<std::string> read = arguments;
    for (std::size_t index = 0; index < read.size(); ++index) {
        const std::string& argument = read[index];
        if ((argument == "--mean" || argument == "--deviation") && problem.empty()) {
            problem = argument +
                      " is not taken: the search chooses the mean ratio and the "
                      "deviation";
        }
        if (!TakesValue(argument) || index + 1 >= read.size()) {
            continue;
        }
        ++index;
        const std::size_t colon = read[index].find(':');
        if (argument == "--aspect" && colon != std::string::npos) {
            aspectRange = read[index];
            read[index] = read[index].substr(0, colon);
        }
    }
    read.insert(read.end(), {"--mean", "1", "--deviation", "1"});
    return read;
}

void ReadAspectRange(const std::string& text, OptimiseRequest& request) {
    const std::size_t colon = text.find(':');
    std::string& problem = request.problem;
    const float low = ReadNumberOption("--aspect", text.substr(0, colon), problem);
    const float high =
        problem.empty() ? ReadNumberOption("--aspect", text.substr(colon + 1), problem) : 0.0F;
    if (!problem.empty()) {
        problem = "--aspect " + Quoted(text) + ": LO:HI must be two numbers";
        return;
    }
    if (!(low > 0.0F && high > low)) {
        problem = "--aspect " + Quoted(text) + ": LO:HI must be above 0, LO below HI";
        return;
    }
    request.aspectRange = std::pair{low, high};
    request.target.values.aspectRatio = low;
}

// Reads a number option into `value`; false (with the problem set) when it is refused.
bool ReadPositive(const DesignArguments& read, const CommandOption& option, double above,
                  const char* what, double& value, std::string& problem) {
    const std::optional<std::string> text = read.Value(option.name);
    if (!text) {
        return true;
    }
    const float number = ReadNumberOption(option.name, *text, problem);
    if (!problem.empty()) {
        return false;
    }
    if (!(static_cast<double>(number) > above) || !std::isfinite(number)) {
        problem = option.name + " " + Quoted(*text) + ": " + what;
        return false;
    }
    value = DecimalOf(number);
    return true;
}

void ReadOwnOptions(const DesignArguments& read, OptimiseRequest& request) {
    std::string& problem = request.problem;
    const std::optional<TwistSense> sense = ReadSenseOption(read, problem);
    if (!sense) {
        return;
    }
    request.target.sense = *sense;
    if (!ReadPositive(read, kImpedanceOption, 0.0, "must be above 0 (ohms)", request.target.lineOhm,
                      problem) ||
        !ReadPositive(read, kMaxSwrOption, 1.0, "must be above 1 (an SWR)", request.maxSwr,
                      problem)) {
        return;
    }
    if (const std::optional<std::string> jobs = read.Value(kJobsOption.name)) {
        const float count = ReadNumberOption(kJobsOption.name, *jobs, problem);
        if (!problem.empty()) {
            return;
        }
        if (!(std::floor(count) == count && count >= 1.0F &&
              count <= static_cast<float>(kMostJobs))) {
            problem = "--jobs " + Quoted(*jobs) + ": must be a whole number from 1 to " +
                      std::to_string(kMostJobs);
            return;
        }
        request.jobs = static_cast<int>(count);
    }
    request.json = read.Given(kJsonOption.name);
    if (std::optional<FrequencySweep> sweep =
            ReadSweepOptions(read, request.target.values.centreFrequencyMHz, problem)) {
        request.target.sweep = *sweep;
    }
}

// The design of the box whose loops' bottom tubes lie furthest apart: the largest mean and
// deviation, and the largest aspect ratio. Where the model refuses it (a tube too thick or
// too close to its twin, an aspect ratio of 0), it refuses every design.
std::optional<std::string> RefusalOfTarget(const OptimiseRequest& request, const SearchBox& box) {
    const TypedDesign widest{static_cast<float>(box.mostMean),
                             static_cast<float>(box.mostDeviation),
                             static_cast<float>(box.mostAspect)};
    const auto model = BuildNecModel(ParametersOf(request.target, widest), request.target.sense,
                                     request.target.sweep);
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
    const auto model = BuildNecModel(design, request.target.sense, request.target.sweep);
    if (const auto* refusal = std::get_if<ModelRefusal>(&model)) {
        return CheckProblem{"the chosen design: " + refusal->reason};
    }
    const NecModel& built = std::get<NecModel>(model);
    auto output =
        SimulateSweep(design, request.target.sense, request.target.sweep, built, engine, jobs);
    if (const auto* problem = std::get_if<CheckProblem>(&output)) {
        return *problem;
    }
    return CheckDesign(built, request.target.sweep, std::get<NecOutput>(output),
                       request.target.sense, request.target.lineOhm);
}

int Failed(const CheckProblem& problem, std::ostream& out, std::ostream& errors) {
    if (problem.interruptingSignal != 0) {
        EndBySignal(problem.interruptingSignal, out, errors);
    }
    errors << "loopcalc optimise: " << problem.reason << '\n';
    return 1;
}

}  // namespace

OptimiseRequest ParseOptimiseArguments(const std::vector<std::string>& arguments) {
    OptimiseRequest request;
    std::optional<std::string> aspectRange;
    std::string refused;
    const DesignArguments read =
        ReadDesignArguments(DesignReaderArguments(arguments, aspectRange, refused), kOwnOptions);
    request.help = read.help;
    if (request.help) {
        return request;
    }
    request.problem = !refused.empty() ? refused : read.problem;
    if (!request.problem.empty()) {
        return request;
    }
    request.target.values = read.parameters;
    if (aspectRange) {
        ReadAspectRange(*aspectRange, request);
        if (!request.problem.empty()) {
            return request;
        }
    }
    ReadOwnOptions(read, request);
    return request;
}

int RunOptimiseCommand(const std::vector<std::string>& arguments, NecEngine& engine,
                       std::ostream& out, std::ostream& errors, bool errorsIsATerminal) {
    const auto started = std::chrono::steady_clock::now();
    const OptimiseRequest request = ParseOptimiseArguments(arguments);
    if (request.help) {
        out << OptimiseUsageText() << std::flush;
        return out ? 0 : 1;
    }
    if (!request.problem.empty()) {
        errors << "loopcalc optimise: " << request.problem << " (see loopcalc optimise --help)\n";
        return 2;
    }
    const SearchBox box = BoxFor(request.target, request.aspectRange);
    if (const std::optional<std::string> refusal = RefusalOfTarget(request, box)) {
        errors << "loopcalc optimise: " << *refusal << '\n';
        return 2;
    }

    const int jobs = request.jobs > 0 ? request.jobs : UsableProcessors();
    EngineEvaluator evaluator(request.target, engine, jobs);
    std::vector<double> limits(std::begin(kTradeOffLimits), std::end(kTradeOffLimits));
    if (std::find(limits.begin(), limits.end(), request.maxSwr) == limits.end()) {
        limits.push_back(request.maxSwr);
    }
    ProgressLine progress(errors, errorsIsATerminal, "loopcalc optimise: ", "designs");
    SearchSettings settings;
    settings.progress = [&](int done, int most) {
        progress.Show(static_cast<std::size_t>(done), static_cast<std::size_t>(most));
    };
    const EngineWarnings warnings(engine, [&](const std::string& line) {
        progress.Clear();
        errors << "loopcalc optimise: warning: " << line << '\n' << std::flush;
    });
    const SearchOutcome outcome = SearchDesigns(
        box, limits,
        [&](const std::vector<TypedDesign>& designs) { return evaluator.Evaluate(designs); },
        settings);
    progress.Clear();
    if (outcome.failed) {
        return Failed(evaluator.Failure().value_or(CheckProblem{"the search failed"}), out, errors);
    }
    const auto chosen =
        std::find_if(outcome.limits.begin(), outcome.limits.end(),
                     [&](const LimitChoice& c) { return c.maxSwr == request.maxSwr; });
    if (!chosen->met && !outcome.lowestSwrFigures.modelled) {
        errors << "loopcalc optimise: the model refused every design of the box\n";
        return 1;
    }

    OptimiseResult result;
    result.target = request.target;
    result.maxSwr = request.maxSwr;
    result.aspectRange = request.aspectRange;
    result.design = ParametersOf(request.target, chosen->design);
    const auto check = FullCheck(request, result.design, jobs, engine);
    if (const auto* problem = std::get_if<CheckProblem>(&check)) {
        return Failed(*problem, out, errors);
    }
    result.check = std::get<DesignCheck>(check);
    // The full check's own figures decide, as the builder's check will.
    result.met = chosen->met && MeetsLimit(FiguresOf(result.check), request.maxSwr);
    for (const double limit : kTradeOffLimits) {
        result.tradeOff.push_back(
            *std::find_if(outcome.limits.begin(), outcome.limits.end(),
                          [&](const LimitChoice& c) { return c.maxSwr == limit; }));
    }
    result.engineRuns = evaluator.EngineRuns() + SweepPartCount(request.target.sweep, engine, jobs);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    out << (request.json ? OptimiseJson(result) : OptimiseReportText(result)) << std::flush;
    if (!out) {
        errors << "loopcalc optimise: cannot write standard output\n";
        return 1;
    }
    return result.met ? 0 : 1;
}

const char* OptimiseUsageText() {
    return "Usage: loopcalc optimise --tube MM --allowance A --frequency F --aspect AR|LO:HI\n"
           "                         [--max-swr S] [--sense rhcp|lhcp] [--impedance OHM]\n"
           "                         [--jobs N] [--json]\n"
           "\n"
           "Searches the mean perimeter ratio (0.95 to 1.25) and the deviation (from where\n"
           "the loops' bottom tubes would touch to 15 %) for the lowest zenith axial ratio\n"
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
           "  --impedance OHM   the feed line's impedance for the SWR (default 50)\n"
           "  --jobs N          nec2c runs at once (default: the CPUs this process may use)\n"
           "  --json            the outcome as one JSON object instead of the text\n"
           "  --help            this text\n"
           "\n"
           "The values chosen are rounded to what a person types (mean 4 decimals, deviation\n"
           "and aspect 2), and every figure shown is the rounded design's.\n"
           "\n"
           "Exit status: 0 a design meets the limit; 1 none does (the design with the lowest\n"
           "SWR found is shown), or nec2c is missing or failed; 2 an option was missing or\n"
           "refused, or the values make no aerial to model; 128+N ended by signal N.\n";
}

}  // namespace loopcalc
