#include "shell/template_command.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <sstream>
#include <variant>

#include "console/number_reading.h"
#include "console/number_text.h"
#include "console/printer_channel.h"
#include "console/run_time_error.h"
#include "design/design_report.h"
#include "design/helix_design.h"
#include "platform/system_paper.h"
#include "shell/aerial_picture.h"
#include "shell/build_options.h"
#include "shell/cups_document.h"
#include "shell/design_file.h"
#include "shell/design_options.h"
#include "shell/error_trap.h"
#include "shell/feed_assembly.h"
#include "shell/option_answer.h"
#include "shell/prefixed_lines.h"
#include "shell/printer_choice.h"
#include "shell/sheet_command.h"
#include "simulation/deck_wires.h"
#include "simulation/helix_tube_shape.h"
#include "simulation/nec_model.h"
#include "templates/bend_layout.h"
#include "templates/tiling.h"

namespace loopcalc {
namespace {

constexpr const char* kCommand = "loopcalc template: ";
// A formed radius above this makes a bend template wider than a PDF page may be (200 in).
constexpr double kLargestFormedRadiusMm = 2400.0;

std::string Figure(const SheetFigure& figure) {
    return figure.millimetres + " mm (" + figure.inches + " in)";
}

// A full-size page no wider than a 36-inch roll on its shorter side.
constexpr double kWidestRollMm = 914.0;

std::string Side(bool right) {
    return right ? "right-hand" : "left-hand";
}

BendTemplate BendOf(const char* name, const LoopDimensions& loop, const LoopSheetFigures& figures,
                    const SheetFigures& sheet, float allowanceMm, const HelixTubeShape& shape,
                    TwistSense sense) {
    BendTemplate bend;
    bend.loopName = name;
    bend.formedRadiusMm = static_cast<double>(loop.formedRadiusMm);
    bend.helixLengthMm = static_cast<double>(loop.helixLengthMm);
    bend.cutInsetMm = static_cast<double>(JointAllowanceMm(allowanceMm));
    bend.radiusText = Figure(figures.formedRadius);
    bend.helixLengthText = Figure(figures.helixLength);
    bend.helixCutText = Figure(figures.helixCut);
    bend.cutInsetText = sheet.jointAllowanceMm + " mm";
    bend.endLiftText = Figure(figures.endLift);
    bend.endLiftMm = static_cast<double>(loop.endLiftMm);
    bend.handText = std::string(shape.leftHand ? "left-hand helix: " : "right-hand helix: ") +
                    (sense == TwistSense::kRightHand ? "RHCP" : "LHCP");
    bend.rightEndRises = shape.rightEndRises;
    bend.risingWords = "with the arc's centre towards you, the " + Side(shape.rightEndRises) +
                       " end rises and the " + Side(!shape.rightEndRises) + " end falls";
    char apart[32];
    std::snprintf(apart, sizeof apart, "%.1f mm", shape.cutEndsApartMm);
    bend.cutEndsApartText = apart;
    return bend;
}

// Why the loop makes no bend template, if it does not.
std::optional<std::string> RefusalOfLoop(const char* name, const LoopDimensions& loop) {
    const std::string which = std::string(name) + " loop's ";
    if (!(loop.diameterMm > 0.0F && loop.helixLengthMm > 0.0F && loop.formedRadiusMm > 0.0F)) {
        return which + "dimensions are not above 0: no tube to bend";
    }
    if (static_cast<double>(loop.formedRadiusMm) > kLargestFormedRadiusMm) {
        return which + "formed radius " + NumberWithoutSignPlace(loop.formedRadiusMm) +
               " mm is too large for a template (at most 2400 mm)";
    }
    if (loop.helixLengthMm >= loop.formedRadiusMm * 2.0F * std::numbers::pi_v<float>) {
        return which + "helix tube is longer than a full circle of its formed radius";
    }
    return std::nullopt;
}

PackOverview OverviewOf(const DesignParameters& parameters, const SheetFigures& sheet,
                        const NecModel& model, double mastMm) {
    PackOverview view;
    view.heading = sheet.heading;
    view.values = {
        "Tube " + parameters.tubeSizeText + " mm",
        "Allowance per elbow " + sheet.allowanceMm + " mm",
        "Frequency " + sheet.frequencyMHz + " MHz",
        "Aspect ratio of Height to Diameter " + sheet.aspectRatio,
        "Mean Perimeter to Wavelength ratio " + sheet.meanPerimeterRatio,
        "Deviation of Perim. to Wl. ratios +/- " + sheet.deviationPercent + " %",
    };
    for (const auto& [name, loop] :
         {std::pair{"Small loop", &sheet.smallLoop}, std::pair{"Large loop", &sheet.largeLoop}}) {
        view.cutList.push_back(std::string(name) + ": 2 helix tubes, each " +
                               Figure(loop->helixCut));
        view.cutList.push_back(std::string(name) + ": 1 bottom diameter tube, " +
                               Figure(loop->diameterCut));
        view.cutList.push_back(std::string(name) + ": 2 top half diameter tubes, each " +
                               Figure(loop->halfDiameterCut));
        view.heights.push_back(std::string(name) + " height " + Figure(loop->height));
    }
    view.twistWords = model.twistWords;
    view.feedWords = model.feedWords;
    view.picture = AerialPictureOf(model, mastMm);
    return view;
}

MastStrip MastOf(double mastMm, const std::string& mastText, double tubeMm,
                 const HelixDesign& design, const SheetFigures& sheet) {
    MastStrip mast;
    mast.mastDiameterMm = mastMm;
    mast.tubeDiameterMm = tubeMm;
    mast.mastText = mastText + " mm";
    // The small loop's tubes lie along x (0 and 180 degrees), the large loop's a quarter turn
    // on (90 and 270).
    mast.lineWords = {"small loop", "large loop", "small loop", "large loop"};
    mast.rows = {
        {0.0, {0.0, 90.0, 180.0, 270.0}, "the four top half tubes: height 0"},
        {static_cast<double>(design.smallLoop.heightMm),
         {0.0, 180.0},
         "small loop bottom tube: " + Figure(sheet.smallLoop.height) + " below"},
        {static_cast<double>(design.largeLoop.heightMm),
         {90.0, 270.0},
         "large loop bottom tube: " + Figure(sheet.largeLoop.height) + " below"},
    };
    return mast;
}

PaperSize SystemPaperOrA4(const std::string& systemPaper, TemplateRequest& request) {
    const std::optional<PaperSize> paper = KnownPaper(systemPaper);
    request.systemPaperUnknown = !paper && !systemPaper.empty();
    return paper.value_or(kA4Paper);
}

// The least wall of mast left between two holes a quarter turn apart, along its circumference.
constexpr float kLeastMastWallMm = 2.0F;

// Why the mast is too thin for holes of the tube's size at 0, 90, 180 and 270 degrees, if it is.
std::optional<std::string> RefusalOfThinMast(const std::string& mastText, float mastMm,
                                             float tubeMm) {
    const float quarter = std::numbers::pi_v<float> * mastMm / 4.0F;
    if (quarter - tubeMm >= kLeastMastWallMm) {
        return std::nullopt;
    }
    const float least = 4.0F * (tubeMm + kLeastMastWallMm) / std::numbers::pi_v<float>;
    return "--mast " + Quoted(mastText) + ": too thin for holes of the " +
           NumberWithoutSignPlace(tubeMm) +
           " mm tube a quarter turn apart, which need 2 mm of wall between them (at least " +
           NumberWithoutSignPlace(least) + " mm)";
}

// The bends' finished-shape checks, the sheet's loop heights and the length of every tube.
AssemblyFigures AssemblyFiguresOf(const std::vector<BendTemplate>& bends, const HelixDesign& design,
                                  const SheetFigures& sheet, float allowanceMm) {
    AssemblyFigures figures;
    figures.smallApartText = bends[0].cutEndsApartText;
    figures.largeApartText = bends[1].cutEndsApartText;
    figures.smallHeightText = Figure(sheet.smallLoop.height);
    figures.largeHeightText = Figure(sheet.largeLoop.height);
    for (const LoopDimensions* loop : {&design.smallLoop, &design.largeLoop}) {
        figures.totalCutMm += 2.0 * static_cast<double>(HelixCutMm(*loop, allowanceMm)) +
                              static_cast<double>(DiameterCutMm(*loop, allowanceMm)) +
                              2.0 * static_cast<double>(HalfDiameterCutMm(*loop, allowanceMm));
    }
    return figures;
}

// Why a bend's page of its own size would not go on a 36-inch roll, if it would not.
std::optional<std::string> RefusalOfFullSizePages(const std::vector<BendTemplate>& bends) {
    for (const BendTemplate& bend : bends) {
        const BendLayout layout = LayOutBend(bend.formedRadiusMm, bend.helixLengthMm);
        const PageFrame page = WholeDrawingPage(layout.width, layout.height).page;
        if (std::min(page.widthMm, page.heightMm) > kWidestRollMm) {
            char size[64];
            std::snprintf(size, sizeof size, "%.0f x %.0f mm", page.widthMm, page.heightMm);
            std::string loop = bend.loopName;
            loop[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(loop[0])));
            return "--paper full: the " + loop + " bend's page would be " + size +
                   ", over 914 mm (a 36-inch roll) on its shorter side";
        }
    }
    return std::nullopt;
}

std::string Refused(TemplateRequest& request, std::string problem) {
    request.problem = std::move(problem);
    request.pack.reset();
    return request.problem;
}

}  // namespace

TemplateRequest ReadTemplateRequest(const std::vector<std::string>& arguments,
                                    const std::string& systemPaper) {
    TemplateRequest request;
    const DesignArguments read = ReadDesignArguments(arguments, TemplateOptions());
    request.help = read.help;
    request.version = read.version;
    if (read.help || read.version) {
        return request;
    }
    if (!read.problem.empty()) {
        Refused(request, read.problem);
        return request;
    }
    const std::optional<std::string> output = read.Value(kOutputOption.name);
    const std::optional<std::string> printer = read.Value(kPrinterOption.name);
    if (output.has_value() == printer.has_value()) {
        Refused(request, output ? "--output and --printer: give one of them, not both"
                                : "--output FILE.pdf or --printer cups:[QUEUE] is missing");
        return request;
    }
    if (output) {
        request.outputPath = *output;
    } else {
        if (!NamesCupsDestination(*printer)) {
            Refused(request, "--printer " + Quoted(*printer) +
                                 ": the templates print through CUPS only (cups:QUEUE or cups:)");
            return request;
        }
        request.toPrinter = true;
        request.printer = printer->substr(kCupsPrinterPrefix.size());
    }
    const TwistSense sense = SenseOf(read);
    TemplatePack pack;
    const std::optional<std::string> paperName = read.Value(kPaperOption.name);
    pack.fullSize = paperName == "full";
    pack.paper = paperName && !pack.fullSize ? KnownPaper(*paperName).value_or(kA4Paper)
                                             : SystemPaperOrA4(systemPaper, request);

    const DesignParameters& parameters = read.parameters;
    const NumberReading tube = ReadNumber(parameters.tubeSizeText);
    if (tube.outcome != NumberReading::Outcome::kAccepted || !(tube.value > 0.0F)) {
        Refused(request, "--tube " + Quoted(parameters.tubeSizeText) +
                             ": the templates need the tube's diameter in mm, above 0");
        return request;
    }
    std::ostringstream warnings;
    OverflowReportingRunner runner(warnings);
    const HelixDesign design = ComputeHelixDesign(parameters, runner);
    std::optional<SheetFigures> sheet;
    try {
        sheet = DesignSheetFigures(parameters, design);
    } catch (const RunTimeError&) {
    }
    if (runner.overflows() > 0 || !sheet) {
        Refused(request, "the design's values overflow single precision (the sheet says: " +
                             std::string(kOverflowWarning) + ")");
        return request;
    }
    for (const auto& [name, loop] :
         {std::pair{"small", &design.smallLoop}, std::pair{"large", &design.largeLoop}}) {
        if (std::optional<std::string> refusal = RefusalOfLoop(name, *loop)) {
            Refused(request, *refusal);
            return request;
        }
    }
    const std::variant<NecModel, ModelRefusal> model = BuildNecModel(
        parameters, sense, CentredSweep(static_cast<double>(parameters.centreFrequencyMHz), 0.0, 1),
        std::nullopt, {}, BuildOf(read));
    if (const ModelRefusal* refusal = std::get_if<ModelRefusal>(&model)) {
        Refused(request, refusal->reason);
        return request;
    }
    if (const std::optional<std::string> mastText = read.Value(kMastOption.name)) {
        const float mast = NumberOf(read, kMastOption);
        const float room = design.smallLoop.diameterMm - 2.0F * tube.value;
        if (std::optional<std::string> refusal = RefusalOfThinMast(*mastText, mast, tube.value)) {
            Refused(request, *refusal);
            return request;
        }
        if (!(mast <= room)) {
            Refused(request, "--mast " + Quoted(*mastText) +
                                 ": too wide for the small loop with two tubes' room (at most " +
                                 NumberWithoutSignPlace(room) + " mm)");
            return request;
        }
        pack.mast = MastOf(static_cast<double>(mast), NumberWithoutSignPlace(mast),
                           static_cast<double>(tube.value), design, *sheet);
    }
    pack.title = "QFH " + NumberWithoutSignPlace(parameters.centreFrequencyMHz) + " MHz, " +
                 parameters.tubeSizeText + "mm tube: templates";
    const double insetMm = static_cast<double>(JointAllowanceMm(parameters.elbowAllowanceMm));
    const auto helixShape = [&](ModelLoop loop) -> std::optional<HelixTubeShape> {
        const ModelWire* helix = std::get<NecModel>(model).WireOf(
            {WirePart::kHelix, loop, LoopHalf::kPlus, Corner::kTop});
        return helix != nullptr ? ShapeOfHelixTube(PointsMm(*helix), insetMm) : std::nullopt;
    };
    const std::optional<HelixTubeShape> smallShape = helixShape(ModelLoop::kSmall);
    const std::optional<HelixTubeShape> largeShape = helixShape(ModelLoop::kLarge);
    if (!smallShape || !largeShape) {
        Refused(request, "the model's helix tubes make no half turn to bend");
        return request;
    }
    pack.bends = {BendOf("Small loop", design.smallLoop, sheet->smallLoop, *sheet,
                         parameters.elbowAllowanceMm, *smallShape, sense),
                  BendOf("Large loop", design.largeLoop, sheet->largeLoop, *sheet,
                         parameters.elbowAllowanceMm, *largeShape, sense)};
    const std::optional<FeedTerminals> terminals = TerminalsOfFeed(std::get<NecModel>(model));
    if (!terminals) {
        Refused(request, "the model's feed is not two top halves on each terminal");
        return request;
    }
    pack.feed = FeedPageOf(
        *terminals, AssemblyFiguresOf(pack.bends, design, *sheet, parameters.elbowAllowanceMm));
    pack.overview = OverviewOf(parameters, *sheet, std::get<NecModel>(model),
                               pack.mast ? pack.mast->mastDiameterMm : 0.0);
    if (pack.fullSize) {
        if (std::optional<std::string> refusal = RefusalOfFullSizePages(pack.bends)) {
            Refused(request, *refusal);
            return request;
        }
    }
    request.pack = std::move(pack);
    return request;
}

namespace {

// The drawing module: beside the program in the build tree, else where it is installed.
RenderTemplatePackFunction* LoadRenderer(std::string& whyNot) {
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    for (const char* relative : {LOOPCALC_TEMPLATES_MODULE, LOOPCALC_TEMPLATES_INSTALLED}) {
        const std::filesystem::path module = program.parent_path() / relative;
        if (!std::filesystem::exists(module)) {
            continue;
        }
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
        return reinterpret_cast<RenderTemplatePackFunction*>(entry);
    }
    whyNot = "the drawing module " LOOPCALC_TEMPLATES_MODULE " is not installed beside " +
             program.string();
    return nullptr;
}

}  // namespace

int RunTemplateCommand(const std::vector<std::string>& arguments, std::ostream& errors) {
    const SystemPaper systemPaper = SystemPaperSetting();
    const TemplateRequest request = ReadTemplateRequest(arguments, systemPaper.name);
    if (request.help || request.version) {
        std::cout << (request.help ? TemplateUsageText() : VersionLine());
        return Flushed(std::cout, errors, "template");
    }
    if (!request.pack) {
        errors << kCommand << request.problem << " (see loopcalc template --help)\n";
        return 2;
    }
    if (request.systemPaperUnknown) {
        errors << kCommand << "the system's paper " << Quoted(systemPaper.name) << " (from "
               << systemPaper.source << ") is not a4 or letter: the pack is on A4\n";
    }
    std::string whyNot;
    RenderTemplatePackFunction* render = LoadRenderer(whyNot);
    std::string pdf;
    if (render == nullptr || !render(*request.pack, pdf, whyNot)) {
        errors << kCommand << whyNot << '\n';
        return 1;
    }
    if (request.outputPath == kStandardOutputPath) {
        std::cout.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
        return Flushed(std::cout, errors, "template");
    }
    if (!request.toPrinter) {
        if (!WrittenToFile(request.outputPath, pdf, "template", "", errors)) {
            return 1;
        }
        return 0;
    }
    return PrintPdfThroughCups("template", request.printer, pdf, request.pack->title, errors);
}

std::string TemplateUsageText() {
    return SynopsisOf(TemplateOptions(), "Usage: ") +
           "\n"
           "Makes the builder's pack as one PDF: an overview with the cut list, the loop\n"
           "heights and pictures of the assembled aerial; a feed and assembly page; a 1:1\n"
           "bend template for each loop's helix tubes, with the twist and a finished-shape\n"
           "check; with --mast, a strip to wrap round the mast that marks its holes.\n"
           "Every figure is the design sheet's own, and every page has a 100 mm and a 4 in\n"
           "bar to check the scale: print at 100 % (actual size).\n"
           "\n"
           "  --tube MM ... --deviation DEV   the six values of loopcalc sheet, read alike\n"
           "  --mast MM         the mast's outside diameter in mm, above 0, with two\n"
           "                    tubes' room inside the small loop, and 2 mm of wall\n"
           "                    between holes of the tube a quarter turn apart\n"
           "  --paper PAPER     a4 or letter: drawings larger than a page are tiled with\n"
           "                    10 mm overlaps; full: each template on one page of its own\n"
           "                    size, at most 914 mm on its shorter side (the overview\n"
           "                    on the system's paper); default the\n"
           "                    system's paper (PAPERSIZE or /etc/papersize, as paperconf\n"
           "                    says), else a4\n"
           "  --sense S         rhcp (default) or lhcp, the aerial's twist, as loopcalc nec\n"
           "  --output FILE     the PDF file, replaced whole or left as it was (- standard\n"
           "                    output)\n"
           "  --printer cups:QUEUE  one application/pdf job to the CUPS queue (cups: the\n"
           "                    default one), printed without scaling to fit\n" +
           DesignOptionHelp() + BuildOptionsHelp() +
           "  --help            this text (or -h); --version the program's version\n"
           "\n"
           "Every option also takes its value as --name=VALUE; -- ends the options.\n"
           "\n"
           "Exit status: 0 written or printed; 1 the file could not be written or the\n"
           "printer failed (the reason on standard error, nothing left behind or queued);\n"
           "2 an option was missing or refused, nothing written.\n";
}

}  // namespace loopcalc
