// The NEC-2 model of a designed aerial: the card deck that nec2c and other NEC-2 programs
// load, built from the same HelixDesign as the design sheet, so that the two cannot disagree.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "design/design_parameters.h"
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

struct NecModel {
    std::string deck;  // the whole card deck, CM cards to EN, one card per line
    double driveVolts = 1.0;
    std::vector<FeedSource> feed;
    int segmentCount = 0;
    std::string twistWords;             // how each helix tube turns, in a builder's words
    std::string feedWords;              // which top halves join which feed terminal
    std::vector<std::string> warnings;  // where the model is at its limits

    // Where it stands over ground (none in free space), and the pattern's theta steps from
    // the zenith: to the nadir in free space, to the horizon over ground.
    std::optional<GroundPlacement> ground;
    int patternThetaCount = kPatternThetaCount;
};

// How much larger than designed each loop is built: its diameter and height scaled together
// about the feed, the tube and the segments' count unchanged (1 is as designed).
struct LoopScale {
    double small = 1.0;
    double large = 1.0;
};

struct ModelRefusal {
    std::string reason;  // one line, naming the value and why it makes no aerial
};

// Why no aerial has this centre frequency (one not above 0), or nothing: asked before anything
// that depends on the frequency (the ground's depth in wavelengths, say), so that such a value is
// refused for itself.
std::optional<std::string> FrequencyRefusal(float centreFrequencyMHz);

// The model of the aerial that ComputeHelixDesign gives for these parameters. The tube text
// must read as a positive number of millimetres. A design that makes no physical aerial for
// the model (frequency, aspect or a loop's perimeter ratio not above 0, a tube that does not
// fit the loop, is too thick for thin-wire modelling or too thin for the model's copper) is
// refused with the reason. Over ground the whole aerial is raised so that its lowest tube
// centre stands at the ground's height; a tube or a segment that would touch the ground, and a
// ground further below than GroundTooFarBelow allows at the sweep's lowest frequency, are
// refused. The segments are short enough for the sweep's highest frequency, or for
// segmentedForMHz where that is higher: a model of the centre frequency alone, segmented as a
// sweep's, is the same aerial as that sweep's. With the loops scaled, each loop's wires are the
// designed loop's scaled, so that a model's segments match the designed one's one for one; the
// loops' bottom tubes must still clear each other, the small loop's above the large loop's.
std::variant<NecModel, ModelRefusal> BuildNecModel(
    const DesignParameters& parameters, TwistSense sense, const FrequencySweep& sweep,
    const std::optional<GroundPlacement>& ground = std::nullopt, double segmentedForMHz = 0.0,
    const LoopScale& scale = {});

}  // namespace loopcalc
