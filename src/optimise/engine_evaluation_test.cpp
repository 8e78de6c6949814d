// The evaluation of designs with the real nec2c: the figures at the design frequency alone
// equal the full check's at its centre, the box's edge is the model's own refusal, and the
// optimiser finds on a small box at least what a fine grid over it finds.
#include "optimise/engine_evaluation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <variant>

#include "platform/engine_executor.h"
#include "platform/nec2c_engine.h"
#include "simulation/nec_output.h"

namespace loopcalc {
namespace {

OptimiseTarget Target(const char* tube, float allowance, float frequency, float aspect) {
    OptimiseTarget target;
    target.values.tubeSizeText = tube;
    target.values.elbowAllowanceMm = allowance;
    target.values.centreFrequencyMHz = frequency;
    target.values.aspectRatio = aspect;
    target.sweep = CentredSweep(static_cast<double>(frequency), 10.0, 41);
    return target;
}

// Each design a task, side by side; nullopt when the evaluation failed.
std::optional<std::vector<DesignFigures>> EvaluateAll(EngineEvaluator& evaluator,
                                                      const std::vector<TypedDesign>& designs) {
    std::vector<DesignFigures> figures(designs.size());
    std::vector<std::function<void()>> tasks;
    for (std::size_t index = 0; index < designs.size(); ++index) {
        tasks.emplace_back([&, index] {
            if (const std::optional<DesignFigures> one = evaluator.Evaluate(designs[index])) {
                figures[index] = *one;
            }
        });
    }
    if (!evaluator.RunTasks(tasks, [] {})) {
        return std::nullopt;
    }
    return figures;
}

DesignCheck FullCheck(const OptimiseTarget& target, const TypedDesign& design) {
    Nec2cEngine engine;
    const auto model = BuildNecModel(ParametersOf(target, design), target.sense, target.sweep);
    const NecModel& built = std::get<NecModel>(model);
    const EngineRun run = engine.Run(DeckText(built));
    EXPECT_EQ(run.outcome, EngineRun::Outcome::kFinished) << run.message;
    const auto output = ReadNecOutput(run.output);
    const auto check =
        CheckDesign(built, target.sweep, std::get<NecOutput>(output), target.sense, target.lineOhm);
    return std::get<DesignCheck>(check);
}

// The search's figures are the full check's at the centre: the one-point deck is segmented as
// the full sweep's, and its pattern over half the azimuths gives the whole pattern's figures
// (the mean over azimuth the same powers added in another order), for a design with its main
// lobe on the zenith and for ones with it off.
TEST(EngineEvaluationTest, FiguresAtTheDesignFrequencyEqualTheFullChecksCentre) {
    int lobesOff = 0;
    for (const TwistSense sense : {TwistSense::kRightHand, TwistSense::kLeftHand}) {
        // On the zenith; at theta 180 (the loops swapped); at theta 5.
        for (const TypedDesign& design :
             {TypedDesign{1.07F, 3.27F, 1.45F}, TypedDesign{1.07F, -3.27F, 1.45F},
              TypedDesign{1.1F, 5.0F, 3.0F}}) {
            OptimiseTarget target = Target("10", 8.0F, 137.5F, 1.45F);
            target.sense = sense;
            target.lineOhm = 75.0;
            Nec2cEngine engine;
            EngineExecutor executor(engine, 2);
            EngineEvaluator evaluator(target, executor);
            const auto figures = evaluator.Evaluate(design);
            ASSERT_TRUE(figures) << evaluator.Failure()->reason;
            const DesignFigures full = FiguresOf(FullCheck(target, design));
            const DesignFigures& one = *figures;
            EXPECT_TRUE(one.modelled);
            EXPECT_EQ(one.axialRatioDb, full.axialRatioDb);
            EXPECT_EQ(one.swr, full.swr);
            EXPECT_EQ(one.lobeAtZenith, full.lobeAtZenith);
            EXPECT_EQ(one.lobeExcessDb, full.lobeExcessDb);
            EXPECT_EQ(one.senseMarginDb, full.senseMarginDb);
            EXPECT_EQ(one.frontToBackDb, full.frontToBackDb);
            EXPECT_EQ(one.frontToBackCircularDb, full.frontToBackCircularDb);
            EXPECT_NEAR(one.elevation20RhcpDbic, full.elevation20RhcpDbic, 1e-12);
            EXPECT_NEAR(one.elevation20LhcpDbic, full.elevation20LhcpDbic, 1e-12);
            EXPECT_EQ(evaluator.EngineRuns(), 1);
            lobesOff += full.lobeAtZenith ? 0 : 1;
        }
    }
    EXPECT_EQ(lobesOff, 4);
}

// The search's deck asks for every theta at half the azimuths, and nothing else changes.
TEST(EngineEvaluationTest, TheSearchsDeckAsksForHalfTheAzimuths) {
    const OptimiseTarget target = Target("10", 8.0F, 137.5F, 1.45F);
    auto model = BuildNecModel(ParametersOf(target, {1.07F, 3.27F, 1.45F}), target.sense,
                               CentreOnlySweep(target.sweep));
    NecModel& built = std::get<NecModel>(model);
    const std::string whole = DeckText(built);
    built.pattern = {SearchPattern()};
    const std::string search = DeckText(built);
    EXPECT_NE(whole.find("\nRP 0 37 24 1000 0 0 5 15\n"), std::string::npos) << whole;
    EXPECT_EQ(search.substr(0, search.find("\nRP ")), whole.substr(0, whole.find("\nRP ")));
    EXPECT_NE(search.find("\nRP 0 37 12 1000 0 0 5 15\nEN\n"), std::string::npos) << search;
}

struct TouchCase {
    const char* tube;
    float frequency;
    float aspect;
    float mean;
};

void PrintTo(const TouchCase& c, std::ostream* out) {
    *out << c.tube << " mm at " << c.frequency << " MHz, aspect " << c.aspect << ", mean "
         << c.mean;
}

class TouchingDeviationTest : public ::testing::TestWithParam<TouchCase> {};

// Just below the touching point the model refuses the design, just above it takes it.
TEST_P(TouchingDeviationTest, IsWhereTheModelStartsToRefuse) {
    const TouchCase& c = GetParam();
    const OptimiseTarget target = Target(c.tube, 8.0F, c.frequency, c.aspect);
    const double touching =
        TouchingDeviation(target, static_cast<double>(c.mean), static_cast<double>(c.aspect));
    const auto modelAt = [&](double deviation) {
        return BuildNecModel(
            ParametersOf(target, {c.mean, static_cast<float>(deviation), c.aspect}), target.sense,
            target.sweep);
    };
    const auto below = modelAt(touching * (1.0 - 1e-4));
    ASSERT_TRUE(std::holds_alternative<ModelRefusal>(below));
    EXPECT_NE(std::get<ModelRefusal>(below).reason.find("would touch"), std::string::npos);
    EXPECT_TRUE(std::holds_alternative<NecModel>(modelAt(touching * (1.0 + 1e-4))));
}

INSTANTIATE_TEST_SUITE_P(Targets, TouchingDeviationTest,
                         ::testing::Values(TouchCase{"10", 137.5F, 1.45F, 1.07F},
                                           TouchCase{"15", 145.9F, 2.0F, 0.95F},
                                           TouchCase{"8", 435.0F, 1.2F, 1.25F},
                                           TouchCase{"22", 50.0F, 1.0F, 1.1F}));

// A design the model refuses is outside the box: no engine run, and no failure.
TEST(EngineEvaluationTest, ARefusedDesignIsNotModelledAndNotRun) {
    const OptimiseTarget target = Target("10", 8.0F, 137.5F, 1.45F);
    Nec2cEngine engine;
    EngineExecutor executor(engine, 2);
    EngineEvaluator evaluator(target, executor);
    const auto figures = EvaluateAll(evaluator, {{1.07F, 0.5F, 1.45F}, {1.07F, 3.27F, 1.45F}});
    ASSERT_TRUE(figures);
    EXPECT_FALSE((*figures)[0].modelled);
    EXPECT_TRUE((*figures)[1].modelled);
    EXPECT_EQ(evaluator.EngineRuns(), 1);
}

TEST(EngineEvaluationTest, AMissingEngineIsAFailureThatSaysSo) {
    const OptimiseTarget target = Target("10", 8.0F, 137.5F, 1.45F);
    Nec2cEngine engine(kNec2cTimeLimit, "loopcalc-test-no-such-nec2c");
    EngineExecutor executor(engine, 2);
    EngineEvaluator evaluator(target, executor);
    EXPECT_FALSE(EvaluateAll(evaluator, {{1.07F, 3.27F, 1.45F}, {1.08F, 3.27F, 1.45F}}));
    ASSERT_TRUE(evaluator.Failure());
    EXPECT_EQ(evaluator.Failure()->reason, kNec2cInstallHint);
}

// nec2c 0.4 s slower on every run, one at a time: a batch of the search takes longer than a
// run's limit (twelve runs of at least 0.4 s against 4 s), and its figures are those of nec2c
// as it is, since a limit is one run's. Each run has ten times its idle time to spare.
TEST(EngineEvaluationTest, AnEngineSlowerOnEveryRunStillEvaluatesTheWholeBatch) {
    const OptimiseTarget target = Target("10", 8.0F, 137.5F, 1.45F);
    std::vector<TypedDesign> designs;
    for (int step = 0; step < 12; ++step) {
        designs.push_back({1.05F + 0.005F * static_cast<float>(step), 3.3F, 1.45F});
    }
    const std::string slow = ::testing::TempDir() + "slow-nec2c-" + std::to_string(::getpid());
    std::ofstream(slow) << "#!/bin/sh\nsleep 0.4\nexec nec2c \"$@\"\n";
    std::filesystem::permissions(slow, std::filesystem::perms::owner_all);
    constexpr std::chrono::milliseconds kRunLimit{4'000};
    Nec2cEngine slowEngine(kRunLimit, slow);
    EngineExecutor slowExecutor(slowEngine, 1);
    EngineEvaluator slowEvaluator(target, slowExecutor);
    const auto started = std::chrono::steady_clock::now();
    const auto slowFigures = EvaluateAll(slowEvaluator, designs);
    const auto took = std::chrono::steady_clock::now() - started;
    std::filesystem::remove(slow);
    ASSERT_TRUE(slowFigures) << slowEvaluator.Failure()->reason;
    EXPECT_GT(took, kRunLimit);

    Nec2cEngine engine;
    EngineExecutor executor(engine, 1);
    EngineEvaluator evaluator(target, executor);
    const auto figures = EvaluateAll(evaluator, designs);
    ASSERT_TRUE(figures) << evaluator.Failure()->reason;
    for (std::size_t index = 0; index < designs.size(); ++index) {
        EXPECT_TRUE((*slowFigures)[index].modelled) << index;
        EXPECT_EQ((*slowFigures)[index].axialRatioDb, (*figures)[index].axialRatioDb) << index;
        EXPECT_EQ((*slowFigures)[index].swr, (*figures)[index].swr) << index;
    }
}

// On a small box around the sample target's trade-off, the optimiser's choice for each
// limit is within 0.1 dB of the best of a fine grid (mean step 0.002, deviation step 0.1)
// over the same box, checked by the same nec2c.
TEST(EngineEvaluationTest, TheOptimiserFindsAtLeastTheFineGridsBestOnASmallBox) {
    const OptimiseTarget target = Target("10", 8.0F, 137.5F, 1.45F);
    SearchBox box = BoxFor(target, std::nullopt);
    box.leastMean = 1.05;
    box.mostMean = 1.10;
    box.mostDeviation = 4.5;
    const std::vector<double> limits = {1.2, 1.5};

    Nec2cEngine engine;
    EngineExecutor executor(engine, 8);
    EngineEvaluator gridEvaluator(target, executor);
    const std::vector<TypedDesign> grid = GridDesigns(box, 0.002, 0.1);
    const auto gridFigures = EvaluateAll(gridEvaluator, grid);
    ASSERT_TRUE(gridFigures);
    EngineEvaluator searchEvaluator(target, executor);
    const SearchOutcome outcome = SearchDesigns(box, limits, searchEvaluator);
    ASSERT_FALSE(outcome.failed);
    for (std::size_t index = 0; index < limits.size(); ++index) {
        double gridBest = std::numeric_limits<double>::infinity();
        for (const DesignFigures& figures : *gridFigures) {
            if (MeetsLimit(figures, limits[index])) {
                gridBest = std::min(gridBest, figures.axialRatioDb);
            }
        }
        ASSERT_TRUE(std::isfinite(gridBest)) << limits[index];
        const LimitChoice& choice = outcome.limits[index];
        ASSERT_TRUE(choice.met) << limits[index];
        EXPECT_LE(choice.figures.swr, limits[index]);
        EXPECT_LE(choice.figures.axialRatioDb, gridBest + 0.1) << limits[index];
        EXPECT_GE(choice.design.mean, 1.05F);
        EXPECT_LE(choice.design.mean, 1.10F);
        EXPECT_LE(choice.design.deviation, 4.5F);
    }
    // Far fewer runs than the grid's.
    EXPECT_LT(searchEvaluator.EngineRuns(), static_cast<int>(grid.size()));
}

// The searches side by side, their decks run 4 at once, or one after another, each deck alone:
// the search chooses the same designs with the same figures, from as many runs; a missing
// engine fails the search with the hint.
TEST(EngineEvaluationTest, SideBySideTheSearchChoosesAsOneAfterAnother) {
    const OptimiseTarget target = Target("10", 8.0F, 137.5F, 1.45F);
    SearchBox box = BoxFor(target, std::nullopt);
    box.leastMean = 1.05;
    box.mostMean = 1.10;
    box.mostDeviation = 4.5;
    const std::vector<double> limits = {1.2, 1.5};
    Nec2cEngine engine;
    SerialEngineService serial(engine);
    EngineEvaluator inTurn(target, serial);
    const SearchOutcome oneAfterAnother = SearchDesigns(box, limits, inTurn);
    EngineExecutor executor(engine, 4);
    EngineEvaluator sideBySide(target, executor);
    const SearchOutcome together = SearchDesigns(box, limits, sideBySide);
    ASSERT_FALSE(oneAfterAnother.failed);
    ASSERT_FALSE(together.failed);
    EXPECT_EQ(together.designsEvaluated, oneAfterAnother.designsEvaluated);
    EXPECT_EQ(sideBySide.EngineRuns(), inTurn.EngineRuns());
    ASSERT_EQ(together.limits.size(), limits.size());
    for (std::size_t index = 0; index < limits.size(); ++index) {
        EXPECT_EQ(together.limits[index].design, oneAfterAnother.limits[index].design);
        EXPECT_EQ(together.limits[index].figures.axialRatioDb,
                  oneAfterAnother.limits[index].figures.axialRatioDb);
        EXPECT_EQ(together.limits[index].figures.swr, oneAfterAnother.limits[index].figures.swr);
    }

    Nec2cEngine missing(kNec2cTimeLimit, "loopcalc-test-no-such-nec2c");
    EngineExecutor failingExecutor(missing, 4);
    EngineEvaluator failing(target, failingExecutor);
    EXPECT_TRUE(SearchDesigns(box, limits, failing).failed);
    ASSERT_TRUE(failing.Failure());
    EXPECT_EQ(failing.Failure()->reason, kNec2cInstallHint);
}

}  // namespace
}  // namespace loopcalc
