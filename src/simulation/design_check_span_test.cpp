// The check's figures at the centre do not depend on the sweep: nec2c's sweeps of the sample
// design at four frequencies, and the check of each span and number of points they hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "design/sample_design.h"
#include "platform/nec2c_engine.h"
#include "simulation/design_check.h"
#include "simulation/nec_model.h"
#include "simulation/sweep_parts.h"

namespace loopcalc {
namespace {

// The figures at F are the same for every span up to 15 % and any number of points: the
// impedance within 0.3 ohm, the lowest-SWR frequency within 0.02 %.
constexpr double kImpedanceToleranceOhm = 0.3;
constexpr double kLowestSwrTolerancePercent = 0.02;

// One sweep over +/- 15 % in steps of 0.5 % holds the sweeps of these spans and points
// (every frequency of each is one of its own), and a sweep of 101 points over +/- 5 % the
// dense case, 0.1 % apart, where the impedance's printed digits are what the fit meets.
constexpr double kSharedSpanPercent = 15.0;
constexpr int kSharedPoints = 61;
struct SpanAndPoints {
    double spanPercent;
    int points;
};
constexpr SpanAndPoints kHeld[] = {{15.0, 11}, {15.0, 31}, {15.0, 61}, {10.0, 21},
                                   {10.0, 41}, {6.0, 25},  {5.0, 11},  {4.0, 17}};
constexpr SpanAndPoints kDense = {5.0, 101};

DesignParameters At(float frequencyMHz) {
    DesignParameters parameters = SampleDesignParameters();
    parameters.centreFrequencyMHz = frequencyMHz;
    if (frequencyMHz > 1000.0F) {
        parameters.tubeSizeText = "1";
    }
    return parameters;
}

struct Swept {
    NecModel model;
    NecOutput output;
};

Swept Simulated(const DesignParameters& parameters, const FrequencySweep& sweep,
                NecEngine& engine) {
    const auto built =
        BuildNecModel(parameters, TwistSense::kRightHand, sweep, std::nullopt, {}, AerialBuild{});
    if (const auto* refusal = std::get_if<ModelRefusal>(&built)) {
        ADD_FAILURE() << refusal->reason;
        return {};
    }
    Swept swept{std::get<NecModel>(built), {}};
    auto output = SimulateSweep(swept.model, engine, 2);
    if (const auto* problem = std::get_if<CheckProblem>(&output)) {
        ADD_FAILURE() << problem->reason;
        return swept;
    }
    swept.output = std::get<NecOutput>(output);
    return swept;
}

// The frequencies of `part` out of the shared sweep's output.
NecOutput PartOf(const NecOutput& shared, const FrequencySweep& sharedSweep,
                 const FrequencySweep& part) {
    NecOutput output;
    output.segments = shared.segments;
    const double stride = part.StepMHz() / sharedSweep.StepMHz();
    const double first = (part.lowMHz - sharedSweep.lowMHz) / sharedSweep.StepMHz();
    for (int index = 0; index < part.points; ++index) {
        const long at = std::lround(first + index * stride);
        output.frequencies.push_back(shared.frequencies.at(static_cast<std::size_t>(at)));
    }
    return output;
}

DesignCheck Checked(const Swept& swept, const FrequencySweep& sweep, const NecOutput& output) {
    auto result = CheckDesign(swept.model, sweep, output, TwistSense::kRightHand, 50.0);
    if (const auto* problem = std::get_if<CheckProblem>(&result)) {
        ADD_FAILURE() << problem->reason;
        return {};
    }
    return std::get<DesignCheck>(result);
}

class SpanIndependenceTest : public testing::TestWithParam<float> {};

TEST_P(SpanIndependenceTest, TheFiguresAtTheCentreAreTheSameForEverySpanAndPoints) {
    const DesignParameters parameters = At(GetParam());
    const auto centre = static_cast<double>(GetParam());
    Nec2cEngine engine;
    const FrequencySweep sharedSweep = CentredSweep(centre, kSharedSpanPercent, kSharedPoints);
    const Swept shared = Simulated(parameters, sharedSweep, engine);
    const FrequencySweep denseSweep = CentredSweep(centre, kDense.spanPercent, kDense.points);
    const Swept dense = Simulated(parameters, denseSweep, engine);
    ASSERT_FALSE(HasFailure());

    std::vector<DesignCheck> checks = {Checked(dense, denseSweep, dense.output)};
    std::string table = "dense: " + std::to_string(checks.back().lowestSwr.frequencyMHz) + "\n";
    for (const SpanAndPoints held : kHeld) {
        const FrequencySweep sweep = CentredSweep(centre, held.spanPercent, held.points);
        checks.push_back(Checked(shared, sweep, PartOf(shared.output, sharedSweep, sweep)));
        table += std::to_string(held.spanPercent) + " % " + std::to_string(held.points) +
                 " points: " + std::to_string(checks.back().lowestSwr.frequencyMHz) + "\n";
    }
    ASSERT_FALSE(HasFailure());
    double lowest = checks.front().lowestSwr.frequencyMHz;
    double highest = lowest;
    for (const DesignCheck& check : checks) {
        EXPECT_TRUE(check.lowestSwr.refined) << table;
        EXPECT_FALSE(check.lowestSwr.atSweepEdge) << table;
        EXPECT_LT(std::abs(check.impedanceOhm - checks.front().impedanceOhm),
                  kImpedanceToleranceOhm)
            << check.impedanceOhm << " " << checks.front().impedanceOhm;
        lowest = std::min(lowest, check.lowestSwr.frequencyMHz);
        highest = std::max(highest, check.lowestSwr.frequencyMHz);
    }
    EXPECT_LT(100.0 * (highest - lowest) / centre, kLowestSwrTolerancePercent) << table;
}

INSTANTIATE_TEST_SUITE_P(SampleDesign, SpanIndependenceTest,
                         testing::Values(50.0F, 137.5F, 435.0F, 1691.0F));

}  // namespace
}  // namespace loopcalc
