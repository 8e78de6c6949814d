/*
 * Checks the refusal texts word for word, for the frequency and aspect ratio together and then for
 * a single loop's perimeter ratio.
 */
#include "design/aerial_refusal.h"

#include <gtest/gtest.h>

#include <limits>

#include "design/sample_design.h"

namespace loopcalc {
namespace {

TEST(AerialRefusalTest, AFrequencyOrAspectNotAboveZeroIsNamedWithItsValue) {
    // The row with 0 MHz and aspect -1 fixes the order of the checks, the NaN row shows that an
    // undefined frequency is refused, and 1e-30 shows that there is no lower limit but 0.
    const struct {
        float frequencyMHz;
        float aspect;
        const char* refusal;  // empty: none
    } cases[] = {
        {137.5F, 1.45F, ""},
        {1e-30F, 1e-30F, ""},
        {-5.0F, 1.45F, "frequency -5 MHz: must be above 0 for an aerial"},
        {0.0F, -1.0F, "frequency 0 MHz: must be above 0 for an aerial"},
        {std::numeric_limits<float>::quiet_NaN(), 1.45F,
         "frequency nan MHz: must be above 0 for an aerial"},
        {137.5F, -1.45F, "aspect ratio -1.45: must be above 0 for loops with a height"},
        {137.5F, 0.0F, "aspect ratio 0: must be above 0 for loops with a height"},
    };
    for (const auto& item : cases) {
        // A fresh sample for each row, so that nothing carries over from the row before.
        DesignParameters parameters = SampleDesignParameters();
        parameters.centreFrequencyMHz = item.frequencyMHz;
        parameters.aspectRatio = item.aspect;
        EXPECT_EQ(RefusalOfAerialValues(parameters).value_or(""), item.refusal) << item.refusal;
    }
}

TEST(AerialRefusalTest, ALoopWithoutAPositivePerimeterRatioIsNamed) {
    LoopDimensions loop;
    loop.perimeterRatio = 1.0726F;
    // Compared with nullopt itself, since value_or("") could not tell an empty refusal from none.
    EXPECT_EQ(RefusalOfLoopRatio("small", loop), std::nullopt);
    loop.perimeterRatio = -0.5F;
    EXPECT_EQ(RefusalOfLoopRatio("large", loop).value_or(""),
              "large loop's perimeter ratio -0.5: must be above 0 (the mean ratio and deviation "
              "leave no loop)");
}

}  // namespace
}  // namespace loopcalc
