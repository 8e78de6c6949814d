// The figures of merit worked out from the engine's numbers: circular gains and axial ratio
// (right-hand circular as IEEE defines it, with NEC's exp(+j omega t) time convention), the
// feed impedance of several sources taken as one feed, and the standing-wave ratio.
#pragma once

#include <complex>
#include <vector>

#include "simulation/nec_model.h"
#include "simulation/nec_output.h"

namespace loopcalc {

struct CircularGain {
    double rhcpDbic = 0.0;
    double lhcpDbic = 0.0;
    double axialRatioDb = 0.0;  // 0 for a circular wave, large for a nearly linear one
};

CircularGain CircularGainOf(const PatternPoint& point);

// Z = driveVolts / sum(coefficient x current) over the model's feed sources, the currents
// found in the frequency's input table by absolute segment number.
std::complex<double> FeedImpedance(const NecModel& model, const FrequencyOutput& output);

double StandingWaveRatio(std::complex<double> impedance, double lineOhm);

// The circular gains at one theta, as the mean over phi of the power (not of the dB), in
// dBic, over the pattern points with that theta.
CircularGain MeanOverAzimuth(const std::vector<PatternPoint>& pattern, double thetaDeg);

}  // namespace loopcalc
