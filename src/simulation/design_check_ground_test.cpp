// The check over ground: the engine's pattern stops at the horizon, and there is no nadir
// nor front-to-back to give.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "simulation/check_fixtures.h"
#include "simulation/design_check.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;

NecModel OverGroundModel() {
    NecModel model = OneSourceModel();
    model.ground = GroundPlacement{2.5, *SoilNamed("wet")};
    model.pattern = {FullPattern(true)};
    return model;
}

// The hand-made output with the pattern of the upper half-space alone, as nec2c gives it
// for the deck over ground: the gain falls by a tenth of a dB a degree from the zenith.
NecOutput UpperHalfOutput(const FrequencySweep& sweep) {
    NecOutput output = HandMadeOutput(OverGroundModel(), sweep, [](double) {
        FrequencyFields fields;
        fields.totalDbi = [](double theta) { return -theta / 10.0; };
        return fields;
    });
    for (FrequencyOutput& block : output.frequencies) {
        std::erase_if(block.pattern,
                      [](const PatternPoint& point) { return point.thetaDeg > 90.0; });
    }
    return output;
}

std::variant<DesignCheck, CheckProblem> CheckedOverGround(const NecOutput& output,
                                                          const FrequencySweep& sweep) {
    return CheckDesign(OverGroundModel(), sweep, output, TwistSense::kRightHand, 50.0);
}

TEST(DesignCheckGroundTest, TheCheckSaysWhichGroundAndHasNoNadirNorFrontToBack) {
    const FrequencySweep sweep = HandMadeSweep();
    const auto result = CheckedOverGround(UpperHalfOutput(sweep), sweep);
    ASSERT_TRUE(std::holds_alternative<DesignCheck>(result))
        << std::get<CheckProblem>(result).reason;
    const DesignCheck& check = std::get<DesignCheck>(result);
    ASSERT_TRUE(check.ground);
    EXPECT_EQ(check.ground->heightMetres, 2.5);
    EXPECT_EQ(check.ground->soil.name, "wet");
    EXPECT_TRUE(std::isnan(check.frontToBackDb));
    EXPECT_TRUE(std::isnan(check.nadir.rhcpDbic));
    EXPECT_TRUE(std::isnan(check.nadir.lhcpDbic));
    EXPECT_TRUE(std::isnan(check.nadir.axialRatioDb));
    // The figures of the upper half-space as in free space.
    EXPECT_NEAR(check.zenith.rhcpDbic, 0.0, 1e-6);
    EXPECT_NEAR(check.horizon.rhcpDbic, -9.0, 1e-6);
    for (const int elevation : kCheckElevationsDeg) {
        EXPECT_NEAR(GainsAtElevation(check, elevation).rhcpLowestDbic, -(90.0 - elevation) / 10.0,
                    1e-6)
            << elevation;
    }
    EXPECT_EQ(check.mainLobeThetaDeg, 0.0);
    EXPECT_EQ(check.sweep.size(), 11U);
}

// Over phi 0 from the zenith to the horizon, then back up over phi 180 from its horizon
// (270 degrees round) to next to the zenith.
TEST(DesignCheckGroundTest, TheElevationCutCoversTheUpperHalfPlane) {
    const FrequencySweep sweep = HandMadeSweep();
    const DesignCheck check =
        std::get<DesignCheck>(CheckedOverGround(UpperHalfOutput(sweep), sweep));
    ASSERT_EQ(check.elevationCut.size(), 19U + 18U);
    for (std::size_t index = 0; index < check.elevationCut.size(); ++index) {
        const CutPoint& point = check.elevationCut[index];
        const double round = index < 19 ? 5.0 * static_cast<double>(index)
                                        : 270.0 + 5.0 * static_cast<double>(index - 19);
        EXPECT_NEAR(point.thetaDeg, round, 1e-9) << index;
        const double theta = round <= 90.0 ? round : 360.0 - round;
        EXPECT_NEAR(point.gain.rhcpDbic, -theta / 10.0, 1e-6) << round;
    }
}

TEST(DesignCheckGroundTest, ASweepOfOnePointOverGroundGivesTheCentre) {
    const FrequencySweep one = CentredSweep(137.5, 10.0, 1);
    const auto result = CheckedOverGround(UpperHalfOutput(one), one);
    ASSERT_TRUE(std::holds_alternative<DesignCheck>(result));
    EXPECT_NEAR(std::get<DesignCheck>(result).zenith.rhcpDbic, 0.0, 1e-6);
}

// The horizon at phi 180 is part of the cut over ground: without it the output is refused.
TEST(DesignCheckGroundTest, APatternWithoutTheHorizonIsRefused) {
    const FrequencySweep sweep = HandMadeSweep();
    NecOutput output = UpperHalfOutput(sweep);
    auto& centre = output.frequencies[5].pattern;
    std::erase_if(centre, [](const PatternPoint& point) {
        return point.thetaDeg == 90.0 && point.phiDeg == 180.0;
    });
    const auto result = CheckedOverGround(output, sweep);
    ASSERT_TRUE(std::holds_alternative<CheckProblem>(result));
    EXPECT_THAT(std::get<CheckProblem>(result).reason, HasSubstr("theta 90 degrees, phi 0 or 180"));
}

// In free space the same upper half is not enough: the check needs the nadir.
TEST(DesignCheckGroundTest, InFreeSpaceTheUpperHalfAloneIsRefused) {
    const FrequencySweep sweep = HandMadeSweep();
    const auto result =
        CheckDesign(OneSourceModel(), sweep, UpperHalfOutput(sweep), TwistSense::kRightHand, 50.0);
    ASSERT_TRUE(std::holds_alternative<CheckProblem>(result));
    EXPECT_THAT(std::get<CheckProblem>(result).reason, HasSubstr("theta 95 degrees"));
}

}  // namespace
}  // namespace loopcalc
