/*
 * Takes a length of coax out of a measured sweep, so that its values stand at the feed instead of
 * the analyser. Impedances go through the line equation solved for the load; SWRs, having no
 * phase, only have their reflection magnitude enlarged. Both work on a copy, from the same complex
 * electrical length at each frequency.
 */
#include "measurement/feed_line.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "measurement/measurement_text.h"

namespace loopcalc {

namespace {

constexpr double kSpeedOfLight = 299'792'458.0;  // m/s
// dB in a neper: 20 / ln 10.
constexpr double kDecibelsPerNeper = 20.0 / std::numbers::ln10;

// The line's propagation constant times its length, alpha l + j beta l, at one frequency.
std::complex<double> ElectricalLength(const FeedLine& line, double frequencyMHz) {
    const double beta =
        2.0 * std::numbers::pi * frequencyMHz * 1e6 / (line.velocityFactor * kSpeedOfLight);
    // Scaled to the frequency, then per metre, then in nepers: 5 dB at 400 MHz gives 5 * 2 / 100 /
    // 8.686 = 0.0115 Np/m.
    const double alpha =
        line.lossDbPer100mAt100MHz * std::sqrt(frequencyMHz / 100.0) / 100.0 / kDecibelsPerNeper;
    return {alpha * line.metres, beta * line.metres};
}

}  // namespace

std::complex<double> ReflectionOf(std::complex<double> z, double z0) {
    return (z - z0) / (z + z0);
}

double ReflectionMagnitudeOfSwr(double swr) {
    return (swr - 1.0) / (swr + 1.0);
}

MeasuredSweep MovedToFeed(const MeasuredSweep& sweep, const FeedLine& line) {
    MeasuredSweep moved = sweep;
    const double zc = line.impedanceOhm;
    for (std::size_t index = 0; index < moved.impedanceOhm.size(); ++index) {
        const std::complex<double> t = std::tanh(ElectricalLength(line, moved.frequencyMHz[index]));
        const std::complex<double> zin = moved.impedanceOhm[index];
        // The minus signs carry the impedance towards the load; plus signs would add the line a
        // second time.
        moved.impedanceOhm[index] = zc * (zin - zc * t) / (zc - zin * t);
    }
    // Without the phase only the loss can be taken off: the reflection grows by e^(2 alpha l).
    std::size_t beyondOne = 0;
    for (std::size_t index = 0; index < moved.swr.size(); ++index) {
        const double loss = ElectricalLength(line, moved.frequencyMHz[index]).real();
        const double magnitude = ReflectionMagnitudeOfSwr(moved.swr[index]) * std::exp(2.0 * loss);
        // At 1 the SWR formula below would divide by zero, and above 1 it would give a negative
        // SWR.
        if (magnitude >= 1.0) {
            ++beyondOne;
            moved.swr[index] = std::numeric_limits<double>::infinity();
        } else if (loss > 0.0) {
            // Skipped for a lossless line, so that its SWR stays exactly as read, without rounding
            // from the conversion there and back.
            moved.swr[index] = (1.0 + magnitude) / (1.0 - magnitude);
        }
    }
    if (beyondOne > 0) {
        moved.warnings.push_back(ProblemInFile(
            moved.file, std::to_string(beyondOne) + (beyondOne == 1 ? " SWR" : " SWRs") +
                            " the cable's loss cannot account for (a reflection of 1 or more "
                            "at the feed): check the cable values"));
    }
    return moved;
}

}  // namespace loopcalc
