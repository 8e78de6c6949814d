/*
 * Checks the band's edges, the count of points inside and the exact wording of each refusal, using
 * sweeps around a 137.5 MHz centre. The sweeps hold a file name and frequencies but no impedances,
 * since the band code reads nothing else.
 */
#include "measurement/measurement_band.h"

#include <gtest/gtest.h>

namespace loopcalc {
namespace {

MeasuredSweep SweepAt(std::vector<double> frequencies) {
    MeasuredSweep sweep;
    sweep.file = "s.s1p";
    sweep.frequencyMHz = std::move(frequencies);
    return sweep;
}

TEST(MeasurementBandTest, TheBandIsTheCentreFrequencyPlusOrMinus15Percent) {
    // 137.5 MHz +/-15 %: 116.875 to 158.125 MHz.
    const MeasuredSweep sweep =
        SweepAt({100.0, 116.87, 116.88, 137.5, 140.0, 158.12, 158.13, 200.0});
    // 116.88, 137.5, 140 and 158.12 count, just the least number the fit takes, so there is no
    // problem to report.
    EXPECT_EQ(PointsWithinBand(sweep, 137.5), 4u);
    EXPECT_EQ(MeasurementBandProblem(sweep, 137.5), "");
    EXPECT_FALSE(WithinMeasurementBand(116.87, 137.5));
    EXPECT_TRUE(WithinMeasurementBand(158.12, 137.5));
}

TEST(MeasurementBandTest, ASweepBesideTheBandIsNamedWithTheBandAndWhatItCovers) {
    // The inner two points miss the edges by 0.005 MHz each.
    const MeasuredSweep sweep = SweepAt({100.0, 116.87, 158.13, 200.0});
    EXPECT_EQ(PointsWithinBand(sweep, 137.5), 0u);
    EXPECT_EQ(MeasurementBandProblem(sweep, 137.5),
              "s.s1p: no point lies within 116.875-158.125 MHz, 137.5 MHz +/-15 %: the sweep "
              "covers 100-200 MHz");
}

// The model's interpolation takes 4 points: fewer within the band are a refusal of the file.
TEST(MeasurementBandTest, FewerThanFourPointsWithinTheBandAreRefused) {
    const MeasuredSweep sweep = SweepAt({100.0, 120.0, 137.5, 150.0, 200.0});
    // 120, 137.5 and 150 lie inside.
    EXPECT_EQ(PointsWithinBand(sweep, 137.5), 3u);
    EXPECT_EQ(MeasurementBandProblem(sweep, 137.5),
              "s.s1p: 3 points lie within 116.875-158.125 MHz, 137.5 MHz +/-15 %: the sweep "
              "covers 100-200 MHz; the fit needs at least 4");
    // A single point switches the message to the singular.
    const MeasuredSweep one = SweepAt({100.0, 137.5, 200.0});
    EXPECT_EQ(MeasurementBandProblem(one, 137.5),
              "s.s1p: 1 point lies within 116.875-158.125 MHz, 137.5 MHz +/-15 %: the sweep "
              "covers 100-200 MHz; the fit needs at least 4");
}

}  // namespace
}  // namespace loopcalc
