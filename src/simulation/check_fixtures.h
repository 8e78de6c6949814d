// Test support: engine output made by hand, with chosen feed impedances and circular fields
// at every sweep frequency, for the tests of the check and of its reports without the engine.
#pragma once

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <variant>
#include <vector>

#include "design/design_parameters.h"
#include "simulation/check_report.h"
#include "simulation/design_check.h"
#include "simulation/ground.h"
#include "simulation/nec_model.h"
#include "simulation/nec_output.h"
#include "simulation/radiation_figures.h"

namespace loopcalc {

// A model fed at one source, segment 1 of tag 1, with 1 V.
inline NecModel OneSourceModel() {
    NecModel model;
    model.driveVolts = 1.0;
    model.feed = {FeedSource{1, 1, 1.0}};
    model.segmentCount = 2;
    model.twistWords = "seen from above, going down, each helix tube turns anticlockwise";
    return model;
}

// A far field made of a right-hand and a left-hand circular part of these amplitudes, as
// E-theta and E-phi: E_R = (E_theta + j E_phi) / sqrt 2, E_L = (E_theta - j E_phi) / sqrt 2.
inline PatternPoint CircularPoint(double thetaDeg, double phiDeg, double totalDbi, double right,
                                  double left) {
    using namespace std::complex_literals;
    PatternPoint point;
    point.thetaDeg = thetaDeg;
    point.phiDeg = phiDeg;
    point.totalGainDbi = totalDbi;
    point.eTheta = (right + left) / std::numbers::sqrt2 + 0.0i;
    point.ePhi = -1.0i * (right - left) / std::numbers::sqrt2;
    return point;
}

// What one frequency of the hand-made output holds.
struct FrequencyFields {
    std::complex<double> impedanceOhm{50.0, 0.0};
    double zenithLeftOverRight = 0.0;  // amplitude ratio at the zenith; right-hand stronger
    // The total gain and the left-over-right ratio everywhere else, by theta.
    std::function<double(double thetaDeg)> totalDbi = [](double) { return 0.0; };
    std::function<double(double thetaDeg)> leftOverRight = [](double) { return 0.0; };
};

inline FrequencyOutput HandMadeFrequency(const NecModel& model, double frequencyMHz,
                                         const FrequencyFields& fields) {
    FrequencyOutput block;
    block.printedFrequencyMHz = frequencyMHz;
    const FeedSource& source = model.feed.front();
    block.inputs.push_back(InputRow{source.tag,
                                    source.segment,
                                    {model.driveVolts, 0.0},
                                    model.driveVolts / fields.impedanceOhm});
    for (int phiStep = 0; phiStep < kPatternPhiCount; ++phiStep) {
        for (int thetaStep = 0; thetaStep < kPatternThetaCount; ++thetaStep) {
            const double theta = thetaStep * kPatternThetaStepDeg;
            const double ratio =
                thetaStep == 0 ? fields.zenithLeftOverRight : fields.leftOverRight(theta);
            block.pattern.push_back(CircularPoint(theta, phiStep * kPatternPhiStepDeg,
                                                  fields.totalDbi(theta), 1.0, ratio));
        }
    }
    return block;
}

// The output for the sweep, all segments joined, each frequency's fields from `fieldsAt`.
inline NecOutput HandMadeOutput(const NecModel& model, const FrequencySweep& sweep,
                                const std::function<FrequencyFields(double)>& fieldsAt) {
    NecOutput output;
    output.segments = {SegmentEnds{1, 1, 2, 2}, SegmentEnds{2, 1, 1, 1}};
    for (int index = 0; index < sweep.points; ++index) {
        const double frequency = sweep.FrequencyMHz(index);
        output.frequencies.push_back(HandMadeFrequency(model, frequency, fieldsAt(frequency)));
    }
    return output;
}

// The real feed resistance whose reflection coefficient on a line of lineOhm is gamma.
inline double ResistanceOfReflection(double gamma, double lineOhm) {
    return lineOhm * (1.0 + gamma) / (1.0 - gamma);
}

// 11 points over 137.5 MHz +/- 10 %.
inline FrequencySweep HandMadeSweep() {
    return CentredSweep(137.5, 10.0, 11);
}

// The check of hand-made output over HandMadeSweep(); empty where the check refused it.
inline DesignCheck HandMadeCheck(const std::function<FrequencyFields(double)>& fieldsAt,
                                 TwistSense sense = TwistSense::kRightHand) {
    const NecOutput output = HandMadeOutput(OneSourceModel(), HandMadeSweep(), fieldsAt);
    auto result = CheckDesign(OneSourceModel(), HandMadeSweep(), output, sense, 50.0);
    auto* check = std::get_if<DesignCheck>(&result);
    return check != nullptr ? *check : DesignCheck{};
}

// The worked example's values with the hand-made sweep.
inline CheckSubject HandMadeSubject() {
    CheckSubject subject;
    subject.parameters.tubeSizeText = "10";
    subject.parameters.elbowAllowanceMm = 8.0F;
    subject.parameters.centreFrequencyMHz = 137.5F;
    subject.parameters.aspectRatio = 1.45F;
    subject.parameters.meanPerimeterRatio = 1.07F;
    subject.parameters.deviationPercent = 3.27F;
    subject.twistWords = OneSourceModel().twistWords;
    subject.sweep = HandMadeSweep();
    return subject;
}

// A plausible aerial: matched best and most circular a little above the centre, right-hand
// at the zenith with left-hand 25 dB below, a weaker back lobe in the other hand.
inline FrequencyFields PlausibleFields(double frequencyMHz) {
    const double offset = (frequencyMHz - 139.0) / 137.5;
    FrequencyFields fields;
    fields.impedanceOhm = {45.0 + 300.0 * offset, 400.0 * offset};
    fields.zenithLeftOverRight = std::sqrt(0.003 + 2.0 * offset * offset);
    fields.totalDbi = [](double theta) { return 4.0 - 12.0 * (theta / 180.0); };
    fields.leftOverRight = [](double theta) { return theta > 120.0 ? 3.0 : 0.2; };
    return fields;
}

// The check of hand-made output over ground: the plausible aerial's fields in the upper
// half-space alone, as nec2c gives them over ground, with no field at the horizon as over a
// lossy ground (or, over a perfect one, the field there as above it).
// `lossyHorizonDbi`: the total gain at the horizon over a lossy ground, where nec2c prints no
// field or (over sea water) the rounding of the cancellation.
inline DesignCheck HandMadeCheckOverGround(const char* soil, double heightMetres,
                                           TwistSense sense = TwistSense::kRightHand,
                                           double lossyHorizonDbi = kNoFieldDbi) {
    NecModel model = OneSourceModel();
    model.ground = GroundPlacement{heightMetres, *SoilNamed(soil)};
    model.pattern = {FullPattern(true)};
    const bool fieldAtHorizon = model.ground->soil.perfect;
    NecOutput output = HandMadeOutput(model, HandMadeSweep(), [&](double frequency) {
        FrequencyFields fields = PlausibleFields(frequency);
        fields.totalDbi = [=](double theta) {
            return theta >= 90.0 && !fieldAtHorizon ? lossyHorizonDbi
                                                    : 4.0 - 12.0 * (theta / 180.0);
        };
        return fields;
    });
    for (FrequencyOutput& block : output.frequencies) {
        std::erase_if(block.pattern,
                      [](const PatternPoint& point) { return point.thetaDeg > 90.0; });
    }
    auto result = CheckDesign(model, HandMadeSweep(), output, sense, 50.0);
    auto* check = std::get_if<DesignCheck>(&result);
    return check != nullptr ? *check : DesignCheck{};
}

}  // namespace loopcalc
