// The NEC-2 model of a designed aerial, built from the same HelixDesign as the design sheet so
// that the two cannot disagree: its wires with their roles, loads, feed, sweep, ground and
// pattern, and the card deck that nec2c and other NEC-2 programs load as one rendering of it.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "design/aerial_build.h"
#include "design/aerial_refusal.h"
#include "design/design_parameters.h"
#include "design/loop_clearance.h"
#include "simulation/ground.h"

namespace loopcalc {

// The circular polarisation of the main lobe at the zenith.
enum class TwistSense { kRightHand, kLeftHand };

// The deck's frequency sweep: `points` frequencies equally spaced from low to high (one
// point: low alone).
struct FrequencySweep {
    double lowMHz = 0.0;
    double highMHz = 0.0;
    int points = 0;

    double StepMHz() const;
    // The index-th frequency exactly as the FR card gives it: low + index x step.
    double FrequencyMHz(int index) const;
};

// From centre less to centre plus spanPercent of it in `points` frequencies (one point: the
// centre alone).
FrequencySweep CentredSweep(double centreMHz, double spanPercent, int points);

// The radiation pattern the deck asks for at every frequency: theta from 0 (zenith) to 180
// (nadir) and phi from 0 to 360 less one step, far field, power gain.
inline constexpr double kPatternThetaStepDeg = 5.0;
inline constexpr double kPatternPhiStepDeg = 15.0;
inline constexpr int kPatternThetaCount = 37;
inline constexpr int kPatternPhiCount = 24;
// Over ground the pattern stops at the horizon (theta 90): below it is the ground.
inline constexpr int kUpperPatternThetaCount = 19;

// One source of the feed. The feed current is the sum over its sources of coefficient x
// current, and the feed impedance driveVolts over that sum.
struct FeedSource {
    int tag = 0;
    int segment = 0;           // absolute segment number, as nec2c's input table prints it
    double coefficient = 0.0;  // the source's voltage is coefficient x driveVolts
};

// A point of the model, in metres: z up, the small loop's top tube along x.
struct ModelPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// What a wire of the model is in the aerial. The roles are the model's published layout:
// every reader of the geometry (pictures, templates, feed page) finds wires by role, never by
// tag number or by reading the deck back.
enum class ModelLoop { kSmall, kLarge };
enum class WirePart {
    kTopHalf,    // from the feed (the axis, or its terminal) out to the rim corner
    kHelix,      // from the top rim down to the bottom rim, half a turn
    kBottom,     // the bottom diameter tube, across the axis
    kCornerArc,  // a bend's arc, between a horizontal and a helix (with a bend radius)
    kSource,     // the straight source segment from terminal B to C (with a feed gap)
};
// Which half of its loop a wire belongs to: kPlus is the half whose top half is joined to
// the feed's terminal C (the coax centre, driven +V/2), kMinus the other. A loop's bottom tube
// joins both halves and is kPlus.
enum class LoopHalf { kPlus, kMinus };
enum class Corner { kTop, kBottom };  // of a corner arc: the top or the bottom rim

struct WireRole {
    WirePart part = WirePart::kTopHalf;
    ModelLoop loop = ModelLoop::kSmall;  // not meaningful for the source
    LoopHalf half = LoopHalf::kPlus;
    Corner corner = Corner::kTop;  // for corner arcs only
    bool operator==(const WireRole&) const = default;
};

// One wire: its segments' ends in order (the first at end 1), so its segments are
// points.size() - 1, each one GW card of the deck. Top halves run from the feed outwards,
// helix tubes and their arcs from the top down.
struct ModelWire {
    int tag = 0;
    WireRole role;
    double radiusMetres = 0.0;
    std::vector<ModelPoint> points;
    // Along the conductor: a straight's, or the true length of the helix or arc that the
    // points' chords follow.
    double lengthMetres = 0.0;
    int Segments() const { return static_cast<int>(points.size()) - 1; }
};

// The loads on every wire: copper's conductivity (LD 5), and for insulated or jacketed
// conductor a distributed series inductance (LD 2, henry per metre; 0: none).
struct ModelLoads {
    bool copper = true;  // 5.8E7 S/m
    double inductanceHenriesPerMetre = 0.0;
};

// One RP card: far field, power gain, thetaCount x phiCount directions from the start
// angles in the steps given.
struct PatternCut {
    int thetaCount = kPatternThetaCount;
    int phiCount = kPatternPhiCount;
    double thetaStartDeg = 0.0;
    double phiStartDeg = 0.0;
    double thetaStepDeg = kPatternThetaStepDeg;
    double phiStepDeg = kPatternPhiStepDeg;
    bool operator==(const PatternCut&) const = default;
};

// The full pattern the check reads: the whole sphere in free space, the upper half over
// ground.
PatternCut FullPattern(bool overGround);

// The model: a value the deck is one rendering of (DeckText). A caller may change the sweep
// or the pattern of a built model (fewer directions make a run cheaper) and render it again:
// the geometry, the segments and so the figures at a frequency stay the same.
struct NecModel {
    std::vector<std::string> comments;  // the deck's CM cards, one line each
    std::vector<ModelWire> wires;
    int coordinateDecimals = 6;  // of a metre, in the GW cards
    ModelLoads loads;
    double driveVolts = 1.0;
    std::vector<FeedSource> feed;
    // With a feed gap, the terminals: C joined to the kPlus top halves, B to the kMinus ones.
    std::optional<ModelPoint> terminalC;
    std::optional<ModelPoint> terminalB;
    FrequencySweep sweep;
    // Where it stands over ground (none in free space).
    std::optional<GroundPlacement> ground;
    // The RP cards, in order: the full pattern by default; empty: none (the deck then ends its
    // frequencies with XQ, currents and impedance only).
    std::vector<PatternCut> pattern = {FullPattern(false)};

    int segmentCount = 0;
    std::string twistWords;             // how each helix tube turns, in a builder's words
    std::string feedWords;              // which top halves join which feed terminal
    std::vector<std::string> warnings;  // where the model is at its limits

    // The wire of this role, or nullptr.
    const ModelWire* WireOf(const WireRole& role) const;
};

// The whole card deck, CM cards to EN, one card per line.
std::string DeckText(const NecModel& model);

// The model's segments follow this frequency: the design's centre frequency plus 10 %, the
// top of the default sweep, whatever the sweep asked for (so that the figures at a frequency
// do not depend on the span or the points around it).
double SegmentedForMHz(const DesignParameters& parameters);

struct ModelRefusal {
    std::string reason;  // one line, naming the value and why it makes no aerial
};

// The model of the aerial that ComputeHelixDesign gives for these parameters. The tube text
// must read as a positive number of millimetres. A design that makes no physical aerial for
// the model (frequency, aspect or a loop's perimeter ratio not above 0, a tube that does not
// fit the loop, is too thick for thin-wire modelling or too thin for the model's copper) is
// refused with the reason. Over ground the whole aerial is raised so that its lowest tube
// centre stands at the ground's height; a tube or a segment that would touch the ground, and a
// ground further below than GroundTooFarBelow allows at the sweep's lowest frequency, are
// refused. The segments are short enough for SegmentedForMHz. With the loops scaled, each
// loop's wires are the designed loop's scaled, so that a model's segments match the designed
// one's one for one; the loops' bottom tubes must clear each other by BottomTubesClearance.
std::variant<NecModel, ModelRefusal> BuildNecModel(
    const DesignParameters& parameters, TwistSense sense, const FrequencySweep& sweep,
    const std::optional<GroundPlacement>& ground = std::nullopt, const LoopScale& scale = {},
    const AerialBuild& build = {});

}  // namespace loopcalc
