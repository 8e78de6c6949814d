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
    } runs[] = {{98, 0.0064, 0.024}, {269, 0.030, 0.069}, {445, 0.078, 0.169},
                {621, 0.145, 0.293}, {883, 0.349, 0.665}, {1763, 2.76, 4.48}};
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

// The program's own work and each run's start: a few milliseconds, beside nec2c's own time.
TEST(EngineTimeTest, ABatchAddsTheProgramsWorkAndEachRunsStart) {
    const double program = EstimatedBatchSeconds(98, {0, 1, 41}, std::nullopt);
    EXPECT_GT(program, 0.0005);
    EXPECT_LT(program, 0.02);
    const double oneRun = EstimatedBatchSeconds(98, {1, 1, 41}, std::nullopt) - program;
    const double start = oneRun - EstimatedNec2cSeconds(98, 41, std::nullopt);
    EXPECT_GT(start, 0.001);
    EXPECT_LT(start, 0.02);
    // Runs one at a time add up, each with its start.
    EXPECT_NEAR(EstimatedBatchSeconds(98, {13, 1, 4}, std::nullopt) - program,
                13.0 * (EstimatedBatchSeconds(98, {1, 1, 4}, std::nullopt) - program), 1e-12);
}

// Side by side, a batch takes its rounds, each as long as its largest run and a little longer
// for the runs beside it; it still ends well before the same runs one at a time.
TEST(EngineTimeTest, RunsSideBySideTakeTheirRoundsOfTheLargestRun) {
    const GroundPlacement average{2.0, *SoilNamed("average")};
    for (const auto& ground : {std::optional<GroundPlacement>{}, std::optional{average}}) {
        const double program = EstimatedBatchSeconds(445, {0, 1, 4}, ground);
        const double alone = EstimatedBatchSeconds(445, {1, 1, 4}, ground) - program;
        const double round = EstimatedBatchSeconds(445, {13, 13, 4}, ground) - program;
        EXPECT_GT(round / alone, 1.1);
        EXPECT_LT(round / alone, 1.4);
        // A fourteenth run waits for a free slot: a second round.
        EXPECT_NEAR(EstimatedBatchSeconds(445, {14, 13, 4}, ground) - program, 2.0 * round, 1e-12);
        EXPECT_NEAR(EstimatedBatchSeconds(445, {26, 13, 4}, ground) - program, 2.0 * round, 1e-12);
        EXPECT_LT(EstimatedBatchSeconds(445, {13, 13, 4}, ground),
                  EstimatedBatchSeconds(445, {13, 1, 4}, ground) / 8.0);
        // Two at once: a little slower than one each.
        const double two = EstimatedBatchSeconds(445, {2, 2, 4}, ground) - program;
        EXPECT_GT(two / alone, 1.0);
        EXPECT_LT(two / alone, 1.05);
    }
}

}  // namespace
}  // namespace loopcalc
