#include "simulation/radiation_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "simulation/nec_fixtures.h"

namespace loopcalc {
namespace {

constexpr std::complex<double> kJ{0.0, 1.0};

PatternPoint Point(double totalGainDbi, std::complex<double> eTheta, std::complex<double> ePhi,
                   double thetaDeg = 0.0, double phiDeg = 0.0) {
    return {thetaDeg, phiDeg, totalGainDbi, eTheta, ePhi};
}

double Power(double decibels) {
    return std::pow(10.0, decibels / 10.0);
}

TEST(RadiationFiguresTest, SplitsTheGainIntoItsCircularComponents) {
    // Towards the zenith theta-hat is +x and phi-hat +y: E_phi lagging E_theta by 90 degrees
    // (exp(+j omega t)) turns the field from +x to +y, right-handed about the travel.
    const double kFloor = kNoFieldDbi;
    const struct {
        const char* name;
        std::complex<double> eTheta, ePhi;
        double rhcp, lhcp, axialRatio;
    } cases[] = {
        {"right-hand", 1.0, -kJ, 5.0, kFloor, 0.0},
        {"left-hand", 1.0, kJ, kFloor, 5.0, 0.0},
        {"right-hand, any common phase", 0.3 * kJ, 0.3, 5.0, kFloor, 0.0},
        {"linear", 1.0, 0.0, 5.0 - 10 * std::log10(2.0), 5.0 - 10 * std::log10(2.0),
         kLinearAxialRatioDb},
        {"linear along phi", 0.0, 2.0 * kJ, 5.0 - 10 * std::log10(2.0), 5.0 - 10 * std::log10(2.0),
         kLinearAxialRatioDb},
        // E_R = 1.5 / sqrt 2, E_L = 0.5 / sqrt 2: shares 0.9 and 0.1, AR 2:1.
        {"elliptic right", 1.0, -0.5 * kJ, 5.0 + 10 * std::log10(0.9), 5.0 - 10.0,
         20 * std::log10(2.0)},
        {"elliptic left", 0.5, kJ, 5.0 - 10.0, 5.0 + 10 * std::log10(0.9), 20 * std::log10(2.0)},
    };
    for (const auto& item : cases) {
        const CircularGain gain = CircularGainOf(Point(5.0, item.eTheta, item.ePhi));
        EXPECT_NEAR(gain.rhcpDbic, item.rhcp, 1e-9) << item.name;
        EXPECT_NEAR(gain.lhcpDbic, item.lhcp, 1e-9) << item.name;
        EXPECT_NEAR(gain.axialRatioDb, item.axialRatio, 1e-9) << item.name;
    }
}

TEST(RadiationFiguresTest, NoFieldGivesTheNoFieldGainInBothHands) {
    const CircularGain gain = CircularGainOf(Point(kNoFieldDbi, 0.0, 0.0));
    EXPECT_EQ(gain.rhcpDbic, kNoFieldDbi);
    EXPECT_EQ(gain.lhcpDbic, kNoFieldDbi);
    EXPECT_EQ(gain.axialRatioDb, kLinearAxialRatioDb);
}

NecOutput CrossedDipoles() {
    auto result = ReadNecOutput(ReadNecFixture("crossed_dipoles.out"));
    if (const auto* problem = std::get_if<OutputProblem>(&result)) {
        ADD_FAILURE() << problem->reason;
        return {};
    }
    return std::get<NecOutput>(std::move(result));
}

TEST(RadiationFiguresTest, AgreesWithNec2cOnHandAndAxialRatio) {
    // nec2c's own columns for the fixture's rows: SENSE and minor over major axis.
    const NecOutput output = CrossedDipoles();
    ASSERT_EQ(output.frequencies.size(), 2U);
    const struct {
        std::size_t frequency, point;
        bool right;
        double minorOverMajor;
    } rows[] = {
        {0, 0, true, 0.4380},  {0, 2, false, 0.4380}, {0, 3, true, 0.4380},
        {0, 5, false, 0.4380}, {1, 0, true, 0.3382},  {1, 2, false, 0.3382},
    };
    for (const auto& row : rows) {
        const PatternPoint& point = output.frequencies[row.frequency].pattern[row.point];
        const CircularGain gain = CircularGainOf(point);
        EXPECT_EQ(gain.rhcpDbic > gain.lhcpDbic, row.right) << row.frequency << " " << row.point;
        // The field is printed to 5 digits and 0.01 degree; the ratio to 4 decimals.
        EXPECT_NEAR(gain.axialRatioDb, -20 * std::log10(row.minorOverMajor), 0.005)
            << row.frequency << " " << row.point;
        EXPECT_NEAR(Power(gain.rhcpDbic) + Power(gain.lhcpDbic), Power(point.totalGainDbi),
                    1e-9 * Power(point.totalGainDbi));
    }
}

TEST(RadiationFiguresTest, TheFeedImpedanceIsTheDriveOverTheWeightedSumOfCurrents) {
    // The fixture's x dipole alone: +V/2 on segment 1, -V/2 on segment 6, the two arms'
    // currents opposite by symmetry, so Z is twice each source's own V/I.
    const NecOutput output = CrossedDipoles();
    ASSERT_EQ(output.frequencies.size(), 2U);
    NecModel xDipole;
    xDipole.driveVolts = 1.0;
    xDipole.feed = {{2, 6, -0.5}, {1, 1, 0.5}};
    const std::complex<double> z = FeedImpedance(xDipole, output.frequencies[1]);
    EXPECT_NEAR(z.real(), 2 * 3.4614E+01, 0.01);
    EXPECT_NEAR(z.imag(), 2 * -1.2767E+01, 0.01);

    NecModel both = xDipole;
    both.driveVolts = 2.0;
    both.feed.push_back({3, 11, 0.5});
    both.feed.push_back({4, 16, -0.5});
    const FrequencyOutput& first = output.frequencies[0];
    const std::complex<double> sum = 0.5 * (first.inputs[0].amps - first.inputs[1].amps +
                                            first.inputs[2].amps - first.inputs[3].amps);
    const std::complex<double> expected = 2.0 / sum;
    EXPECT_NEAR(std::abs(FeedImpedance(both, first) - expected), 0.0, 1e-12 * std::abs(expected));
}

TEST(RadiationFiguresTest, AFeedSegmentMissingFromTheInputTableIsAnError) {
    const NecOutput output = CrossedDipoles();
    ASSERT_EQ(output.frequencies.size(), 2U);
    NecModel model;
    model.feed = {{1, 1, 0.5}, {1, 2, -0.5}};
    EXPECT_THROW(FeedImpedance(model, output.frequencies[0]), std::out_of_range);
}

TEST(RadiationFiguresTest, StandingWaveRatioAgainstTheLine) {
    const double kInfinite = std::numeric_limits<double>::infinity();
    const struct {
        std::complex<double> z;
        double line, swr;
    } cases[] = {
        {50.0, 50.0, 1.0},
        {100.0, 50.0, 2.0},
        {25.0, 50.0, 2.0},
        {{50.0, 50.0}, 50.0, (1 + 1 / std::sqrt(5.0)) / (1 - 1 / std::sqrt(5.0))},
        {{50.0, -50.0}, 50.0, (1 + 1 / std::sqrt(5.0)) / (1 - 1 / std::sqrt(5.0))},
        {75.0, 75.0, 1.0},
        {50.0, 75.0, 1.5},
        {{0.0, 30.0}, 50.0, kInfinite},
        {-10.0, 50.0, kInfinite},
    };
    for (const auto& item : cases) {
        const double swr = StandingWaveRatio(item.z, item.line);
        if (std::isinf(item.swr)) {
            EXPECT_EQ(swr, item.swr) << item.z << " on " << item.line;
        } else {
            EXPECT_NEAR(swr, item.swr, 1e-12) << item.z << " on " << item.line;
        }
    }
}

TEST(RadiationFiguresTest, TheMeanOverAzimuthAveragesPowerNotDecibels) {
    // At theta 90: one right-hand point of 0 dBi, one left-hand of 3 dBi, two without field;
    // the points at theta 0 must not count.
    const std::vector<PatternPoint> pattern{
        Point(20.0, 1.0, kJ, 0.0, 0.0),          Point(0.0, 1.0, -kJ, 90.0, 0.0),
        Point(20.0, 1.0, kJ, 0.0, 90.0),         Point(3.0, 1.0, kJ, 90.0, 90.0),
        Point(kNoFieldDbi, 0.0, 0.0, 90.0, 180), Point(kNoFieldDbi, 0.0, 0.0, 90.0, 270),
    };
    const MeanCircularGain mean = MeanOverAzimuth(pattern, 90.0);
    EXPECT_NEAR(mean.rhcpDbic, 10 * std::log10(1.0 / 4), 1e-9);
    EXPECT_NEAR(mean.lhcpDbic, 10 * std::log10(Power(3.0) / 4), 1e-9);

    const MeanCircularGain zenith = MeanOverAzimuth(pattern, 0.0);
    EXPECT_NEAR(zenith.lhcpDbic, 20.0, 1e-9);
    EXPECT_EQ(zenith.rhcpDbic, kNoFieldDbi);
}

TEST(RadiationFiguresTest, TheLowestOverAzimuthIsTheWeakestDirectionOfEachHand) {
    // At theta 80: right-hand points of 0 and 6 dBi, left-hand ones of -3 and 2 dBi.
    const std::vector<PatternPoint> pattern{
        Point(6.0, 1.0, -kJ, 80.0, 0.0),  Point(0.0, 1.0, -kJ, 80.0, 90.0),
        Point(-3.0, 1.0, kJ, 80.0, 180),  Point(2.0, 1.0, kJ, 80.0, 270),
        Point(-20.0, 1.0, -kJ, 0.0, 0.0),
    };
    const MeanCircularGain gain = MeanOverAzimuth(pattern, 80.0);
    EXPECT_NEAR(gain.rhcpLowestDbic, kNoFieldDbi, 1e-9);  // the left-hand points have none
    EXPECT_NEAR(gain.lhcpLowestDbic, kNoFieldDbi, 1e-9);
    const std::vector<PatternPoint> rightOnly(pattern.begin(), pattern.begin() + 2);
    EXPECT_NEAR(MeanOverAzimuth(rightOnly, 80.0).rhcpLowestDbic, 0.0, 1e-9);
    EXPECT_NEAR(MeanOverAzimuth(rightOnly, 80.0).rhcpDbic, 10 * std::log10((1 + Power(6.0)) / 2),
                1e-9);
}

TEST(RadiationFiguresTest, TheMeanOverAzimuthNeedsPointsAtThatTheta) {
    const std::vector<PatternPoint> pattern{Point(0.0, 1.0, -kJ, 90.0, 0.0)};
    EXPECT_THROW(MeanOverAzimuth(pattern, 60.0), std::out_of_range);
}

// A component as nec2c prints it: the magnitude to 5 significant digits, the phase to a
// hundredth of a degree.
std::complex<double> AsPrinted(std::complex<double> component) {
    const double magnitude = std::abs(component);
    const double unit = std::pow(10.0, std::floor(std::log10(magnitude)) - 4.0);
    const double phaseDeg =
        std::round(std::arg(component) * 180.0 / std::numbers::pi * 100.0) / 100.0;
    return std::polar(std::round(magnitude / unit) * unit, phaseDeg * std::numbers::pi / 180.0);
}

// A circular wave's weak hand, from the printed digits, is their rounding: it falls under the
// floor whatever the wave's phase and size, and the floor lies the resolved span under the
// strong hand (77.25 dB for a wave whose components are equal).
TEST(RadiationFiguresTest, ThePrintedDigitsResolveNothingUnderTheFloor) {
    for (const double phaseDeg : {0.0, 17.123, 45.0, 123.4567, -71.003}) {
        for (const double size : {1e-3, 0.31415, 7.7, 12345.6}) {
            const std::complex<double> eTheta = std::polar(size, phaseDeg * std::numbers::pi / 180);
            const CircularGain gain =
                CircularGainOf(Point(5.0, AsPrinted(eTheta), AsPrinted(-kJ * eTheta)));
            EXPECT_FALSE(Resolved(gain.lhcpDbic, gain)) << phaseDeg << " " << size;
            EXPECT_TRUE(Resolved(gain.rhcpDbic, gain));
            EXPECT_NEAR(gain.floorDbic, 5.0 - ResolvedSpanDb(), 0.01);
            EXPECT_LT(gain.axialRatioDb, kUnresolvedAxialRatioDb);
        }
    }
    EXPECT_NEAR(ResolvedSpanDb(), 77.25, 0.01);
}

// A weak hand 60 dB under the strong one is well above the floor; 100 dB under it is not.
TEST(RadiationFiguresTest, AWeakHandAboveTheFloorIsResolved) {
    const double weak60 = std::pow(10.0, -60.0 / 20.0);
    CircularGain gain = CircularGainOf(Point(0.0, 1.0 + weak60, -kJ * (1.0 - weak60)));
    EXPECT_TRUE(Resolved(gain.lhcpDbic, gain));
    EXPECT_NEAR(gain.lhcpDbic, -60.0, 0.01);
    const double weak100 = std::pow(10.0, -100.0 / 20.0);
    gain = CircularGainOf(Point(0.0, 1.0 + weak100, -kJ * (1.0 - weak100)));
    EXPECT_FALSE(Resolved(gain.lhcpDbic, gain));
    EXPECT_EQ(CircularGainOf(Point(kNoFieldDbi, 0.0, 0.0)).floorDbic, kNoFieldDbi);
}

}  // namespace
}  // namespace loopcalc
