#include "simulation/radiation_figures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

namespace loopcalc {

namespace {

constexpr std::complex<double> kJ{0.0, 1.0};

constexpr double kSameAngleDeg = 1e-3;

// Half a unit of nec2c's printed digits: of the 5th significant digit of a magnitude (at most
// this share of the value) and of a phase's hundredth of a degree (in radians).
constexpr double kMagnitudeRounding = 5e-5;
constexpr double kPhaseRoundingRad = 0.005 * std::numbers::pi / 180.0;

// The most the printed digits of the two components can move a circular component's amplitude.
double RoundingAmplitude(const PatternPoint& point) {
    return (std::abs(point.eTheta) + std::abs(point.ePhi)) *
           (kMagnitudeRounding + kPhaseRoundingRad) / std::numbers::sqrt2;
}

// A power ratio in dB; no power at all is the no-field gain.
double Decibels(double powerRatio) {
    if (!(powerRatio > 0.0)) {
        return kNoFieldDbi;
    }
    return std::max(10.0 * std::log10(powerRatio), kNoFieldDbi);
}

double PowerRatio(double decibels) {
    return decibels <= kNoFieldDbi ? 0.0 : std::pow(10.0, decibels / 10.0);
}

// The total gain times a component's share of the power.
double ShareOfGain(double totalGainDbi, double share) {
    return share > 0.0 ? std::max(totalGainDbi + 10.0 * std::log10(share), kNoFieldDbi)
                       : kNoFieldDbi;
}

// AR = (|E_R| + |E_L|) / | |E_R| - |E_L| |, from the two components' powers.
double AxialRatioDb(double rightPower, double leftPower) {
    const double right = std::sqrt(rightPower);
    const double left = std::sqrt(leftPower);
    const double difference = std::abs(right - left);
    if (difference == 0.0) {
        return kLinearAxialRatioDb;
    }
    return std::min(20.0 * std::log10((right + left) / difference), kLinearAxialRatioDb);
}

}  // namespace

CircularGain CircularGainOf(const PatternPoint& point) {
    const double fieldPower = std::norm(point.eTheta) + std::norm(point.ePhi);
    if (fieldPower == 0.0 || point.totalGainDbi <= kNoFieldDbi) {
        return {kNoFieldDbi, kNoFieldDbi, kLinearAxialRatioDb, kNoFieldDbi};
    }
    const std::complex<double> right = (point.eTheta + kJ * point.ePhi) / std::numbers::sqrt2;
    const std::complex<double> left = (point.eTheta - kJ * point.ePhi) / std::numbers::sqrt2;
    const double rightPower = std::norm(right);
    const double leftPower = std::norm(left);
    const double rounding = RoundingAmplitude(point);
    return {
        ShareOfGain(point.totalGainDbi, rightPower / fieldPower),
        ShareOfGain(point.totalGainDbi, leftPower / fieldPower),
        AxialRatioDb(rightPower, leftPower),
        ShareOfGain(point.totalGainDbi, rounding * rounding / fieldPower),
    };
}

bool Resolved(double gainDbic, const CircularGain& gain) {
    // Where there is no field at all there are no digits to fall short.
    return gain.floorDbic <= kNoFieldDbi || gainDbic > gain.floorDbic;
}

double ResolvedSpanDb() {
    // Of a circular wave, whose strong hand is the components' sum over sqrt 2: 77.25 dB.
    return -20.0 * std::log10(kMagnitudeRounding + kPhaseRoundingRad);
}

std::complex<double> FeedImpedance(const NecModel& model, const FrequencyOutput& output) {
    std::complex<double> current;
    for (const FeedSource& source : model.feed) {
        const auto row =
            std::find_if(output.inputs.begin(), output.inputs.end(),
                         [&](const InputRow& input) { return input.segment == source.segment; });
        if (row == output.inputs.end()) {
            throw std::out_of_range("feed segment " + std::to_string(source.segment) +
                                    " is not in nec2c's input table");
        }
        current += source.coefficient * row->amps;
    }
    return model.driveVolts / current;
}

double StandingWaveRatio(std::complex<double> impedance, double lineOhm) {
    const double reflection = std::abs((impedance - lineOhm) / (impedance + lineOhm));
    if (!(reflection < 1.0)) {
        return std::numeric_limits<double>::infinity();
    }
    return (1.0 + reflection) / (1.0 - reflection);
}

bool SameAngle(double aDeg, double bDeg) {
    return std::abs(aDeg - bDeg) < kSameAngleDeg;
}

MeanCircularGain MeanOverAzimuth(const std::vector<PatternPoint>& pattern, double thetaDeg) {
    double rightPower = 0.0;
    double leftPower = 0.0;
    double rightLowest = std::numeric_limits<double>::infinity();
    double leftLowest = std::numeric_limits<double>::infinity();
    int points = 0;
    for (const PatternPoint& point : pattern) {
        if (!SameAngle(point.thetaDeg, thetaDeg)) {
            continue;
        }
        const CircularGain gain = CircularGainOf(point);
        rightPower += PowerRatio(gain.rhcpDbic);
        leftPower += PowerRatio(gain.lhcpDbic);
        rightLowest = std::min(rightLowest, gain.rhcpDbic);
        leftLowest = std::min(leftLowest, gain.lhcpDbic);
        ++points;
    }
    if (points == 0) {
        throw std::out_of_range("the radiation pattern has no point at theta " +
                                std::to_string(thetaDeg) + " degrees");
    }
    return {Decibels(rightPower / points), Decibels(leftPower / points), rightLowest, leftLowest};
}

}  // namespace loopcalc
