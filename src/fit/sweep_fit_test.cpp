#include "fit/sweep_fit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "design/sample_design.h"
#include "fit/as_built_check.h"
#include "fit/fit_fixtures.h"
#include "fit/rebuild_values.h"
#include "measurement/feed_line.h"
#include "platform/engine_executor.h"
#include "platform/nec2c_engine.h"
#include "platform/processors.h"

namespace loopcalc {
namespace {

using fit_fixtures::BuiltAerial;
using fit_fixtures::MeasuredBuild;

constexpr double kCentreMHz = 137.5;
constexpr double kNoise = 0.003;

// The check's default sweep.
FrequencySweep CheckSweep() {
    return CentredSweep(kCentreMHz, 10.0, 41);
}

std::variant<SweepFit, FitFailure> Fitted(const MeasuredSweep& measured, NecEngine& engine,
                                          int modelPoints = kFitModelPoints) {
    const FitTarget target{SampleDesignParameters(), TwistSense::kRightHand, 50.0, modelPoints};
    EngineExecutor executor(engine, UsableProcessors());
    return FitSweep(target, ReflectionsWithinBand(measured, kCentreMHz, 50.0), executor);
}

struct FitCase {
    const char* name;
    BuiltAerial built;
    bool swrTable = false;
    bool exactRebuild = true;  // false: the exact rebuild's loops would touch
};

void PrintTo(const FitCase& fitCase, std::ostream* out) {
    *out << fitCase.name;
}

class SyntheticSweepFitTest : public ::testing::TestWithParam<FitCase> {};

// The analyser's sweep of an aerial built with known errors, 121 points over +/-10 %, through
// the coax (moved back to the feed as the command does): the fit finds both loops' factors
// within 0.002 and the feed inductance within a nanohenry, and the model explains the sweep.
TEST_P(SyntheticSweepFitTest, FindsEachLoopsFactorAndTheFeedInductance) {
    const FitCase& fitCase = GetParam();
    const BuiltAerial& built = fitCase.built;
    Nec2cEngine engine;
    MeasuredSweep measured =
        MeasuredBuild(built, CentredSweep(kCentreMHz, 10.0, 121), engine, UsableProcessors());
    if (built.line) {
        measured = MovedToFeed(measured, *built.line);
    }
    if (fitCase.swrTable) {
        measured = fit_fixtures::AsSwrTable(measured);
    }
    const auto result = Fitted(measured, engine);
    ASSERT_TRUE(std::holds_alternative<SweepFit>(result)) << std::get<FitFailure>(result).reason;
    const SweepFit& fit = std::get<SweepFit>(result);
    EXPECT_EQ(fit.points, 121);
    EXPECT_NEAR(fit.factors.small, built.scale.small, 0.002);
    EXPECT_NEAR(fit.factors.large, built.scale.large, 0.002);
    EXPECT_NEAR(fit.meanFactor, (built.scale.small + built.scale.large) / 2.0, 0.001);
    EXPECT_NEAR(fit.inductanceH, built.inductanceH, 1e-9);
    // Each range holds the fit, and is narrow against the searched box; with the phase known
    // it holds the truth too (from magnitudes alone the fit lies a little further off).
    for (const auto& [range, factor, truth] :
         {std::tuple{fit.smallRange, fit.factors.small, built.scale.small},
          std::tuple{fit.largeRange, fit.factors.large, built.scale.large},
          std::tuple{fit.meanRange, fit.meanFactor, (built.scale.small + built.scale.large) / 2}}) {
        EXPECT_LT(range.low, factor);
        EXPECT_GT(range.high, factor);
        if (!fitCase.swrTable) {
            EXPECT_LE(range.low, truth);
            EXPECT_GE(range.high, truth);
        }
        EXPECT_LT(range.high - range.low, 0.01);
    }
    // The residual is the noise (of the magnitude alone for the SWR table).
    EXPECT_NEAR(fit.residualRms, fitCase.swrTable ? kNoise / std::sqrt(2.0) : kNoise, 0.0012);
    EXPECT_TRUE(fit.explained);
    EXPECT_EQ(fit.modelSweep.points, kFitModelPoints);
    ASSERT_EQ(fit.fittedImpedanceOhm.size(), static_cast<std::size_t>(kFitModelPoints));
    ASSERT_EQ(fit.designImpedanceOhm.size(), static_cast<std::size_t>(kFitModelPoints));
    EXPECT_GT(fit.engineRuns, fit.modelsRun);  // the search's models ran in parts

    // The rebuild values, built with the same errors, put the lowest SWR where the design has
    // it, within 0.1 %; the aerial as built has it elsewhere. Where the exact rebuild's loops
    // would touch, the nearest that can be built is one the check takes.
    const auto checked = [&](const DesignParameters& parameters, const LoopScale& scale) {
        AsBuilt aerial;
        aerial.parameters = parameters;
        aerial.factors = scale;
        const auto check =
            AsBuiltCheck(aerial, CentredSweep(kCentreMHz, 10.0, 41), engine, UsableProcessors());
        EXPECT_TRUE(std::holds_alternative<DesignCheck>(check));
        return std::holds_alternative<DesignCheck>(check)
                   ? std::get<DesignCheck>(check).lowestSwr.frequencyMHz
                   : 0.0;
    };
    const double designMHz = checked(SampleDesignParameters(), {});
    const Rebuild rebuild =
        RebuildFor(SampleDesignParameters(), fit.factors, {TwistSense::kRightHand, CheckSweep()});
    ASSERT_TRUE(rebuild.buildable);
    EXPECT_EQ(rebuild.exactRefusal.empty(), fitCase.exactRebuild);
    if (fitCase.exactRebuild) {
        EXPECT_NEAR(checked(rebuild.parameters, built.scale), designMHz, 0.001 * designMHz);
    } else {
        EXPECT_GT(checked(rebuild.parameters, built.scale), 0.0);
    }
    EXPECT_GT(std::abs(checked(SampleDesignParameters(), built.scale) - designMHz),
              0.003 * designMHz);
}

INSTANTIATE_TEST_SUITE_P(
    BuiltWithErrors, SyntheticSweepFitTest,
    ::testing::Values(
        FitCase{"AtTheFeed",
                {SampleDesignParameters(), {1.02, 0.985}, 8e-9, std::nullopt, kNoise, 1}},
        FitCase{"ThroughOneAndAHalfMetresOfSolidCoax",
                {SampleDesignParameters(),
                 {0.975, 1.025},
                 5e-9,
                 FeedLine{1.5, 0.66, 50.0, 10.0},
                 kNoise,
                 2},
                false,
                false},
        FitCase{"ThroughThreeMetresOfFoamCoax",
                {SampleDesignParameters(),
                 {1.015, 0.99},
                 12e-9,
                 FeedLine{3.0, 0.82, 52.0, 6.0},
                 kNoise,
                 3}},
        FitCase{"FromAnSwrTable",
                {SampleDesignParameters(), {1.015, 0.99}, 10e-9, std::nullopt, kNoise, 4},
                true}),
    [](const ::testing::TestParamInfo<FitCase>& param) { return std::string(param.param.name); });

// Coax left out of the fit turns the curve round the Smith chart: no pair of loop sizes
// explains it, and the fit says so.
TEST(SweepFitTest, ASweepThroughCoaxNotDeEmbeddedIsNotExplained) {
    Nec2cEngine engine;
    const BuiltAerial built{SampleDesignParameters(),       {0.98, 1.01}, 5e-9,
                            FeedLine{3.0, 0.66, 50.0, 5.0}, kNoise,       5};
    const MeasuredSweep measured =
        MeasuredBuild(built, CentredSweep(kCentreMHz, 10.0, 121), engine, UsableProcessors());
    const auto result = Fitted(measured, engine);
    ASSERT_TRUE(std::holds_alternative<SweepFit>(result));
    const SweepFit& fit = std::get<SweepFit>(result);
    EXPECT_FALSE(fit.explained);
    EXPECT_GT(fit.residualRms, kExplainedResidualShare * fit.spreadRms);
}

// Sweeps of aerials the fit's box or model cannot hold: loops beyond the searched sizes, a
// feed inductance beyond it, loops (of thinner tube) closer together than the design's tube
// allows. Each fit says why the model does not explain the sweep, although its residual is
// small against the sweep's spread.
struct DoubtCase {
    const char* name;
    BuiltAerial built;
    std::vector<std::string> pinned;
    bool loopsTouch = false;
};

void PrintTo(const DoubtCase& doubtCase, std::ostream* out) {
    *out << doubtCase.name;
}

class FitDoubtTest : public ::testing::TestWithParam<DoubtCase> {};

TEST_P(FitDoubtTest, AFitAtTheEdgeOfWhatTheModelHoldsIsNotExplained) {
    const DoubtCase& doubtCase = GetParam();
    Nec2cEngine engine;
    const MeasuredSweep measured = MeasuredBuild(
        doubtCase.built, CentredSweep(kCentreMHz, 10.0, 121), engine, UsableProcessors());
    const auto result = Fitted(measured, engine);
    ASSERT_TRUE(std::holds_alternative<SweepFit>(result)) << std::get<FitFailure>(result).reason;
    const SweepFit& fit = std::get<SweepFit>(result);
    EXPECT_LT(fit.residualRms, kExplainedResidualShare * fit.spreadRms);
    EXPECT_FALSE(fit.doubts.residualTooLarge);
    EXPECT_EQ(fit.doubts.pinned, doubtCase.pinned);
    EXPECT_EQ(fit.doubts.loopsTouch, doubtCase.loopsTouch);
    EXPECT_FALSE(fit.doubts.implausibleAtFeed);
    EXPECT_FALSE(fit.explained);
}

DesignParameters OfTube(const char* tube) {
    DesignParameters parameters = SampleDesignParameters();
    parameters.tubeSizeText = tube;
    return parameters;
}

INSTANTIATE_TEST_SUITE_P(
    BeyondTheModel, FitDoubtTest,
    ::testing::Values(
        DoubtCase{"SmallLoopBeyondTheBox",
                  {SampleDesignParameters(), {1.16, 1.14}, 8e-9, std::nullopt, kNoise, 7},
                  {"the small loop's factor at 1.15"}},
        DoubtCase{"FeedInductanceBeyondTheBox",
                  {SampleDesignParameters(), {1.0, 1.0}, 58e-9, std::nullopt, kNoise, 8},
                  {"the feed inductance at 50 nH"}},
        // The bottom tubes' centres 8.5 mm apart: clear in 8 mm tube, not in the design's 10.
        DoubtCase{"LoopsCloserThanTheTubeAllows",
                  {OfTube("8"), {1.03, 0.98}, 5e-9, std::nullopt, kNoise, 9},
                  {},
                  true}),
    [](const ::testing::TestParamInfo<DoubtCase>& param) { return std::string(param.param.name); });

// The model's sweep of 21 points over a band of +/-15 %, interpolated, gives the factors that
// a model at every measured point gives.
TEST(SweepFitTest, TheInterpolatedModelGivesTheFactorsOfAModelAtEveryPoint) {
    Nec2cEngine engine;
    const BuiltAerial built{SampleDesignParameters(), {1.02, 0.985}, 8e-9, std::nullopt, kNoise, 6};
    const MeasuredSweep measured =
        MeasuredBuild(built, CentredSweep(kCentreMHz, 15.0, 61), engine, UsableProcessors());
    const auto coarse = Fitted(measured, engine);
    const auto full = Fitted(measured, engine, 61);
    ASSERT_TRUE(std::holds_alternative<SweepFit>(coarse));
    ASSERT_TRUE(std::holds_alternative<SweepFit>(full));
    const SweepFit& a = std::get<SweepFit>(coarse);
    const SweepFit& b = std::get<SweepFit>(full);
    EXPECT_EQ(a.modelSweep.points, kFitModelPoints);
    EXPECT_EQ(b.modelSweep.points, 61);
    EXPECT_NEAR(a.factors.small, b.factors.small, 0.0005);
    EXPECT_NEAR(a.factors.large, b.factors.large, 0.0005);
    EXPECT_NEAR(a.inductanceH, b.inductanceH, 0.2e-9);
}

TEST(SweepFitTest, TheInterpolationIsExactForACubicAndAtTheModelsPoints) {
    const FrequencySweep sweep{100.0, 110.0, 11};
    const auto cubic = [](double f) {
        const double x = f - 104.0;
        return std::complex<double>(x * x * x - 2.0 * x + 1.0, 0.5 * x * x);
    };
    std::vector<std::complex<double>> values;
    for (int index = 0; index < sweep.points; ++index) {
        values.push_back(cubic(sweep.FrequencyMHz(index)));
    }
    const std::vector<double> at = {100.0, 100.3, 104.0, 105.55, 109.9, 110.0};
    const std::vector<std::complex<double>> got = Interpolated(sweep, values, at);
    ASSERT_EQ(got.size(), at.size());
    for (std::size_t index = 0; index < at.size(); ++index) {
        EXPECT_NEAR(std::abs(got[index] - cubic(at[index])), 0.0, 1e-9) << at[index];
    }
}

// The inductance that best fits a sweep of 50 ohm plus 20 nH is 20 nH, found between the
// scan's steps; the distance with it is 0.
TEST(SweepFitTest, TheBestInductanceIsFoundBetweenTheScansSteps) {
    MeasuredReflections measured;
    std::vector<std::complex<double>> aerial;
    for (int index = 0; index < 11; ++index) {
        const double frequency = 130.0 + index;
        measured.frequencyMHz.push_back(frequency);
        aerial.emplace_back(50.0, 0.0);
        measured.reflection.push_back(
            ReflectionOf(WithFeedInductance(aerial.back(), frequency, 20.37e-9), 50.0));
    }
    const FitObjective best = BestObjective(measured, aerial, 50.0);
    EXPECT_NEAR(best.inductanceH, 20.37e-9, 1e-12);
    EXPECT_NEAR(best.meanSquare, 0.0, 1e-15);
    EXPECT_GT(MeanSquareDistance(measured, aerial, 50.0, 19e-9), 1e-4);
    // Magnitudes alone.
    measured.phaseKnown = false;
    for (std::complex<double>& value : measured.reflection) {
        value = std::abs(value);
    }
    EXPECT_NEAR(BestObjective(measured, aerial, 50.0).inductanceH, 20.37e-9, 1e-12);
}

TEST(SweepFitTest, OnlyThePointsWithinTheBandAreCompared) {
    MeasuredSweep sweep;
    sweep.frequencyMHz = {100.0, 117.0, 137.5, 158.0, 170.0};
    sweep.impedanceOhm = {{50, 0}, {100, 0}, {25, 0}, {50, 50}, {10, 0}};
    const MeasuredReflections measured = ReflectionsWithinBand(sweep, 137.5, 50.0);
    EXPECT_THAT(measured.frequencyMHz, ::testing::ElementsAre(117.0, 137.5, 158.0));
    EXPECT_NEAR(std::abs(measured.reflection[0] - 1.0 / 3.0), 0.0, 1e-12);
    EXPECT_TRUE(measured.phaseKnown);
    sweep.kind = MeasurementKind::kSwrTable;
    sweep.impedanceOhm.clear();
    sweep.swr = {1.0, 2.0, 3.0, 1.5, 9.0};
    const MeasuredReflections magnitudes = ReflectionsWithinBand(sweep, 137.5, 50.0);
    EXPECT_FALSE(magnitudes.phaseKnown);
    EXPECT_NEAR(magnitudes.reflection[1].real(), 0.5, 1e-12);
}

// One count for the whole fit, one more with each run, ending at the runs it made.
TEST(SweepFitTest, ProgressCountsEveryRunOnce) {
    Nec2cEngine engine;
    BuiltAerial built;
    built.parameters = SampleDesignParameters();
    built.scale = {1.02, 0.99};
    const MeasuredSweep measured =
        MeasuredBuild(built, CentredSweep(kCentreMHz, 10.0, 41), engine, UsableProcessors());
    const FitTarget target{SampleDesignParameters(), TwistSense::kRightHand, 50.0};
    EngineExecutor executor(engine, UsableProcessors());
    std::vector<int> counts;
    const auto result = FitSweep(target, ReflectionsWithinBand(measured, kCentreMHz, 50.0),
                                 executor, [&](int done) { counts.push_back(done); });
    ASSERT_TRUE(std::holds_alternative<SweepFit>(result)) << std::get<FitFailure>(result).reason;
    ASSERT_FALSE(counts.empty());
    for (std::size_t index = 0; index < counts.size(); ++index) {
        EXPECT_EQ(counts[index], static_cast<int>(index) + 1);
    }
    EXPECT_EQ(counts.back(), std::get<SweepFit>(result).engineRuns);
}

// The engine's service, each deck's count of frequencies noted as it is asked for.
class CountingService final : public EngineService {
  public:
    explicit CountingService(EngineService& service) : service_(service) {}
    EngineRun Run(const std::string& deck) override {
        std::istringstream cards(deck);
        std::string card;
        while (std::getline(cards, card)) {
            if (card.rfind("FR ", 0) == 0) {
                std::istringstream words(card.substr(3));
                int kind = 0;
                int points = 0;
                words >> kind >> points;
                const std::lock_guard lock(mutex_);
                points_.push_back(points);
            }
        }
        return service_.Run(deck);
    }
    std::optional<EngineRun> RunTasks(const std::vector<Task>& tasks,
                                      const std::function<void()>& answered = {}) override {
        return service_.RunTasks(tasks, answered);
    }
    int Slots() const override { return service_.Slots(); }
    std::vector<int> Points() {
        const std::lock_guard lock(mutex_);
        return points_;
    }

  private:
    EngineService& service_;
    std::mutex mutex_;
    std::vector<int> points_;
};

// As searches end, those still going take their slots: with 6 slots and three searches the
// first steps run each 21-point model in two parts, the last search's in six; and the share
// changes nothing of the fit (each frequency is solved on its own), on 6 slots as on 2.
TEST(SweepFitTest, TheSearchesStillGoingTakeTheSlotsOfThoseThatEnded) {
    Nec2cEngine engine;
    BuiltAerial built;
    built.parameters = SampleDesignParameters();
    built.scale = {1.02, 0.99};
    const MeasuredReflections measured = ReflectionsWithinBand(
        MeasuredBuild(built, CentredSweep(kCentreMHz, 10.0, 41), engine, UsableProcessors()),
        kCentreMHz, 50.0);
    const FitTarget target{SampleDesignParameters(), TwistSense::kRightHand, 50.0};
    EngineExecutor six(engine, 6);
    CountingService counted(six);
    const auto wide = FitSweep(target, measured, counted);
    EngineExecutor two(engine, 2);
    const auto narrow = FitSweep(target, measured, two);
    ASSERT_TRUE(std::holds_alternative<SweepFit>(wide)) << std::get<FitFailure>(wide).reason;
    ASSERT_TRUE(std::holds_alternative<SweepFit>(narrow)) << std::get<FitFailure>(narrow).reason;
    const std::vector<int> points = counted.Points();
    const auto parts = [&](int fewest, int most) {
        return std::count_if(points.begin(), points.end(),
                             [&](int each) { return each >= fewest && each <= most; });
    };
    EXPECT_GT(parts(10, 11), 0);  // three searches: 21 points in 2 parts
    EXPECT_GT(parts(3, 4), 0);    // one: in 6
    const SweepFit& a = std::get<SweepFit>(wide);
    const SweepFit& b = std::get<SweepFit>(narrow);
    EXPECT_EQ(a.factors.small, b.factors.small);
    EXPECT_EQ(a.factors.large, b.factors.large);
    EXPECT_EQ(a.inductanceH, b.inductanceH);
    EXPECT_EQ(a.smallRange.low, b.smallRange.low);
    EXPECT_EQ(a.largeRange.high, b.largeRange.high);
    EXPECT_EQ(a.modelsRun, b.modelsRun);
}

TEST(SweepFitTest, AFailingEngineIsAFailureOfTheFit) {
    Nec2cEngine engine(kNec2cTimeLimit, "loopcalc-test-no-such-nec2c");
    MeasuredReflections measured;
    for (int index = 0; index < 11; ++index) {
        measured.frequencyMHz.push_back(130.0 + index);
        measured.reflection.emplace_back(0.1, 0.0);
    }
    const FitTarget target{SampleDesignParameters(), TwistSense::kRightHand, 50.0};
    EngineExecutor executor(engine, 2);
    const auto result = FitSweep(target, measured, executor);
    ASSERT_TRUE(std::holds_alternative<FitFailure>(result));
    EXPECT_THAT(std::get<FitFailure>(result).reason, ::testing::HasSubstr("nec2c"));
}

}  // namespace
}  // namespace loopcalc
