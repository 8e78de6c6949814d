// The factors' ranges over many noisy synthetic sweeps: the true factors lie within them as
// often as ranges of two standard errors, widened by the model's interpolation, promise.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <tuple>
#include <variant>

#include "design/sample_design.h"
#include "fit/fit_fixtures.h"
#include "fit/sweep_fit.h"
#include "measurement/feed_line.h"
#include "platform/engine_executor.h"
#include "platform/nec2c_engine.h"
#include "platform/processors.h"

namespace loopcalc {
namespace {

using fit_fixtures::BuiltAerial;
using fit_fixtures::MeasuredBuild;

constexpr double kCentreMHz = 137.5;

struct Truth {
    LoopScale scale;
    double inductanceH = 0.0;
    std::optional<FeedLine> line;
    double noise = 0.0;  // rms of the complex noise on the reflection coefficient
    bool swrTable = false;
};

// Aerials built with errors of each kind the other tests fit, at the feed and through coax,
// with the phase and from SWR alone, noise from 0.00003 to 0.01, each swept twice with noise of
// its own seed. Every sweep has the same points, so that the fits share their coarse grid's
// models (run once through the remembering engine).
TEST(SweepFitCoverageTest, TheTrueFactorsLieWithinTheRangesInNineLoopsOfTen) {
    const Truth truths[] = {
        {{1.02, 0.985}, 8e-9, std::nullopt, 0.003, false},
        {{0.975, 1.025}, 5e-9, FeedLine{1.5, 0.66, 50.0, 10.0}, 0.005, false},
        {{1.015, 0.99}, 12e-9, FeedLine{3.0, 0.82, 52.0, 6.0}, 0.0001, false},
        {{1.015, 0.99}, 10e-9, std::nullopt, 0.003, true},
        {{0.99, 1.01}, 3e-9, std::nullopt, 0.01, false},
        {{0.98, 1.02}, 0.0, FeedLine{3.0, 0.66, 50.0, 5.0}, 0.00003, false},
        {{1.03, 1.0}, 20e-9, std::nullopt, 0.001, true},
    };
    constexpr int kSeedsEach = 2;
    Nec2cEngine engine;
    EngineExecutor executor(engine, UsableProcessors());
    fit_fixtures::RememberingService remembering(executor);
    const FrequencySweep sweep = CentredSweep(kCentreMHz, 10.0, 121);
    const FitTarget target{SampleDesignParameters(), TwistSense::kRightHand, 50.0};
    int loops = 0;
    int within = 0;
    std::ostringstream outside;
    unsigned seed = 100;
    for (const Truth& truth : truths) {
        for (int run = 0; run < kSeedsEach; ++run) {
            const BuiltAerial built{SampleDesignParameters(),
                                    truth.scale,
                                    truth.inductanceH,
                                    truth.line,
                                    truth.noise,
                                    ++seed};
            MeasuredSweep measured = MeasuredBuild(built, sweep, engine, UsableProcessors());
            if (truth.line) {
                measured = MovedToFeed(measured, *truth.line);
            }
            if (truth.swrTable) {
                measured = fit_fixtures::AsSwrTable(measured);
            }
            const auto result =
                FitSweep(target, ReflectionsWithinBand(measured, kCentreMHz, 50.0), remembering);
            ASSERT_TRUE(std::holds_alternative<SweepFit>(result))
                << std::get<FitFailure>(result).reason;
            const SweepFit& fit = std::get<SweepFit>(result);
            for (const auto& [name, range, real] :
                 {std::tuple{"small", fit.smallRange, truth.scale.small},
                  std::tuple{"large", fit.largeRange, truth.scale.large}}) {
                ++loops;
                if (range.low <= real && real <= range.high) {
                    ++within;
                } else {
                    outside << "\n  seed " << seed << ", " << name << " loop " << real
                            << " outside " << range.low << " to " << range.high;
                }
            }
        }
    }
    EXPECT_GE(within * 10, loops * 9)
        << within << " of " << loops << " loops within their ranges:" << outside.str();
}

}  // namespace
}  // namespace loopcalc
