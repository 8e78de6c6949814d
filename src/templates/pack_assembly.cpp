/*
 * Turns a computed design, its printed sheet and its antenna model into the contents of a template
 * pack, or into a one-line refusal. AssembleTemplatePack drives the work: the mast strip, the
 * bends, the wrap strips, the feed page and the overview, with the full-size page check last. The
 * bends are made early because the wrap strips, the feed page and that check read them. Sheet
 * figures are copied as the sheet's text, while the model's geometry is turned from metres to
 * millimetres and printed to a tenth. Bends and wraps are held small loop first, and the indexing
 * relies on it.
 */
#include "templates/pack_assembly.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <tuple>

#include "console/number_text.h"
#include "simulation/deck_wires.h"
#include "simulation/helix_tube_shape.h"
#include "templates/bend_layout.h"
#include "templates/pack_aerial_picture.h"
#include "templates/pack_feed_page.h"
#include "templates/pack_helix_bend.h"
#include "templates/tiling.h"

namespace loopcalc {
namespace {

// A formed radius above this makes a bend template wider than a PDF page may be (200 in).
constexpr double kLargestFormedRadiusMm = 2400.0;
// A full-size page no wider than a 36-inch roll on its shorter side.
constexpr double kWidestRollMm = 914.0;
// The least wall of mast left between two holes a quarter turn apart, along its circumference.
constexpr float kLeastMastWallMm = 2.0F;

// The drawn tube's points, at most this far apart along it.
constexpr double kBendPointStepMm = 2.0;

// Joins the sheet's two texts unparsed, so a pack figure cannot differ from the sheet by rounding.
std::string Figure(const SheetFigure& figure) {
    return figure.millimetres + " mm (" + figure.inches + " in)";
}

// A figure of the model's, to a tenth of a millimetre.
std::string Tenths(double millimetres) {
    // snprintf cuts off what does not fit in 32 characters, so an outsized figure is shortened
    // rather than overrunning the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f mm", millimetres);
    return text;
}

// Off the axis at 45 degrees, the coax (taken as 6 mm across) clears each bottom tube, which
// crosses the axis along x or y, by 1 mm.
double CoaxOffAxisMm(double tubeMm) {
    // For a 10 mm tube: 5 mm of tube, 1 mm clear and 3 mm of coax put the coax 9 mm out along both
    // x and y, which is 12.7 mm from the axis.
    return (tubeMm / 2.0 + 4.0) * std::numbers::sqrt2;
}

std::string Side(bool right) {
    return right ? "right-hand" : "left-hand";
}

// Puts two descriptions of one tube side by side: the curve and lift measured on the model's helix
// (shape), and the sheet's own bending rule (loop, figures). They give different radii for the
// same tube, so a field must keep to its source: curvatureRadius is the model's, formedRadius the
// sheet's.
BendTemplate BendOf(const char* name, const LoopDimensions& loop, const LoopSheetFigures& figures,
                    const SheetFigures& sheet, float allowanceMm, const HelixTubeShape& shape,
                    TwistSense sense, bool bent) {
    BendTemplate bend;
    bend.loopName = name;
    bend.tube = BentHelixTube(shape.radiusMm, shape.heightMm, shape.turnRad, shape.rightEndRises,
                              kBendPointStepMm);
    bend.curvatureRadiusMm = HelixCurvatureRadiusMm(shape.radiusMm, shape.heightMm, shape.turnRad);
    bend.curvatureRadiusText = Tenths(bend.curvatureRadiusMm);
    // The greatest distance of a drawn point from the bend's plane, whichever way it lies; one end
    // rises and the other falls, so the sign is dropped.
    double lift = 0.0;
    for (const BendPoint& point : bend.tube) {
        lift = std::max(lift, std::abs(point.liftMm));
    }
    bend.modelLiftText = Tenths(lift);
    bend.formedRadiusMm = static_cast<double>(loop.formedRadiusMm);
    bend.helixLengthMm = static_cast<double>(loop.helixLengthMm);
    // Bent corners: no cut at the helix's ends, which are where its bends end.
    bend.cutInsetMm = bent ? 0.0 : static_cast<double>(JointAllowanceMm(allowanceMm));
    bend.radiusText = Figure(figures.formedRadius);
    bend.helixLengthText = Figure(figures.helixLength);
    bend.helixCutText = Figure(figures.helixCut);
    bend.cutInsetText = sheet.jointAllowanceMm + " mm";
    bend.endLiftText = Figure(figures.endLift);
    // The helix's hand is read from the model's shape and the polarisation from the requested
    // sense; neither is derived from the other here.
    bend.handText = std::string(shape.leftHand ? "left-hand helix: " : "right-hand helix: ") +
                    (sense == TwistSense::kRightHand ? "RHCP" : "LHCP");
    bend.rightEndRises = shape.rightEndRises;
    // Both ends are named from the one flag, the second negated, so the words cannot send both
    // ends the same way.
    bend.risingWords = "with the bend's centre towards you, the " + Side(shape.rightEndRises) +
                       " end rises and the " + Side(!shape.rightEndRises) + " end falls";
    bend.cutEndsApartText = Tenths(shape.cutEndsApartMm);
    return bend;
}

// Tests run from the plainest to the most derived, so the later ones may take the dimensions as
// positive. The name goes into the middle of a message and is expected in lower case.
std::optional<std::string> RefusalOfLoop(const char* name, const LoopDimensions& loop) {
    const std::string which = std::string(name) + " loop's ";
    // Written as a negated "all above 0" so that a NaN, which fails each comparison, is refused
    // too.
    if (!(loop.diameterMm > 0.0F && loop.helixLengthMm > 0.0F && loop.formedRadiusMm > 0.0F)) {
        return which + "dimensions are not above 0: no tube to bend";
    }
    // The message spells out the 2400, so it has to change together with the constant.
    if (static_cast<double>(loop.formedRadiusMm) > kLargestFormedRadiusMm) {
        return which + "formed radius " + NumberWithoutSignPlace(loop.formedRadiusMm) +
               " mm is too large for a template (at most 2400 mm)";
    }
    // The formed arc may not close on itself. A 768.7 mm helix on a 340.2 mm radius passes, since
    // the full circle is about 2137 mm and the tube takes up some 129 degrees of it.
    if (loop.helixLengthMm >= loop.formedRadiusMm * 2.0F * std::numbers::pi_v<float>) {
        return which + "helix tube is longer than a full circle of its formed radius";
    }
    return std::nullopt;
}

// A mastMm of 0 stands for no mast; it is handed on to the picture as it is.
PackOverview OverviewOf(const PackInputs& inputs, double mastMm) {
    const SheetFigures& sheet = inputs.sheet;
    PackOverview view;
    view.heading = sheet.heading;
    view.values = {
        "Tube " + inputs.parameters.tubeSizeText + " mm",
        "Allowance per elbow " + sheet.allowanceMm + " mm",
        "Frequency " + sheet.frequencyMHz + " MHz",
        "Aspect ratio of Height to Diameter " + sheet.aspectRatio,
        "Mean Perimeter to Wavelength ratio " + sheet.meanPerimeterRatio,
        "Deviation of Perim. to Wl. ratios +/- " + sheet.deviationPercent + " %",
    };
    const char* names[] = {"Small loop", "Large loop"};
    // An empty conductor list is what selects the elbow build here, not inputs.build, so the two
    // must agree. With elbows each loop is five tubes in three lines; with bent corners it is one
    // tube and one line.
    if (inputs.bentConductors.empty()) {
        view.cutListTitle = "Cut list (tube lengths less the allowance of one elbow)";
        for (const auto& [name, loop] :
             {std::pair{names[0], &sheet.smallLoop}, std::pair{names[1], &sheet.largeLoop}}) {
            view.cutList.push_back(std::string(name) + ": 2 helix tubes, each " +
                                   Figure(loop->helixCut));
            view.cutList.push_back(std::string(name) + ": 1 bottom diameter tube, " +
                                   Figure(loop->diameterCut));
            view.cutList.push_back(std::string(name) + ": 2 top half diameter tubes, each " +
                                   Figure(loop->halfDiameterCut));
        }
    } else {
        view.cutListTitle =
            "Cut list (the corners bent: each loop one tube, its length along the conductor)";
        // The index picks the name as well as the conductor, so the conductors must come small
        // loop first and be two at most.
        for (std::size_t loop = 0; loop < inputs.bentConductors.size(); ++loop) {
            view.cutList.push_back(std::string(names[loop]) + ": 1 tube, " +
                                   Figure(inputs.bentConductors[loop].figure) +
                                   " along its centre line, bent at its four corners where the "
                                   "sheet's bent lengths mark them");
        }
    }
    for (const auto& [name, loop] :
         {std::pair{names[0], &sheet.smallLoop}, std::pair{names[1], &sheet.largeLoop}}) {
        // The words before the figure are 18 characters for either loop, and a test cuts off just
        // that many to compare the figure with the wrap strip's. Rewording them breaks that
        // comparison.
        view.heights.push_back(std::string(name) + " height " + Figure(loop->height));
    }
    view.twistWords = inputs.model.twistWords;
    view.feedWords = inputs.model.feedWords;
    view.picture = AerialPictureOf(inputs.model, mastMm);
    return view;
}

// Lays out the holes by angle round the mast and by depth below the top half tubes. The drawing
// values come from the design's numbers and the words from the sheet's text for the same heights.
MastStrip MastOf(float mastMm, float tubeMm, const HelixDesign& design, const SheetFigures& sheet) {
    MastStrip mast;
    mast.mastDiameterMm = static_cast<double>(mastMm);
    mast.tubeDiameterMm = static_cast<double>(tubeMm);
    mast.mastText = NumberWithoutSignPlace(mastMm) + " mm";
    // The small loop's tubes lie along x (0 and 180 degrees), the large loop's a quarter turn
    // on (90 and 270).
    mast.lineWords = {"small loop", "large loop", "small loop", "large loop"};
    // Heights count downwards from the top half tubes. The top row has a hole on each of the four
    // lines, as both loops have two halves there; each lower row has the two opposite holes of one
    // straight tube.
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

// The bends' finished-shape checks, the sheet's loop heights and the length of every tube.
AssemblyFigures AssemblyFiguresOf(const std::vector<BendTemplate>& bends, const HelixDesign& design,
                                  const SheetFigures& sheet, float allowanceMm, double tubeMm,
                                  const NecModel& model, const AerialBuild& build,
                                  const std::vector<BentConductor>& conductors) {
    // Needs both bends already made, small loop first, because the finished-shape checks are taken
    // from their texts rather than measured again.
    AssemblyFigures figures;
    figures.smallApartText = bends[0].cutEndsApartText;
    figures.largeApartText = bends[1].cutEndsApartText;
    figures.halfEndFromAxisMm = static_cast<double>(JointAllowanceMm(allowanceMm));
    figures.tubeMm = tubeMm;
    figures.coaxOffAxisMm = CoaxOffAxisMm(tubeMm);
    figures.bentCorners = build.Bent();
    figures.smallHeightText = Figure(sheet.smallLoop.height);
    // Only a model with both terminals has a gap to report. Otherwise feedGapText and
    // halvesToTerminals are left as they were constructed, and the empty list later keeps the
    // extra lines out of the cut list.
    if (model.terminalC && model.terminalB) {
        const ModelPoint& c = *model.terminalC;
        const ModelPoint& b = *model.terminalB;
        // The model's points are in metres, hence the factor of 1000; PointsMm below does the same
        // conversion for whole wires.
        figures.feedGapText = Tenths(1000.0 * std::hypot(c.x - b.x, c.y - b.y, c.z - b.z));
        for (const ModelWire& wire : model.wires) {
            if (wire.role.part != WirePart::kTopHalf) {
                continue;
            }
            const std::vector<DeckPoint> points = PointsMm(wire);
            // Relies on a top half's points running from the terminal out to the rim. The straight
            // distance between the two ends is the length given, so points in between do not add
            // to it.
            const DeckPoint& from = points.front();
            const DeckPoint& to = points.back();
            figures.halvesToTerminals.push_back(
                std::string("The ") + (wire.role.loop == ModelLoop::kSmall ? "small" : "large") +
                " loop's top half on " + DirectionOfHalf(points) + ": " +
                Tenths(std::hypot(to.x - from.x, to.y - from.y, to.z - from.z)) +
                " from terminal " + (wire.role.half == LoopHalf::kPlus ? "C" : "B") +
                " to its rim corner" + (build.Bent() ? " (where its bend starts)" : "") + ".");
        }
    }
    figures.largeHeightText = Figure(sheet.largeLoop.height);
    for (const BentConductor& conductor : conductors) {
        figures.conductorsMm.push_back(conductor.lengthMm);
    }
    // Sums cut lengths from the design's numbers, not from the sheet's rounded texts: per loop two
    // helix tubes, one bottom tube and two top halves. It is worked out with bent corners as well,
    // beside the conductors' own lengths.
    for (const LoopDimensions* loop : {&design.smallLoop, &design.largeLoop}) {
        figures.totalCutMm += 2.0 * static_cast<double>(HelixCutMm(*loop, allowanceMm)) +
                              static_cast<double>(DiameterCutMm(*loop, allowanceMm)) +
                              2.0 * static_cast<double>(HalfDiameterCutMm(*loop, allowanceMm));
    }
    return figures;
}

// Why a bend's page of its own size would not go on a 36-inch roll, if it would not.
std::optional<std::string> RefusalOfFullSizePages(const std::vector<BendTemplate>& bends) {
    // Only the shorter side is held to the roll's width, since the longer one can run along the
    // roll: 900 x 3000 mm passes, 950 x 1000 mm does not. The first bend that fails gives the
    // message.
    for (const BendTemplate& bend : bends) {
        const BendLayout layout = LayOutBend(bend);
        const PageFrame page = WholeDrawingPage(layout.width, layout.height).page;
        if (std::min(page.widthMm, page.heightMm) > kWidestRollMm) {
            char size[64];
            std::snprintf(size, sizeof size, "%.0f x %.0f mm", page.widthMm, page.heightMm);
            std::string loop = bend.loopName;
            // The loop's name starts with a capital for headings but stands inside a sentence
            // here. The cast to unsigned char is needed because tolower is undefined for negative
            // values other than EOF.
            loop[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(loop[0])));
            return "--paper full: the " + loop + " bend's page would be " + size +
                   ", over 914 mm (a 36-inch roll) on its shorter side";
        }
    }
    return std::nullopt;
}

// The angle of a point round the axis, anticlockwise from +x seen from above.
double AngleOf(const ModelPoint& point) {
    // The result lies between minus and plus half a turn, so differences of two such angles can be
    // negative or pass a full turn; Across folds them. Metres or millimetres give the same angle.
    return std::atan2(point.y, point.x);
}

// Across the strip from its join line to the place at `angle`: the strip wrapped printed side
// out, across to the right is anticlockwise seen from above; the join line a quarter of a
// quarter turn before `seam`.
double Across(double angle, double seam, double circumference) {
    constexpr double kTurn = 2.0 * std::numbers::pi;
    // Distance 0 is at `seam` itself. fmod keeps the sign of its first operand, so a place behind
    // the seam comes out negative and needs a turn added: an angle of -90 degrees with the seam at
    // -45 gives -45, then 315, which is seven eighths of the circumference.
    double part = std::fmod(angle - seam, kTurn);
    if (part < 0.0) {
        part += kTurn;
    }
    return circumference * part / kTurn;
}

// Unrolls the pipe inside one loop into a flat strip, using the model's helix points for angles
// and fall and the design's diameter for the width. Gives nothing when the model lacks a usable
// pair of helices, which the caller turns into a refusal.
std::optional<WrapStrip> WrapOf(const char* name, ModelLoop loop, const LoopDimensions& design,
                                const LoopSheetFigures& figures, const PackInputs& inputs,
                                const BendTemplate& bend) {
    const ModelWire* plus = inputs.model.WireOf({WirePart::kHelix, loop, LoopHalf::kPlus});
    const ModelWire* minus = inputs.model.WireOf({WirePart::kHelix, loop, LoopHalf::kMinus});
    // The second point is needed to tell which way the helix turns. With only the two ends of a
    // half turn, they would lie opposite each other and the cross product below would be 0.
    if (plus == nullptr || minus == nullptr || plus->points.size() < 3 ||
        minus->points.size() < 3) {
        return std::nullopt;
    }
    WrapStrip strip;
    strip.loopName = name;
    strip.conductorMm = static_cast<double>(inputs.tubeMm);
    // The loop's diameter is measured between conductor centre lines, so the pipe they lie on is
    // one conductor thinner: half of it on each side.
    strip.pipeDiameterMm = static_cast<double>(design.diameterMm) - strip.conductorMm;
    strip.circumferenceMm = std::numbers::pi * strip.pipeDiameterMm;
    // The points run from the top down, which makes the fall positive.
    strip.heightMm = 1000.0 * (plus->points.front().z - plus->points.back().z);
    strip.pipeText = Tenths(strip.pipeDiameterMm);
    strip.heightText = Figure(figures.height);
    strip.handText = bend.handText;
    // Going down, the helix turns anticlockwise seen from above (a left-hand helix) or
    // clockwise: to the right across the strip or to the left.
    const ModelPoint& top = plus->points.front();
    const ModelPoint& next = plus->points[1];
    // The sign of the cross product of the first two points, seen from above: positive when the
    // second lies anticlockwise of the first.
    const bool anticlockwise = top.x * next.y - top.y * next.x > 0.0;
    // The join line is set an eighth of a turn before the first helix's top hole, so that holes do
    // not fall on it. That hole comes at 1/8 of the circumference and the opposite helix's at 5/8.
    const double seam = AngleOf(top) - std::numbers::pi / 4.0;
    // Both helices are measured from the same seam; a seam for each would lose the half turn
    // between their holes.
    for (const ModelWire* helix : {plus, minus}) {
        const double across = Across(AngleOf(helix->points.front()), seam, strip.circumferenceMm);
        const double turn = strip.circumferenceMm / 2.0;
        // The lower end is deliberately not folded back onto the strip, so the line keeps its
        // slope: from 5/8 of the circumference it runs to 9/8 or to 1/8. The bottom holes below do
        // go through Across and so lie on the strip.
        strip.helices.push_back({across, across + (anticlockwise ? turn : -turn)});
        strip.topHoles.push_back(across);
        strip.bottomHoles.push_back(
            Across(AngleOf(helix->points.back()), seam, strip.circumferenceMm));
    }
    strip.lineWords = std::string("going down from the top horizontal each helix runs to the ") +
                      (anticlockwise ? "right" : "left") +
                      " across the strip, half the pipe's circumference, to the bottom one";
    // The length of the straight line on the flat strip, along the pipe's surface and not the
    // conductor's centre line: a fall of 30 mm with half a circumference of 40 mm gives 50.0 mm.
    strip.helixLengthText = Tenths(std::hypot(strip.heightMm, strip.circumferenceMm / 2.0));
    return strip;
}

// The corner arcs at the two ends of the loop's kPlus helix tube, in its bench views; none
// with sharp corners.
std::vector<std::vector<BendPoint>> CornerArcsOf(const NecModel& model, ModelLoop loop,
                                                 const HelixTubeShape& shape) {
    // Shows the arcs in the same bench coordinates as the bend's drawn tube, so that they carry on
    // from its ends. A missing helix gives an empty list, not an error.
    const ModelWire* helix = model.WireOf({WirePart::kHelix, loop, LoopHalf::kPlus, Corner::kTop});
    std::vector<std::vector<BendPoint>> arcs;
    if (helix == nullptr || helix->points.size() < 2) {
        return arcs;
    }
    const std::vector<DeckPoint> points = PointsMm(*helix);
    const DeckPoint& top = points.front();
    // The same turning test as for the wrap strip; OnTheBench needs the direction to unroll the
    // points the right way.
    const bool anticlockwise = top.x * points[1].y - top.y * points[1].x > 0.0;
    for (const Corner corner : {Corner::kTop, Corner::kBottom}) {
        // With sharp corners the model has no such wires, so both turns of the loop are skipped
        // and the list stays empty.
        const ModelWire* arc = model.WireOf({WirePart::kCornerArc, loop, LoopHalf::kPlus, corner});
        if (arc == nullptr) {
            continue;
        }
        std::vector<DeckPoint> arcPoints = PointsMm(*arc);
        // From where it joins the helix out to the horizontal.
        if (corner == Corner::kTop) {
            // The model runs the top arc from the horizontal into the helix, and the bottom one
            // from the helix out. Reversing the top one makes both start at the tube's end, as the
            // test of their joins expects.
            std::reverse(arcPoints.begin(), arcPoints.end());
        }
        std::vector<BendPoint> bench;
        for (const DeckPoint& point : arcPoints) {
            // Must be given the same radius, height, turn and rising end as the drawn tube, or the
            // arcs would no longer meet its ends.
            bench.push_back(OnTheBench(point, top, shape.radiusMm, shape.heightMm, shape.turnRad,
                                       anticlockwise, shape.rightEndRises));
        }
        arcs.push_back(std::move(bench));
    }
    return arcs;
}

}  // namespace

std::optional<std::string> RefusalOfMast(float mastMm, float tubeMm, const HelixDesign& design) {
    // Holes a quarter turn apart leave a quarter of the circumference less one tube as wall. With
    // a 10 mm tube, a 15 mm mast leaves 1.8 mm and is refused, while a 16 mm one leaves 2.6 mm;
    // the message's least diameter is 15.3 mm.
    const float quarter = std::numbers::pi_v<float> * mastMm / 4.0F;
    // The negated form refuses a NaN diameter too, as does the test for room below.
    if (!(quarter - tubeMm >= kLeastMastWallMm)) {
        const float least = 4.0F * (tubeMm + kLeastMastWallMm) / std::numbers::pi_v<float>;
        return "too thin for holes of the " + NumberWithoutSignPlace(tubeMm) +
               " mm tube a quarter turn apart, which need 2 mm of wall between them (at least " +
               NumberWithoutSignPlace(least) + " mm)";
    }
    // One tube's width is kept free on each side of the mast: a 300 mm loop of 10 mm tube takes a
    // mast of up to 280 mm.
    const float room = design.smallLoop.diameterMm - 2.0F * tubeMm;
    if (!(mastMm <= room)) {
        return "too wide for the small loop with two tubes' room (at most " +
               NumberWithoutSignPlace(room) + " mm)";
    }
    return std::nullopt;
}

// Reports only the first loop that fails, small before large. AssembleTemplatePack does not call
// this itself, so its caller has to.
std::optional<std::string> RefusalOfLoops(const HelixDesign& design) {
    for (const auto& [name, loop] :
         {std::pair{"small", &design.smallLoop}, std::pair{"large", &design.largeLoop}}) {
        if (std::optional<std::string> refusal = RefusalOfLoop(name, *loop)) {
            return refusal;
        }
    }
    return std::nullopt;
}

// Each step either fills part of the pack or returns a reason, and a refusal drops what was made
// so far. The order matters: later steps read the bends, the feed page and the mast from the pack.
std::variant<TemplatePack, std::string> AssembleTemplatePack(const PackInputs& inputs) {
    const DesignParameters& parameters = inputs.parameters;
    const HelixDesign& design = inputs.design;
    const SheetFigures& sheet = inputs.sheet;
    TemplatePack pack;
    pack.paper = inputs.paper;
    pack.fullSize = inputs.fullSize;
    if (inputs.mastMm) {
        if (std::optional<std::string> refusal =
                RefusalOfMast(*inputs.mastMm, inputs.tubeMm, design)) {
            return *refusal;
        }
        pack.mast = MastOf(*inputs.mastMm, inputs.tubeMm, design, sheet);
    }
    pack.title = "QFH " + NumberWithoutSignPlace(parameters.centreFrequencyMHz) + " MHz, " +
                 parameters.tubeSizeText + "mm tube: templates";
    const bool bent = inputs.build.Bent();
    // The same rule as BendOf's cutInsetMm. The distance between cut ends is measured on the shape
    // with this inset, so the two must agree or the printed check would not fit the drawn tube.
    const double insetMm =
        bent ? 0.0 : static_cast<double>(JointAllowanceMm(parameters.elbowAllowanceMm));
    // A missing helix wire and a helix that ShapeOfHelixTube cannot use both come out empty, so
    // one refusal covers the two. Only the kPlus tube is measured; it stands for both helix tubes
    // of its loop.
    const auto helixShape = [&](ModelLoop loop) -> std::optional<HelixTubeShape> {
        const ModelWire* helix =
            inputs.model.WireOf({WirePart::kHelix, loop, LoopHalf::kPlus, Corner::kTop});
        return helix != nullptr ? ShapeOfHelixTube(PointsMm(*helix), insetMm) : std::nullopt;
    };
    const std::optional<HelixTubeShape> smallShape = helixShape(ModelLoop::kSmall);
    const std::optional<HelixTubeShape> largeShape = helixShape(ModelLoop::kLarge);
    if (!smallShape || !largeShape) {
        return std::string("the model's helix tubes make no half turn to bend");
    }
    pack.bends = {BendOf("Small loop", design.smallLoop, sheet.smallLoop, sheet,
                         parameters.elbowAllowanceMm, *smallShape, inputs.sense, bent),
                  BendOf("Large loop", design.largeLoop, sheet.largeLoop, sheet,
                         parameters.elbowAllowanceMm, *largeShape, inputs.sense, bent)};
    // Holds pointers into pack.bends, so the vector must be complete by now and must not grow
    // inside the loop.
    for (const auto& [loop, shape, bend] :
         {std::tuple{ModelLoop::kSmall, &*smallShape, &pack.bends[0]},
          std::tuple{ModelLoop::kLarge, &*largeShape, &pack.bends[1]}}) {
        bend->cornerArcs = CornerArcsOf(inputs.model, loop, *shape);
    }
    const std::optional<FeedTerminals> terminals = TerminalsOfFeed(inputs.model);
    if (!terminals) {
        return std::string("the model's feed is not two top halves on each terminal");
    }
    if (inputs.wrap) {
        for (const auto& [name, loop, dimensions, figures, bend] :
             {std::tuple{"Small loop", ModelLoop::kSmall, &design.smallLoop, &sheet.smallLoop,
                         &pack.bends[0]},
              std::tuple{"Large loop", ModelLoop::kLarge, &design.largeLoop, &sheet.largeLoop,
                         &pack.bends[1]}}) {
            // Takes its finished bend for the hand's wording, so strip and bend page name the same
            // hand.
            std::optional<WrapStrip> strip =
                WrapOf(name, loop, *dimensions, *figures, inputs, *bend);
            if (!strip) {
                return std::string("the model's helix wires make no strip to wrap");
            }
            pack.wraps.push_back(std::move(*strip));
        }
    }
    // Reads the cut-end distances from pack.bends, which therefore must be filled first.
    pack.feed = FeedPageOf(*terminals,
                           AssemblyFiguresOf(pack.bends, design, sheet, parameters.elbowAllowanceMm,
                                             static_cast<double>(inputs.tubeMm), inputs.model,
                                             inputs.build, inputs.bentConductors));
    pack.overview = OverviewOf(inputs, pack.mast ? pack.mast->mastDiameterMm : 0.0);
    // The same function gives the feed page its coax offset, so picture and page agree.
    pack.overview.picture.coaxOffAxisMm = CoaxOffAxisMm(static_cast<double>(inputs.tubeMm));
    pack.overview.picture.tubeDiameterMm = static_cast<double>(inputs.tubeMm);
    // With a feed gap the top halves end at their terminals: the cut list says so.
    if (!pack.feed.halvesToTerminals.empty()) {
        // Has to follow both assignments above: the lines come from the feed page, and making the
        // overview afterwards would replace the cut list. They are added below the usual lengths,
        // which stay in the list.
        pack.overview.cutList.push_back(
            "With the feed gap the top halves end at their terminals, not at the axis:");
        pack.overview.cutList.insert(pack.overview.cutList.end(),
                                     pack.feed.halvesToTerminals.begin(),
                                     pack.feed.halvesToTerminals.end());
    }
    // Pairs each optional terminal with its place in the picture, to be turned from metres to
    // millimetres. Without a feed gap the places stay empty.
    for (const auto& [terminal, place] :
         {std::pair{&inputs.model.terminalC, &pack.overview.picture.terminalC},
          std::pair{&inputs.model.terminalB, &pack.overview.picture.terminalB}}) {
        if (*terminal) {
            *place = AerialPoint{1000.0 * (*terminal)->x, 1000.0 * (*terminal)->y,
                                 1000.0 * (*terminal)->z};
        }
    }
    if (pack.fullSize) {
        // Checked once the corner arcs are in, because LayOutBend is given the whole bend. Tiled
        // paper skips the check.
        if (std::optional<std::string> refusal = RefusalOfFullSizePages(pack.bends)) {
            return *refusal;
        }
    }
    return pack;
}

}  // namespace loopcalc
