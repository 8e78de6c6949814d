/*
 * Carries a fit from its argument list to its exit status. ParseFitArguments fills a FitRequest;
 * RunFitCommand turns away a bad request, a design without a model and an unusable file, in that
 * order, before the engine runs. The sweep then goes from the file through the cable to the feed,
 * is cut to the band and fitted, and the fit's factors feed the as-built check. Findings from
 * both, with a subject describing the input, become the text, JSON or picture. Messages go to the
 * error stream, so standard output holds results alone.
 */
#include "shell/fit_command.h"

#include <chrono>
#include <iostream>
#include <variant>

#include "console/progress_line.h"
#include "fit/as_built_check.h"
#include "fit/fit_report.h"
#include "fit/fit_svg.h"
#include "fit/sweep_fit.h"
#include "measurement/feed_line.h"
#include "measurement/measurement_band.h"
#include "measurement/measurement_reader.h"
#include "measurement/measurement_text.h"
#include "platform/engine_executor.h"
#include "platform/processors.h"
#include "shell/build_options.h"
#include "shell/command_ending.h"
#include "shell/design_file.h"
#include "shell/design_options.h"
#include "shell/option_answer.h"
#include "shell/prefixed_lines.h"
#include "simulation/figure_text.h"
#include "simulation/frequency_tuning.h"
#include "simulation/sweep_parts.h"

namespace loopcalc {
namespace {

// --cable with --velocity, and the coax's other values only with --cable.
void ReadLineOptions(const DesignArguments& read, FitRequest& request) {
    // Without --cable the coax's other values would be dropped silently, so the first one found,
    // in this list's order, is refused: --cable-ohm and --cable-loss together name --cable-ohm
    // alone.
    if (!read.Given(kCableOption.name)) {
        for (const OptionDeclaration* option :
             {&kVelocityOption, &kCableOhmOption, &kCableLossOption}) {
            if (read.Given(option->name)) {
                request.problem = std::string(option->name) + " describes the coax of " +
                                  std::string(kCableOption.name) + ", which is not given";
                return;
            }
        }
        // Leaves request.line empty, which makes RunFitCommand take the points as measured at the
        // feed.
        return;
    }
    if (!read.Given(kVelocityOption.name)) {
        request.problem = std::string(kCableOption.name) + " needs the coax's " +
                          std::string(kVelocityOption.name) + " factor";
        return;
    }
    // The impedance and the loss keep FeedLine's own defaults unless they are given; the length
    // and the velocity factor have both been checked as given by now.
    FeedLine line;
    line.metres = DecimalOf(NumberOf(read, kCableOption));
    line.velocityFactor = DecimalOf(NumberOf(read, kVelocityOption));
    if (read.Given(kCableOhmOption.name)) {
        line.impedanceOhm = DecimalOf(NumberOf(read, kCableOhmOption));
    }
    if (read.Given(kCableLossOption.name)) {
        line.lossDbPer100mAt100MHz = DecimalOf(NumberOf(read, kCableLossOption));
    }
    request.line = line;
}

// The stream passed in adds the command's prefix, so a line comes out as `loopcalc fit: warning:
// ...`. A warning leaves the exit status as it is.
void Warn(const std::vector<std::string>& warnings, std::ostream& errors) {
    for (const std::string& warning : warnings) {
        errors << "warning: " << warning << '\n';
    }
}

// The check's default sweep around the design frequency.
FrequencySweep CheckSweep(const FitRequest& request) {
    // One sweep serves the trial model, the as-built check, the findings and the count of runs;
    // they describe the same check only while they share it.
    return CentredSweep(DecimalOf(request.parameters.centreFrequencyMHz), kDefaultSpanPercent,
                        kDefaultSweepPoints);
}

// A non-zero signal means the run was interrupted: it goes to EndBySignal, with both streams,
// before any reason is written. The usage text promises 128+N there, so Ctrl+C, signal 2, gives
// 130. With signal 0 the reason is written and the status is 1.
int Failed(const std::string& reason, int signal, std::ostream& out, std::ostream& errors) {
    if (signal != 0) {
        EndBySignal(signal, out, errors);
    }
    errors << reason << '\n';
    return 1;
}

}  // namespace

// Nothing is thrown for a refused option here: the reason is put in `problem`. An early return
// leaves the later fields at their defaults, so a caller must look at help, version and problem
// before it uses the others.
FitRequest ParseFitArguments(const std::vector<std::string>& arguments) {
    const DesignArguments read = ReadDesignArguments(arguments, FitOptions());
    FitRequest request;
    request.parameters = read.parameters;
    request.help = read.help;
    request.version = read.version;
    request.problem = read.problem;
    // Has to stand before operands.front(), which is undefined on an empty list: a request for
    // help or a refused command line may hold no FILE.
    if (request.help || request.version || !request.problem.empty()) {
        return request;
    }
    request.file = read.operands.front();
    request.sense = SenseOf(read);
    if (read.Given(kImpedanceOption.name)) {
        request.lineOhm = DecimalOf(NumberOf(read, kImpedanceOption));
    }
    // Without --jobs the count is that of the processors this process may use, not the 1 that
    // FitRequest starts with.
    request.jobs = read.As<int>(kJobsOption.name).value_or(UsableProcessors());
    // An empty answer means no clash. `--svg - --json` is refused here, so RunFitCommand can write
    // the picture alone without looking at json.
    request.problem = TwoOnStandardOutput(read, {&kSvgOption, &kJsonOption});
    if (!request.problem.empty()) {
        return request;
    }
    request.json = read.Given(kJsonOption.name);
    request.build = BuildOf(read);
    request.svgPath = read.Value(kSvgOption.name).value_or("");
    // May set `problem`, which is still empty at this point, so no earlier reason is overwritten.
    ReadLineOptions(read, request);
    return request;
}

int RunFitCommand(const std::vector<std::string>& arguments, NecEngine& engine, std::ostream& out,
                  std::ostream& errorStream, bool errorsIsATerminal) {
    // Prefixes the messages. The progress line below is given the bare errorStream and the prefix
    // separately.
    PrefixedLines errors(errorStream, CommandPrefix("fit"));
    // Taken before the arguments are read, so the seconds reported include reading and moving the
    // sweep as well as the engine's runs.
    const auto started = std::chrono::steady_clock::now();
    const FitRequest request = ParseFitArguments(arguments);
    // Looked at before `problem`, so help is given even where the reader also found something to
    // refuse; with both flags set the help text wins over the version.
    if (request.help || request.version) {
        out << (request.help ? FitUsageText() : VersionLine());
        return Flushed(out, errors);
    }
    if (!request.problem.empty()) {
        errors << request.problem << " (see loopcalc fit --help)\n";
        return 2;
    }
    const double centreMHz = DecimalOf(request.parameters.centreFrequencyMHz);
    const FrequencySweep checkSweep = CheckSweep(request);
    // The model is built only to learn whether it is refused, and is then dropped. A design that
    // makes no aerial thus ends with 2 before the file is opened.
    if (const auto model = BuildNecModel(request.parameters, request.sense, checkSweep,
                                         std::nullopt, {}, request.build);
        const auto* refusal = std::get_if<ModelRefusal>(&model)) {
        errors << refusal->reason << '\n';
        return 2;
    }
    std::string problem;
    const std::optional<MeasuredSweep> read = ReadMeasurementFile(request.file, problem);
    if (!read) {
        errors << problem << '\n';
        return 2;
    }
    // Written before the band is checked, so the reader's warnings are seen even when the sweep is
    // refused next.
    Warn(read->warnings, errors);
    // An empty text means enough points lie in the band. For 137.5 MHz the band is 116.875 to
    // 158.125 MHz, and fewer than 4 points there are refused.
    if (const std::string outside = MeasurementBandProblem(*read, centreMHz); !outside.empty()) {
        errors << outside << '\n';
        return 2;
    }
    // A copy, because the sweep as read is still needed below for its kind, its file name and its
    // range.
    MeasuredSweep atFeed = *read;
    if (request.line) {
        atFeed.warnings.clear();  // said already
        atFeed = MovedToFeed(atFeed, *request.line);
        Warn(atFeed.warnings, errors);
    }

    // One count for the whole fit, without a total (the searches end when they converge): the
    // fit's runs, then the as-built check's parts on top of them; gone once the engine is done.
    ProgressLine progress(errorStream, errorsIsATerminal, CommandPrefix("fit"), "runs");
    // Written by the fit's callback and read by the check's, so that the count goes on rising: if
    // the fit last reported 140 runs, the check's third part shows as 143.
    std::size_t fitRuns = 0;
    FitTarget target{request.parameters, request.sense, request.lineOhm};
    target.build = request.build;
    // Kept in a variable because the picture draws these same points after the fit has used them.
    const MeasuredReflections measured = ReflectionsWithinBand(atFeed, centreMHz, request.lineOhm);
    EngineExecutor executor(engine, request.jobs);
    const auto fitted = FitSweep(target, measured, executor, [&](int done) {
        fitRuns = static_cast<std::size_t>(done);
        progress.Show(fitRuns);
    });
    // Starts as a problem with no reason and is replaced only after a successful fit. The fit's
    // failure must therefore be tested first below, or a failed fit would end with an empty
    // message.
    std::variant<DesignCheck, CheckProblem> asBuilt = CheckProblem{};
    if (const auto* fit = std::get_if<SweepFit>(&fitted)) {
        // The callback holds references to `progress` and `fitRuns`, locals of this call. The
        // engine belongs to the caller and outlives them, so the callback is taken off again once
        // the check is done.
        engine.SetProgress([&](std::size_t done, std::size_t) { progress.Show(fitRuns + done); });
        asBuilt = AsBuiltCheck({request.parameters, request.sense, request.lineOhm, fit->factors,
                                fit->inductanceH, request.build},
                               checkSweep, engine, request.jobs);
        engine.SetProgress(nullptr);
    }
    // Before any message is written, so that a failure or a warning does not land on the progress
    // line.
    progress.Clear();
    if (const auto* failure = std::get_if<FitFailure>(&fitted)) {
        return Failed(failure->reason, failure->interruptingSignal, out, errors);
    }
    if (const auto* failure = std::get_if<CheckProblem>(&asBuilt)) {
        return Failed(failure->reason, failure->interruptingSignal, out, errors);
    }
    // Both failures have returned by now, so the two variants hold the fit and the check.
    const SweepFit& fit = std::get<SweepFit>(fitted);
    // The reader warned of what it read; moved through the cable, the feed's reflections are
    // the fit's to judge (an SWR table's were warned of as they were moved).
    if (request.line && read->kind != MeasurementKind::kSwrTable && fit.doubts.implausibleAtFeed) {
        // Only a warning: the report still follows, and the status is 0 if it can be written. The
        // largest reflection is given to three decimals, the limit to two.
        Warn({ProblemInFile(read->file, "reflection magnitude " +
                                            Fixed(fit.doubts.largestReflection, 3) + " at " +
                                            MegahertzText(fit.doubts.largestReflectionMHz) +
                                            " MHz at the feed, moved through the cable, above " +
                                            Fixed(kMostPlausibleReflection, 2) +
                                            ": a calibration fault, or the cable's values?")},
             errors);
    }
    FitFindings findings = FindingsOf(fit, std::get<DesignCheck>(asBuilt), request.parameters,
                                      request.sense, checkSweep, request.build);
    // The check's parts are worked out again from the same sweep, engine and jobs that
    // AsBuiltCheck was given; change one and the total no longer matches the runs made.
    findings.engineRuns = fit.engineRuns + SweepPartCount(checkSweep, engine, request.jobs);
    // Taken before anything is rendered, so drawing and writing are not counted.
    findings.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    FitSubject subject;
    subject.parameters = request.parameters;
    subject.sense = request.sense;
    subject.lineOhm = request.lineOhm;
    subject.centreMHz = centreMHz;
    subject.build = request.build;
    subject.file = read->file;
    subject.kind = read->kind;
    // The count and the range are those of the whole file, not of the points within the band.
    // Taking front and back as low and high needs a sweep that is not empty and runs upwards in
    // frequency.
    subject.points = static_cast<int>(read->frequencyMHz.size());
    subject.lowMHz = read->frequencyMHz.front();
    subject.highMHz = read->frequencyMHz.back();
    subject.line = request.line;
    if (request.svgPath == kStandardOutputPath) {
        out << FitSvg(findings, subject, measured);  // the picture alone
        return Flushed(out, errors);
    }
    // The picture goes to its file before the report is printed, so a failed write ends with 1 and
    // nothing on standard output.
    if (!request.svgPath.empty()) {
        if (!WrittenToFile(request.svgPath, FitSvg(findings, subject, measured), "fit",
                           "the picture to ", errors)) {
            return 1;
        }
    }
    out << (request.json ? FitJson(findings, subject) : FitReportText(findings, subject));
    return Flushed(out, errors);
}

// The synopsis comes from the same FitOptions table that the parser reads, but the figures in the
// prose, such as 15 %, 0.85 to 1.15 and 1.05, are typed in and have to follow the code that uses
// them.
std::string FitUsageText() {
    return SynopsisOf(FitOptions(), "Usage: ") +
           "\n"
           "Reads FILE, an analyser's sweep of the aerial built from the design (a\n"
           "Touchstone 1.x or 2.0 one- or two-port file, S11 alone of a two-port, or a text\n"
           "table of MHz with SWR or with R and X), and fits the design's NEC-2 model to\n"
           "the points within F +/- 15 %: each loop's size factor (its diameter and height\n"
           "scaled together, searched from 0.85 to 1.15) and a series inductance at the\n"
           "feed (0 to 50 nH), run with nec2c. Reports each factor with its range and in\n"
           "words, the feed inductance, the residual and whether the model explains the\n"
           "sweep; the aerial as built checked as `loopcalc check` checks a design (its\n"
           "match, circularity and main lobe, which an analyser cannot show); how much to\n"
           "shorten or lengthen each loop's tubes, and the mean ratio and deviation to\n"
           "rebuild with, with the `loopcalc sheet` command line of that sheet (where\n"
           "`loopcalc check` would refuse it, the nearest that can be built). Where the\n"
           "model does not explain the sweep (a residual above a fifth of its spread, a fit\n"
           "on a bound of its search, loops that would touch, a reflection above 1.05 at\n"
           "the feed) it says what to check and gives no cuts and no rebuild.\n"
           "\n"
           "  --tube ... --deviation  the design the aerial was built from, read as\n"
           "                    `loopcalc check` reads them\n"
           "  --sense rhcp|lhcp  the hand of circular polarisation the aerial was built for\n"
           "                    (default rhcp)\n"
           "  --impedance OHM   the line the reflection coefficients are referred to\n"
           "                    (default 50)\n"
           "  --cable METRES --velocity VF [--cable-ohm Z0] [--cable-loss DB]  the sweep was\n"
           "                    taken at the near end of this coax (loss in dB per 100 m at\n"
           "                    100 MHz, growing as the square root of the frequency); it is\n"
           "                    moved to the feed before the fit. Without --cable the sweep\n"
           "                    is taken to be at the feed (calibrated there)\n"
           "  --jobs N          nec2c runs at once (default: the processors this process may\n"
           "                    use)\n"
           "  --json            the findings as one JSON object instead of the text\n"
           "  --svg FILE        also draw the measured, the fitted and the design's SWR\n"
           "                    against frequency, the axial ratio as built and a Smith\n"
           "                    chart of the three in an SVG file (- alone to standard\n"
           "                    output, without --json)\n" +
           DesignOptionHelp() + BuildOptionsUsage() +
           "  --help            this text (or -h); --version the program's version\n"
           "\n"
           "Every option also takes its value as --name=VALUE; -- ends the options.\n"
           "\n"
           "A fit takes a few seconds: about 150 models of the design over the band,\n"
           "each in parts side by side; on a terminal, the runs done so far show on standard\n"
           "error. A reflection magnitude above 1.05 (a calibration fault) is a warning on\n"
           "standard error.\n"
           "\n"
           "Exit status: 0 fitted; 1 nec2c missing or failed, or standard output could not\n"
           "be written; 2 an option was missing or refused, the file was refused (one line\n"
           "naming it and the line at fault, or fewer than 4 points within F +/- 15 %), or\n"
           "the values make no aerial to model;\n"
           "128+N ended by signal N (Ctrl+C 130).\n";
}

}  // namespace loopcalc
