#include "fit/as_built_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "design/sample_design.h"
#include "fit/fit_fixtures.h"
#include "fit/rebuild_values.h"
#include "fit/sweep_fit.h"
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
    if (const auto* problem = std::get_if<CheckProblem>(&result)) {
        ADD_FAILURE() << problem->reason;
        return {};
    }
    return std::get<DesignCheck>(result);
}

// An aerial built with known errors is swept and fitted; the rebuild values, built with the
// same errors, put the lowest SWR where the design has it, within 0.1 %. The aerial as built
// has it elsewhere.
TEST(AsBuiltCheckTest, TheRebuildBuiltWithTheSameErrorsLandsWhereTheDesignDoes) {
    Nec2cEngine engine;
    const fit_fixtures::BuiltAerial built{
        SampleDesignParameters(), {1.02, 0.985}, 8e-9, std::nullopt, 0.003, 7};
    const MeasuredSweep measured = fit_fixtures::MeasuredBuild(
        built, CentredSweep(kCentreMHz, 10.0, 121), engine, UsableProcessors());
    const FitTarget target{SampleDesignParameters(), TwistSense::kRightHand, 50.0,
                           UsableProcessors()};
    const auto result = FitSweep(target, ReflectionsWithinBand(measured, kCentreMHz, 50.0), engine);
    ASSERT_TRUE(std::holds_alternative<SweepFit>(result));
    const SweepFit& fit = std::get<SweepFit>(result);
    const Rebuild rebuild = RebuildFor(SampleDesignParameters(), fit.factors);

    const DesignCheck design = Checked(AsDesigned(), engine);
    const DesignCheck asBuilt = Checked(
        {SampleDesignParameters(), TwistSense::kRightHand, 50.0, built.scale, 0.0, 0.0}, engine);
    const DesignCheck rebuilt =
        Checked({rebuild.parameters, TwistSense::kRightHand, 50.0, built.scale, 0.0, 0.0}, engine);
    const double designMHz = design.lowestSwr.frequencyMHz;
    EXPECT_NEAR(rebuilt.lowestSwr.frequencyMHz, designMHz, 0.001 * designMHz);
    EXPECT_GT(std::abs(asBuilt.lowestSwr.frequencyMHz - designMHz), 0.003 * designMHz);
}

// The feed inductance goes into the as-built figures; the pattern stays the model's.
TEST(AsBuiltCheckTest, TheFeedInductanceChangesTheMatchAndNotThePattern) {
    Nec2cEngine engine;
    const DesignCheck plain = Checked(AsDesigned(), engine);
    const DesignCheck leads =
        Checked({SampleDesignParameters(), TwistSense::kRightHand, 50.0, {}, 10e-9, 0.0}, engine);
    EXPECT_NEAR(leads.impedanceOhm.imag() - plain.impedanceOhm.imag(), 8.639, 0.001);
    EXPECT_EQ(leads.zenith.axialRatioDb, plain.zenith.axialRatioDb);
    EXPECT_NE(leads.swr, plain.swr);
}

}  // namespace
}  // namespace loopcalc
