// The fit's models with the real nec2c: asking for no pattern changes no impedance, and a sweep
// run in parts side by side gives the impedances of the sweep run whole.
#include "fit/model_impedance.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "design/sample_design.h"
#include "platform/engine_executor.h"
#include "platform/nec2c_engine.h"
#include "simulation/nec_output.h"
#include "simulation/radiation_figures.h"

namespace loopcalc {
namespace {

const LoopScale kBuilt{1.02, 0.99};

// The impedances of the same model run with the whole pattern the check asks for.
std::vector<std::complex<double>> WithWholePattern(const FrequencySweep& sweep) {
    const auto model = BuildNecModel(SampleDesignParameters(), TwistSense::kRightHand, sweep,
                                     std::nullopt, kBuilt);
    const NecModel& built = std::get<NecModel>(model);
    const EngineRun run = Nec2cEngine().Run(DeckText(built));
    EXPECT_EQ(run.outcome, EngineRun::Outcome::kFinished) << run.message;
    const auto read = ReadNecOutput(run.output);
    std::vector<std::complex<double>> impedances;
    for (const FrequencyOutput& block : std::get<NecOutput>(read).frequencies) {
        EXPECT_FALSE(block.pattern.empty());
        impedances.push_back(FeedImpedance(built, block));
    }
    return impedances;
}

TEST(ModelImpedanceTest, NoPatternAndPartsSideBySideChangeNoImpedance) {
    const FrequencySweep sweep = CentredSweep(137.5, 10.0, 21);
    const std::vector<std::complex<double>> whole = WithWholePattern(sweep);
    ASSERT_EQ(whole.size(), 21U);
    Nec2cEngine engine;
    for (const int slots : {1, 4}) {
        EngineExecutor executor(engine, slots);
        const ImpedanceModels models{SampleDesignParameters(), TwistSense::kRightHand, sweep,
                                     slots};
        const ImpedanceBatch batch = RunImpedanceModels(models, {kBuilt, {1.15, 0.85}}, executor);
        ASSERT_FALSE(batch.failure) << *batch.failure;
        ASSERT_TRUE(batch.models[0]);
        EXPECT_FALSE(batch.models[1]) << "the small loop's bottom below the large one's: refused";
        EXPECT_EQ(*batch.models[0], whole) << slots << " at once";
        EXPECT_EQ(batch.engineRuns, PartsPerModel(models, 2, executor));  // the refused none
        EXPECT_EQ(PartsPerModel(models, 2, executor) > 1, slots > 2);
    }
}

}  // namespace
}  // namespace loopcalc
