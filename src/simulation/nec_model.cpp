#include "simulation/nec_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>

#include "console/message_text.h"
#include "console/number_reading.h"
#include "console/run_time_error.h"
#include "design/helix_design.h"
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

// Continues after an overflow and counts it, so that the model can refuse the design.
class OverflowCountingRunner final : public StatementRunner {
  public:
    void Run(const std::function<void()>& statement, SourcePlace) override {
        try {
            statement();
        } catch (const RunTimeError& failure) {
            if (failure.number != error::kOverflow) {
                throw;
            }
            ++overflows_;
        }
    }
    int overflows() const { return overflows_; }

  private:
    int overflows_ = 0;
};

struct Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// One wire of the model: its segments' ends in order, the first at end 1.
struct Wire {
    int tag = 0;
    std::vector<Point> points;
};

std::string Shortest(double value) {
    char text[32];
    const std::to_chars_result result = std::to_chars(std::begin(text), std::end(text), value);
    return std::string(text, result.ptr);
}

std::string Shortest(float value) {
    char text[32];
    const std::to_chars_result result = std::to_chars(std::begin(text), std::end(text), value);
    return std::string(text, result.ptr);
}

std::string TwelveDigits(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", value);
    return text;
}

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

// The five wires of a loop whose top diameter tube points along `azimuthDeg`: the two top
// halves from the axis outwards (the first of each exactly `sourceLength`), the two helix
// tubes from the top down, turning `turnDeg` (+-180) in azimuth, and the bottom tube.
std::vector<Wire> LoopWires(const LoopShape& loop, double azimuthDeg, double turnDeg,
                            double sourceLength, double longest, int firstTag) {
    const Point axis{0.0, 0.0, 0.0};
    const Point topA = OnCylinder(loop.radius, azimuthDeg, 0.0);
    const Point topB = OnCylinder(loop.radius, azimuthDeg + 180.0, 0.0);
    const Point bottomA = OnCylinder(loop.radius, azimuthDeg + turnDeg, -loop.height);
    const Point bottomB = OnCylinder(loop.radius, azimuthDeg + 180.0 + turnDeg, -loop.height);

    const auto half = [&](const Point& end, int tag) {
        Wire wire{tag, {axis}};
        const std::vector<double> rest =
            GradedSegmentEnds(loop.radius - sourceLength, sourceLength, loop.topCorner, longest);
        for (std::size_t index = 0; index + 1 < rest.size(); ++index) {
            wire.points.push_back(Between(axis, end, (sourceLength + rest[index]) / loop.radius));
        }
        wire.points.push_back(end);
        return wire;
    };
    const auto helix = [&](double startDeg, const Point& top, const Point& bottom, int tag) {
        Wire wire{tag, {top}};
        const std::vector<double> ends =
            GradedSegmentEnds(loop.helixLength, loop.topCorner, loop.bottomCorner, longest);
        for (std::size_t index = 1; index + 1 < ends.size(); ++index) {
            const double fraction = ends[index] / loop.helixLength;
            wire.points.push_back(
                OnCylinder(loop.radius, startDeg + turnDeg * fraction, -loop.height * fraction));
        }
        wire.points.push_back(bottom);
        return wire;
    };
    Wire bottom{firstTag + 4, {bottomA}};
    const double diameter = 2.0 * loop.radius;
    const std::vector<double> across =
        GradedSegmentEnds(diameter, loop.bottomCorner, loop.bottomCorner, longest);
    for (std::size_t index = 1; index + 1 < across.size(); ++index) {
        bottom.points.push_back(Between(bottomA, bottomB, across[index] / diameter));
    }
    bottom.points.push_back(bottomB);
    return {half(topA, firstTag), half(topB, firstTag + 1),
            helix(azimuthDeg, topA, bottomA, firstTag + 2),
            helix(azimuthDeg + 180.0, topB, bottomB, firstTag + 3), bottom};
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
    if (std::optional<std::string> refusal = FrequencyRefusal(parameters.centreFrequencyMHz)) {
        return refusal;
    }
    if (!(parameters.aspectRatio > 0.0F)) {
        return "aspect ratio " + Shortest(parameters.aspectRatio) +
               ": must be above 0 for loops with a height";
    }
    return std::nullopt;
}

std::optional<std::string> RefusalOfSweep(const FrequencySweep& sweep) {
    if (sweep.points < 1 || !(sweep.lowMHz > 0.0) || !(sweep.highMHz >= sweep.lowMHz) ||
        !std::isfinite(sweep.highMHz)) {
        return "sweep " + Shortest(sweep.lowMHz) + " to " + Shortest(sweep.highMHz) + " MHz in " +
               std::to_string(sweep.points) + " points: needs frequencies above 0, low to high";
    }
    return std::nullopt;
}

std::optional<std::string> RefusalOfLoop(const char* name, const LoopDimensions& loop,
                                         double tubeMm) {
    if (!(loop.perimeterRatio > 0.0F)) {
        return std::string(name) + " loop's perimeter ratio " + Shortest(loop.perimeterRatio) +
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

// The centre distance of the two loops' bottom tubes, which cross the axis at their heights.
double BottomGapMm(const HelixDesign& design) {
    return std::abs(static_cast<double>(design.largeLoop.heightMm - design.smallLoop.heightMm));
}

// Copper's skin depth at this frequency, in mm.
double SkinDepthMm(double frequencyMHz) {
    return 1.0 /
           std::sqrt(std::numbers::pi * frequencyMHz * 1e6 * kFreeSpaceHenriesPerMetre *
                     kCopperSiemensPerMetre) /
           kMetresPerMm;
}

// Where thin-wire modelling or the engine cannot hold the aerial: a tube too thick for the
// segments or too thin for its copper, too many segments, bottom tubes that touch.
std::optional<std::string> RefusalOfModelLimits(const HelixDesign& design, double tubeMm,
                                                const FrequencySweep& sweep, double topMHz,
                                                double longest, bool scaled) {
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
    // Loops built larger or smaller have their bottom tubes' gap checked as built.
    const double bottomGapMm = BottomGapMm(design);
    if (!scaled && !(bottomGapMm > tubeMm)) {
        return "the two loops' bottom tubes, " + Brief(bottomGapMm) +
               " mm apart between centres, would touch (tube " + Brief(tubeMm) +
               " mm): the deviation is too small for this tube";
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
void ScaleBy(std::vector<Wire>::iterator first, std::vector<Wire>::iterator last, double factor) {
    for (; first != last; ++first) {
        for (Point& point : first->points) {
            point = {point.x * factor, point.y * factor, point.z * factor};
        }
    }
}

// A loop built larger or smaller than designed.
std::optional<std::string> RefusalOfScale(const LoopScale& scale, const HelixDesign& design,
                                          double tubeMm) {
    for (const auto& [name, factor] :
         {std::pair{"small", scale.small}, std::pair{"large", scale.large}}) {
        if (!(factor > 0.0) || !std::isfinite(factor)) {
            return std::string(name) + " loop's size factor " + Brief(factor) +
                   ": must be a number above 0";
        }
    }
    const auto smallHeight = static_cast<double>(design.smallLoop.heightMm);
    const auto largeHeight = static_cast<double>(design.largeLoop.heightMm);
    const double gapMm = largeHeight * scale.large - smallHeight * scale.small;
    if (!(std::abs(gapMm) > tubeMm) || (gapMm > 0.0) != (largeHeight > smallHeight)) {
        return "loops scaled by " + Brief(scale.small) + " (small) and " + Brief(scale.large) +
               " (large): their bottom tubes would touch or change places";
    }
    return std::nullopt;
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

struct Deck {
    std::vector<std::string> comments;
    std::vector<Wire> wires;
    double wireRadius = 0.0;
    int decimals = 6;
    std::vector<FeedSource> feed;
    double driveVolts = 1.0;
    FrequencySweep sweep;
    std::optional<GroundPlacement> ground;
};

// Free space, or the ground plane with the images of the currents interpolated for wires
// near it; a Sommerfeld-Norton ground of the soil's constants, or a perfect conductor.
std::string GroundCards(const std::optional<GroundPlacement>& ground) {
    if (!ground) {
        return "GE 0\nGN -1\n";
    }
    if (ground->soil.perfect) {
        return "GE 1\nGN 1\n";
    }
    return "GE 1\nGN 2 0 0 0 " + TwelveDigits(ground->soil.relativePermittivity) + ' ' +
           TwelveDigits(ground->soil.conductivitySPerM) + '\n';
}

// The whole sphere in free space; over ground the upper half, down to the horizon.
int PatternThetaCount(const std::optional<GroundPlacement>& ground) {
    return ground ? kUpperPatternThetaCount : kPatternThetaCount;
}

std::string PatternCard(int thetaCount) {
    return "RP 0 " + std::to_string(thetaCount) + ' ' + std::to_string(kPatternPhiCount) +
           " 1000 0 0 " + Shortest(kPatternThetaStepDeg) + ' ' + Shortest(kPatternPhiStepDeg) +
           '\n';
}

std::string DeckText(const Deck& deck) {
    std::ostringstream text;
    for (const std::string& comment : deck.comments) {
        text << "CM " << comment << '\n';
    }
    text << "CE\n";
    const std::string radius = Shortest(deck.wireRadius);
    for (const Wire& wire : deck.wires) {
        std::vector<std::string> points;
        for (const Point& point : wire.points) {
            points.push_back(Fixed(point.x, deck.decimals) + ' ' + Fixed(point.y, deck.decimals) +
                             ' ' + Fixed(point.z, deck.decimals));
        }
        for (std::size_t index = 0; index + 1 < points.size(); ++index) {
            text << "GW " << wire.tag << " 1 " << points[index] << ' ' << points[index + 1] << ' '
                 << radius << '\n';
        }
    }
    text << GroundCards(deck.ground) << "LD 5 0 0 0 5.8E7\n";  // copper, every segment
    for (const FeedSource& source : deck.feed) {
        // Each feed source is the first segment of its wire.
        text << "EX 0 " << source.tag << " 1 0 " << Shortest(source.coefficient * deck.driveVolts)
             << " 0\n";
    }
    // Twelve significant digits: the frequencies differ from the sweep's by a part in 10^12,
    // far below the five digits nec2c prints them with, without the binary noise of 17.
    text << "FR 0 " << deck.sweep.points << " 0 0 " << TwelveDigits(deck.sweep.lowMHz) << ' '
         << TwelveDigits(deck.sweep.StepMHz()) << '\n';
    text << PatternCard(PatternThetaCount(deck.ground));
    text << "EN\n";
    return text.str();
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
    return std::string(name) + " loop: perimeter ratio " + Shortest(loop.perimeterRatio) +
           ", diameter " + Shortest(loop.diameterMm) + " mm, height " + Shortest(loop.heightMm) +
           " mm, helix tube " + Shortest(loop.helixLengthMm) + " mm (between tube centres)";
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
                                        double tubeMm, const std::string& topPlane) {
    const bool right = sense == TwistSense::kRightHand;
    std::vector<std::string> comments;
    AddWrapped(comments, "loopcalc: half-turn quadrifilar helix aerial of copper tube");
    AddWrapped(comments, "tube " + Shortest(tubeMm) + " mm, elbow allowance " +
                             Shortest(parameters.elbowAllowanceMm) + " mm, centre frequency " +
                             Shortest(parameters.centreFrequencyMHz) + " MHz, aspect ratio " +
                             Shortest(parameters.aspectRatio) + ", mean perimeter ratio " +
                             Shortest(parameters.meanPerimeterRatio) + ", deviation " +
                             Shortest(parameters.deviationPercent) + " %");
    AddWrapped(comments, "wavelength " + Shortest(design.wavelengthMm) + " mm");
    AddWrapped(comments, LoopWords("small", design.smallLoop));
    AddWrapped(comments, LoopWords("large", design.largeLoop));
    AddWrapped(comments, std::string("main lobe at the zenith in ") + (right ? "right" : "left") +
                             "-hand circular polarisation (" + (right ? "RHCP" : "LHCP") + ")");
    AddWrapped(comments, "twist: " + twistWords);
    AddWrapped(comments, "feed at the axis: " + feedWords +
                             "; split into a source of +V/2 and one of -V/2 on each loop, Z = V "
                             "/ (sum of the loops' currents)");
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
                          : "), relative permittivity " + TwelveDigits(soil.relativePermittivity) +
                                ", conductivity " + TwelveDigits(soil.conductivitySPerM) +
                                " S/m, Sommerfeld-Norton";
    const bool largeTaller = design.largeLoop.heightMm > design.smallLoop.heightMm;
    return words + "; the ground is the plane z=0, and the lowest tube centre, the " +
           (largeTaller ? "large" : "small") + " loop's bottom tube, is " +
           TwelveDigits(ground.heightMetres) + " m above it";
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

std::optional<std::string> FrequencyRefusal(float centreFrequencyMHz) {
    if (!(centreFrequencyMHz > 0.0F)) {
        return "frequency " + Shortest(centreFrequencyMHz) + " MHz: must be above 0 for an aerial";
    }
    return std::nullopt;
}

std::variant<NecModel, ModelRefusal> BuildNecModel(const DesignParameters& parameters,
                                                   TwistSense sense, const FrequencySweep& sweep,
                                                   const std::optional<GroundPlacement>& ground,
                                                   double segmentedForMHz, const LoopScale& scale) {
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
        return ModelRefusal{
            "the design's values overflow single precision (the sheet says: "
            "Overflow - bad data - results not valid)"};
    }
    const double tubeMm = static_cast<double>(tube.value);
    for (const auto& [name, loop] :
         {std::pair{"small", &design.smallLoop}, std::pair{"large", &design.largeLoop}}) {
        if (std::optional<std::string> refusal = RefusalOfLoop(name, *loop, tubeMm)) {
            return ModelRefusal{*refusal};
        }
    }
    const double topMHz = std::max(sweep.highMHz, segmentedForMHz);
    const double topWavelength = kWavelengthMmTimesMHz / topMHz * kMetresPerMm;
    const double longest = topWavelength / kWavelengthsPerSegment;
    const bool scaled = scale.small != 1.0 || scale.large != 1.0;
    if (std::optional<std::string> refusal =
            RefusalOfModelLimits(design, tubeMm, sweep, topMHz, longest, scaled)) {
        return ModelRefusal{*refusal};
    }
    if (ground) {
        if (std::optional<std::string> refusal = RefusalOfGround(*ground, tubeMm, sweep.lowMHz)) {
            return ModelRefusal{*refusal};
        }
    }
    if (scaled) {
        if (std::optional<std::string> refusal = RefusalOfScale(scale, design, tubeMm)) {
            return ModelRefusal{*refusal};
        }
    }

    NecModel model;
    // The default twist is the one that puts right-hand circular polarisation on the zenith;
    // the other is its mirror image in the plane y = 0.
    const double mirror = sense == TwistSense::kRightHand ? 1.0 : -1.0;
    const LoopShape small = ShapeOf(design.smallLoop, longest);
    const LoopShape large = ShapeOf(design.largeLoop, longest);
    const double sourceLength = std::min({longest, small.radius / 2.0, large.radius / 2.0});
    Deck deck;
    deck.wires = LoopWires(small, 0.0, 180.0 * mirror, sourceLength, longest, 1);
    const std::vector<Wire> largeWires =
        LoopWires(large, 90.0 * mirror, 180.0 * mirror, sourceLength, longest, 6);
    deck.wires.insert(deck.wires.end(), largeWires.begin(), largeWires.end());
    const auto firstLarge = deck.wires.begin() + static_cast<std::ptrdiff_t>(largeWires.size());
    ScaleBy(deck.wires.begin(), firstLarge, scale.small);
    ScaleBy(firstLarge, deck.wires.end(), scale.large);
    deck.wireRadius = tubeMm / 2.0 * kMetresPerMm;
    deck.decimals = CoordinateDecimals(topWavelength);
    deck.sweep = sweep;
    deck.ground = ground;
    // The loops hang from the top plane: the taller one's bottom tube is the lowest.
    const double topPlane = ground ? ground->heightMetres + std::max(small.height * scale.small,
                                                                     large.height * scale.large)
                                   : 0.0;
    if (ground) {
        RaiseBy(deck.wires, topPlane);
        if (std::optional<std::string> refusal = RefusalOfGroundJoin(deck.wires, *ground)) {
            return ModelRefusal{*refusal};
        }
    }

    // The split feed: the four top halves meet at the axis, which stays at 0 V by symmetry;
    // one terminal drives the first and second wire of each loop with +V/2, the other -V/2.
    int segment = 1;
    double shortest = longest;
    for (const Wire& wire : deck.wires) {
        const bool outward = wire.tag == 1 || wire.tag == 6;
        const bool inward = wire.tag == 2 || wire.tag == 7;
        if (outward || inward) {
            model.feed.push_back({wire.tag, segment, outward ? 0.5 : -0.5});
        }
        for (std::size_t index = 0; index + 1 < wire.points.size(); ++index) {
            shortest = std::min(shortest, Distance(wire.points[index], wire.points[index + 1]));
        }
        segment += static_cast<int>(wire.points.size()) - 1;
    }
    model.segmentCount = segment - 1;
    model.driveVolts = deck.driveVolts;
    deck.feed = model.feed;
    model.twistWords = sense == TwistSense::kRightHand
                           ? "seen from above, going down, each helix tube turns anticlockwise "
                             "(a left-hand helix)"
                           : "seen from above, going down, each helix tube turns clockwise (a "
                             "right-hand helix)";
    model.warnings =
        LimitWarnings(shortest, tubeMm, kWavelengthMmTimesMHz / sweep.lowMHz,
                      std::abs(static_cast<double>(design.largeLoop.heightMm) * scale.large -
                               static_cast<double>(design.smallLoop.heightMm) * scale.small));
    model.feedWords = FeedWords(sense);
    deck.comments = DesignComments(parameters, design, sense, model.twistWords, model.feedWords,
                                   tubeMm, ground ? Fixed(topPlane, deck.decimals) : "0");
    if (scaled) {
        AddWrapped(deck.comments, "as built: the small loop scaled by " +
                                      TwelveDigits(scale.small) + ", the large loop by " +
                                      TwelveDigits(scale.large) + " (diameter and height)");
    }
    if (ground) {
        AddWrapped(deck.comments, GroundWords(*ground, design));
    }
    model.ground = ground;
    model.patternThetaCount = PatternThetaCount(ground);
    model.deck = DeckText(deck);
    return model;
}

}  // namespace loopcalc
