#include "simulation/engine_time.h"

#include <gtest/gtest.h>

namespace loopcalc {
namespace {

// nec2c's measured seconds a frequency (see engine_time.cpp), each within 1.25x.
TEST(EngineTimeTest, MatchesTheCalibrationRuns) {
    const GroundPlacement average{2.0, *SoilNamed("average")};
    const struct {
        int segments;
        double freeSpace;
        double overGround;
    } runs[] = {{98, 0.0067, 0.023}, {269, 0.033, 0.077}, {445, 0.086, 0.177},
                {621, 0.163, 0.330}, {883, 0.360, 0.683}, {1763, 3.107, 4.477}};
    for (const auto& run : runs) {
        const double free = EstimatedNec2cSeconds(run.segments, 3, std::nullopt) / 3.0;
        const double ground = EstimatedNec2cSeconds(run.segments, 3, average) / 3.0;
        EXPECT_LT(free / run.freeSpace, 1.25) << run.segments;
        EXPECT_GT(free / run.freeSpace, 1.0 / 1.25) << run.segments;
        EXPECT_LT(ground / run.overGround, 1.25) << run.segments;
        EXPECT_GT(ground / run.overGround, 1.0 / 1.25) << run.segments;
    }
}

TEST(EngineTimeTest, GrowsWithTheFrequenciesAndFasterThanTheSquareOfTheSegments) {
    EXPECT_NEAR(EstimatedNec2cSeconds(1000, 41, std::nullopt) /
                    EstimatedNec2cSeconds(1000, 3, std::nullopt),
                41.0 / 3.0, 1e-9);
    const double doubled = EstimatedNec2cSeconds(2000, 41, std::nullopt) /
                           EstimatedNec2cSeconds(1000, 41, std::nullopt);
    EXPECT_GT(doubled, 4.0);
    EXPECT_LT(doubled, 8.0);
    // The sample design's 98 segments at 41 frequencies: well under a second.
    EXPECT_LT(EstimatedNec2cSeconds(98, 41, std::nullopt), 1.0);
}

// A Sommerfeld-Norton ground slows nec2c down; a perfect plane and free space do not.
TEST(EngineTimeTest, ARealGroundTakesLonger) {
    const double free = EstimatedNec2cSeconds(445, 41, std::nullopt);
    EXPECT_EQ(EstimatedNec2cSeconds(445, 41, GroundPlacement{2.0, *SoilNamed("perfect")}), free);
    for (const Soil& soil : SoilKinds()) {
        if (!soil.perfect) {
            EXPECT_GT(EstimatedNec2cSeconds(445, 41, GroundPlacement{2.0, soil}), 1.5 * free)
                << soil.name;
        }
    }
}

}  // namespace
}  // namespace loopcalc
