/*
 * Runs the sample design through the real engine twice, without and with a series feed inductance,
 * and compares the two checks.
 */
#include "fit/as_built_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "design/sample_design.h"
#include "platform/nec2c_engine.h"
#include "platform/processors.h"

namespace loopcalc {
namespace {

constexpr double kCentreMHz = 137.5;

AsBuilt AsDesigned() {
    AsBuilt built;
    built.parameters = SampleDesignParameters();
    return built;
}

DesignCheck Checked(const AsBuilt& built, NecEngine& engine) {
    auto result =
        AsBuiltCheck(built, CentredSweep(kCentreMHz, 10.0, 41), engine, UsableProcessors());
    // The failure is recorded without stopping the test, so the caller goes on to compare a
    // default check.
    if (const auto* problem = std::get_if<CheckProblem>(&result)) {
        ADD_FAILURE() << problem->reason;
        return {};
    }
    return std::get<DesignCheck>(result);
}

// The feed inductance goes into the as-built figures; the pattern stays the model's.
TEST(AsBuiltCheckTest, TheFeedInductanceChangesTheMatchAndNotThePattern) {
    Nec2cEngine engine;
    const DesignCheck plain = Checked(AsDesigned(), engine);
    const DesignCheck leads =
        Checked({SampleDesignParameters(), TwistSense::kRightHand, 50.0, {}, 10e-9}, engine);
    // A series inductance adds 2 pi f L to the reactance: 2 pi x 137.5 MHz x 10 nH = 8.639 ohm.
    EXPECT_NEAR(leads.impedanceOhm.imag() - plain.impedanceOhm.imag(), 8.639, 0.001);
    // Exact equality holds because both runs simulate the same model.
    EXPECT_EQ(leads.zenith.axialRatioDb, plain.zenith.axialRatioDb);
    EXPECT_NE(leads.swr, plain.swr);
}

}  // namespace
}  // namespace loopcalc
