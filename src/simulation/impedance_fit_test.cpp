#include "simulation/impedance_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace loopcalc {
namespace {

constexpr double kCentreMHz = 137.5;

// Two series-resonant loops in parallel, one resonant below the centre and one above, as the
// small and the large loop of a half-turn helix are: the feed's dip lies between them.
std::complex<double> TwoLoops(double frequencyMHz) {
    const auto loop = [&](double resistance, double resonanceMHz, double reactanceSlope) {
        const double detune = frequencyMHz / resonanceMHz - resonanceMHz / frequencyMHz;
        return std::complex<double>(resistance, reactanceSlope * detune);
    };
    const std::complex<double> small = loop(95.0, 133.0, 700.0);
    const std::complex<double> large = loop(105.0, 142.5, 650.0);
    return small * large / (small + large);
}

double Reflected(std::complex<double> impedance) {
    return std::norm((impedance - 50.0) / (impedance + 50.0));
}

// The true lowest reflection, by golden section over a bracket that holds it.
std::pair<double, double> TrueLowest() {
    double low = 125.0;
    double high = 150.0;
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int step = 0; step < 200; ++step) {
        const double c = high - ratio * (high - low);
        const double d = low + ratio * (high - low);
        if (Reflected(TwoLoops(c)) < Reflected(TwoLoops(d))) {
            high = d;
        } else {
            low = c;
        }
    }
    const double at = (low + high) / 2.0;
    return {at, Reflected(TwoLoops(at))};
}

struct Sampled {
    std::vector<double> frequencies;
    std::vector<std::complex<double>> impedances;
    int lowest = 0;
};

Sampled Sample(double spanPercent, int points) {
    Sampled sampled;
    const double low = kCentreMHz * (1.0 - spanPercent / 100.0);
    const double step = 2.0 * kCentreMHz * spanPercent / 100.0 / (points - 1);
    for (int index = 0; index < points; ++index) {
        sampled.frequencies.push_back(low + index * step);
        sampled.impedances.push_back(TwoLoops(sampled.frequencies.back()));
        if (Reflected(sampled.impedances.back()) <
            Reflected(sampled.impedances[static_cast<std::size_t>(sampled.lowest)])) {
            sampled.lowest = index;
        }
    }
    return sampled;
}

// However the sweep samples the dip, from points 0.06 % to 3 % apart, the fit finds the same
// lowest reflection, the true one.
TEST(ImpedanceFitTest, TheLowestReflectionDoesNotDependOnTheSampling) {
    const auto [trueMHz, truePower] = TrueLowest();
    for (const auto& [span, points] : {std::pair{3.0, 11}, std::pair{3.0, 101}, std::pair{6.0, 21},
                                       std::pair{10.0, 41}, std::pair{15.0, 11}}) {
        SCOPED_TRACE(testing::Message() << span << " % " << points << " points");
        const Sampled sampled = Sample(span, points);
        const std::optional<ReflectionMinimum> fitted =
            FittedLowestReflection(sampled.frequencies, sampled.impedances, 50.0, sampled.lowest);
        ASSERT_TRUE(fitted.has_value());
        EXPECT_NEAR(fitted->frequencyMHz, trueMHz, 1e-5 * trueMHz);
        EXPECT_NEAR(fitted->reflectedPower, truePower, 1e-3 * truePower);
    }
}

// An impedance of lower order than the fit's (R + jX with X linear in frequency) leaves some
// of its coefficients undetermined; it is followed exactly all the same: the lowest reflection
// is where X is 0.
TEST(ImpedanceFitTest, AnImpedanceOfLowerOrderIsFollowedExactly) {
    Sampled sampled;
    for (int index = 0; index < 11; ++index) {
        const double frequency = 130.0 + index * 1.5;
        sampled.frequencies.push_back(frequency);
        sampled.impedances.emplace_back(60.0, 8.0 * (frequency - 137.9));
    }
    sampled.lowest = 5;  // 137.5
    const std::optional<ReflectionMinimum> fitted =
        FittedLowestReflection(sampled.frequencies, sampled.impedances, 50.0, sampled.lowest);
    ASSERT_TRUE(fitted.has_value());
    EXPECT_NEAR(fitted->frequencyMHz, 137.9, 1e-7);
    EXPECT_NEAR(fitted->reflectedPower, 1.0 / 121.0, 1e-9);
}

// Points more than 4 % from the lowest one are not fitted where there are six within it.
TEST(ImpedanceFitTest, PointsBeyondTheWindowDoNotMove) {
    const Sampled sampled = Sample(10.0, 101);
    const std::optional<ReflectionMinimum> clean =
        FittedLowestReflection(sampled.frequencies, sampled.impedances, 50.0, sampled.lowest);
    Sampled disturbed = sampled;
    const double lowestMHz = sampled.frequencies[static_cast<std::size_t>(sampled.lowest)];
    for (std::size_t index = 0; index < disturbed.frequencies.size(); ++index) {
        if (std::abs(disturbed.frequencies[index] - lowestMHz) > 0.041 * lowestMHz) {
            disturbed.impedances[index] = {3.0, -250.0};
        }
    }
    const std::optional<ReflectionMinimum> fitted =
        FittedLowestReflection(disturbed.frequencies, disturbed.impedances, 50.0, sampled.lowest);
    ASSERT_TRUE(clean.has_value() && fitted.has_value());
    EXPECT_EQ(fitted->frequencyMHz, clean->frequencyMHz);
    // And the points within it are: the same disturbance 2 % away moves the minimum.
    disturbed = sampled;
    disturbed.impedances[static_cast<std::size_t>(sampled.lowest + 7)] = {3.0, -250.0};
    const std::optional<ReflectionMinimum> moved =
        FittedLowestReflection(disturbed.frequencies, disturbed.impedances, 50.0, sampled.lowest);
    ASSERT_TRUE(moved.has_value());
    EXPECT_GT(std::abs(moved->frequencyMHz - clean->frequencyMHz), 1e-3);
}

TEST(ImpedanceFitTest, NoFitWithoutSixPointsOrNeighboursOnBothSides) {
    const Sampled five = Sample(10.0, 5);
    EXPECT_FALSE(FittedLowestReflection(five.frequencies, five.impedances, 50.0, 2).has_value());
    const Sampled eleven = Sample(10.0, 11);
    EXPECT_FALSE(
        FittedLowestReflection(eleven.frequencies, eleven.impedances, 50.0, 0).has_value());
    EXPECT_FALSE(
        FittedLowestReflection(eleven.frequencies, eleven.impedances, 50.0, 10).has_value());
}

}  // namespace
}  // namespace loopcalc
