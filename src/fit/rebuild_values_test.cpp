/*
 * Checks the advice drawn from loop factors against the sample design: the changes of length, the
 * rebuild's ratios and command line, and the wording. The expected lengths come from computing the
 * same design directly, and the rebuild is checked by multiplying the factors back in.
 */
#include "fit/rebuild_values.h"

#include <gtest/gtest.h>

#include "console/statement.h"
#include "design/helix_design.h"
#include "design/sample_design.h"

namespace loopcalc {
namespace {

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
    // Errors in opposite directions both ways round, equal errors, and none.
    for (const LoopScale& factors : {LoopScale{1.02, 0.985}, LoopScale{0.975, 1.025},
                                     LoopScale{1.02, 1.02}, LoopScale{1.0, 1.0}}) {
        const Rebuild rebuild = RebuildFor(SampleDesignParameters(), factors);
        const auto mean = static_cast<double>(rebuild.parameters.meanPerimeterRatio);
        const auto deviation = static_cast<double>(rebuild.parameters.deviationPercent) / 100.0;
        // Within the typed values' last decimals.
        EXPECT_NEAR(mean * (1.0 - deviation) * factors.small, 1.07 * (1.0 - 0.0327), 1e-4);
        EXPECT_NEAR(mean * (1.0 + deviation) * factors.large, 1.07 * (1.0 + 0.0327), 1e-4);
        // The tube and the aspect ratio must pass through untouched, as only the mean and the
        // deviation are solved for.
        EXPECT_EQ(rebuild.parameters.tubeSizeText, "10");
        EXPECT_EQ(rebuild.parameters.aspectRatio, 1.45F);
    }
    // Factors of 1 must give back the design's own typed values, with no rounding drift in the
    // command.
    const Rebuild same = RebuildFor(SampleDesignParameters(), {1.0, 1.0});
    EXPECT_EQ(same.sheetCommand,
              "loopcalc sheet --tube 10 --allowance 8 --frequency 137.5 --aspect 1.45 --mean 1.07 "
              "--deviation 3.27");
    // 2 % too large overall: every ratio 2 % less, the deviation kept.
    const Rebuild smaller = RebuildFor(SampleDesignParameters(), {1.02, 1.02});
    EXPECT_EQ(smaller.sheetCommand,
              "loopcalc sheet --tube 10 --allowance 8 --frequency 137.5 --aspect 1.45 --mean 1.049 "
              "--deviation 3.27");
}

TEST(RebuildValuesTest, TheFactorsInWords) {
    EXPECT_EQ(FactorWords({1.012, 0.996}),
              "the small loop behaves 1.2 % larger than designed, the large loop 0.4 % smaller");
    EXPECT_EQ(FactorWords({1.0004, 0.97}),
              "the small loop behaves as designed, the large loop 3.0 % smaller than designed");
    EXPECT_EQ(FactorWords({0.98, 1.0}),
              "the small loop behaves 2.0 % smaller than designed, the large loop as designed");
}

}  // namespace
}  // namespace loopcalc
