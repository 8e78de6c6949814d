#include "simulation/nec_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <sstream>
#include <string_view>

#include "console/message_text.h"
#include "console/number_reading.h"
#include "console/number_text.h"
#include "console/run_time_error.h"
#include "design/helix_design.h"
#include "design/overflow_counting_runner.h"
#include "simulation/figure_text.h"
#include "simulation/segment_grading.h"

namespace loopcalc {

namespace {

constexpr double kMetresPerMm = 0.001;
// Segments no longer than this fraction of the shortest wavelength of the sweep.
constexpr double kWavelengthsPerSegment = 40.0;
// The thin-wire kernel is usable down to a segment of 2 wire radii and accurate to about 1 %
// from 8; below 4 its answers need care.
constexpr double kLeastSegmentRadii = 2.0;
constexpr double kWarnedSegmentRadii = 4.0;
constexpr double kWarnedSeparationRadii = 4.0;
// Shorter segments than this part of a wavelength make NEC-2's constant and cosine current
// terms alike.
constexpr double kShortestWavelengths = 1000.0;
// The solve grows as the cube of the segments: 2000 take nec2c about 6 s a frequency.
constexpr double kMostSegments = 2000.0;
// The copper of the deck's LD card, in siemens per metre, and the permeability of free space.
constexpr double kCopperSiemensPerMetre = 5.8e7;
constexpr double kFreeSpaceHenriesPerMetre = 4e-7 * std::numbers::pi;
// The thinnest tube, as a part of copper's skin depth at the sweep's lowest frequency. Measured
// with nec2c on the sample design at 30, 137.5 and 1700 MHz, tube shrinking from 0.01 mm: the
// kernel itself stays regular (without the copper the reactance grows by the same 14.8 ohm a
// decade down to 1E-30 mm), but with it the loss swamps the radiation, and once the tube is
// under about a 25th of the skin depth (5E-4, 2E-4 and 5E-5 mm) the main lobe leaves the
// zenith and the pattern's figures jump from one tube size to the next (theta 45, 115, 0, 180
// at 1E-4 to 1E-7 mm at 137.5 MHz); at 1E-25 mm every gain is nec2c's -999.99. A tenth of the
// skin depth keeps a margin of more than 2.
constexpr double kLeastTubeSkinDepths = 0.1;

using Point = ModelPoint;
using Wire = ModelWire;

// A point of a loop on its cylinder: `azimuthDeg` from +x, anticlockwise seen from above.
Point OnCylinder(double radius, double azimuthDeg, double z) {
    const double angle = azimuthDeg * std::numbers::pi / 180.0;
    return {radius * std::cos(angle), radius * std::sin(angle), z};
}

Point Between(const Point& from, const Point& to, double fraction) {
    return {from.x + (to.x - from.x) * fraction, from.y + (to.y - from.y) * fraction,
            from.z + (to.z - from.z) * fraction};
}

double Distance(const Point& a, const Point& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The dimensions of one loop in metres, and the segment lengths at its corners.
struct LoopShape {
    double radius = 0.0;
    double height = 0.0;
    double helixLength = 0.0;
    double topCorner = 0.0;     // segment length on both sides of a top corner
    double bottomCorner = 0.0;  // and of a bottom corner
};

Point Plus(const Point& a, const Point& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point Minus(const Point& a, const Point& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point Times(const Point& a, double factor) {
    return {a.x * factor, a.y * factor, a.z * factor};
}
double Dot(const Point& a, const Point& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Point Unit(const Point& a) {
    return Times(a, 1.0 / std::sqrt(Dot(a, a)));
}

// A straight wire of `length` from `from` to `to` cut at the graded ends.
Wire StraightWire(const Point& from, const Point& to, double length, double firstLength,
                  double lastLength, double longest, const WireRole& role) {
    Wire wire{0, role, 0.0, {from}};
    const std::vector<double> ends = GradedSegmentEnds(length, firstLength, lastLength, longest);
    for (std::size_t index = 1; index + 1 < ends.size(); ++index) {
        wire.points.push_back(Between(from, to, ends[index] / length));
    }
    wire.points.push_back(to);
    wire.lengthMetres = length;
    return wire;
}

// One helix tube of a loop: from its top corner at `startDeg` down half a turn (`turnDeg`),
// the point `fraction` of its length down.
struct HelixPath {
    const LoopShape& loop;
    double startDeg = 0.0;
    double turnDeg = 0.0;
    Point At(double fraction) const {
        return OnCylinder(loop.radius, startDeg + turnDeg * fraction, 0.0 - loop.height * fraction);
    }
    // The unit tangent going down.
    Point Tangent(double fraction) const {
        const double angle = (startDeg + turnDeg * fraction) * std::numbers::pi / 180.0;
        const double turn = turnDeg * std::numbers::pi / 180.0;
        return Unit({-loop.radius * turn * std::sin(angle), loop.radius * turn * std::cos(angle),
                     -loop.height});
    }
};

// The arc of a bend of `radius` at `corner`, from the straight (or helix) arriving along
// `in` to the one leaving along `out`: tangent to both, starting and ending radius x
// tan(turn / 2) from the corner (the radius itself for a right angle). Where the arc's ends
// must meet a helix, which curves away from its tangent, the ends are moved onto it, the
// move fading out towards the other end so that the tangent there is kept.
struct CornerArc {
    double tangentLength = 0.0;  // from the corner to each end of the arc
    double arcLength = 0.0;
    Point start;
    Point end;
};

CornerArc ArcAt(const Point& corner, const Point& in, const Point& out, double radius) {
    const double turn = std::acos(std::clamp(Dot(in, out), -1.0, 1.0));
    CornerArc arc;
    arc.tangentLength = radius * std::tan(turn / 2.0);
    arc.arcLength = radius * turn;
    arc.start = Minus(corner, Times(in, arc.tangentLength));
    arc.end = Plus(corner, Times(out, arc.tangentLength));
    return arc;
}

Wire ArcWire(const Point& corner, const Point& in, const Point& out, double radius, int segments,
             const Point& startOn, const Point& endOn, const WireRole& role) {
    const double turn = std::acos(std::clamp(Dot(in, out), -1.0, 1.0));
    const CornerArc arc = ArcAt(corner, in, out, radius);
    const Point normal = Unit(Minus(out, Times(in, Dot(in, out))));
    const Point centre = Plus(arc.start, Times(normal, radius));
    const Point startMove = Minus(startOn, arc.start);
    const Point endMove = Minus(endOn, arc.end);
    Wire wire{0, role, 0.0, {}};
    for (int index = 0; index <= segments; ++index) {
        const double share = static_cast<double>(index) / segments;
        const double angle = turn * share;
        Point point = Plus(centre, Plus(Times(normal, -radius * std::cos(angle)),
                                        Times(in, radius * std::sin(angle))));
        point = Plus(point, Plus(Times(startMove, (1.0 - share) * (1.0 - share)),
                                 Times(endMove, share * share)));
        wire.points.push_back(point);
    }
    wire.points.front() = startOn;
    wire.points.back() = endOn;
    wire.lengthMetres = arc.arcLength;
    return wire;
}

// How a loop is built: its feed ends (the axis, or the terminals), the length of the source
// segment where the top halves carry it, the bends.
struct LoopBuild {
    Point plusFeed;            // where the kPlus top half starts
    Point minusFeed;           // and the kMinus one
    double firstLength = 0.0;  // of each top half's first segment (the source without a gap)
    double bendRadius = 0.0;   // metres; 0: sharp corners
    double wireRadius = 0.0;
};

// Segments on a bend's arc: enough to follow it (at least 3, none longer than the corner's
// segments) and none shorter than two wire radii where the arc allows.
int ArcSegments(double arcLength, double cornerLength, double wireRadius) {
    const int wanted = std::max(3, static_cast<int>(std::ceil(arcLength / cornerLength - 1e-9)));
    const int most = std::max(1, static_cast<int>(std::floor(arcLength / (2.0 * wireRadius))));
    return std::min(wanted, most);
}

// The wires of a loop whose top diameter tube points along `azimuthDeg`: the two top halves
// from the feed outwards, the two helix tubes from the top down, turning `turnDeg` (+-180) in
// azimuth, the bottom tube, and with a bend radius the four corner arcs.
std::vector<Wire> LoopWires(const LoopShape& loop, ModelLoop name, double azimuthDeg,
                            double turnDeg, const LoopBuild& build, double longest) {
    const Point topA = OnCylinder(loop.radius, azimuthDeg, 0.0);
    const Point topB = OnCylinder(loop.radius, azimuthDeg + 180.0, 0.0);
    const Point bottomA = OnCylinder(loop.radius, azimuthDeg + turnDeg, -loop.height);
    const Point bottomB = OnCylinder(loop.radius, azimuthDeg + 180.0 + turnDeg, -loop.height);
    const HelixPath helixA{loop, azimuthDeg, turnDeg};
    const HelixPath helixB{loop, azimuthDeg + 180.0, turnDeg};
    const auto role = [name](WirePart part, LoopHalf half) {
        return WireRole{part, name, half, Corner::kTop};
    };
    // A top half: its first segment `first` long, then graded to `corner` at its end.
    const auto half = [&](const Point& feed, const Point& end, double first, double corner,
                          LoopHalf side) {
        const double length = Distance(feed, end);
        Wire wire{0, role(WirePart::kTopHalf, side), 0.0, {feed}};
        const std::vector<double> rest = GradedSegmentEnds(length - first, first, corner, longest);
        for (std::size_t index = 0; index + 1 < rest.size(); ++index) {
            wire.points.push_back(Between(feed, end, (first + rest[index]) / length));
        }
        wire.points.push_back(end);
        wire.lengthMetres = length;
        return wire;
    };
    if (!(build.bendRadius > 0.0)) {
        const auto helix = [&](const HelixPath& path, LoopHalf side) {
            Wire wire{0, role(WirePart::kHelix, side), 0.0, {path.At(0.0)}};
            const std::vector<double> ends =
                GradedSegmentEnds(loop.helixLength, loop.topCorner, loop.bottomCorner, longest);
            for (std::size_t index = 1; index + 1 < ends.size(); ++index) {
                wire.points.push_back(path.At(ends[index] / loop.helixLength));
            }
            wire.points.push_back(path.At(1.0));
            wire.lengthMetres = loop.helixLength;
            return wire;
        };
        return {half(build.plusFeed, topA, build.firstLength, loop.topCorner, LoopHalf::kPlus),
                half(build.minusFeed, topB, build.firstLength, loop.topCorner, LoopHalf::kMinus),
                helix(helixA, LoopHalf::kPlus), helix(helixB, LoopHalf::kMinus),
                StraightWire(bottomA, bottomB, 2.0 * loop.radius, loop.bottomCorner,
                             loop.bottomCorner, longest, role(WirePart::kBottom, LoopHalf::kPlus))};
    }
    // Bent corners: each straight and helix ends where its arcs begin.
    const double r = build.bendRadius;
    const Point across = Unit(Minus(bottomB, bottomA));
    const Point inA = Unit(Minus(topA, build.plusFeed));
    const Point inB = Unit(Minus(topB, build.minusFeed));
    const CornerArc topArcA = ArcAt(topA, inA, helixA.Tangent(0.0), r);
    const CornerArc topArcB = ArcAt(topB, inB, helixB.Tangent(0.0), r);
    const CornerArc bottomArcA = ArcAt(bottomA, helixA.Tangent(1.0), across, r);
    const CornerArc bottomArcB = ArcAt(bottomB, helixB.Tangent(1.0), Times(across, -1.0), r);
    const int topSegments = ArcSegments(topArcA.arcLength, loop.topCorner, build.wireRadius);
    const int bottomSegments =
        ArcSegments(bottomArcA.arcLength, loop.bottomCorner, build.wireRadius);
    const double topCorner = topArcA.arcLength / topSegments;
    const double bottomCorner = bottomArcA.arcLength / bottomSegments;
    const double topFraction = topArcA.tangentLength / loop.helixLength;
    const double bottomFraction = 1.0 - bottomArcA.tangentLength / loop.helixLength;

    const auto bentHalf = [&](const Point& feed, const CornerArc& arc, LoopHalf side) {
        const double first = std::min(build.firstLength, Distance(feed, arc.start) / 2.0);
        return half(feed, arc.start, first, topCorner, side);
    };
    const auto helix = [&](const HelixPath& path, LoopHalf side) {
        const double length = (bottomFraction - topFraction) * loop.helixLength;
        Wire wire{0, role(WirePart::kHelix, side), 0.0, {path.At(topFraction)}};
        const std::vector<double> ends =
            GradedSegmentEnds(length, topCorner, bottomCorner, longest);
        for (std::size_t index = 1; index + 1 < ends.size(); ++index) {
            wire.points.push_back(path.At(topFraction + ends[index] / loop.helixLength));
        }
        wire.points.push_back(path.At(bottomFraction));
        wire.lengthMetres = length;
        return wire;
    };
    const auto arc = [&](Corner corner, LoopHalf side) {
        const bool top = corner == Corner::kTop;
        const bool plus = side == LoopHalf::kPlus;
        const HelixPath& path = plus ? helixA : helixB;
        const Point& at = top ? (plus ? topA : topB) : (plus ? bottomA : bottomB);
        WireRole arcRole{WirePart::kCornerArc, name, side, corner};
        if (top) {
            const CornerArc& shape = plus ? topArcA : topArcB;
            return ArcWire(at, plus ? inA : inB, path.Tangent(0.0), r, topSegments, shape.start,
                           path.At(topFraction), arcRole);
        }
        const CornerArc& shape = plus ? bottomArcA : bottomArcB;
        return ArcWire(at, path.Tangent(1.0), plus ? across : Times(across, -1.0), r,
                       bottomSegments, path.At(bottomFraction), shape.end, arcRole);
    };
    return {
        bentHalf(build.plusFeed, topArcA, LoopHalf::kPlus),
        bentHalf(build.minusFeed, topArcB, LoopHalf::kMinus),
        helix(helixA, LoopHalf::kPlus),
        helix(helixB, LoopHalf::kMinus),
        StraightWire(bottomArcA.end, bottomArcB.end, Distance(bottomArcA.end, bottomArcB.end),
                     bottomCorner, bottomCorner, longest, role(WirePart::kBottom, LoopHalf::kPlus)),
        arc(Corner::kTop, LoopHalf::kPlus),
        arc(Corner::kTop, LoopHalf::kMinus),
        arc(Corner::kBottom, LoopHalf::kPlus),
        arc(Corner::kBottom, LoopHalf::kMinus)};
}

// A length for a message: four significant digits are enough to see what is wrong.
std::string Brief(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

std::optional<std::string> RefusalOfValues(const DesignParameters& parameters,
                                           const NumberReading& tube) {
    if (tube.outcome != NumberReading::Outcome::kAccepted || !(tube.value > 0.0F)) {
        return "tube \"" + OnePlainLine(CutForMessage(parameters.tubeSizeText)) +
               "\": the model needs the tube's outside diameter as a number of mm above 0";
    }
    return RefusalOfAerialValues(parameters);
}

std::optional<std::string> RefusalOfSweep(const FrequencySweep& sweep) {
    if (sweep.points < 1 || !(sweep.lowMHz > 0.0) || !(sweep.highMHz >= sweep.lowMHz) ||
        !std::isfinite(sweep.highMHz)) {
        return "sweep " + ShortestRoundTripText(sweep.lowMHz) + " to " +
               ShortestRoundTripText(sweep.highMHz) + " MHz in " + std::to_string(sweep.points) +
               " points: needs frequencies above 0, low to high";
    }
    return std::nullopt;
}

std::optional<std::string> RefusalOfLoop(const char* name, const LoopDimensions& loop,
                                         double tubeMm) {
    if (!(loop.perimeterRatio > 0.0F)) {
        return std::string(name) + " loop's perimeter ratio " +
               ShortestRoundTripText(loop.perimeterRatio) +
               ": must be above 0 (the mean ratio and deviation leave no loop)";
    }
    const double halfDiameterMm = static_cast<double>(loop.diameterMm) / 2.0;
    if (!(tubeMm < halfDiameterMm)) {
        return "tube " + Brief(tubeMm) + " mm: does not fit the " + name +
               " loop (its half-diameter tube, " + Brief(halfDiameterMm) +
               " mm, must be longer than the tube is thick)";
    }
    return std::nullopt;
}

// Copper's skin depth at this frequency, in mm.
double SkinDepthMm(double frequencyMHz) {
    return 1.0 /
           std::sqrt(std::numbers::pi * frequencyMHz * 1e6 * kFreeSpaceHenriesPerMetre *
                     kCopperSiemensPerMetre) /
           kMetresPerMm;
}

// Where thin-wire modelling or the engine cannot hold the aerial: a tube too thick for the
// segments or too thin for its copper or too many segments.
std::optional<std::string> RefusalOfModelLimits(const HelixDesign& design, double tubeMm,
                                                const FrequencySweep& sweep, double topMHz,
                                                double longest) {
    const double wireRadius = tubeMm / 2.0 * kMetresPerMm;
    if (longest < kLeastSegmentRadii * wireRadius) {
        return "tube " + Brief(tubeMm) + " mm: too thick for thin-wire modelling at " +
               Brief(topMHz) + " MHz (a segment of a 40th of a wavelength, " +
               Brief(longest / kMetresPerMm) + " mm, is under 2 wire radii)";
    }
    const double skinDepthMm = SkinDepthMm(sweep.lowMHz);
    if (tubeMm < kLeastTubeSkinDepths * skinDepthMm) {
        return "tube " + Brief(tubeMm) + " mm: too thin for thin-wire modelling at " +
               Brief(sweep.lowMHz) + " MHz (under a tenth of copper's skin depth, " +
               Brief(skinDepthMm) + " mm, its loss swamps the radiation)";
    }
    const double wireMetres =
        static_cast<double>(design.smallLoop.perimeterMm + design.largeLoop.perimeterMm) *
        kMetresPerMm;
    if (wireMetres / longest > kMostSegments) {
        return "the loops' " + Brief(wireMetres / longest / kWavelengthsPerSegment) +
               " wavelengths of tube need more than " + Brief(kMostSegments) +
               " segments, more than nec2c solves in reasonable time";
    }
    return std::nullopt;
}

// Over ground the lowest tube, whose centre stands at the ground's height, must clear it, and
// the ground must be near enough to matter at the sweep's lowest frequency.
std::optional<std::string> RefusalOfGround(const GroundPlacement& ground, double tubeMm,
                                           double lowestMHz) {
    const double radiusMetres = tubeMm / 2.0 * kMetresPerMm;
    const std::string height = "ground height " + Brief(ground.heightMetres) + " m: ";
    if (!(ground.heightMetres > 0.0) || !std::isfinite(ground.heightMetres)) {
        return height + "the lowest tube centre must stand above the ground";
    }
    if (!(ground.heightMetres > radiusMetres)) {
        return height + "the lowest tube (" + Brief(tubeMm) +
               " mm) would touch the ground; its centre must be more than " + Brief(radiusMetres) +
               " m above it";
    }
    if (std::optional<std::string> tooFar = GroundTooFarBelow(ground.heightMetres, lowestMHz)) {
        return height + *tooFar;
    }
    return std::nullopt;
}

// NEC-2 joins a segment's end to the ground plane when it is no higher than a thousandth of
// the segment's length (and stops when both ends are): a long segment near the ground would
// touch it in the model although the tube clears it.
constexpr double kGroundJoinSegmentLengths = 0.001;

// The least height of the lowest tube centre at which no segment end of the raised wires is
// joined to the ground.
double LeastUnjoinedHeight(const std::vector<Wire>& wires, double heightMetres) {
    double least = 0.0;
    for (const Wire& wire : wires) {
        for (std::size_t index = 0; index + 1 < wire.points.size(); ++index) {
            const Point& from = wire.points[index];
            const Point& to = wire.points[index + 1];
            const double reach = kGroundJoinSegmentLengths * Distance(from, to);
            const double lowerEnd = std::min(from.z, to.z) - heightMetres;
            least = std::max(least, reach - lowerEnd);
        }
    }
    return least;
}

std::optional<std::string> RefusalOfGroundJoin(const std::vector<Wire>& wires,
                                               const GroundPlacement& ground) {
    const double least = LeastUnjoinedHeight(wires, ground.heightMetres);
    if (!(ground.heightMetres > least)) {
        return "ground height " + Brief(ground.heightMetres) +
               " m: the model's wires would touch the ground (NEC-2 joins a segment end to it "
               "when within a thousandth of the segment's length); with segments this long "
               "the lowest tube centre must be more than " +
               Brief(least) + " m above it";
    }
    return std::nullopt;
}

// Where the model holds the aerial but thin-wire modelling is at its limits.
std::vector<std::string> LimitWarnings(double shortestMetres, double tubeMm, double lowWavelengthMm,
                                       double bottomGapMm) {
    std::vector<std::string> warnings;
    const double shortestMm = shortestMetres / kMetresPerMm;
    const double radiusMm = tubeMm / 2.0;
    if (shortestMm < kWarnedSegmentRadii * radiusMm) {
        warnings.push_back("the shortest segment, " + Brief(shortestMm) +
                           " mm, is under 4 wire radii: thin-wire results lose accuracy");
    }
    if (shortestMm < lowWavelengthMm / kShortestWavelengths) {
        warnings.push_back("the shortest segment, " + Brief(shortestMm) +
                           " mm, is under a thousandth of a wavelength: NEC-2's current terms "
                           "lose accuracy");
    }
    if (bottomGapMm < kWarnedSeparationRadii * radiusMm) {
        warnings.push_back("the two loops' bottom tubes are " + Brief(bottomGapMm) +
                           " mm apart between centres, under 4 wire radii: thin-wire results "
                           "lose accuracy where they cross");
    }
    return warnings;
}

LoopShape ShapeOf(const LoopDimensions& loop, double longest) {
    LoopShape shape;
    shape.radius = static_cast<double>(loop.diameterMm) / 2.0 * kMetresPerMm;
    shape.height = static_cast<double>(loop.heightMm) * kMetresPerMm;
    shape.helixLength = std::hypot(shape.height, std::numbers::pi * shape.radius);
    // Each wire keeps at least half its length for the segments between its corners.
    shape.topCorner = std::min({longest, shape.radius / 2.0, shape.helixLength / 2.0});
    shape.bottomCorner = std::min({longest, shape.helixLength / 2.0, shape.radius});
    return shape;
}

// A loop's wires grown about the feed point, where the top diameter tubes cross the axis.
// With a feed gap the terminals stay where they are: each top half then runs from its
// terminal to its scaled rim end, its segments' ends kept at their shares of its length.
void ScaleBy(std::vector<Wire>::iterator first, std::vector<Wire>::iterator last, double factor,
             const std::optional<Point>& terminalC, const std::optional<Point>& terminalB) {
    for (; first != last; ++first) {
        if (first->role.part == WirePart::kTopHalf && terminalC && terminalB) {
            const Point& terminal = first->role.half == LoopHalf::kPlus ? *terminalC : *terminalB;
            const Point end = first->points.back();
            const double length = Distance(terminal, end);
            const Point scaledEnd = Times(end, factor);
            for (Point& point : first->points) {
                point = Between(terminal, scaledEnd, Distance(terminal, point) / length);
            }
            first->lengthMetres = Distance(terminal, scaledEnd);
            continue;
        }
        for (Point& point : first->points) {
            point = {point.x * factor, point.y * factor, point.z * factor};
        }
        first->lengthMetres *= factor;
    }
}

// A loop built larger or smaller than designed.
std::optional<std::string> RefusalOfScale(const LoopScale& scale) {
    for (const auto& [name, factor] :
         {std::pair{"small", scale.small}, std::pair{"large", scale.large}}) {
        if (!(factor > 0.0) || !std::isfinite(factor)) {
            return std::string(name) + " loop's size factor " + Brief(factor) +
                   ": must be a number above 0";
        }
    }
    return std::nullopt;
}

// The bottom tubes as designed, or as built with the loops scaled.
std::optional<std::string> RefusalOfClearance(const BottomClearance& clearance,
                                              const LoopScale& scale, double tubeMm,
                                              const AerialBuild& build) {
    if (clearance.clear) {
        return std::nullopt;
    }
    if (scale.Scaled()) {
        return "loops scaled by " + Brief(scale.small) + " (small) and " + Brief(scale.large) +
               " (large): their bottom tubes would touch or change places";
    }
    const std::string outside = build.insulationMm
                                    ? "insulation " + Brief(clearance.outsideMm) + " mm"
                                    : "tube " + Brief(tubeMm) + " mm";
    return "the two loops' bottom tubes, " + Brief(std::abs(clearance.gapMm)) +
           " mm apart between centres, would touch (" + outside +
           "): the deviation is too small for this " + (build.insulationMm ? "insulation" : "tube");
}

constexpr double kMostPermittivity = 10.0;

// The build's values themselves, before any geometry.
std::optional<std::string> RefusalOfBuildValues(const AerialBuild& build, double tubeMm) {
    if (build.bendRadiusMm && !(*build.bendRadiusMm >= 0.0 && std::isfinite(*build.bendRadiusMm))) {
        return "--bend-radius " + Brief(*build.bendRadiusMm) +
               " mm: must be 0 (sharp corners) or more";
    }
    if (build.insulationMm &&
        !(*build.insulationMm > tubeMm && std::isfinite(*build.insulationMm))) {
        return "--insulation " + Brief(*build.insulationMm) +
               " mm: must be larger than the conductor inside it (--tube " + Brief(tubeMm) + " mm)";
    }
    if (build.permittivity && !build.insulationMm) {
        return "--permittivity " + Brief(*build.permittivity) +
               ": needs --insulation, the outer diameter of the insulation it describes";
    }
    if (build.permittivity &&
        !(*build.permittivity >= 1.0 && *build.permittivity <= kMostPermittivity)) {
        return "--permittivity " + Brief(*build.permittivity) +
               ": must be from 1 (air) to 10 (no wire insulation is higher)";
    }
    if (build.feedGapMm && !(*build.feedGapMm >= 0.0 && std::isfinite(*build.feedGapMm))) {
        return "--feed-gap " + Brief(*build.feedGapMm) + " mm: must be 0 (a point feed) or more";
    }
    return std::nullopt;
}

// Whether each loop keeps room, beside its bends' arcs, for a top half of two segments, a
// helix tube and a bottom tube of a corner segment each.
std::optional<std::string> RefusalOfBuildGeometry(const AerialBuild& build, const LoopShape& small,
                                                  const LoopShape& large, const LoopBuild& loop,
                                                  double gapMetres) {
    for (const auto& [name, shape] : {std::pair{"small", &small}, std::pair{"large", &large}}) {
        const double reach = shape->radius - gapMetres / 2.0;
        const HelixPath path{*shape, 0.0, 180.0};
        const CornerArc top = ArcAt(OnCylinder(shape->radius, 0.0, 0.0), Point{1.0, 0.0, 0.0},
                                    path.Tangent(0.0), loop.bendRadius);
        const double tangent = loop.bendRadius > 0.0 ? top.tangentLength : 0.0;
        const double halfLeft = reach - tangent;
        const double helixLeft = shape->helixLength - 2.0 * tangent;
        const double bottomLeft = 2.0 * (shape->radius - tangent);
        const bool room = halfLeft >= 2.0 * loop.firstLength && helixLeft >= shape->topCorner &&
                          bottomLeft >= shape->bottomCorner;
        if (room) {
            continue;
        }
        if (build.Gapped() && !(reach - tangent >= 2.0 * loop.firstLength) &&
            (!build.Bent() || reach >= 2.0 * loop.firstLength)) {
            return "--feed-gap " + Brief(*build.feedGapMm) + " mm: leaves the " + name +
                   " loop's top halves " + Brief(halfLeft / kMetresPerMm) +
                   " mm, too short for their segments" + (build.Bent() ? " and bends" : "");
        }
        return "--bend-radius " + Brief(*build.bendRadiusMm) + " mm: too large for the " + name +
               " loop (its arcs would leave " + Brief(halfLeft / kMetresPerMm) +
               " mm of a top half, " + Brief(helixLeft / kMetresPerMm) +
               " mm of a helix tube and " + Brief(bottomLeft / kMetresPerMm) +
               " mm of the bottom tube)";
    }
    return std::nullopt;
}

// The insulation's loading, per metre of wire.
double InsulationHenriesPerMetre(double tubeMm, double insulationMm, double permittivity) {
    return kFreeSpaceHenriesPerMetre / (2.0 * std::numbers::pi) * (1.0 - 1.0 / permittivity) *
           std::log(insulationMm / tubeMm);
}

// The build in the deck's comments, where it differs from the sharp-cornered bare aerial.
std::optional<std::string> BuildWords(const AerialBuild& build, const ModelLoads& loads) {
    std::vector<std::string> parts;
    if (build.Bent()) {
        parts.push_back("every corner bent with a centre-line radius of " +
                        TwelveDigitText(*build.bendRadiusMm) + " mm (arcs tangent to both sides)");
    }
    if (build.insulationMm) {
        parts.push_back("insulation of outer diameter " + TwelveDigitText(*build.insulationMm) +
                        " mm, relative permittivity " + TwelveDigitText(build.Permittivity()) +
                        ", as a distributed series inductance of " +
                        TwelveDigitText(loads.inductanceHenriesPerMetre) + " H/m on every wire");
    }
    if (build.Gapped()) {
        parts.push_back("the feed's terminals " + TwelveDigitText(*build.feedGapMm) +
                        " mm apart across the axis, each top half running straight from its "
                        "terminal, the source the one segment from B to C");
    }
    if (parts.empty()) {
        return std::nullopt;
    }
    std::string words = "as built:";
    for (std::size_t index = 0; index < parts.size(); ++index) {
        words += (index == 0 ? " " : "; ") + parts[index];
    }
    return words;
}

// The whole aerial moved up, its shape unchanged.
void RaiseBy(std::vector<Wire>& wires, double metres) {
    for (Wire& wire : wires) {
        for (Point& point : wire.points) {
            point.z += metres;
        }
    }
}

// Enough decimals of a metre to place every point within a millionth of a wavelength.
int CoordinateDecimals(double wavelengthMetres) {
    const int decimals = static_cast<int>(std::ceil(-std::log10(wavelengthMetres * 1e-6)));
    return std::clamp(decimals, 6, 15);
}

// Free space, or the ground plane with the images of the currents interpolated for wires
// near it; a Sommerfeld-Norton ground of the soil's constants, or a perfect conductor.
std::string GroundCards(const std::optional<GroundPlacement>& ground) {
    if (!ground) {
        return "GE 0\nGN -1\n";
    }
    if (ground->soil.perfect) {
        return "GE 1\nGN 1\n";
    }
    return "GE 1\nGN 2 0 0 0 " + TwelveDigitText(ground->soil.relativePermittivity) + ' ' +
           TwelveDigitText(ground->soil.conductivitySPerM) + '\n';
}

std::string PatternCard(const PatternCut& cut) {
    return "RP 0 " + std::to_string(cut.thetaCount) + ' ' + std::to_string(cut.phiCount) +
           " 1000 " + ShortestRoundTripText(cut.thetaStartDeg) + ' ' +
           ShortestRoundTripText(cut.phiStartDeg) + ' ' + ShortestRoundTripText(cut.thetaStepDeg) +
           ' ' + ShortestRoundTripText(cut.phiStepDeg) + '\n';
}

// Copper on every segment, as the deck has always written it, and the insulation's
// distributed inductance (no resistance, no capacitance) on every segment.
std::string LoadCards(const ModelLoads& loads) {
    std::string cards;
    if (loads.copper) {
        cards += "LD 5 0 0 0 " + CardExponentText(kCopperSiemensPerMetre) + '\n';
    }
    if (loads.inductanceHenriesPerMetre > 0.0) {
        cards += "LD 2 0 0 0 0 " + TwelveDigitText(loads.inductanceHenriesPerMetre) + " 0\n";
    }
    return cards;
}

// Cards of 80 columns, as NEC-2 programs were written for: the text broken between words.
constexpr std::size_t kCommentColumns = 80 - 3;

void AddWrapped(std::vector<std::string>& comments, const std::string& paragraph) {
    std::istringstream words(paragraph);
    std::string line;
    std::string word;
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > kCommentColumns) {
            comments.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) {
        comments.push_back(line);
    }
}

std::string LoopWords(const char* name, const LoopDimensions& loop) {
    return std::string(name) + " loop: perimeter ratio " +
           ShortestRoundTripText(loop.perimeterRatio) + ", diameter " +
           ShortestRoundTripText(loop.diameterMm) + " mm, height " +
           ShortestRoundTripText(loop.heightMm) + " mm, helix tube " +
           ShortestRoundTripText(loop.helixLengthMm) + " mm (between tube centres)";
}

// The feed in the coordinates of the deck's last comment: the small loop's top tube along x,
// the large loop's along y (-y for the mirror image).
std::string FeedWords(TwistSense sense) {
    const bool right = sense == TwistSense::kRightHand;
    return std::string(
               "one terminal to a top half of the small loop (on +x) and to the large "
               "loop's top half a quarter turn on from it, ") +
           (right ? "anticlockwise" : "clockwise") + " seen from above (on " +
           (right ? "+y" : "-y") +
           ": the way the helix tubes turn going down); the other terminal to the two opposite "
           "halves";
}

std::vector<std::string> DesignComments(const DesignParameters& parameters,
                                        const HelixDesign& design, TwistSense sense,
                                        const std::string& twistWords, const std::string& feedWords,
                                        double tubeMm, const std::string& topPlane, bool gapped) {
    const bool right = sense == TwistSense::kRightHand;
    std::vector<std::string> comments;
    AddWrapped(comments, "loopcalc: half-turn quadrifilar helix aerial of copper tube");
    AddWrapped(comments,
               "tube " + ShortestRoundTripText(tubeMm) + " mm, elbow allowance " +
                   ShortestRoundTripText(parameters.elbowAllowanceMm) + " mm, centre frequency " +
                   ShortestRoundTripText(parameters.centreFrequencyMHz) + " MHz, aspect ratio " +
                   ShortestRoundTripText(parameters.aspectRatio) + ", mean perimeter ratio " +
                   ShortestRoundTripText(parameters.meanPerimeterRatio) + ", deviation " +
                   ShortestRoundTripText(parameters.deviationPercent) + " %");
    AddWrapped(comments, "wavelength " + ShortestRoundTripText(design.wavelengthMm) + " mm");
    AddWrapped(comments, LoopWords("small", design.smallLoop));
    AddWrapped(comments, LoopWords("large", design.largeLoop));
    AddWrapped(comments, std::string("main lobe at the zenith in ") + (right ? "right" : "left") +
                             "-hand circular polarisation (" + (right ? "RHCP" : "LHCP") + ")");
    AddWrapped(comments, "twist: " + twistWords);
    AddWrapped(comments, gapped ? "feed at two terminals across the axis: " + feedWords +
                                      "; one source of V on the segment between them, Z = V / "
                                      "(its current)"
                                : "feed at the axis: " + feedWords +
                                      "; split into a source of +V/2 and one of -V/2 on each "
                                      "loop, Z = V / (sum of the loops' currents)");
    AddWrapped(comments,
               "coordinates in metres to tube centres, z up: the top diameter tubes lie in "
               "the plane z=" +
                   topPlane +
                   ", the small loop's along x, the large loop's along y, and the loops hang "
                   "down to their bottom tubes; wire radius half the tube; copper");
    return comments;
}

// Which ground, and where the aerial stands over it.
std::string GroundWords(const GroundPlacement& ground, const HelixDesign& design) {
    const Soil& soil = ground.soil;
    std::string words = "ground: " + std::string(soil.name) + " (" + std::string(soil.words);
    words += soil.perfect ? ")"
                          : "), relative permittivity " +
                                TwelveDigitText(soil.relativePermittivity) + ", conductivity " +
                                TwelveDigitText(soil.conductivitySPerM) + " S/m, Sommerfeld-Norton";
    const bool largeTaller = design.largeLoop.heightMm > design.smallLoop.heightMm;
    return words + "; the ground is the plane z=0, and the lowest tube centre, the " +
           (largeTaller ? "large" : "small") + " loop's bottom tube, is " +
           TwelveDigitText(ground.heightMetres) + " m above it";
}

}  // namespace

double FrequencySweep::StepMHz() const {
    return points > 1 ? (highMHz - lowMHz) / static_cast<double>(points - 1) : 0.0;
}

double FrequencySweep::FrequencyMHz(int index) const {
    return lowMHz + static_cast<double>(index) * StepMHz();
}

FrequencySweep CentredSweep(double centreMHz, double spanPercent, int points) {
    if (points <= 1) {
        return {centreMHz, centreMHz, 1};
    }
    const double halfWidth = centreMHz * spanPercent / 100.0;
    return {centreMHz - halfWidth, centreMHz + halfWidth, points};
}

PatternCut FullPattern(bool overGround) {
    PatternCut cut;
    cut.thetaCount = overGround ? kUpperPatternThetaCount : kPatternThetaCount;
    return cut;
}

const ModelWire* NecModel::WireOf(const WireRole& role) const {
    for (const ModelWire& wire : wires) {
        if (wire.role == role) {
            return &wire;
        }
    }
    return nullptr;
}

double SegmentedForMHz(const DesignParameters& parameters) {
    return CentredSweep(static_cast<double>(parameters.centreFrequencyMHz), 10.0, 3).highMHz;
}

std::string DeckText(const NecModel& model) {
    std::ostringstream text;
    for (const std::string& comment : model.comments) {
        text << "CM " << comment << '\n';
    }
    text << "CE\n";
    for (const ModelWire& wire : model.wires) {
        const std::string radius = ShortestRoundTripText(wire.radiusMetres);
        std::vector<std::string> points;
        for (const Point& point : wire.points) {
            points.push_back(Fixed(point.x, model.coordinateDecimals) + ' ' +
                             Fixed(point.y, model.coordinateDecimals) + ' ' +
                             Fixed(point.z, model.coordinateDecimals));
        }
        for (std::size_t index = 0; index + 1 < points.size(); ++index) {
            text << "GW " << wire.tag << " 1 " << points[index] << ' ' << points[index + 1] << ' '
                 << radius << '\n';
        }
    }
    text << GroundCards(model.ground) << LoadCards(model.loads);
    for (const FeedSource& source : model.feed) {
        // Each feed source is the first segment of its wire.
        text << "EX 0 " << source.tag << " 1 0 "
             << ShortestRoundTripText(source.coefficient * model.driveVolts) << " 0\n";
    }
    // Twelve significant digits: the frequencies differ from the sweep's by a part in 10^12,
    // far below the five digits nec2c prints them with, without the binary noise of 17.
    text << "FR 0 " << model.sweep.points << " 0 0 " << TwelveDigitText(model.sweep.lowMHz) << ' '
         << TwelveDigitText(model.sweep.StepMHz()) << '\n';
    for (const PatternCut& cut : model.pattern) {
        text << PatternCard(cut);
    }
    if (model.pattern.empty()) {
        text << "XQ\n";
    }
    text << "EN\n";
    return text.str();
}

std::variant<NecModel, ModelRefusal> BuildNecModel(const DesignParameters& parameters,
                                                   TwistSense sense, const FrequencySweep& sweep,
                                                   const std::optional<GroundPlacement>& ground,
                                                   const LoopScale& scale,
                                                   const AerialBuild& build) {
    const NumberReading tube = ReadNumber(parameters.tubeSizeText);
    if (std::optional<std::string> refusal = RefusalOfValues(parameters, tube)) {
        return ModelRefusal{*refusal};
    }
    if (std::optional<std::string> refusal = RefusalOfSweep(sweep)) {
        return ModelRefusal{*refusal};
    }
    OverflowCountingRunner runner;
    const HelixDesign design = ComputeHelixDesign(parameters, runner);
    if (runner.overflows() > 0) {
        return ModelRefusal{"the design's values overflow single precision (the sheet says: " +
                            std::string(kOverflowWarning) + ")"};
    }
    const double tubeMm = static_cast<double>(tube.value);
    for (const auto& [name, loop] :
         {std::pair{"small", &design.smallLoop}, std::pair{"large", &design.largeLoop}}) {
        if (std::optional<std::string> refusal = RefusalOfLoop(name, *loop, tubeMm)) {
            return ModelRefusal{*refusal};
        }
    }
    const double topMHz = SegmentedForMHz(parameters);
    const double topWavelength = kWavelengthMmTimesMHz / topMHz * kMetresPerMm;
    const double longest = topWavelength / kWavelengthsPerSegment;
    if (std::optional<std::string> refusal =
            RefusalOfModelLimits(design, tubeMm, sweep, topMHz, longest)) {
        return ModelRefusal{*refusal};
    }
    if (std::optional<std::string> refusal = RefusalOfBuildValues(build, tubeMm)) {
        return ModelRefusal{*refusal};
    }
    if (ground) {
        if (std::optional<std::string> refusal = RefusalOfGround(*ground, tubeMm, sweep.lowMHz)) {
            return ModelRefusal{*refusal};
        }
    }
    if (std::optional<std::string> refusal = RefusalOfScale(scale)) {
        return ModelRefusal{*refusal};
    }
    const BottomClearance clearance = BottomTubesClearance(design, tubeMm, build, scale);
    if (std::optional<std::string> refusal = RefusalOfClearance(clearance, scale, tubeMm, build)) {
        return ModelRefusal{*refusal};
    }

    NecModel model;
    // The default twist is the one that puts right-hand circular polarisation on the zenith;
    // the other is its mirror image in the plane y = 0.
    const double mirror = sense == TwistSense::kRightHand ? 1.0 : -1.0;
    const LoopShape small = ShapeOf(design.smallLoop, longest);
    const LoopShape large = ShapeOf(design.largeLoop, longest);
    const double wireRadius = tubeMm / 2.0 * kMetresPerMm;
    LoopBuild loopBuild;
    loopBuild.wireRadius = wireRadius;
    loopBuild.bendRadius = build.Bent() ? *build.bendRadiusMm * kMetresPerMm : 0.0;
    loopBuild.firstLength = std::min({longest, small.radius / 2.0, large.radius / 2.0});
    double gap = 0.0;
    if (build.Gapped()) {
        // Terminal C on the diagonal between the small loop's +x half and the large loop's
        // half driven with it, B opposite; the source the one segment between them.
        gap = *build.feedGapMm * kMetresPerMm;
        model.terminalC = OnCylinder(gap / 2.0, 45.0 * mirror, 0.0);
        model.terminalB = OnCylinder(gap / 2.0, 45.0 * mirror + 180.0, 0.0);
        loopBuild.plusFeed = *model.terminalC;
        loopBuild.minusFeed = *model.terminalB;
        loopBuild.firstLength = std::min(loopBuild.firstLength, gap);
    }
    if (std::optional<std::string> refusal =
            RefusalOfBuildGeometry(build, small, large, loopBuild, gap)) {
        return ModelRefusal{*refusal};
    }
    std::vector<Wire> wires =
        LoopWires(small, ModelLoop::kSmall, 0.0, 180.0 * mirror, loopBuild, longest);
    const std::vector<Wire> largeWires =
        LoopWires(large, ModelLoop::kLarge, 90.0 * mirror, 180.0 * mirror, loopBuild, longest);
    const auto smallCount = static_cast<std::ptrdiff_t>(wires.size());
    wires.insert(wires.end(), largeWires.begin(), largeWires.end());
    ScaleBy(wires.begin(), wires.begin() + smallCount, scale.small, model.terminalC,
            model.terminalB);
    ScaleBy(wires.begin() + smallCount, wires.end(), scale.large, model.terminalC, model.terminalB);
    if (build.Gapped()) {
        wires.push_back(
            Wire{0,
                 WireRole{WirePart::kSource, ModelLoop::kSmall, LoopHalf::kPlus, Corner::kTop},
                 0.0,
                 {*model.terminalB, *model.terminalC},
                 gap});
    }
    // The tags in order: the sharp-cornered, point-fed aerial's ten wires keep 1 to 10 (each
    // loop's top halves, helix tubes and bottom tube), the arcs and the source follow.
    std::stable_partition(wires.begin(), wires.end(), [](const Wire& wire) {
        return wire.role.part != WirePart::kCornerArc && wire.role.part != WirePart::kSource;
    });
    int tag = 1;
    for (Wire& wire : wires) {
        wire.tag = tag++;
        wire.radiusMetres = wireRadius;
    }
    model.coordinateDecimals = CoordinateDecimals(topWavelength);
    model.sweep = sweep;
    model.ground = ground;
    model.pattern = {FullPattern(ground.has_value())};
    // The loops hang from the top plane: the taller one's bottom tube is the lowest.
    const double topPlane = ground ? ground->heightMetres + std::max(small.height * scale.small,
                                                                     large.height * scale.large)
                                   : 0.0;
    if (ground) {
        RaiseBy(wires, topPlane);
        for (std::optional<Point>* terminal : {&model.terminalC, &model.terminalB}) {
            if (*terminal) {
                (*terminal)->z += topPlane;
            }
        }
        if (std::optional<std::string> refusal = RefusalOfGroundJoin(wires, *ground)) {
            return ModelRefusal{*refusal};
        }
    }
    model.wires = std::move(wires);
    if (build.insulationMm) {
        model.loads.inductanceHenriesPerMetre =
            InsulationHenriesPerMetre(tubeMm, *build.insulationMm, build.Permittivity());
    }

    // The split feed: the four top halves meet at the axis, which stays at 0 V by symmetry;
    // one terminal drives the first segment of each loop's kPlus top half with +V/2, the
    // other its kMinus one with -V/2. With a gap, the source segment between the terminals
    // carries V.
    int segment = 1;
    double shortest = longest;
    for (const Wire& wire : model.wires) {
        const bool source = build.Gapped() ? wire.role.part == WirePart::kSource
                                           : wire.role.part == WirePart::kTopHalf;
        if (source) {
            const double coefficient = build.Gapped()                      ? 1.0
                                       : wire.role.half == LoopHalf::kPlus ? 0.5
                                                                           : -0.5;
            model.feed.push_back({wire.tag, segment, coefficient});
        }
        for (std::size_t index = 0; index + 1 < wire.points.size(); ++index) {
            shortest = std::min(shortest, Distance(wire.points[index], wire.points[index + 1]));
        }
        segment += wire.Segments();
    }
    model.segmentCount = segment - 1;
    model.twistWords = sense == TwistSense::kRightHand
                           ? "seen from above, going down, each helix tube turns anticlockwise "
                             "(a left-hand helix)"
                           : "seen from above, going down, each helix tube turns clockwise (a "
                             "right-hand helix)";
    model.warnings = LimitWarnings(shortest, tubeMm, kWavelengthMmTimesMHz / sweep.lowMHz,
                                   std::abs(clearance.gapMm));
    model.feedWords = FeedWords(sense);
    model.comments =
        DesignComments(parameters, design, sense, model.twistWords, model.feedWords, tubeMm,
                       ground ? Fixed(topPlane, model.coordinateDecimals) : "0", build.Gapped());
    if (scale.Scaled()) {
        AddWrapped(model.comments, "as built: the small loop scaled by " +
                                       TwelveDigitText(scale.small) + ", the large loop by " +
                                       TwelveDigitText(scale.large) + " (diameter and height)");
    }
    if (std::optional<std::string> words = BuildWords(build, model.loads)) {
        AddWrapped(model.comments, *words);
    }
    if (ground) {
        AddWrapped(model.comments, GroundWords(*ground, design));
    }
    return model;
}

}  // namespace loopcalc
