/*
 * Runs the sheet command from its arguments to an exit status. The arguments become a request,
 * which is refused before any output if an option, the aerial values or the build is unacceptable;
 * cut warnings come next, then the JSON object or the printed sheet. Both sheet destinations share
 * one printing routine and differ only in the port and the failure line. Arithmetic errors travel
 * as RunTimeError, and the statement runner in use decides whether one is counted, reported or
 * passed on.
 */
#include "shell/sheet_command.h"

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "console/message_text.h"
#include "console/number_text.h"
#include "console/printer_channel.h"
#include "console/run_time_error.h"
#include "design/aerial_refusal.h"
#include "design/design_report.h"
#include "design/helix_design.h"
#include "shell/bent_lengths.h"
#include "shell/build_options.h"
#include "shell/design_file.h"
#include "shell/design_options.h"
#include "shell/error_trap.h"
#include "shell/option_answer.h"
#include "shell/prefixed_lines.h"
#include "shell/printer_choice.h"
#include "shell/stream_printer_port.h"
#include "shell/sheet_json.h"

namespace loopcalc {

namespace {

// Runs each statement once; a run-time error ends only that statement, and is counted.
class QuietRunner final : public StatementRunner {
  public:
    // The failed statement's remaining work is skipped and whatever it had not yet assigned keeps
    // its old value, so callers check failures() or preset their results. Exceptions of other
    // types still pass through.
    void Run(const std::function<void()>& statement, SourcePlace = {}) override {
        try {
            statement();
        } catch (const RunTimeError&) {
            ++failures_;
        }
    }
    int failures() const { return failures_; }

  private:
    int failures_ = 0;
};

}  // namespace

// A problem found while reading the options is kept in preference to the conflict tested at the
// end. Help and version are only recorded here; the caller acts on them before it looks at the
// problem.
SheetRequest ParseSheetArguments(const std::vector<std::string>& arguments) {
    const DesignArguments read = ReadDesignArguments(arguments, SheetOptions());
    SheetRequest request;
    request.parameters = read.parameters;
    request.help = read.help;
    request.version = read.version;
    request.problem = read.problem;
    request.printerPath = read.Value(kPrinterOption.name).value_or("");
    request.build = BuildOf(read);
    request.json = read.Given(kJsonOption.name);
    // Standard output is represented by an empty path from here on, whether --printer was absent
    // or given as the standard output name. This must come before the --json test, so that --json
    // with --printer - is accepted while --json with a file is refused.
    if (request.printerPath == kStandardOutputPath) {
        request.printerPath.clear();
    }
    if (request.problem.empty() && request.json && !request.printerPath.empty()) {
        request.problem = "--json writes to standard output, not to --printer";
    }
    return request;
}

// An overflow abandons the rest of its statement, writes one warning line and lets the report go
// on to its next statement. Any other error number is rethrown, which PrintSheetOn takes as a
// printer failure and ends the sheet. The count later turns the exit status to 1.
void OverflowReportingRunner::Run(const std::function<void()>& statement, SourcePlace) {
    try {
        statement();
    } catch (const RunTimeError& failure) {
        if (failure.number != error::kOverflow) {
            throw;
        }
        errors_ << kOverflowWarning << '\n';
        ++overflows_;
    }
}

std::string PrinterLabel(const std::string& printer) {
    // Only the bare prefix gets the descriptive label; cups:office is echoed as the user gave it.
    if (printer == kCupsPrinterPrefix) {
        return "the default CUPS destination";
    }
    return EchoedValue(printer);
}

// The result already starts with the command's prefix, so it belongs on a stream that adds none.
// With an empty reason the line ends at the error text, as in "loopcalc sheet: cannot print to
// /dev/full: Out of paper"; otherwise the reason follows in brackets, reduced to one line.
std::string CannotPrintLine(std::string_view command, std::string_view printerLabel,
                            int errorNumber, std::string_view reason) {
    return CommandPrefix(command) + "cannot print to " + std::string(printerLabel) + ": " +
           std::string(RunTimeErrorText(errorNumber)) +
           (reason.empty() ? "" : " (" + OnePlainLine(reason) + ")");
}

std::vector<std::string> NegativeCutWarnings(const DesignParameters& parameters) {
    // A design that overflowed has no valid figures to warn about (the sheet's own overflow
    // warnings say so); a cut that overflows on its own cannot be compared.
    QuietRunner quiet;
    // The runner hides errors, so the design may be partly filled; the failure count has to be
    // tested before any of its figures are used.
    const HelixDesign design = ComputeHelixDesign(parameters, quiet);
    if (quiet.failures() > 0) {
        return {};
    }
    const float allowanceMm = parameters.elbowAllowanceMm;
    const struct {
        const char* loop;
        const LoopDimensions& dimensions;
    } loops[] = {{"small", design.smallLoop}, {"large", design.largeLoop}};
    const struct {
        const char* tube;
        float (*cutMm)(const LoopDimensions&, float);
    } tubes[] = {
        {"diameter", DiameterCutMm}, {"half diameter", HalfDiameterCutMm}, {"helix", HelixCutMm}};
    std::vector<std::string> warnings;
    for (const auto& loop : loops) {
        for (const auto& tube : tubes) {
            // Starts at zero for each tube because a cut that overflows never reaches the
            // assignment. It then stays 0, fails the test below and gives no warning, as does a
            // cut of exactly 0. Two loops and three tubes give at most six warnings, the small
            // loop's first.
            float cutMm = 0.0F;
            quiet.Run([&] { cutMm = tube.cutMm(loop.dimensions, allowanceMm); });
            if (cutMm < 0.0F) {
                warnings.push_back(std::string("warning: the ") + loop.loop + " loop's " +
                                   tube.tube + " tube length is " + NumberWithoutSignPlace(cutMm) +
                                   " mm: the elbow allowance of " +
                                   NumberWithoutSignPlace(allowanceMm) +
                                   " mm is more than the tube");
            }
        }
    }
    return warnings;
}

// The given values are tested first, as the loop ratios exist only once a design has been computed
// from them. A design that overflows is not refused: it returns nullopt, leaving the overflow to
// be reported when the sheet or JSON is produced.
std::optional<std::string> NoAerialRefusal(const DesignParameters& parameters) {
    if (std::optional<std::string> refusal = RefusalOfAerialValues(parameters)) {
        return refusal;
    }
    QuietRunner quiet;
    const HelixDesign design = ComputeHelixDesign(parameters, quiet);
    if (quiet.failures() > 0) {
        return std::nullopt;
    }
    for (const auto& [name, loop] :
         {std::pair{"small", &design.smallLoop}, std::pair{"large", &design.largeLoop}}) {
        if (std::optional<std::string> refusal = RefusalOfLoopRatio(name, *loop)) {
            return refusal;
        }
    }
    return std::nullopt;
}

namespace {

// The sheet on the device, the device closed; a printer failure stops it with the line
// `failureLine` makes of the run-time error's number.
int PrintSheetOn(const DesignParameters& parameters, PrinterPort& device, std::ostream& errors,
                 const std::function<std::string(int errorNumber)>& failureLine) {
    // Two routes lead to the same error stream: overflow warnings pass through the prefixing
    // wrapper, while the failure line is written directly because it carries its own prefix.
    // Callers must therefore hand in the unprefixed stream.
    PrinterChannel printer(device);
    PrefixedLines warnings(errors, CommandPrefix("sheet"));
    OverflowReportingRunner runner(warnings);
    bool printerFailed = false;
    try {
        PrintDesignReport(parameters, printer, runner);
    } catch (const RunTimeError& failure) {
        // Nobody is there to put the printer right: the sheet stops here.
        errors << failureLine(failure.number) << '\n';
        printerFailed = true;
    }
    // Reached after a complete report and after a failed one alike, since the catch above does not
    // return. The failure line has been made by then, so it reads the device's reason before the
    // close.
    printer.Close();
    return printerFailed || runner.overflows() > 0 ? 1 : 0;
}

}  // namespace

int PrintSheet(const DesignParameters& parameters, PrinterPort& device,
               std::string_view destination, std::ostream& errors) {
    // FailureReason is read inside the lambda, at the moment of failure, because no reason can be
    // known when the lambda is made.
    return PrintSheetOn(parameters, device, errors, [&](int errorNumber) {
        return CannotPrintLine("sheet", destination, errorNumber, device.FailureReason());
    });
}

int WriteSheet(const DesignParameters& parameters, std::ostream& out, std::ostream& errors) {
    StreamPrinterPort stream(out);
    // The error number is ignored: for standard output the reason is taken from the stream and not
    // from the printer error texts.
    return PrintSheetOn(parameters, stream, errors, [&](int) {
        return CommandPrefix("sheet") + CannotWriteStandardOutput(out);
    });
}

int RunSheetCommand(const std::vector<std::string>& arguments, std::ostream& errorStream) {
    // Lines written here gain their prefix from this wrapper, but PrintSheet and WriteSheet are
    // given errorStream itself. Passing them the wrapper would begin their lines with "loopcalc
    // sheet: loopcalc sheet: ".
    PrefixedLines errors(errorStream, CommandPrefix("sheet"));
    const SheetRequest request = ParseSheetArguments(arguments);
    if (request.help || request.version) {
        std::cout << (request.help ? SheetUsageText() : VersionLine());
        return Flushed(std::cout, errors);
    }
    if (!request.problem.empty()) {
        errors << request.problem << " (see loopcalc sheet --help)\n";
        return 2;
    }
    if (const std::optional<std::string> refusal = NoAerialRefusal(request.parameters)) {
        errors << *refusal << '\n';
        return 2;
    }
    // The build's lengths are the model's: a build it refuses is refused here as everywhere.
    std::string bentLengths;
    std::optional<NecModel> builtModel;
    // A default build skips the model altogether, leaving builtModel and bentLengths empty; the
    // later steps take that as nothing to add. For another build the lengths are worked out now,
    // before any output, though they are written last.
    if (request.build != AerialBuild{}) {
        auto model = BuildNecModel(request.parameters, TwistSense::kRightHand,
                                   CentredSweep(DecimalOf(request.parameters.centreFrequencyMHz),
                                                kDefaultSpanPercent, kDefaultSweepPoints),
                                   std::nullopt, {}, request.build);
        if (const auto* refusal = std::get_if<ModelRefusal>(&model)) {
            errors << refusal->reason << '\n';
            return 2;
        }
        builtModel = std::move(std::get<NecModel>(model));
        bentLengths = BentLengthsText(*builtModel, request.build);
    }
    // These warnings do not affect the exit status, and they come before the JSON as well as
    // before the sheet.
    for (const std::string& warning : NegativeCutWarnings(request.parameters)) {
        errors << warning << '\n';
    }
    // An overflow here gives up with status 1, whereas the printed sheet warns and carries on. The
    // model pointer is null for a default build.
    if (request.json) {
        try {
            std::cout << SheetJson(request.parameters, request.build,
                                   builtModel ? &*builtModel : nullptr);
        } catch (const RunTimeError& failure) {
            errors << "the design's values overflow single precision (the sheet says: "
                   << RunTimeErrorText(failure.number) << ")\n";
            return 1;
        }
        return Flushed(std::cout, errors);
    }
    if (request.printerPath.empty()) {
        // A stream, not a printer: a closed pipe ends the sheet as it ends any command.
        const int status = WriteSheet(request.parameters, std::cout, errorStream);
        // Any nonzero status drops the lengths, so a sheet that printed in full but with an
        // overflow warning is not followed by them either.
        if (status != 0 || bentLengths.empty()) {
            return status;
        }
        std::cout << bentLengths;
        return Flushed(std::cout, errors);
    }
    // A spooler's request id and messages go with the program's own, as lp writes them, each
    // line the command's.
    const std::unique_ptr<PrinterPort> printer =
        MakePrinterPort(request.printerPath, true, &errors);
    // The port was made with namedByUser true, so a path that does not exist may become a new
    // file. It also received the address of errors, which is declared earlier in this function and
    // so outlives it.
    const int status =
        PrintSheet(request.parameters, *printer, PrinterLabel(request.printerPath), errorStream);
    if (status != 0 || bentLengths.empty()) {
        return status;
    }
    // The sheet is the printer's page as it always was; the build's lengths go with it on
    // standard output.
    std::cout << bentLengths;
    return Flushed(std::cout, errors);
}

// The synopsis is built from the same SheetOptions list that the parser reads, so it follows
// changes to that list. The descriptions of the sheet's own options and the exit statuses are
// fixed text, to be kept in step by hand with the parser and with RunSheetCommand's return values.
std::string SheetUsageText() {
    return SynopsisOf(SheetOptions(), "Usage: ") +
           "\n"
           "Prints the design sheet of a half-turn quadrifilar helix aerial, the sheet that\n"
           "menu option 2 prints, to standard output or to PRINTER.\n"
           "\n"
           "  --tube TEXT       tube size in mm, as it stands in the sheet's heading\n"
           "  --allowance A     length in mm that one elbow adds to a tube's centre line\n"
           "  --frequency F     centre frequency in MHz, not 0\n"
           "  --aspect AR       aspect ratio of loop height to diameter\n"
           "  --mean MR         mean ratio of loop perimeter to wavelength\n"
           "  --deviation DEV   deviation of the two loops' ratios from the mean, percent\n"
           "  --printer PRINTER cups:QUEUE (or cups:QUEUE/INSTANCE, as lp -d names them) for\n"
           "                    a CUPS print queue, cups: for your default one; otherwise a\n"
           "                    printer device (/dev/lp0, /dev/usb/lp0) or a file, which the\n"
           "                    sheet is added to at its end; - standard output, the default\n"
           "  --json            every value of the sheet, its design and build, and for a\n"
           "                    bent build the lengths along the conductor, as one JSON\n"
           "                    object on standard output instead of the sheet\n" +
           DesignOptionHelp() + BuildOptionsUsage() +
           "  --help            this text (or -h); --version the program's version\n"
           "\n"
           "Every option also takes its value as --name=VALUE; -- ends the options.\n"
           "\n"
           "Each value is read as the program's prompts read it (1 000 is 1000; 2.5D3 is\n"
           "2500); a tube text with a comma needs double quotes. The sheet has CR LF line\n"
           "ends and closes with a form feed. Through CUPS it is one text/plain job named\n"
           "after the design; its request id (request id is QUEUE-N) goes to standard error,\n"
           "and the command waits up to 30 seconds for the printer to take it:\n"
           "\n"
           "  loopcalc sheet --tube 10 --allowance 8 --frequency 137.5 --aspect 1.45 \\\n"
           "      --mean 1.07 --deviation 3.27 --printer cups:\n"
           "\n"
           "A cut length below zero (an elbow allowance longer than a tube) is warned about\n"
           "on standard error; the sheet is printed as it stands. A failure names the\n"
           "printer: \"loopcalc sheet: cannot print to /dev/full: Out of paper\"; standard\n"
           "output that cannot be written, the system's reason: \"loopcalc sheet: cannot\n"
           "write standard output: No space left on device\".\n"
           "\n"
           "Exit status: 0 printed (or, through CUPS, still queued after 30 seconds); 1\n"
           "printed with an overflow warning (results not valid), or stopped by a printer\n"
           "failure (for CUPS, the server's message on standard error) or by standard\n"
           "output; 2 an option was missing or refused, or the values make no aerial (a\n"
           "frequency, aspect ratio or loop perimeter ratio not above 0, as the other\n"
           "commands refuse them), nothing printed.\n";
}

}  // namespace loopcalc
