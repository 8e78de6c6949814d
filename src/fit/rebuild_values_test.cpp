#include "fit/rebuild_values.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <variant>

#include "console/statement.h"
#include "design/helix_design.h"
#include "design/sample_design.h"
#include "simulation/frequency_tuning.h"

namespace loopcalc {
namespace {

// The check's default sweep of the sample design.
FrequencySweep CheckSweep() {
    return CentredSweep(137.5, 10.0, 41);
}

TEST(RebuildValuesTest, EachLoopChangesByItsShareOfEveryDesignedLength) {
    DirectRunner runner;
    const HelixDesign design = ComputeHelixDesign(SampleDesignParameters(), runner);
    // The factors lie on either side of 1, so the small loop must come out shorter and the large
    // one longer.
    const LoopChanges changes = ChangesFor(SampleDesignParameters(), {1.02, 0.99});
    // 2 % too large: 2 % of the perimeter off, shared over the tubes as their lengths.
    EXPECT_NEAR(changes.small.totalMm, -0.02 * static_cast<double>(design.smallLoop.perimeterMm),
                1e-3);
    EXPECT_NEAR(changes.small.eachHelixTubeMm,
                -0.02 * static_cast<double>(design.smallLoop.helixLengthMm), 1e-9);
    // 359.59848 mm is the small loop's designed diameter, so the bottom tube loses about 7.19 mm
    // and each top half, below, half of that.
    EXPECT_NEAR(changes.small.bottomTubeMm, -0.02 * 359.59848, 1e-4);
    EXPECT_NEAR(changes.small.eachTopHalfMm, -0.01 * 359.59848, 1e-4);
    EXPECT_NEAR(changes.large.totalMm, 0.01 * static_cast<double>(design.largeLoop.perimeterMm),
                1e-3);
    EXPECT_GT(changes.large.bottomTubeMm, 0.0);
}

// Built with the same errors, the rebuild's loops have the design's ratios.
TEST(RebuildValuesTest, TheRebuildsLoopsTimesTheFactorsAreTheDesigns) {
    for (const LoopScale& factors :
         {LoopScale{1.02, 0.985}, LoopScale{1.02, 1.02}, LoopScale{1.0, 1.0}}) {
        const Rebuild rebuild =
            RebuildFor(SampleDesignParameters(), factors, {TwistSense::kRightHand, CheckSweep()});
        const auto mean = static_cast<double>(rebuild.parameters.meanPerimeterRatio);
        const auto deviation = static_cast<double>(rebuild.parameters.deviationPercent) / 100.0;
        // Within the typed values' last decimals.
        EXPECT_NEAR(mean * (1.0 - deviation) * factors.small, 1.07 * (1.0 - 0.0327), 1e-4);
        EXPECT_NEAR(mean * (1.0 + deviation) * factors.large, 1.07 * (1.0 + 0.0327), 1e-4);
        EXPECT_EQ(rebuild.parameters.tubeSizeText, "10");
        EXPECT_EQ(rebuild.parameters.aspectRatio, 1.45F);
        EXPECT_TRUE(rebuild.buildable);
        EXPECT_EQ(rebuild.exactRefusal, "");
    }
    const Rebuild same =
        RebuildFor(SampleDesignParameters(), {1.0, 1.0}, {TwistSense::kRightHand, CheckSweep()});
    EXPECT_EQ(same.sheetCommand,
              "loopcalc sheet --tube 10 --allowance 8 --frequency 137.5 --aspect 1.45 --mean 1.07 "
              "--deviation 3.27");
    // 2 % too large overall: every ratio 2 % less, the deviation kept.
    const Rebuild smaller =
        RebuildFor(SampleDesignParameters(), {1.02, 1.02}, {TwistSense::kRightHand, CheckSweep()});
    EXPECT_EQ(smaller.sheetCommand,
              "loopcalc sheet --tube 10 --allowance 8 --frequency 137.5 --aspect 1.45 --mean 1.049 "
              "--deviation 3.27");
}

// A small loop built 2.5 % small and a large one 2.5 % large: the exact rebuild has a
// deviation of 0.77 %, whose bottom tubes would touch. The nearest the model takes keeps the
// mean ratio with the least deviation that clears, and says how far each loop then comes out.
TEST(RebuildValuesTest, ARebuildTheModelRefusesGivesTheNearestThatCanBeBuilt) {
    const LoopScale factors{0.975, 1.025};
    const Rebuild rebuild =
        RebuildFor(SampleDesignParameters(), factors, {TwistSense::kRightHand, CheckSweep()});
    EXPECT_TRUE(rebuild.buildable);
    EXPECT_THAT(rebuild.exactRefusal, ::testing::HasSubstr("would touch"));
    const auto mean = static_cast<double>(rebuild.parameters.meanPerimeterRatio);
    const auto deviation = static_cast<double>(rebuild.parameters.deviationPercent);
    EXPECT_NEAR(mean, 1.07 * (0.9673 / 0.975 + 1.0327 / 1.025) / 2.0, 1e-4);
    // The model takes it, and not the deviation a step nearer the exact one.
    EXPECT_TRUE(std::holds_alternative<NecModel>(
        BuildNecModel(rebuild.parameters, TwistSense::kRightHand, CheckSweep())));
    DesignParameters nearer = rebuild.parameters;
    nearer.deviationPercent = static_cast<float>(deviation - 0.01);
    EXPECT_TRUE(std::holds_alternative<ModelRefusal>(
        BuildNecModel(nearer, TwistSense::kRightHand, CheckSweep())));
    EXPECT_GT(deviation, 0.77);
    // Built with the same errors its small loop comes out small, its large loop large.
    EXPECT_NEAR(rebuild.outcome.small,
                mean * (1.0 - deviation / 100.0) * factors.small / (1.07 * (1.0 - 0.0327)), 1e-6);
    EXPECT_LT(rebuild.outcome.small, 1.0);
    EXPECT_GT(rebuild.outcome.large, 1.0);
    EXPECT_EQ(rebuild.sheetCommand, SheetCommandLine(rebuild.parameters));
}

// A tube too thick for any loop of this mean ratio: no deviation helps.
TEST(RebuildValuesTest, WhereNoDeviationCanBeBuiltThereIsNoRebuild) {
    DesignParameters parameters = SampleDesignParameters();
    parameters.tubeSizeText = "90";
    const Rebuild rebuild =
        RebuildFor(parameters, {1.0, 1.0}, {TwistSense::kRightHand, CheckSweep()});
    EXPECT_FALSE(rebuild.buildable);
    EXPECT_NE(rebuild.exactRefusal, "");
}

TEST(RebuildValuesTest, TheFactorsInWords) {
    EXPECT_EQ(FactorWords({1.012, 0.996}),
              "the small loop behaves 1.2 % larger than designed, the large loop 0.4 % smaller");
    EXPECT_EQ(FactorWords({1.0004, 0.97}),
              "the small loop behaves as designed, the large loop 3.0 % smaller than designed");
    EXPECT_EQ(FactorWords({0.98, 1.0}),
              "the small loop behaves 2.0 % smaller than designed, the large loop as designed");
    EXPECT_EQ(OutcomeWords({0.996, 1.004}),
              "its small loop comes out 0.4 % smaller than the design asked for, its large loop "
              "0.4 % larger");
}

}  // namespace
}  // namespace loopcalc
