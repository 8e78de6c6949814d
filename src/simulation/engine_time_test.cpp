#include "simulation/engine_time.h"

#include <gtest/gtest.h>

namespace loopcalc {
namespace {

// The runs it was calibrated on, within what the cube law can promise.
TEST(EngineTimeTest, MatchesTheLargeCalibrationRuns) {
    EXPECT_NEAR(EstimatedNec2cSeconds(1763, 3), 23.1, 0.1);
    EXPECT_NEAR(EstimatedNec2cSeconds(883, 3), 2.54, 0.6);
}

TEST(EngineTimeTest, GrowsAsTheCubeOfTheSegmentsTimesTheFrequencies) {
    EXPECT_NEAR(EstimatedNec2cSeconds(1000, 41) / EstimatedNec2cSeconds(500, 41), 8.0, 1e-9);
    EXPECT_NEAR(EstimatedNec2cSeconds(1000, 41) / EstimatedNec2cSeconds(1000, 3), 41.0 / 3.0, 1e-9);
    // The sample design's 98 segments at 41 frequencies: well under a second.
    EXPECT_LT(EstimatedNec2cSeconds(98, 41), 1.0);
    // --mean 20 at the default 41 frequencies: about five minutes, past the fixed limit.
    EXPECT_GT(EstimatedNec2cSeconds(1763, 41), 300.0);
}

// A Sommerfeld-Norton ground slows nec2c down; a perfect plane and free space do not.
TEST(EngineTimeTest, ARealGroundTakesLonger) {
    EXPECT_EQ(GroundSlowdown(std::nullopt), 1.0);
    EXPECT_EQ(GroundSlowdown(GroundPlacement{2.0, *SoilNamed("perfect")}), 1.0);
    for (const Soil& soil : SoilKinds()) {
        if (!soil.perfect) {
            EXPECT_EQ(GroundSlowdown(GroundPlacement{2.0, soil}), kSommerfeldGroundSlowdown)
                << soil.name;
        }
    }
    EXPECT_GT(kSommerfeldGroundSlowdown, 1.0);
}

}  // namespace
}  // namespace loopcalc
