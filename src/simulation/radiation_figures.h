// The figures of merit worked out from the engine's numbers: circular gains and axial ratio
// (right-hand circular as IEEE defines it, with NEC's exp(+j omega t) time convention), the
// feed impedance of several sources taken as one feed, and the standing-wave ratio.
#pragma once

#include <complex>
#include <vector>

#include "simulation/nec_model.h"
#include "simulation/nec_output.h"

namespace loopcalc {

// The gain nec2c prints where there is no field, and the floor of the circular gains here.
inline constexpr double kNoFieldDbi = -999.99;
// The axial ratio given for a linear wave (and where there is no field), where the ratio
// itself would be infinite.
inline constexpr double kLinearAxialRatioDb = 99.99;

// nec2c prints a field component's magnitude to 5 significant digits and its phase to a
// hundredth of a degree. A circular component where the other hand is strong is the difference
// of two nearly equal printed components, so below a floor, about 77 dB under the other hand,
// it is the rounding of those digits and no figure of the field.
struct CircularGain {
    double rhcpDbic = 0.0;
    double lhcpDbic = 0.0;
    double axialRatioDb = 0.0;  // 0 for a circular wave, large for a nearly linear one
    // The lowest gain the printed digits resolve here; a hand at or below it is unresolved, and
    // the axial ratio then under kUnresolvedAxialRatioDb.
    double floorDbic = kNoFieldDbi;
};

// Whether the printed digits resolve that hand's gain; where there is no field, they do.
bool Resolved(double gainDbic, const CircularGain& gain);
// The axial ratio below which a wave with an unresolved hand certainly lies: the floor is at
// most 1.4e-4 of the stronger hand's amplitude, an axial ratio of 0.0024 dB.
inline constexpr double kUnresolvedAxialRatioDb = 0.01;
// The span under the strongest field of a pattern that the printed digits resolve; below it
// a field is rounding (over a lossy ground, at the horizon, the reflection cancels the wave).
double ResolvedSpanDb();

// E_R = (E_theta + j E_phi) / sqrt 2 and E_L = (E_theta - j E_phi) / sqrt 2, each gain the
// total gain times the component's share of the power.
CircularGain CircularGainOf(const PatternPoint& point);

// Z = driveVolts / sum(coefficient x current) over the model's feed sources, the currents
// found in the frequency's input table by absolute segment number. Throws std::out_of_range
// when a feed segment is not in the table.
std::complex<double> FeedImpedance(const NecModel& model, const FrequencyOutput& output);

// Whether two pattern angles in degrees are the same direction: nec2c prints them to two
// decimals, so a theta asked for matches the printed one well within a hundredth.
bool SameAngle(double aDeg, double bDeg);

// Infinite where the reflection is total (no resistance, or a negative one).
double StandingWaveRatio(std::complex<double> impedance, double lineOhm);

// The circular gains at one theta averaged over azimuth. No axial ratio: that belongs to
// one direction's field (the two hands' amplitudes there), and the ratio of powers averaged
// over many directions describes no wave at all.
struct MeanCircularGain {
    double rhcpDbic = 0.0;
    double lhcpDbic = 0.0;
    // The weakest direction of each hand at that theta: a satellite low in the sky passes
    // through every azimuth, and a null in one of them is a dropout.
    double rhcpLowestDbic = 0.0;
    double lhcpLowestDbic = 0.0;
};

// The mean over phi of the power (not of the dB), in dBic, over the pattern points with that
// theta, and the lowest of them. Throws std::out_of_range when the pattern has no point at that
// theta.
MeanCircularGain MeanOverAzimuth(const std::vector<PatternPoint>& pattern, double thetaDeg);

}  // namespace loopcalc
