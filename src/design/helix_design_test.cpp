/*
 * Pins the helix design sums to exact singles and to their printed text, then tries them at their
 * edges. Two complete designs serve as references, one of them through a fixture that computes it
 * before the test body runs. The later tests compare pairs of designs that differ in one
 * parameter, or feed in zeros and extreme values. Most tests use DirectRunner; those that need the
 * chain to carry on past an overflow use ContinuingRunner and count what it caught.
 */
#include "design/helix_design.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/number_text.h"
#include "console/run_time_error.h"

namespace loopcalc {
namespace {

// Goes on after an overflow, as the error trap does, and remembers how many there were.
class ContinuingRunner final : public StatementRunner {
  public:
    // Swallows overflow alone and rethrows other run-time errors, so a different error still ends
    // the test. The step that raised has not assigned its target, so the steps after it read the
    // old value.
    void Run(const std::function<void()>& statement, SourcePlace = {}) override {
        try {
            statement();
        } catch (const RunTimeError& failure) {
            if (failure.number != error::kOverflow) {
                throw;
            }
            ++overflows;
        }
    }
    int overflows = 0;
};

// Five floats in a row: the compiler cannot catch two arguments in the wrong order, so keep to
// frequency, aspect ratio, mean ratio, deviation, allowance.
DesignParameters Parameters(float frequencyMHz, float aspectRatio, float meanRatio,
                            float deviationPercent, float allowanceMm) {
    DesignParameters parameters;
    parameters.centreFrequencyMHz = frequencyMHz;
    parameters.aspectRatio = aspectRatio;
    parameters.meanPerimeterRatio = meanRatio;
    parameters.deviationPercent = deviationPercent;
    parameters.elbowAllowanceMm = allowanceMm;
    return parameters;
}

// A value as the exact single its 9-digit figure names, and as the sheet prints it.
struct Expected {
    const char* name;
    float actual;
    float single;
    // Held without the leading space, which ExpectAll puts in front. FormatSingle prints a minus
    // sign in that place for a negative number, so only values that are not negative fit this
    // table.
    const char* text;
};

// The exact comparison catches a result that is off by one single, which the shorter printed text
// could hide; the text comparison covers the formatting. The name tells which row failed.
void ExpectAll(const std::vector<Expected>& values) {
    for (const Expected& value : values) {
        EXPECT_EQ(value.actual, value.single) << value.name;
        EXPECT_EQ(FormatSingle(value.actual), std::string(" ") + value.text) << value.name;
    }
}

class WorkedExampleTest : public ::testing::Test {
  protected:
    // Members are initialised in the order they are declared, so the runner and the parameters
    // must stay above the design, and the design above the two references into it.
    DirectRunner runner_;
    const DesignParameters parameters_ = Parameters(137.5F, 1.45F, 1.07F, 3.27F, 8.0F);
    const HelixDesign design_ = ComputeHelixDesign(parameters_, runner_);
    const LoopDimensions& small_ = design_.smallLoop;
    const LoopDimensions& large_ = design_.largeLoop;
};

TEST_F(WorkedExampleTest, Quantities) {
    ExpectAll({
        {"wavelength", design_.wavelengthMm, 2180.31274F, "2180.313"},
        {"small ratio", small_.perimeterRatio, 1.03501105F, "1.035011"},
        {"large ratio", large_.perimeterRatio, 1.10498905F, "1.104989"},
        {"small perimeter", small_.perimeterMm, 2256.64771F, "2256.648"},
        {"large perimeter", large_.perimeterMm, 2409.22168F, "2409.222"},
        {"small diameter", small_.diameterMm, 359.59848F, "359.5985"},
        {"large diameter", large_.diameterMm, 383.911224F, "383.9112"},
        {"small helix", small_.helixLengthMm, 768.725342F, "768.7253"},
        {"large helix", large_.helixLengthMm, 820.699585F, "820.6996"},
        {"small height", small_.heightMm, 521.417786F, "521.4178"},
        {"large height", large_.heightMm, 556.671265F, "556.6713"},
        {"small radius", small_.formedRadiusMm, 340.180145F, "340.1801"},
        {"large radius", large_.formedRadiusMm, 363.180023F, "363.18"},
        {"small lift", small_.endLiftMm, 80.1904602F, "80.19046"},
        {"large lift", large_.endLiftMm, 85.6122055F, "85.61221"},
    });
}

// Covers the values that are worked out from the finished design rather than stored in it. The
// small half cut is 359.59848 / 2 - 8 = 171.79924 mm, and over 25.4 that is 6.76375 inches. The
// texts also show two printing rules: no zero before the point, as in .1649298, and no trailing
// zeros, as in 6.76375 for 6.7637496.
TEST_F(WorkedExampleTest, SheetValues) {
    const float allowance = parameters_.elbowAllowanceMm;
    ExpectAll({
        {"wavelength in", InchValue(design_.wavelengthMm), 85.8390884F, "85.83909"},
        {"joint allowance", JointAllowanceMm(allowance), 4.0F, "4"},
        {"small d/wl", DiameterToWavelengthRatio(design_, small_), 0.164929777F, ".1649298"},
        {"large d/wl", DiameterToWavelengthRatio(design_, large_), 0.176080808F, ".1760808"},
        {"small h/wl", HeightToWavelengthRatio(design_, small_), 0.239148155F, ".2391482"},
        {"large h/wl", HeightToWavelengthRatio(design_, large_), 0.255317152F, ".2553172"},
        {"small diameter in", InchValue(small_.diameterMm), 14.1574211F, "14.15742"},
        {"large diameter in", InchValue(large_.diameterMm), 15.1146154F, "15.11462"},
        {"small height in", InchValue(small_.heightMm), 20.5282593F, "20.52826"},
        {"large height in", InchValue(large_.heightMm), 21.9161911F, "21.91619"},
        {"small helix in", InchValue(small_.helixLengthMm), 30.2647781F, "30.26478"},
        {"large helix in", InchValue(large_.helixLengthMm), 32.3110085F, "32.31101"},
        {"small perimeter in", InchValue(small_.perimeterMm), 88.8443985F, "88.8444"},
        {"large perimeter in", InchValue(large_.perimeterMm), 94.8512497F, "94.85125"},
        {"small diameter cut", DiameterCutMm(small_, allowance), 351.59848F, "351.5985"},
        {"large diameter cut", DiameterCutMm(large_, allowance), 375.911224F, "375.9112"},
        {"small diameter cut in", DiameterCutInches(small_, allowance), 13.8424597F, "13.84246"},
        {"large diameter cut in", DiameterCutInches(large_, allowance), 14.799655F, "14.79965"},
        {"small half cut", HalfDiameterCutMm(small_, allowance), 171.79924F, "171.7992"},
        {"large half cut", HalfDiameterCutMm(large_, allowance), 183.955612F, "183.9556"},
        {"small half cut in", HalfDiameterCutInches(small_, allowance), 6.7637496F, "6.76375"},
        {"large half cut in", HalfDiameterCutInches(large_, allowance), 7.24234724F, "7.242347"},
        {"small helix cut", HelixCutMm(small_, allowance), 760.725342F, "760.7253"},
        {"large helix cut", HelixCutMm(large_, allowance), 812.699585F, "812.6996"},
        {"small helix cut in", HelixCutInches(small_, allowance), 29.9498177F, "29.94982"},
        {"large helix cut in", HelixCutInches(large_, allowance), 31.996048F, "31.99605"},
        {"small radius in", InchValue(small_.formedRadiusMm), 13.3929195F, "13.39292"},
        {"large radius in", InchValue(large_.formedRadiusMm), 14.2984266F, "14.29843"},
        {"small lift in", InchValue(small_.endLiftMm), 3.15710473F, "3.157105"},
        {"large lift in", InchValue(large_.endLiftMm), 3.37055922F, "3.370559"},
    });
}

// A second set of parameters, compared by printed text alone, so a difference too small to change
// the printed digits would pass. By hand: 299793 / 145.9 = 2054.784, and 1.1 - 4 x 1.1 / 100 =
// 1.056.
TEST(HelixDesignTest, SecondCheck) {
    DirectRunner runner;
    const DesignParameters parameters = Parameters(145.9F, 2.0F, 1.1F, 4.0F, 11.4F);
    const HelixDesign design = ComputeHelixDesign(parameters, runner);
    const LoopDimensions& small = design.smallLoop;
    const LoopDimensions& large = design.largeLoop;
    const float allowance = parameters.elbowAllowanceMm;
    const struct {
        float value;
        // Unlike the text in Expected, this one includes the leading space.
        const char* text;
    } cases[] = {
        {design.wavelengthMm, " 2054.784"},
        {small.perimeterRatio, " 1.056"},
        {large.perimeterRatio, " 1.144"},
        {small.perimeterMm, " 2169.852"},
        {large.perimeterMm, " 2350.673"},
        {small.diameterMm, " 306.2074"},
        {large.diameterMm, " 331.7247"},
        {small.heightMm, " 612.4148"},
        {large.heightMm, " 663.4494"},
        {small.helixLengthMm, " 778.7186"},
        {large.helixLengthMm, " 843.6118"},
        {small.formedRadiusMm, " 289.6722"},
        {large.formedRadiusMm, " 313.8116"},
        {small.endLiftMm, " 68.28425"},
        {large.endLiftMm, " 73.97461"},
        {JointAllowanceMm(allowance), " 5.7"},
        {DiameterCutMm(small, allowance), " 294.8074"},
        {HalfDiameterCutMm(small, allowance), " 141.7037"},
        {HelixCutMm(small, allowance), " 767.3186"},
        {DiameterToWavelengthRatio(design, small), " .1490217"},
    };
    for (const auto& check : cases) {
        EXPECT_EQ(FormatSingle(check.value), check.text);
    }
    // 11.4 has no exact single; the nearest lies just below it, and the cut lengths above start
    // from that value.
    EXPECT_EQ(allowance, 11.3999996F);
}

// The deviation is applied as MR - (DEV x MR) / 100 and (DEV x MR) / 100 + MR; the factored
// forms MR x (1 -+ DEV / 100) would round these two to their neighbours.
TEST(HelixDesignTest, RatiosInTheirEvaluationOrder) {
    // One case for each loop: 1.0003 - 9 x 1.0003 / 100 = 0.910273 for the small ratio and 7 x
    // 1.76 / 100 + 1.76 = 1.8832 for the large one. Only the exact comparison can tell the two
    // orders of evaluation apart.
    DirectRunner runner;
    EXPECT_EQ(ComputeHelixDesign(Parameters(137.5F, 1.45F, 1.0003F, 9.0F, 8.0F), runner)
                  .smallLoop.perimeterRatio,
              0.910273075F);
    EXPECT_EQ(ComputeHelixDesign(Parameters(137.5F, 1.45F, 1.76F, 7.0F, 8.0F), runner)
                  .largeLoop.perimeterRatio,
              1.88319993F);
}

// Compares the fields exactly, without tolerance. A field added to LoopDimensions needs a term
// here, or the tests that rely on this would not notice a difference in it. Zero and minus zero
// count as equal.
bool SameLoop(const LoopDimensions& a, const LoopDimensions& b) {
    return a.perimeterRatio == b.perimeterRatio && a.perimeterMm == b.perimeterMm &&
           a.diameterMm == b.diameterMm && a.heightMm == b.heightMm &&
           a.helixLengthMm == b.helixLengthMm && a.formedRadiusMm == b.formedRadiusMm &&
           a.endLiftMm == b.endLiftMm;
}

// With a deviation of 0 the term 0 x 1.07 / 100 vanishes, so both ratio steps give back the mean
// ratio unchanged, and the later steps do the same sums for both loops.
TEST(HelixDesignTest, NoDeviationGivesTwoEqualLoops) {
    DirectRunner runner;
    const HelixDesign design =
        ComputeHelixDesign(Parameters(137.5F, 1.45F, 1.07F, 0.0F, 8.0F), runner);
    EXPECT_TRUE(SameLoop(design.smallLoop, design.largeLoop));
    EXPECT_EQ(design.smallLoop.perimeterRatio, 1.07F);
}

// Subtracting a negative term is the same as adding its positive: the small ratio becomes 1.07 +
// 0.034989 = 1.104989, the large ratio of the positive case. The match is exact, so whole loops
// can be compared. The small loop is therefore the one with the deviation subtracted, not
// necessarily the smaller one.
TEST(HelixDesignTest, NegativeDeviationSwapsTheSizesButNotTheNames) {
    DirectRunner runner;
    const HelixDesign positive =
        ComputeHelixDesign(Parameters(137.5F, 1.45F, 1.07F, 3.27F, 8.0F), runner);
    const HelixDesign negative =
        ComputeHelixDesign(Parameters(137.5F, 1.45F, 1.07F, -3.27F, 8.0F), runner);
    EXPECT_GT(negative.smallLoop.diameterMm, negative.largeLoop.diameterMm);
    EXPECT_TRUE(SameLoop(negative.smallLoop, positive.largeLoop));
    EXPECT_TRUE(SameLoop(negative.largeLoop, positive.smallLoop));
}

// The sign enters with the wavelength and passes through each product to the lengths. It cancels
// in the ratios to wavelength, where both numbers are negative, and does not reach the perimeter
// ratios, which do not use the frequency.
TEST(HelixDesignTest, NegativeFrequencyNegatesLengthsNotRatios) {
    DirectRunner runner;
    const HelixDesign positive =
        ComputeHelixDesign(Parameters(137.5F, 1.45F, 1.07F, 3.27F, 8.0F), runner);
    const HelixDesign negative =
        ComputeHelixDesign(Parameters(-137.5F, 1.45F, 1.07F, 3.27F, 8.0F), runner);
    EXPECT_EQ(negative.wavelengthMm, -positive.wavelengthMm);
    // In each pair the first loop belongs to the negative frequency and the second to the positive
    // one.
    for (const auto& [n, p] : {std::pair{negative.smallLoop, positive.smallLoop},
                               std::pair{negative.largeLoop, positive.largeLoop}}) {
        EXPECT_EQ(n.perimeterRatio, p.perimeterRatio);
        EXPECT_EQ(n.perimeterMm, -p.perimeterMm);
        EXPECT_EQ(n.diameterMm, -p.diameterMm);
        EXPECT_EQ(n.heightMm, -p.heightMm);
        EXPECT_EQ(n.helixLengthMm, -p.helixLengthMm);
        EXPECT_EQ(n.formedRadiusMm, -p.formedRadiusMm);
        EXPECT_EQ(n.endLiftMm, -p.endLiftMm);
        EXPECT_EQ(DiameterToWavelengthRatio(negative, n), DiameterToWavelengthRatio(positive, p));
        EXPECT_EQ(HeightToWavelengthRatio(negative, n), HeightToWavelengthRatio(positive, p));
    }
}

// The divisor uses the square of the aspect ratio, so the diameter is the same for 1.45 and -1.45.
// The height multiplies by the aspect ratio itself and so takes its sign.
TEST(HelixDesignTest, NegativeAspectRatioGivesTheSameDivisor) {
    DirectRunner runner;
    const HelixDesign positive =
        ComputeHelixDesign(Parameters(137.5F, 1.45F, 1.07F, 3.27F, 8.0F), runner);
    const HelixDesign negative =
        ComputeHelixDesign(Parameters(137.5F, -1.45F, 1.07F, 3.27F, 8.0F), runner);
    EXPECT_EQ(negative.smallLoop.diameterMm, positive.smallLoop.diameterMm);
    EXPECT_EQ(negative.smallLoop.heightMm, -positive.smallLoop.heightMm);
}

// With an aspect ratio of 0 the root is taken of pi squared alone and gives pi back, which leaves
// 2 + pi as the divisor.
TEST(HelixDesignTest, FlatLoopsDivideByTwoPlusPiSingle) {
    DirectRunner runner;
    const HelixDesign design =
        ComputeHelixDesign(Parameters(137.5F, 0.0F, 1.07F, 3.27F, 8.0F), runner);
    const long double divisor = 5.1415927410125732L;  // 2 + pi rounded to single
    for (const LoopDimensions& loop : {design.smallLoop, design.largeLoop}) {
        // The expected value is worked in the same order as the step, dividing before multiplying,
        // and rounded once, so that exact equality can be asked for.
        EXPECT_EQ(loop.diameterMm,
                  static_cast<float>(static_cast<long double>(loop.perimeterRatio) / divisor *
                                     static_cast<long double>(design.wavelengthMm)));
        EXPECT_EQ(loop.heightMm, 0.0F);
        // (perimeter - 2 D) / 2 with perimeter = (2 + pi) D leaves pi / 2 diameters. The tolerance
        // is there because the lengths were each rounded before this division.
        EXPECT_NEAR(loop.helixLengthMm / loop.diameterMm, 1.5707964F, 1E-5F);
    }
}

// The wavelength is still 2180.313, so the ratios to it are 0 / 2180.313 = 0 and raise nothing.
// The half-diameter cut is also -8, not -4, because the allowance is taken off whole after the
// halving.
TEST(HelixDesignTest, ZeroRatiosGiveZeroLoopsAndCutsOfMinusTheAllowance) {
    DirectRunner runner;
    const HelixDesign design =
        ComputeHelixDesign(Parameters(137.5F, 0.0F, 0.0F, 0.0F, 8.0F), runner);
    EXPECT_TRUE(SameLoop(design.smallLoop, LoopDimensions{}));
    EXPECT_TRUE(SameLoop(design.largeLoop, LoopDimensions{}));
    for (const LoopDimensions& loop : {design.smallLoop, design.largeLoop}) {
        EXPECT_EQ(FormatSingle(DiameterToWavelengthRatio(design, loop)), " 0");
        EXPECT_EQ(FormatSingle(HeightToWavelengthRatio(design, loop)), " 0");
        EXPECT_EQ(DiameterCutMm(loop, 8.0F), -8.0F);
        EXPECT_EQ(HalfDiameterCutMm(loop, 8.0F), -8.0F);
        EXPECT_EQ(HelixCutMm(loop, 8.0F), -8.0F);
    }
}

// 299793 / 1E-34 is about 3E39, beyond the largest single of about 3.4E38. The wavelength stays 0,
// and the later steps then multiply by 0 instead of overflowing, which is why the count is 1. The
// perimeter ratios do not use the wavelength and come out as usual.
TEST(HelixDesignTest, TinyFrequencyOverflowsOnlyTheWavelength) {
    ContinuingRunner runner;
    const HelixDesign design =
        ComputeHelixDesign(Parameters(1E-34F, 1.45F, 1.07F, 3.27F, 8.0F), runner);
    EXPECT_EQ(runner.overflows, 1);
    EXPECT_EQ(design.wavelengthMm, 0.0F);  // left as it was
    EXPECT_EQ(design.smallLoop.perimeterRatio, 1.03501105F);
    EXPECT_EQ(design.largeLoop.perimeterRatio, 1.10498905F);
    EXPECT_EQ(design.smallLoop.diameterMm, 0.0F);
    EXPECT_THROW(DiameterToWavelengthRatio(design, design.smallLoop), RunTimeError);  // 0 / 0
    EXPECT_THROW(HeightToWavelengthRatio(design, design.largeLoop), RunTimeError);
    EXPECT_EQ(InchValue(design.wavelengthMm), 0.0F);
}

// DEV x MR beyond the single range is no error inside a step; the perimeters and diameters
// that follow from the huge ratios overflow, and keep their start value.
TEST(HelixDesignTest, IntermediatesAreNotCheckedButEachStepIs) {
    // The product is 1E40, but over 100 it is 1E38, which a single can hold. The perimeter, 1E38 x
    // 2180, and the diameter, about 3.5E40, do not fit, so each loop overflows twice and the count
    // is 4. The helix length then works from two zeros.
    ContinuingRunner runner;
    const HelixDesign design =
        ComputeHelixDesign(Parameters(137.5F, 1.45F, 1E30F, 1E10F, 8.0F), runner);
    EXPECT_EQ(runner.overflows, 4);
    EXPECT_EQ(FormatSingle(design.smallLoop.perimeterRatio), "-1E+38");
    EXPECT_EQ(FormatSingle(design.largeLoop.perimeterRatio), " 1E+38");
    for (const LoopDimensions& loop : {design.smallLoop, design.largeLoop}) {
        EXPECT_EQ(loop.perimeterMm, 0.0F);
        EXPECT_EQ(loop.diameterMm, 0.0F);
        EXPECT_EQ(loop.helixLengthMm, 0.0F);
    }
}

// The millimetre cut lengths can leave the single range; their inch values, with the
// difference kept in extended precision, cannot.
TEST(HelixDesignTest, CutLengthsOverflowWithAnExtremeAllowance) {
    // The loop is filled in by hand, so no runner is involved. -3E38 - 3E38 = -6E38 and -1.5E38 -
    // 3E38 = -4.5E38 are both outside the single range, but divided by 25.4 they are -2.362205E+37
    // and -1.771654E+37, which fit.
    LoopDimensions loop;
    loop.diameterMm = -3E38F;
    loop.helixLengthMm = -3E38F;
    const float allowance = 3E38F;
    EXPECT_THROW(DiameterCutMm(loop, allowance), RunTimeError);
    EXPECT_THROW(HalfDiameterCutMm(loop, allowance), RunTimeError);
    EXPECT_THROW(HelixCutMm(loop, allowance), RunTimeError);
    EXPECT_EQ(FormatSingle(DiameterCutInches(loop, allowance)), "-2.362205E+37");
    EXPECT_EQ(FormatSingle(HalfDiameterCutInches(loop, allowance)), "-1.771654E+37");
    EXPECT_EQ(FormatSingle(HelixCutInches(loop, allowance)), "-2.362205E+37");
}

}  // namespace
}  // namespace loopcalc
