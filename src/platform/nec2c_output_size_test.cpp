/*
 * Checks the size estimate in two ways. The first test builds real models, runs nec2c on each deck
 * and compares the estimate with the bytes written, so it needs a working engine. The second feeds
 * hand-written decks to the estimator alone and pins its arithmetic exactly.
 */
#include "platform/nec2c_output_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "design/sample_design.h"
#include "platform/nec2c_engine.h"
#include "simulation/ground.h"
#include "simulation/nec_model.h"

namespace loopcalc {
namespace {

struct SizeCase {
    const char* name;
    float mean;
    // Frequencies in the sweep, not pattern points.
    int points;
    std::optional<double> groundMetres;
};

// Our models as the check and the survey build them, against what the real nec2c writes.
TEST(Nec2cOutputSizeTest, IsWithinAFewPerCentOfWhatNec2cWrites) {
    const SizeCase cases[] = {
        {"the default sweep", 1.07F, 41, std::nullopt},
        {"one frequency", 1.07F, 1, std::nullopt},
        {"a large model", 5.0F, 3, std::nullopt},
        {"over ground", 1.07F, 5, 2.0},
    };
    for (const SizeCase& item : cases) {
        DesignParameters parameters = SampleDesignParameters();
        parameters.meanPerimeterRatio = item.mean;
        std::optional<GroundPlacement> ground;
        if (item.groundMetres) {
            ground = GroundPlacement{*item.groundMetres, *SoilNamed("average")};
        }
        const auto model = BuildNecModel(parameters, TwistSense::kRightHand,
                                         CentredSweep(137.5, 10.0, item.points), ground);
        // A failed assertion here ends the whole test, so std::get below never meets the other
        // alternative.
        ASSERT_TRUE(std::holds_alternative<NecModel>(model)) << item.name;
        const std::string& deck = DeckText(std::get<NecModel>(model));
        const EngineRun run = Nec2cEngine().Run(deck);
        ASSERT_EQ(run.outcome, EngineRun::Outcome::kFinished) << item.name << run.message;
        const auto expected = static_cast<double>(ExpectedNec2cOutputBytes(deck));
        const auto written = static_cast<double>(run.output.size());
        // The ratio makes the tolerance relative: for 1,000,000 bytes written, 950,000 to
        // 1,050,000 pass. A miss still lets the later cases run.
        EXPECT_NEAR(expected / written, 1.0, 0.05) << item.name << ": " << written;
    }
}

TEST(Nec2cOutputSizeTest, CountsTheCardsThatMakeOutput) {
    // Neither card is counted, leaving the fixed 5,000 bytes plus one frequency's 2,700.
    const std::uintmax_t bare = ExpectedNec2cOutputBytes("CM nothing\nEN\n");
    // Two wires of 7 and 3 segments, 2 + 3 frequencies, 19 x 24 pattern points.
    const std::uintmax_t full = ExpectedNec2cOutputBytes(
        "GW 1 7 0 0 -0.5 0 0 0.5 0.001\nGW 2,3,0,0,0,1,0,0,0.001\nFR 0 2 0 0 140 5\n"
        "FR 0 3 0 0 150 5\nRP 0 19 24 1000 0 0 5 15\nEN\n");
    const std::uintmax_t segments = 10;
    // The fixed bytes cancel in the difference, and the last 2,700 removes the bare deck's single
    // frequency: 2,040 + 5 * 58,420 - 2,700 = 291,440.
    EXPECT_EQ(full - bare, 204 * segments + 5 * (2'700 + 100 * segments + 120 * 19 * 24) - 2'700);
    // A field that is not a whole number counts as none; no FR card is nec2c's one frequency.
    EXPECT_EQ(ExpectedNec2cOutputBytes("GW 1 x 0 0 0 0 0 1 0.001\nRP 0 19\nEN\n"), bare);
}

}  // namespace
}  // namespace loopcalc
