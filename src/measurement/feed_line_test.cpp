// The line equations against cases worked by hand: a quarter-wave and a half-wave line
// without loss, a lossy half-wave line, and an SWR moved through the loss alone.
#include "measurement/feed_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace loopcalc {
namespace {

using Complex = std::complex<double>;

constexpr double kSpeedOfLight = 299'792'458.0;

// A line of velocity factor 0.66 a quarter wave long at 137.5 MHz: half a wave at 275 MHz.
FeedLine QuarterWaveAt137Point5(double lossDb) {
    return {0.66 * kSpeedOfLight / 137.5e6 / 4.0, 0.66, 50.0, lossDb};
}

MeasuredSweep ImpedanceSweep(std::vector<double> frequencies, std::vector<Complex> impedances) {
    MeasuredSweep sweep;
    sweep.file = "s.s1p";
    sweep.frequencyMHz = std::move(frequencies);
    sweep.impedanceOhm = std::move(impedances);
    return sweep;
}

TEST(FeedLineTest, ALosslessQuarterWaveTurnsTheLoadIntoZcSquaredOverIt) {
    // 2500 / (25 + 10j) = 2500 (25 - 10j) / 725 = 86.2069 - 34.4828j.
    const MeasuredSweep moved =
        MovedToFeed(ImpedanceSweep({137.5, 275.0}, {Complex(25.0, 10.0), Complex(25.0, 10.0)}),
                    QuarterWaveAt137Point5(0.0));
    EXPECT_LT(std::abs(moved.impedanceOhm[0] - Complex(2500.0 / 29.0, -1000.0 / 29.0)), 1e-9);
    // Half a wave at twice the frequency: the load as measured.
    EXPECT_LT(std::abs(moved.impedanceOhm[1] - Complex(25.0, 10.0)), 1e-9);
    EXPECT_EQ(moved.frequencyMHz, (std::vector<double>{137.5, 275.0}));
}

TEST(FeedLineTest, ALossyHalfWaveRaisesTheReflectionByTwiceTheLineLoss) {
    // 10 dB/100 m at 100 MHz: alpha = 0.1 / 8.685889638 = 0.0115129255 Np/m. Half a wave at
    // 100 MHz with v = 0.66 is 0.98931511 m, so alpha l = 0.0113899111. Over a half-wave line
    // the phase turns a whole turn and Gamma_L = Gamma_in e^(2 alpha l): 100 ohm on 50 ohm is
    // Gamma_in = 1/3, Gamma_L = 0.34101375, ZL = 50 (1 + Gamma_L) / (1 - Gamma_L) = 101.748236.
    const FeedLine line{0.66 * kSpeedOfLight / 100e6 / 2.0, 0.66, 50.0, 10.0};
    const MeasuredSweep moved = MovedToFeed(ImpedanceSweep({100.0}, {Complex(100.0, 0.0)}), line);
    EXPECT_NEAR(moved.impedanceOhm[0].real(), 101.748236, 1e-6);
    EXPECT_NEAR(moved.impedanceOhm[0].imag(), 0.0, 1e-9);
}

TEST(FeedLineTest, ALossyQuarterWaveInvertsAndRaisesTheReflection) {
    // At 137.5 MHz the loss is 10 dB/100 m times sqrt(1.375): alpha = 0.0135001018 Np/m. The
    // quarter wave is 0.35975095 m, alpha l = 0.0048566744, and e^(2 gamma l) =
    // -e^(2 alpha l) = -1.0097606765. So Gamma_L = -(1/3) 1.0097606765 = -0.3365868922 and
    // ZL = 50 (1 + Gamma_L) / (1 - Gamma_L) = 24.817433 ohm.
    const MeasuredSweep moved =
        MovedToFeed(ImpedanceSweep({137.5}, {Complex(100.0, 0.0)}), QuarterWaveAt137Point5(10.0));
    EXPECT_NEAR(moved.impedanceOhm[0].real(), 24.817433, 1e-6);
    EXPECT_NEAR(moved.impedanceOhm[0].imag(), 0.0, 1e-9);
}

TEST(FeedLineTest, AMatchedLoadStaysMatchedThroughAnyLine) {
    const FeedLine line{3.0, 0.82, 75.0, 6.5};
    const MeasuredSweep moved =
        MovedToFeed(ImpedanceSweep({50.0, 137.5, 430.0}, {75.0, 75.0, 75.0}), line);
    for (const Complex z : moved.impedanceOhm) {
        EXPECT_LT(std::abs(z - 75.0), 1e-9);
    }
}

TEST(FeedLineTest, AnSwrIsMovedThroughTheLossGrowingAsTheRootOfTheFrequency) {
    // 5 dB/100 m at 100 MHz is 10 dB/100 m at 400 MHz: 1 dB over 10 m, 2 dB there and back.
    // SWR 2 is |Gamma| 1/3 at the analyser; 1/3 * 10^(2/20) = 0.4196418 at the feed, an SWR of
    // 1.4196418 / 0.5803582 = 2.4461476.
    MeasuredSweep sweep;
    sweep.kind = MeasurementKind::kSwrTable;
    sweep.frequencyMHz = {400.0};
    sweep.swr = {2.0};
    const FeedLine lossy{10.0, 0.66, 50.0, 5.0};
    EXPECT_NEAR(MovedToFeed(sweep, lossy).swr[0], 2.4461476, 1e-6);
    EXPECT_TRUE(MovedToFeed(sweep, lossy).warnings.empty());
    const FeedLine lossless{10.0, 0.66, 50.0, 0.0};
    EXPECT_EQ(MovedToFeed(sweep, lossless).swr[0], 2.0);
}

TEST(FeedLineTest, AnSwrTheLossCannotAccountForIsInfiniteAndWarned) {
    // SWR 10 is |Gamma| 0.818; 3 dB there and back makes it 1.155.
    MeasuredSweep sweep;
    sweep.file = "a.csv";
    sweep.kind = MeasurementKind::kSwrTable;
    sweep.frequencyMHz = {100.0, 100.5};
    sweep.swr = {10.0, 1.5};
    const MeasuredSweep moved = MovedToFeed(sweep, FeedLine{15.0, 0.66, 50.0, 10.0});
    EXPECT_EQ(moved.swr[0], std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isfinite(moved.swr[1]));
    ASSERT_EQ(moved.warnings.size(), 1u);
    EXPECT_EQ(moved.warnings[0],
              "a.csv: 1 SWR the cable's loss cannot account for (a reflection of 1 or more at the "
              "feed): check the cable values");
}

TEST(FeedLineTest, ReflectionAndSwr) {
    EXPECT_EQ(ReflectionOf(50.0, 50.0), Complex(0.0, 0.0));
    EXPECT_EQ(ReflectionOf(0.0, 50.0), Complex(-1.0, 0.0));
    EXPECT_NEAR(ReflectionOf(100.0, 50.0).real(), 1.0 / 3.0, 1e-15);
    EXPECT_LT(std::abs(ReflectionOf(Complex(0.0, 75.0), 75.0) - Complex(0.0, 1.0)), 1e-15);
    EXPECT_EQ(ReflectionMagnitudeOfSwr(1.0), 0.0);
    EXPECT_EQ(ReflectionMagnitudeOfSwr(3.0), 0.5);
}

}  // namespace
}  // namespace loopcalc
