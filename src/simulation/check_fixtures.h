// Test support: engine output made by hand, with chosen feed impedances and circular fields
// at every sweep frequency, for the tests of the check and of its reports without the engine.
#pragma once

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>

#include "simulation/design_check.h"
#include "simulation/nec_model.h"
#include "simulation/nec_output.h"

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

}  // namespace loopcalc
