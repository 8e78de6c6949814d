/*
 * Turns the command's arguments into a template pack, has a separately loaded drawing module
 * render it to PDF bytes in memory, and sends those to standard output, a file or a CUPS queue.
 * RunTemplateCommand drives it: ReadTemplateRequest settles the destination, DesignOfPack computes
 * the design, sheet and model, and AssembleTemplatePack makes the pack from them. TemplateRequest
 * carries the outcome between the two halves: a pack, the problem that refused it, or neither for
 * help and version. The drawing module is looked up only once a pack exists, so refused arguments
 * are answered without it.
 */
#include "shell/template_command.h"

#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <variant>

#include "console/number_reading.h"
#include "console/printer_channel.h"
#include "console/run_time_error.h"
#include "design/aerial_refusal.h"
#include "design/design_report.h"
#include "design/helix_design.h"
#include "platform/system_paper.h"
#include "shell/bent_lengths.h"
#include "shell/build_options.h"
#include "shell/cups_document.h"
#include "shell/design_file.h"
#include "shell/design_options.h"
#include "shell/error_trap.h"
#include "shell/option_answer.h"
#include "shell/prefixed_lines.h"
#include "shell/printer_choice.h"
#include "shell/sheet_command.h"
#include "simulation/nec_model.h"
#include "templates/pack_assembly.h"
#include "templates/tiling.h"

namespace loopcalc {
namespace {

// Falls back to A4 both when no system paper is set and when its name is not known, but flags only
// the second, so that an unset paper gives no warning.
PaperSize SystemPaperOrA4(const std::string& systemPaper, TemplateRequest& request) {
    const std::optional<PaperSize> paper = KnownPaper(systemPaper);
    request.systemPaperUnknown = !paper && !systemPaper.empty();
    return paper.value_or(kA4Paper);
}

// Keeps the rule that a request never holds a pack and a problem together; RunTemplateCommand
// tells a refusal by the empty pack alone.
std::string Refused(TemplateRequest& request, std::string problem) {
    request.problem = std::move(problem);
    request.pack.reset();
    return request.problem;
}

// Where the pack goes: --output or --printer, one of them; false when refused.
bool ReadDestination(const DesignArguments& read, TemplateRequest& request) {
    const std::optional<std::string> output = read.Value(kOutputOption.name);
    const std::optional<std::string> printer = read.Value(kPrinterOption.name);
    // Equal has_value() results mean both were given or neither was; whether output is set then
    // tells the two cases apart for the message.
    if (output.has_value() == printer.has_value()) {
        Refused(request, output ? "--output and --printer: give one of them, not both"
                                : "--output FILE.pdf or --printer cups:[QUEUE] is missing");
        return false;
    }
    if (output) {
        request.outputPath = *output;
        return true;
    }
    if (!NamesCupsDestination(*printer)) {
        Refused(request, "--printer " + Quoted(*printer) +
                             ": the templates print through CUPS only (cups:QUEUE or cups:)");
        return false;
    }
    request.toPrinter = true;
    // What follows the prefix is the queue: cups:office gives office, and a bare cups: gives an
    // empty name, which stands for the default queue.
    request.printer = printer->substr(kCupsPrinterPrefix.size());
    return true;
}

// The design, its sheet and its model for the pack; the reason when they make none.
std::variant<PackInputs, std::string> DesignOfPack(const DesignArguments& read) {
    PackInputs inputs;
    inputs.parameters = read.parameters;
    inputs.sense = SenseOf(read);
    // The tube size is kept as text in the parameters, but the templates need a number to draw
    // with. Writing the test as not above 0 also turns away a NaN, which a test for at or below 0
    // would let through.
    const NumberReading tube = ReadNumber(inputs.parameters.tubeSizeText);
    if (tube.outcome != NumberReading::Outcome::kAccepted || !(tube.value > 0.0F)) {
        return "--tube " + Quoted(inputs.parameters.tubeSizeText) +
               ": the templates need the tube's diameter in mm, above 0";
    }
    inputs.tubeMm = tube.value;
    if (std::optional<std::string> refusal = RefusalOfAerialValues(inputs.parameters)) {
        return *refusal;
    }
    // The runner's warnings go to a local stream that is never printed; only its overflow count is
    // used, and the refusal below words the overflow instead.
    std::ostringstream warnings;
    OverflowReportingRunner runner(warnings);
    inputs.design = ComputeHelixDesign(inputs.parameters, runner);
    std::optional<SheetFigures> sheet;
    // An overflow can show in two ways: counted by the runner while the design is computed, or
    // thrown while the sheet's figures are made. The catch leaves the sheet empty so that both end
    // in the one refusal below.
    try {
        sheet = DesignSheetFigures(inputs.parameters, inputs.design);
    } catch (const RunTimeError&) {
    }
    if (runner.overflows() > 0 || !sheet) {
        return "the design's values overflow single precision (the sheet says: " +
               std::string(kOverflowWarning) + ")";
    }
    inputs.sheet = std::move(*sheet);
    // Each loop's ratio is checked on its own first, under the name its refusal uses;
    // RefusalOfLoops then judges the design as a whole.
    for (const auto& [name, loop] : {std::pair{"small", &inputs.design.smallLoop},
                                     std::pair{"large", &inputs.design.largeLoop}}) {
        if (std::optional<std::string> refusal = RefusalOfLoopRatio(name, *loop)) {
            return *refusal;
        }
    }
    if (std::optional<std::string> refusal = RefusalOfLoops(inputs.design)) {
        return *refusal;
    }
    inputs.build = BuildOf(read);
    // The model is wanted for its geometry, not for a run over frequencies, so the sweep is a
    // single point at the centre frequency with no width.
    std::variant<NecModel, ModelRefusal> model = BuildNecModel(
        inputs.parameters, inputs.sense,
        CentredSweep(static_cast<double>(inputs.parameters.centreFrequencyMHz), 0.0, 1),
        std::nullopt, {}, inputs.build);
    if (const ModelRefusal* refusal = std::get_if<ModelRefusal>(&model)) {
        return refusal->reason;
    }
    inputs.model = std::move(std::get<NecModel>(model));
    // Only bent corners add these lengths, small loop first and then large; whoever reads the list
    // relies on that order, as its entries carry no loop name.
    if (inputs.build.Bent()) {
        for (const ModelLoop loop : {ModelLoop::kSmall, ModelLoop::kLarge}) {
            const double mm = ConductorLengthMm(inputs.model, loop);
            inputs.bentConductors.push_back({mm, AlongConductorFigure(mm)});
        }
    }
    if (const std::optional<std::string> mastText = read.Value(kMastOption.name)) {
        // The mast comes last because its check needs the tube's diameter and the finished design.
        // The refusal quotes the text as typed, not the number read from it.
        inputs.mastMm = NumberOf(read, kMastOption);
        if (std::optional<std::string> refusal =
                RefusalOfMast(*inputs.mastMm, inputs.tubeMm, inputs.design)) {
            return "--mast " + Quoted(*mastText) + ": " + *refusal;
        }
    }
    return inputs;
}

}  // namespace

TemplateRequest ReadTemplateRequest(const std::vector<std::string>& arguments,
                                    const std::string& systemPaper) {
    TemplateRequest request;
    const DesignArguments read = ReadDesignArguments(arguments, TemplateOptions());
    request.help = read.help;
    request.version = read.version;
    // Help and version are answered before any problem is looked at, so neither needs a
    // destination or a complete design.
    if (read.help || read.version) {
        return request;
    }
    if (!read.problem.empty()) {
        Refused(request, read.problem);
        return request;
    }
    if (!ReadDestination(read, request)) {
        return request;
    }
    std::variant<PackInputs, std::string> inputs = DesignOfPack(read);
    if (const std::string* problem = std::get_if<std::string>(&inputs)) {
        Refused(request, *problem);
        return request;
    }
    // This is a reference into the variant, so the wrap and paper choices below are filled in on
    // the same inputs that are then assembled.
    PackInputs& design = std::get<PackInputs>(inputs);
    design.wrap = read.Given(kWrapOption.name);
    const std::optional<std::string> paperName = read.Value(kPaperOption.name);
    design.fullSize = paperName == "full";
    // The system's paper is consulted when --paper is missing and also for full, whose overview
    // page still needs a sheet size. With a4 or letter named, it is not consulted and its unknown
    // flag stays false.
    design.paper = paperName && !design.fullSize ? KnownPaper(*paperName).value_or(kA4Paper)
                                                 : SystemPaperOrA4(systemPaper, request);
    std::variant<TemplatePack, std::string> pack = AssembleTemplatePack(design);
    if (const std::string* problem = std::get_if<std::string>(&pack)) {
        Refused(request, *problem);
        return request;
    }
    request.pack = std::move(std::get<TemplatePack>(pack));
    return request;
}

namespace {

// The drawing module: beside the program in the build tree, else where it is installed.
RenderTemplatePackFunction* LoadRenderer(std::string& whyNot) {
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    for (const char* relative : {LOOPCALC_TEMPLATES_MODULE, LOOPCALC_TEMPLATES_INSTALLED}) {
        const std::filesystem::path module = program.parent_path() / relative;
        // Only a module that is absent lets the search go on to the next place. One that exists
        // but cannot be loaded, or lacks the entry point, ends it with that reason, which would
        // otherwise be hidden behind a later one.
        if (!std::filesystem::exists(module)) {
            continue;
        }
        // RTLD_NOW resolves the module's functions at load time, so an unresolved one is reported
        // here through dlerror instead of ending the program in the middle of drawing.
        void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            whyNot = dlerror();
            return nullptr;
        }
        void* entry = dlsym(handle, kRenderTemplatePackSymbol);
        if (entry == nullptr) {
            whyNot = module.string() + " has no " + kRenderTemplatePackSymbol;
            return nullptr;
        }
        // The handle is left open on purpose of the returned pointer: closing it could unmap the
        // code the caller is about to run. The cast checks nothing, so the module has to be built
        // with the same function type and TemplatePack layout as the program.
        return reinterpret_cast<RenderTemplatePackFunction*>(entry);
    }
    whyNot = "the drawing module " LOOPCALC_TEMPLATES_MODULE " is not installed beside " +
             program.string();
    return nullptr;
}

}  // namespace

int RunTemplateCommand(const std::vector<std::string>& arguments, std::ostream& errorStream,
                       bool outIsATerminal) {
    PrefixedLines errors(errorStream, CommandPrefix("template"));
    const SystemPaper systemPaper = SystemPaperSetting();
    const TemplateRequest request = ReadTemplateRequest(arguments, systemPaper.name);
    if (request.help || request.version) {
        std::cout << (request.help ? TemplateUsageText() : VersionLine());
        return Flushed(std::cout, errors);
    }
    if (!request.pack) {
        errors << request.problem << " (see loopcalc template --help)\n";
        return 2;
    }
    // Tested before anything is rendered. With --printer the output path stays empty, so neither
    // this test nor the standard output branch below applies.
    if (request.outputPath == kStandardOutputPath && outIsATerminal) {
        // A PDF's bytes on a terminal are noise at best, and control sequences at worst.
        errors << "--output -: standard output is a terminal, which cannot show a PDF: redirect "
                  "it (> templates.pdf) or name a file\n";
        return 2;
    }
    // This is a warning only: the pack has already been laid out on A4 and the command carries on,
    // with its exit status unaffected.
    if (request.systemPaperUnknown) {
        errors << "the system's paper " << Quoted(systemPaper.name) << " (from "
               << systemPaper.source << ") is not a4 or letter: the pack is on A4\n";
    }
    std::string whyNot;
    RenderTemplatePackFunction* render = LoadRenderer(whyNot);
    std::string pdf;
    // The null test has to come first, as it keeps a missing renderer from being called. Either
    // failure leaves its reason in whyNot. The whole PDF is in memory before any of it is written,
    // so a failed rendering leaves no partial output.
    if (render == nullptr || !render(*request.pack, pdf, whyNot)) {
        errors << whyNot << '\n';
        return 1;
    }
    if (request.outputPath == kStandardOutputPath) {
        std::cout.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
        return Flushed(std::cout, errors);
    }
    if (!request.toPrinter) {
        if (!WrittenToFile(request.outputPath, pdf, "", errors)) {
            return 1;
        }
        return 0;
    }
    return PrintPdfThroughCups("template", request.printer, pdf, request.pack->title, errorStream);
}

std::string TemplateUsageText() {
    // The synopsis comes from the same option table that ReadTemplateRequest parses with, so the
    // two agree by themselves. The descriptions below are written by hand and have to be changed
    // along with the table.
    return SynopsisOf(TemplateOptions(), "Usage: ") +
           "\n"
           "Makes the builder's pack as one PDF: an overview with the cut list, the loop\n"
           "heights and pictures of the assembled aerial; a feed and assembly page; a 1:1\n"
           "bend template for each loop's helix tubes, drawn as the model's helix onto the\n"
           "plane it is bent in and from the side, with the twist and a finished-shape\n"
           "check; with --mast, a strip to wrap round the mast that marks its holes.\n"
           "Every figure of the sheet's is its own text, the model's are to 0.1 mm, and\n"
           "every page has a 100 mm and a 4 in bar to check the scale: print at 100 %\n"
           "(actual size).\n"
           "\n"
           "  --tube MM ... --deviation DEV   the six values of loopcalc sheet, read alike\n"
           "  --mast MM         the mast's outside diameter in mm, above 0, with two\n"
           "                    tubes' room inside the small loop, and 2 mm of wall\n"
           "                    between holes of the tube a quarter turn apart\n"
           "  --wrap            also, for each loop, a strip to wrap round a pipe of the\n"
           "                    loop's diameter less the conductor, to wind wire or coax\n"
           "                    on: the helices as straight lines, the horizontals' holes\n"
           "  --paper PAPER     a4 or letter: drawings larger than a page are tiled with\n"
           "                    10 mm overlaps; full: each template on one page of its own\n"
           "                    size, at most 914 mm on its shorter side (the overview\n"
           "                    on the system's paper); default the\n"
           "                    system's paper (PAPERSIZE or /etc/papersize, as paperconf\n"
           "                    says), else a4\n"
           "  --sense S         rhcp (default) or lhcp, the aerial's twist, as loopcalc nec\n"
           "  --output FILE     the PDF file, replaced whole or left as it was (- standard\n"
           "                    output, where that is not a terminal)\n"
           "  --printer cups:QUEUE  one application/pdf job to the CUPS queue (cups: the\n"
           "                    default one), printed without scaling to fit\n" +
           DesignOptionHelp() + BuildOptionsUsage() +
           "  --help            this text (or -h); --version the program's version\n"
           "\n"
           "Every option also takes its value as --name=VALUE; -- ends the options.\n"
           "\n"
           "Exit status: 0 written or printed; 1 the file could not be written or the\n"
           "printer failed (the reason on standard error, nothing left behind or queued);\n"
           "2 an option was missing or refused (--output - on a terminal among them),\n"
           "nothing written.\n";
}

}  // namespace loopcalc
