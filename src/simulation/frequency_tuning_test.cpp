/*
 * Tests the tuning search against made-up aerials, functions from entered to found frequency, so
 * that no engine runs and the landing point can be worked out by hand. FakeChecks wraps such a
 * function as the check the search calls and records each entry, which lets the tests compare the
 * number and the values of the checks with the outcome's steps. The remaining tests pin the
 * tolerance, the rounding to typed digits and the exact text and quoting of the sheet command.
 */
#include "simulation/frequency_tuning.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace loopcalc {
namespace {

// Exactly representable in single precision, so comparing it with the double 137.5 brings in no
// rounding.
constexpr float kCentreMHz = 137.5F;

// A check whose target falls where `found` says for the entered frequency.
CheckOfEntered FakeChecks(std::function<double(double)> found, std::vector<float>& entered,
                          TuneTarget target = TuneTarget::kAxialRatio, bool atEdge = false) {
    // The function is copied but `entered` is captured by reference, so the caller's vector must
    // outlive the returned check.
    return [found, &entered, target, atEdge](float enteredMHz) {
        entered.push_back(enteredMHz);
        DesignCheck check;
        SweepMinimum& minimum = target == TuneTarget::kSwr ? check.lowestSwr : check.bestAxialRatio;
        minimum.frequencyMHz = found(static_cast<double>(enteredMHz));
        minimum.refined = !atEdge;
        minimum.atSweepEdge = atEdge;
        return std::variant<DesignCheck, CheckProblem>(check);
    };
}

struct TuneCase {
    const char* name;
    TuneTarget target;
    std::function<double(double)> found;
};

// gtest shows a case by its name.
void PrintTo(const TuneCase& value, std::ostream* out) {
    *out << value.name;
}

class TuneConvergenceTest : public ::testing::TestWithParam<TuneCase> {};

// Runs once for each aerial below. The found frequency is recomputed from the final entry, so
// convergence is judged independently of the flag the search sets.
TEST_P(TuneConvergenceTest, LandsWithinTheToleranceInAFewChecks) {
    std::vector<float> entered;
    auto result = TuneDesignFrequency(kCentreMHz, GetParam().target,
                                      FakeChecks(GetParam().found, entered, GetParam().target));
    // Must stop the test here, since std::get would throw on a problem.
    ASSERT_TRUE(std::holds_alternative<TunedCheck>(result));
    const TunedCheck& tuned = std::get<TunedCheck>(result);
    EXPECT_TRUE(tuned.outcome.converged);
    EXPECT_LE(tuned.outcome.steps.size(), 3U);
    EXPECT_EQ(tuned.outcome.steps.size(), entered.size());
    EXPECT_EQ(entered.front(), kCentreMHz);
    EXPECT_EQ(tuned.outcome.enteredMHz, entered.back());
    const double landed = GetParam().found(static_cast<double>(tuned.outcome.enteredMHz));
    // The tolerance of 0.05 % written as a fraction.
    EXPECT_LE(std::abs(landed - 137.5) / 137.5, 0.0005);
    EXPECT_EQ(TargetMinimum(tuned.check, GetParam().target).frequencyMHz, landed);
    // Rounding the final entry again must change nothing, which shows that it is a frequency a
    // user can type.
    EXPECT_EQ(tuned.outcome.enteredMHz,
              TypedFrequency(static_cast<double>(tuned.outcome.enteredMHz)));
}

// From 137.5, Scaling finds 141.625, enters 133.50 and lands on 137.505 in two checks. Bending
// finds 130.625, enters 144.74 and finds 137.713, still outside; the secant gives 144.52, which
// lands on 137.491 in the third. AlreadyOnIt is 0.06 MHz off, inside the 0.06875 MHz allowed, and
// ends after one.
INSTANTIATE_TEST_SUITE_P(
    Aerials, TuneConvergenceTest,
    ::testing::Values(
        // Scales with the wavelength, 3 % high: one scaling step lands on it.
        TuneCase{"Scaling", TuneTarget::kAxialRatio, [](double f) { return 1.03 * f; }},
        // 5 % low and bending away from scaling: the secant finishes it.
        TuneCase{"Bending", TuneTarget::kSwr,
                 [](double f) { return 0.95 * f + 0.004 * (f - 137.5) * (f - 137.5); }},
        TuneCase{"AlreadyOnIt", TuneTarget::kAxialRatio, [](double f) { return f + 0.06; }}),
    [](const ::testing::TestParamInfo<TuneCase>& param) { return param.param.name; });

// The tuning's aim and the report's "on it" are one test: within 0.05 %, not at the sweep's
// edge.
TEST(FrequencyTuningTest, OnCentreMeansWithinTheToleranceAndInsideTheSweep) {
    // At 100 MHz the tolerance is 0.05 MHz, so the cases stand 0.001 MHz to either side of each
    // limit and avoid the limit itself, where binary rounding would decide. The last is exactly on
    // centre and fails only for lying at the edge.
    const struct {
        double foundMHz;
        bool atSweepEdge;
        bool onCentre;
    } cases[] = {
        {100.0, false, true},    {100.049, false, true}, {99.951, false, true},
        {100.051, false, false}, {99.949, false, false}, {100.0, true, false},
    };
    for (const auto& item : cases) {
        const SweepMinimum minimum{item.foundMHz, 1.0, true, item.atSweepEdge};
        EXPECT_EQ(IsOnCentre(minimum, 100.0), item.onCentre) << item.foundMHz << item.atSweepEdge;
    }
}

// With a single step there is no secant yet. The second term of `found` vanishes at the centre, so
// the first check finds 143 and the next entry is 137.5 * 137.5 / 143, typed as 132.21.
TEST(FrequencyTuningTest, TheFirstStepScalesWithTheWavelength) {
    std::vector<float> entered;
    auto found = [](double f) { return 1.04 * f - 0.02 * (f - 137.5); };
    TuneDesignFrequency(kCentreMHz, TuneTarget::kAxialRatio, FakeChecks(found, entered));
    ASSERT_GE(entered.size(), 2U);
    EXPECT_EQ(entered[1], TypedFrequency(137.5 * 137.5 / (1.04 * 137.5)));
}

TEST(FrequencyTuningTest, AProblemOfACheckEndsTheSearch) {
    int checks = 0;
    auto result = TuneDesignFrequency(kCentreMHz, TuneTarget::kSwr, [&checks](float) {
        ++checks;
        return std::variant<DesignCheck, CheckProblem>(CheckProblem{"engine gone"});
    });
    ASSERT_TRUE(std::holds_alternative<CheckProblem>(result));
    EXPECT_EQ(std::get<CheckProblem>(result).reason, "engine gone");
    // Exactly one call: a problem is neither retried nor stepped past.
    EXPECT_EQ(checks, 1);
}

// A minimum at the end of the sweep is no landing, however close to the centre it lies.
TEST(FrequencyTuningTest, GivesUpWithoutATrueMinimum) {
    // The target is always found at 137.5, so scaling proposes the entry just checked and the
    // search stops because it cannot move, well before the limit on checks.
    std::vector<float> entered;
    auto result = TuneDesignFrequency(
        kCentreMHz, TuneTarget::kAxialRatio,
        FakeChecks([](double) { return 137.5; }, entered, TuneTarget::kAxialRatio, true));
    ASSERT_TRUE(std::holds_alternative<TunedCheck>(result));
    EXPECT_FALSE(std::get<TunedCheck>(result).outcome.converged);
    EXPECT_LE(entered.size(), static_cast<std::size_t>(kMostTuneChecks));
}

// The digits count from the first nonzero one, so the rounding unit follows the size: 0.01 for
// 141.75391, 0.1 for 1296.0449, 0.001 for 14.234567 and 0.00001 for 0.13749.
TEST(FrequencyTuningTest, TypedFrequenciesHaveFiveSignificantDigits) {
    EXPECT_EQ(TypedFrequency(141.75391), 141.75F);
    EXPECT_EQ(TypedFrequency(1296.0449), 1296.0F);
    EXPECT_EQ(TypedFrequency(14.234567), 14.235F);
    EXPECT_EQ(TypedFrequency(0.13749), 0.13749F);
}

// Values such as 134.27F have no exact binary form, so the text must be the short decimal a user
// would type, not the digits of the float widened to double.
TEST(FrequencyTuningTest, TheSheetCommandLineReadsBackAsTheSameValues) {
    DesignParameters values;
    values.tubeSizeText = "10";
    values.elbowAllowanceMm = 8.0F;
    values.centreFrequencyMHz = 134.27F;
    values.aspectRatio = 1.45F;
    values.meanPerimeterRatio = 1.07F;
    values.deviationPercent = 3.27F;
    EXPECT_EQ(SheetCommandLine(values),
              "loopcalc sheet --tube 10 --allowance 8 --frequency 134.27 --aspect 1.45 --mean "
              "1.07 --deviation 3.27");
    // The build's options follow, those given only, as typed.
    EXPECT_EQ(SheetCommandLine(values, {.bendRadiusMm = 15.0, .insulationMm = 4.9}),
              "loopcalc sheet --tube 10 --allowance 8 --frequency 134.27 --aspect 1.45 --mean "
              "1.07 --deviation 3.27 --bend-radius 15 --insulation 4.9");
    // A gap of zero was given and must appear; only options left unset are dropped.
    EXPECT_THAT(SheetCommandLine(values, {.permittivity = 2.3, .feedGapMm = 0.0}),
                ::testing::EndsWith(" --permittivity 2.3 --feed-gap 0"));
    // Two layers of quoting: double quotes keep the comma for the program's own line input, and
    // single quotes carry those double quotes through the shell.
    values.tubeSizeText = "10,5";
    EXPECT_THAT(SheetCommandLine(values), ::testing::HasSubstr("--tube '\"10,5\"' --allowance"));
    values.tubeSizeText = "it's 3/8";
    EXPECT_THAT(SheetCommandLine(values),
                ::testing::HasSubstr("--tube 'it'\\''s 3/8' --allowance"));
}

}  // namespace
}  // namespace loopcalc
