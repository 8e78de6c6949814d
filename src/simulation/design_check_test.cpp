#include "simulation/design_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <variant>

#include "simulation/check_fixtures.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;

// With 11 points over 10 % either side the steps are 2.75 MHz, from 123.75 to 151.25, and this
// frequency sits at index 5.
constexpr double kCentreMHz = 137.5;

// 11 points, 2 % apart, over 137.5 MHz +/- 10 %.
FrequencySweep Sweep() {
    return CentredSweep(kCentreMHz, 10.0, 11);
}

DesignCheck Checked(const NecOutput& output, TwistSense sense = TwistSense::kRightHand,
                    const FrequencySweep& sweep = Sweep()) {
    auto result = CheckDesign(OneSourceModel(), sweep, output, sense, 50.0);
    if (const auto* problem = std::get_if<CheckProblem>(&result)) {
        // ADD_FAILURE does not end the test: the caller goes on with an empty check, whose sweep
        // has no points. Tests that index into a list therefore assert its size first.
        ADD_FAILURE() << problem->reason;
        return {};
    }
    return std::get<DesignCheck>(result);
}

// The counterpart of Checked for output that must be refused. If the check goes through, the
// failure is recorded and the empty string returned matches none of the texts the tests look for.
std::string Refusal(const NecOutput& output, const FrequencySweep& sweep = Sweep()) {
    auto result = CheckDesign(OneSourceModel(), sweep, output, TwistSense::kRightHand, 50.0);
    if (const auto* problem = std::get_if<CheckProblem>(&result)) {
        return problem->reason;
    }
    ADD_FAILURE() << "the check went through";
    return {};
}

TEST(DesignCheckTest, ImpedanceAndSwrAtEachFrequency) {
    const NecOutput output = HandMadeOutput(OneSourceModel(), Sweep(), [](double frequency) {
        FrequencyFields fields;
        // Both parts change by 1 ohm per MHz, so a figure taken from the wrong sweep index would
        // show.
        fields.impedanceOhm = {frequency - 37.5, frequency - kCentreMHz};
        return fields;
    });
    const DesignCheck check = Checked(output);
    ASSERT_EQ(check.sweep.size(), 11U);
    EXPECT_EQ(check.centreIndex, 5);
    EXPECT_NEAR(check.centreMHz, kCentreMHz, 1e-9);
    for (const SweepFigures& point : check.sweep) {
        EXPECT_NEAR(point.impedanceOhm.real(), point.frequencyMHz - 37.5, 1e-9);
        EXPECT_NEAR(point.impedanceOhm.imag(), point.frequencyMHz - kCentreMHz, 1e-9);
    }
    // 100 + j0 on 50 ohm: SWR 2.
    EXPECT_NEAR(check.impedanceOhm.real(), 100.0, 1e-9);
    EXPECT_NEAR(check.swr, 2.0, 1e-9);
    EXPECT_NEAR(check.sweep[5].swr, 2.0, 1e-9);
}

// A feed impedance of 60 ohm in series with a reactance through 0 at 139.1 MHz, between the
// sweep points at 137.5 and 140.25: the check finds the lowest SWR there, 1.2, not at the
// nearest sweep point.
TEST(DesignCheckTest, LowestSwrIsRefinedBetweenSweepPoints) {
    const double bestMHz = 139.1;
    const NecOutput output = HandMadeOutput(OneSourceModel(), Sweep(), [&](double frequency) {
        FrequencyFields fields;
        fields.impedanceOhm = {60.0, 9.0 * (frequency - bestMHz)};
        return fields;
    });
    const DesignCheck check = Checked(output);
    EXPECT_TRUE(check.lowestSwr.refined);
    EXPECT_FALSE(check.lowestSwr.atSweepEdge);
    EXPECT_NEAR(check.lowestSwr.frequencyMHz, bestMHz, 1e-7);
    EXPECT_NEAR(check.lowestSwr.value, 1.2, 1e-9);
    EXPECT_NEAR(OffsetMHz(check, check.lowestSwr.frequencyMHz), 1.6, 1e-7);
    EXPECT_NEAR(OffsetPercent(check, check.lowestSwr.frequencyMHz), 1.6 / 1.375, 1e-7);
}

// The power ratio of the weaker hand to the stronger one at the zenith is a parabola in
// frequency with its vertex between sweep points: the check finds the vertex.
TEST(DesignCheckTest, BestAxialRatioIsRefinedBetweenSweepPoints) {
    // Between the sweep points at 132 and 134.75 MHz. The lower is the nearer, so here the
    // refinement goes upwards, by 1.2 / 2.75 of a step.
    const double bestMHz = 133.2;
    const NecOutput output = HandMadeOutput(OneSourceModel(), Sweep(), [&](double frequency) {
        const double offset = (frequency - bestMHz) / kCentreMHz;
        FrequencyFields fields;
        // Its square is the cross power ratio, a parabola in frequency. The ratio stays below 1
        // over the sweep, so the right hand is the stronger one throughout.
        fields.zenithLeftOverRight = std::sqrt(0.0004 + 3.0 * offset * offset);
        return fields;
    });
    const DesignCheck check = Checked(output);
    EXPECT_TRUE(check.bestAxialRatio.refined);
    EXPECT_NEAR(check.bestAxialRatio.frequencyMHz, bestMHz, 1e-9);
    // |E_L| / |E_R| = 0.02 at the vertex: AR = 1.02 / 0.98.
    EXPECT_NEAR(check.bestAxialRatio.value, 20.0 * std::log10(1.02 / 0.98), 1e-9);
    // The best frequency lies 4.3 MHz below the centre, and the offset must keep its sign.
    EXPECT_LT(OffsetMHz(check, check.bestAxialRatio.frequencyMHz), 0.0);
}

// Points 10 % apart are too far to place a minimum between them: below 7 points the lowest
// point stands, said to be coarse; from 7 points on the minima are refined.
TEST(DesignCheckTest, ASweepOfFewPointsKeepsItsLowestPoint) {
    const double bestMHz = 139.1;
    const auto fields = [&](double frequency) {
        const double offset = (frequency - bestMHz) / kCentreMHz;
        FrequencyFields each;
        each.impedanceOhm = {ResistanceOfReflection(std::sqrt(0.01 + 2.0 * offset * offset), 50.0),
                             0.0};
        each.zenithLeftOverRight = std::sqrt(0.0004 + 3.0 * offset * offset);
        return each;
    };
    // All odd, as an even count would be refused, and on both sides of the limit, with 7 on the
    // limit itself.
    for (const int points : {3, 5, 7, 9}) {
        const FrequencySweep sweep = CentredSweep(kCentreMHz, 10.0, points);
        const DesignCheck check =
            Checked(HandMadeOutput(OneSourceModel(), sweep, fields), TwistSense::kRightHand, sweep);
        const bool coarse = points < kFewestPointsToRefine;
        EXPECT_EQ(check.lowestSwr.coarse, coarse) << points;
        // On these curves, away from the sweep's ends, a minimum is either coarse or refined,
        // never both.
        EXPECT_EQ(check.lowestSwr.refined, !coarse) << points;
        EXPECT_EQ(check.bestAxialRatio.coarse, coarse) << points;
        EXPECT_FALSE(check.lowestSwr.atSweepEdge) << points;
        if (coarse) {
            // The neighbours of the centre are 13.75 MHz away with 3 points and 6.875 MHz with 5,
            // so the centre, 1.6 MHz from the true minimum, is the lowest point.
            EXPECT_NEAR(check.lowestSwr.frequencyMHz, kCentreMHz, 1e-9) << points;
            // The value has been turned into reflected power and back, so it equals the centre's
            // SWR only within rounding.
            EXPECT_NEAR(check.lowestSwr.value, check.swr, 1e-12) << points;
        }
    }
}

TEST(DesignCheckTest, AMinimumAtAnEndOfTheSweepStaysThereAndSaysSo) {
    const NecOutput output = HandMadeOutput(OneSourceModel(), Sweep(), [](double frequency) {
        FrequencyFields fields;
        // At the bottom, 123.75 MHz, this is 53.75 ohm, an SWR of 1.075.
        fields.impedanceOhm = {50.0 + (frequency - 120.0), 0.0};   // rising: lowest at the bottom
        fields.zenithLeftOverRight = (160.0 - frequency) / 200.0;  // falling: best at the top
        return fields;
    });
    const DesignCheck check = Checked(output);
    EXPECT_TRUE(check.lowestSwr.atSweepEdge);
    // An end point has one neighbour only, so there is no parabola to draw, however many points
    // the sweep has.
    EXPECT_FALSE(check.lowestSwr.refined);
    EXPECT_NEAR(check.lowestSwr.frequencyMHz, 123.75, 1e-9);
    EXPECT_NEAR(check.lowestSwr.value, check.sweep.front().swr, 1e-12);
    EXPECT_TRUE(check.bestAxialRatio.atSweepEdge);
    EXPECT_NEAR(check.bestAxialRatio.frequencyMHz, 151.25, 1e-9);
    EXPECT_NEAR(check.bestAxialRatio.value, check.sweep.back().zenith.axialRatioDb, 1e-9);
}

// R = 50 + slope x |f - 137.5| above 50 ohm gives SWR = R / 50, linear on each side, so the
// crossings of 2 are where R = 100.
struct BandCase {
    const char* name;
    double slopeOhmPerMHz;
    // When false, the edges and flags below are not compared.
    bool expectBand;
    double lowMHz;
    double highMHz;
    bool beyondLow;
    bool beyondHigh;
};

// gtest shows a case by its name.
void PrintTo(const BandCase& value, std::ostream* out) {
    *out << value.name;
}

// Holds no state of its own: a case reaches the test through GetParam.
class SwrBandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(SwrBandTest, TheBandBelow2IsInterpolatedOrNone) {
    const BandCase& band = GetParam();
    const NecOutput output = HandMadeOutput(OneSourceModel(), Sweep(), [&](double frequency) {
        FrequencyFields fields;
        fields.impedanceOhm = {50.0 + band.slopeOhmPerMHz * std::abs(frequency - kCentreMHz), 0.0};
        return fields;
    });
    const DesignCheck check = Checked(output);
    ASSERT_EQ(check.swrBelow2.has_value(), band.expectBand);
    if (band.expectBand) {
        // At 10 ohm per MHz the points 2.75 and 5.5 MHz off the centre have SWR 1.55 and 2.1. The
        // crossing is 0.45 / 0.55 of the way between them, 5 MHz off. Interpolation is exact here
        // because the SWR is linear between those points.
        EXPECT_NEAR(check.swrBelow2->lowMHz, band.lowMHz, 1e-9);
        EXPECT_NEAR(check.swrBelow2->highMHz, band.highMHz, 1e-9);
        EXPECT_EQ(check.swrBelow2->beyondLow, band.beyondLow);
        EXPECT_EQ(check.swrBelow2->beyondHigh, band.beyondHigh);
    }
}

// At 1 ohm per MHz the ends reach 63.75 ohm, SWR 1.275, so the band runs off the sweep on both
// sides and the sweep's own ends are given. In the narrow case only the centre is below 2, and the
// crossing lies 1 / 55 of a step away, 0.05 MHz.
INSTANTIATE_TEST_SUITE_P(Slopes, SwrBandTest,
                         ::testing::Values(BandCase{"FiveMHzEitherSide", 10.0, true, 132.5, 142.5,
                                                    false, false},
                                           BandCase{"AllOfTheSweep", 1.0, true, 123.75, 151.25,
                                                    true, true},  // all of the sweep
                                           // Matched at the centre, SWR 56 at the next points: a
                                           // narrow band between them.
                                           BandCase{"Narrow", 1000.0, true, kCentreMHz - 0.05,
                                                    kCentreMHz + 0.05, false, false}));

TEST(DesignCheckTest, NoBandWhereTheSwrIsNeverBelow2) {
    const NecOutput output = HandMadeOutput(OneSourceModel(), Sweep(), [](double) {
        FrequencyFields fields;
        // On 50 ohm this is an SWR of about 3.13 at every point.
        fields.impedanceOhm = {150.0, 30.0};
        return fields;
    });
    EXPECT_FALSE(Checked(output).swrBelow2.has_value());
}

// At the centre frequency the zenith, 30 degrees elevation (theta 60), the horizon (theta 90)
// and the nadir each come from their own direction.
FrequencyFields DirectionalFields(double) {
    FrequencyFields fields;
    fields.zenithLeftOverRight = 0.1;  // LHCP 20 dB below RHCP
    fields.totalDbi = [](double theta) {
        // Zenith, elevation 30, horizon and nadir have totals of their own, so a figure read from
        // the wrong one of them would show.
        return theta == 60.0 ? -2.0 : theta == 90.0 ? -8.0 : theta == 180.0 ? 0.0 : 3.0;
    };
    // The left hand is 20 dB the stronger at the nadir and 6 dB the weaker at the other angles;
    // the zenith has its own ratio above.
    fields.leftOverRight = [](double theta) { return theta == 180.0 ? 10.0 : 0.5; };
    return fields;
}

// The gains of a circular field of total gain G with |E_L| / |E_R| = r.
CircularGain Expected(double totalDbi, double leftOverRight) {
    // The power divides as 1 to r squared. For r = 0.5 the right hand has 0.8 of it, -0.97 dB, and
    // the left 0.2, -6.99 dB, while the axial ratio is 1.5 / 0.5, or 9.54 dB. The absolute value
    // below lets r exceed 1, as at the nadir; r must be neither 0 nor 1, where a logarithm or a
    // division has no finite result.
    const double power = 1.0 + leftOverRight * leftOverRight;
    return {totalDbi + 10.0 * std::log10(1.0 / power),
            totalDbi + 10.0 * std::log10(leftOverRight * leftOverRight / power),
            20.0 * std::log10((1.0 + leftOverRight) / std::abs(1.0 - leftOverRight))};
}

void ExpectGain(const CircularGain& actual, const CircularGain& expected) {
    EXPECT_NEAR(actual.rhcpDbic, expected.rhcpDbic, 1e-6);
    EXPECT_NEAR(actual.lhcpDbic, expected.lhcpDbic, 1e-6);
    EXPECT_NEAR(actual.axialRatioDb, expected.axialRatioDb, 1e-6);
}

// For figures averaged over azimuth, where just the two gains are compared. The mean equals the
// gain of one direction because these fields depend on theta alone.
void ExpectGain(const MeanCircularGain& actual, const CircularGain& expected) {
    EXPECT_NEAR(actual.rhcpDbic, expected.rhcpDbic, 1e-6);
    EXPECT_NEAR(actual.lhcpDbic, expected.lhcpDbic, 1e-6);
}

TEST(DesignCheckTest, CentreFiguresComeFromTheirOwnDirections) {
    const NecOutput output = HandMadeOutput(OneSourceModel(), Sweep(), DirectionalFields);
    const DesignCheck check = Checked(output);
    ExpectGain(check.zenith, Expected(3.0, 0.1));
    ExpectGain(check.elevation30, Expected(-2.0, 0.5));
    ExpectGain(check.horizon, Expected(-8.0, 0.5));
    ExpectGain(check.nadir, Expected(0.0, 10.0));
    // Front-to-back of the total gain (3 dBi up, 0 dBi down), and of the hand asked for.
    EXPECT_NEAR(check.frontToBackDb, 3.0, 1e-6);
    // The right hand has 2.96 dBic at the zenith and -20.04 at the nadir, 23.0 dB apart, although
    // the totals differ by 3 dB.
    EXPECT_NEAR(check.frontToBackCircularDb,
                Expected(3.0, 0.1).rhcpDbic - Expected(0.0, 10.0).rhcpDbic, 1e-6);
    // Other directions share the zenith's total of 3 dBi, but with a ratio of 0.5 their right hand
    // has only 2.03 dBic against 2.96, so the lobe is on the zenith alone.
    EXPECT_NEAR(check.mainLobeThetaDeg, 0.0, 1e-9);
    EXPECT_NEAR(check.mainLobeDbic, Expected(3.0, 0.1).rhcpDbic, 1e-6);
    EXPECT_TRUE(check.senseAsAsked);
    EXPECT_TRUE(check.mainLobeUp);
}

// One shape of the total gain: a peak of 6 dBi in one direction, a chosen value at the nadir and 0
// dBi elsewhere.
struct MainLobeCase {
    const char* name;
    double strongestThetaDeg;  // where the total gain peaks, 6 dB above the rest
    double nadirDbi;
    bool up;
};

class MainLobeTest : public ::testing::TestWithParam<MainLobeCase> {};

// Up means within 45 degrees of the zenith, and more gain at the zenith than at the nadir.
TEST_P(MainLobeTest, TheMainLobeIsUpOnlyNearTheZenithAndAboveTheNadir) {
    const MainLobeCase& lobe = GetParam();
    const NecOutput output = HandMadeOutput(OneSourceModel(), Sweep(), [&](double) {
        FrequencyFields fields;
        fields.totalDbi = [&](double theta) {
            // The peak is tested first, so for a lobe at 180 degrees nadirDbi is not used.
            return theta == lobe.strongestThetaDeg ? 6.0 : theta == 180.0 ? lobe.nadirDbi : 0.0;
        };
        return fields;
    });
    const DesignCheck check = Checked(output);
    EXPECT_NEAR(check.mainLobeThetaDeg, lobe.strongestThetaDeg, 1e-9);
    EXPECT_EQ(check.mainLobeUp, lobe.up);
    // The lobe's direction and the hand are separate verdicts: a lobe that points down leaves the
    // sense as asked.
    EXPECT_TRUE(check.senseAsAsked);
}

// Tilted45 sits on the limit, which still counts as up. Tilted50 has 3 dB more up than down and
// fails by its angle alone. ZenithButMoreDown is the reverse: 5 degrees is near enough, but the
// zenith's 0 dBi is below the nadir's 3.
INSTANTIATE_TEST_SUITE_P(Lobes, MainLobeTest,
                         ::testing::Values(MainLobeCase{"Zenith", 0.0, -3.0, true},
                                           MainLobeCase{"Tilted45", 45.0, -3.0, true},
                                           MainLobeCase{"Tilted50", 50.0, -3.0, false},
                                           MainLobeCase{"Horizon", 90.0, -3.0, false},
                                           MainLobeCase{"ZenithButMoreDown", 5.0, 3.0, false},
                                           MainLobeCase{"Nadir", 180.0, 6.0, false}),
                         [](const ::testing::TestParamInfo<MainLobeCase>& param) {
                             return param.param.name;
                         });

// nec2c prints -999.99 for every gain of a model that radiates nothing: not an aerial to judge.
TEST(DesignCheckTest, AnOutputWithoutRadiationIsAnEngineFailure) {
    const NecOutput output = HandMadeOutput(OneSourceModel(), Sweep(), [](double frequency) {
        FrequencyFields fields;
        // The centre and everything below it radiate, so the refusal has to come from looking at
        // each frequency, and it names the first one without radiation.
        if (frequency > kCentreMHz) {
            fields.totalDbi = [](double) { return kNoFieldDbi; };
        }
        return fields;
    });
    EXPECT_THAT(Refusal(output), HasSubstr("no radiation at 140.2500 MHz"));
}

TEST(DesignCheckTest, EachElevationComesFromItsOwnTheta) {
    const NecOutput output = HandMadeOutput(OneSourceModel(), Sweep(), [](double) {
        FrequencyFields fields;
        // Falls steadily with theta, so that mistaking an elevation for a theta would show: 5
        // degrees of elevation must give -8.5, not -0.5.
        fields.totalDbi = [](double theta) { return -theta / 10.0; };  // 90 - elevation
        return fields;
    });
    const DesignCheck check = Checked(output);
    ASSERT_EQ(check.elevations.size(), std::size(kCheckElevationsDeg));
    for (const int elevation : kCheckElevationsDeg) {
        const MeanCircularGain& gain = GainsAtElevation(check, elevation);
        const double expected = -(90.0 - elevation) / 10.0;
        EXPECT_NEAR(gain.rhcpDbic, expected, 1e-6) << elevation;
        // With the same gain at every azimuth the lowest is equal to the mean.
        EXPECT_NEAR(gain.rhcpLowestDbic, expected, 1e-6) << elevation;
    }
    // 45 degrees is not among the checked elevations, and no neighbouring one is given in its
    // place.
    EXPECT_THROW(GainsAtElevation(check, 45), std::out_of_range);
}

TEST(DesignCheckTest, ASweepOfOnePointGivesTheCentreFiguresAlone) {
    const FrequencySweep one = CentredSweep(kCentreMHz, 10.0, 1);
    const NecOutput output = HandMadeOutput(OneSourceModel(), one, DirectionalFields);
    const DesignCheck check = Checked(output, TwistSense::kRightHand, one);
    ExpectGain(check.zenith, Expected(3.0, 0.1));
    EXPECT_NEAR(check.centreMHz, kCentreMHz, 1e-12);
    // The only point is both ends of the sweep, so the lowest SWR is the centre's own, unrefined.
    EXPECT_NEAR(check.lowestSwr.value, check.swr, 1e-12);
    EXPECT_TRUE(check.lowestSwr.atSweepEdge);
    EXPECT_FALSE(check.lowestSwr.refined);
}

TEST(DesignCheckTest, AskedForLeftHandTheRightHandFieldIsTheWrongSense) {
    const NecOutput output = HandMadeOutput(OneSourceModel(), Sweep(), DirectionalFields);
    // The zenith's field is right-handed by 20 dB. The wrong hand is a verdict on the aerial, not
    // a refusal, so the figures still come back.
    const DesignCheck check = Checked(output, TwistSense::kLeftHand);
    EXPECT_FALSE(check.senseAsAsked);
    // Front-to-back in the hand asked for: left-hand at the zenith against left at the nadir;
    // the total's does not depend on the hand.
    EXPECT_NEAR(check.frontToBackCircularDb,
                Expected(3.0, 0.1).lhcpDbic - Expected(0.0, 10.0).lhcpDbic, 1e-6);
    EXPECT_NEAR(check.frontToBackDb, 3.0, 1e-6);
    // The left-hand gain is strongest at the nadir: its main lobe is not up.
    EXPECT_NEAR(check.mainLobeThetaDeg, 180.0, 1e-9);
    // The total front-to-back is still 3 dB in favour of the zenith, so it is the lobe's direction
    // that decides here.
    EXPECT_FALSE(check.mainLobeUp);
}

TEST(DesignCheckTest, TheElevationCutGoesRoundThroughPhi0And180) {
    const NecOutput output = HandMadeOutput(OneSourceModel(), Sweep(), [](double) {
        FrequencyFields fields;
        fields.totalDbi = [](double theta) { return -theta / 10.0; };
        return fields;
    });
    const DesignCheck check = Checked(output);
    // 37 directions from zenith to nadir at phi 0, then 35 from theta 175 back to 5 at phi 180:
    // neither zenith nor nadir appears twice.
    ASSERT_EQ(check.elevationCut.size(), 72U);
    for (std::size_t index = 0; index < check.elevationCut.size(); ++index) {
        const CutPoint& point = check.elevationCut[index];
        EXPECT_NEAR(point.thetaDeg, 5.0 * static_cast<double>(index), 1e-9);
        // 190 degrees round is theta 170 at phi 180.
        const double theta = point.thetaDeg <= 180.0 ? point.thetaDeg : 360.0 - point.thetaDeg;
        EXPECT_NEAR(point.gain.rhcpDbic, -theta / 10.0, 1e-6) << point.thetaDeg;
    }
}

TEST(DesignCheckTest, AFreeSegmentEndIsRefusedNamingTheSegment) {
    NecOutput output = HandMadeOutput(OneSourceModel(), Sweep(), DirectionalFields);
    // Segment 3 of tag 2, with 0 for end 1, joined to nothing, and its other end joined.
    output.segments.push_back(SegmentEnds{3, 2, 0, 1});
    const std::string reason = Refusal(output);
    EXPECT_THAT(reason, HasSubstr("joined to nothing"));
    EXPECT_THAT(reason, HasSubstr("segment 3 of tag 2 at end 1"));
}

TEST(DesignCheckTest, OutputThatDoesNotMatchTheSweepIsRefused) {
    // Each case below spoils one thing in a fresh copy of this output, so the refusal can be put
    // down to that alone.
    const NecOutput good = HandMadeOutput(OneSourceModel(), Sweep(), DirectionalFields);

    NecOutput shortOutput = good;
    shortOutput.frequencies.pop_back();
    EXPECT_THAT(Refusal(shortOutput), HasSubstr("10 frequencies, the sweep 11"));

    NecOutput shifted = good;
    // Index 3 is 132 MHz, where the tolerance is 0.0132 MHz; a shift of 0.1 is well past it.
    shifted.frequencies[3].printedFrequencyMHz += 0.1;
    EXPECT_THAT(Refusal(shifted), HasSubstr("is not the sweep's"));

    NecOutput noFeed = good;
    noFeed.frequencies[2].inputs.front().segment = 7;
    EXPECT_THAT(Refusal(noFeed), HasSubstr("no input row for the feed segment 1"));

    NecOutput noZenith = good;
    // The first pattern point is the zenith. Index 4 is not the centre, which shows that the
    // zenith is required at the other frequencies as well.
    noZenith.frequencies[4].pattern.front().thetaDeg = 2.5;
    EXPECT_THAT(Refusal(noZenith), HasSubstr("no zenith pattern point"));

    NecOutput noCut = good;
    // Spoils the centre's pattern, index 5, because the complete cut is looked for at that
    // frequency only. Moving phi by one degree is enough for the direction to count as absent.
    for (PatternPoint& point : noCut.frequencies[5].pattern) {
        if (point.phiDeg == 180.0 && point.thetaDeg == 45.0) {
            point.phiDeg = 181.0;
        }
    }
    EXPECT_THAT(Refusal(noCut), HasSubstr("theta 45"));
}

TEST(DesignCheckTest, ASweepWithoutACentrePointIsRefused) {
    const FrequencySweep even = CentredSweep(kCentreMHz, 10.0, 10);
    // Made for the same even sweep, so counts and frequencies agree and only the lack of a middle
    // point is left to refuse.
    const NecOutput output = HandMadeOutput(OneSourceModel(), even, DirectionalFields);
    EXPECT_THAT(Refusal(output, even), HasSubstr("odd number"));
}

TEST(DesignCheckTest, TheCrossPowerRatioIsTheWeakerHandsPowerOverTheStrongers) {
    EXPECT_DOUBLE_EQ(CrossPowerRatio(0.0), 0.0);  // circular: no power in the other hand
    // A field ratio of 3: (3 - 1) / (3 + 1) = 0.5 of the field, a quarter of the power.
    EXPECT_NEAR(CrossPowerRatio(20.0 * std::log10(3.0)), 0.25, 1e-12);
    EXPECT_LT(CrossPowerRatio(1.0), CrossPowerRatio(3.0));
    // 40 dB is a field ratio of 100, which gives (99 / 101) squared, about 0.961: close to 1 but
    // still below it.
    EXPECT_LT(CrossPowerRatio(40.0), 1.0);
    EXPECT_EQ(CrossPowerRatio(std::numeric_limits<double>::infinity()), 1.0);
    EXPECT_EQ(CrossPowerRatio(std::numeric_limits<double>::quiet_NaN()), 1.0);
}

// A series inductance at the feed: 10 nH is +8.64 ohm at 137.5 MHz. An aerial resonant at
// 50 ohm on every frequency is no longer matched, the less so the higher the frequency.
TEST(DesignCheckTest, AFeedInductanceAddsItsReactanceToEveryImpedance) {
    const NecOutput output =
        HandMadeOutput(OneSourceModel(), Sweep(), [](double) { return FrequencyFields{}; });
    auto result =
        CheckDesign(OneSourceModel(), Sweep(), output, TwistSense::kRightHand, 50.0, 10e-9);
    ASSERT_TRUE(std::holds_alternative<DesignCheck>(result));
    const DesignCheck& check = std::get<DesignCheck>(result);
    EXPECT_NEAR(check.impedanceOhm.imag(), 8.639, 0.001);
    EXPECT_NEAR(check.impedanceOhm.real(), 50.0, 1e-9);
    for (const SweepFigures& point : check.sweep) {
        // The factor 1e-2 is 1e6 for MHz times the 10e-9 henries.
        const double reactance = 2.0 * 3.141592653589793 * point.frequencyMHz * 1e-2;
        EXPECT_NEAR(point.impedanceOhm.imag(), reactance, 1e-9) << point.frequencyMHz;
        // Gamma is (Z - 50) / (Z + 50); with Z = 50 + jX that leaves jX over 100 + jX.
        const double gamma =
            std::abs(std::complex<double>(0.0, reactance) / std::complex<double>(100.0, reactance));
        EXPECT_NEAR(point.swr, (1.0 + gamma) / (1.0 - gamma), 1e-9);
    }
    // The reactance grows with frequency, so the best match moves to the bottom of the sweep.
    EXPECT_NEAR(check.lowestSwr.frequencyMHz, Sweep().lowMHz, 1e-9);
    EXPECT_TRUE(check.lowestSwr.atSweepEdge);
    // Without inductance the impedance must come back exactly, hence no tolerance.
    EXPECT_EQ(WithFeedInductance({50.0, 1.0}, 100.0, 0.0), std::complex<double>(50.0, 1.0));
}

}  // namespace
}  // namespace loopcalc
