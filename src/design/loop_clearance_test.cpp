#include "design/loop_clearance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "design/sample_design.h"

namespace loopcalc {
namespace {

HelixDesign DesignOf(const DesignParameters& parameters) {
    DirectRunner runner;
    return ComputeHelixDesign(parameters, runner);
}

// The sample's bottom tubes are 35.3 mm apart between centres: clear of 10 mm tube and of a
// 30 mm jacket, not of a 36 mm one; loops scaled so that the small one hangs lower have
// changed places.
TEST(LoopClearanceTest, TheBottomTubesClearTheConductorsOutsideInTheDesignsOrder) {
    const HelixDesign design = DesignOf(SampleDesignParameters());
    const double gap = static_cast<double>(design.largeLoop.heightMm - design.smallLoop.heightMm);
    const BottomClearance bare = BottomTubesClearance(design, 10.0, {});
    EXPECT_DOUBLE_EQ(bare.gapMm, gap);
    EXPECT_DOUBLE_EQ(bare.outsideMm, 10.0);
    EXPECT_TRUE(bare.clear);
    EXPECT_TRUE(BottomTubesClearance(design, 10.0, {.insulationMm = 30.0}).clear);
    const BottomClearance jacket = BottomTubesClearance(design, 10.0, {.insulationMm = 36.0});
    EXPECT_DOUBLE_EQ(jacket.outsideMm, 36.0);
    EXPECT_FALSE(jacket.clear);
    EXPECT_FALSE(BottomTubesClearance(design, 10.0, {}, {1.2, 1.0}).clear);
    EXPECT_TRUE(BottomTubesClearance(design, 10.0, {}, {0.98, 1.02}).clear);
}

// The touching deviation is where the rule itself changes: at it the tubes touch, at the
// next deviation single precision holds they clear; a jacket moves it up in proportion.
TEST(LoopClearanceTest, TheTouchingDeviationIsWhereTheRuleChanges) {
    const DesignParameters values = SampleDesignParameters();
    for (const AerialBuild& build : {AerialBuild{}, AerialBuild{.insulationMm = 15.0}}) {
        const double touching = TouchingDeviationPercent(values, 1.07, 1.45, build);
        const auto at = static_cast<float>(touching);
        const float past = std::nextafter(at, std::numeric_limits<float>::infinity());
        DesignParameters parameters = values;
        parameters.deviationPercent = at;
        EXPECT_FALSE(BottomTubesClearance(DesignOf(parameters), 10.0, build).clear);
        parameters.deviationPercent = past;
        EXPECT_TRUE(BottomTubesClearance(DesignOf(parameters), 10.0, build).clear);
    }
    EXPECT_NEAR(TouchingDeviationPercent(values, 1.07, 1.45, {.insulationMm = 15.0}) /
                    TouchingDeviationPercent(values, 1.07, 1.45, {}),
                1.5, 0.001);
}

}  // namespace
}  // namespace loopcalc
