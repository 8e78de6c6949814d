// The picture over ground: the elevation pattern over the upper half-plane, standing on the
// ground line, and the texts kept clear of each other and of the curves as in free space.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "simulation/check_fixtures.h"
#include "simulation/check_svg.h"
#include "simulation/figure_text.h"
#include "simulation/svg_layout_check.h"

namespace loopcalc {
namespace {

using svg_layout::Curves;
using svg_layout::ExpectTextClearOfTextAndCurves;
using svg_layout::Point;
using ::testing::HasSubstr;
using ::testing::Not;

struct GroundCase {
    const char* soil;
    double height;
    TwistSense sense;
};

void PrintTo(const GroundCase& value, std::ostream* out) {
    *out << value.soil << " at " << value.height << " m";
}

class CheckSvgGroundTest : public ::testing::TestWithParam<GroundCase> {
  protected:
    DesignCheck Check() const {
        return HandMadeCheckOverGround(GetParam().soil, GetParam().height, GetParam().sense);
    }
};

TEST_P(CheckSvgGroundTest, NoTextOverAnotherOrOverACurve) {
    ExpectTextClearOfTextAndCurves(CheckSvg(Check(), HandMadeSubject()), kSvgWidth, kSvgHeight);
}

// Both curves run open from the horizon at phi 180 over the zenith to the horizon at phi 0,
// never below the ground line.
TEST_P(CheckSvgGroundTest, ThePatternStaysAboveTheGround) {
    const DesignCheck check = Check();
    const std::string svg = CheckSvg(check, HandMadeSubject());
    EXPECT_THAT(svg, Not(HasSubstr("<polygon")));
    const std::vector<std::vector<Point>> curves = Curves(svg);
    ASSERT_EQ(curves.size(), 4U);
    for (std::size_t curve = 2; curve < 4; ++curve) {
        const std::vector<Point>& pattern = curves[curve];
        ASSERT_EQ(pattern.size(), check.elevationCut.size());
        for (const Point& point : pattern) {
            EXPECT_LE(point.y, kPolarCentreY + 1e-9);
        }
        // From the left horizon to the right one, the zenith straight up between them.
        EXPECT_NEAR(pattern.front().y, kPolarCentreY, 0.05);
        EXPECT_LE(pattern.front().x, kPolarCentreX + 0.05);
        EXPECT_NEAR(pattern.back().y, kPolarCentreY, 0.05);
        EXPECT_GE(pattern.back().x, kPolarCentreX - 0.05);
        const Point& zenith = pattern[18];
        EXPECT_NEAR(zenith.x, kPolarCentreX, 0.05);
        EXPECT_LT(zenith.y, kPolarCentreY);
    }
}

// The ground line through both horizons with the ground's name and height under it; no nadir,
// and the rings of the scale halved.
TEST_P(CheckSvgGroundTest, TheGroundLineIsDrawnAndNamed) {
    const std::string svg = CheckSvg(Check(), HandMadeSubject());
    EXPECT_THAT(svg, HasSubstr("<line x1=\"" + Fixed(kPolarCentreX - kPolarRadius, 1) + "\" y1=\"" +
                               Fixed(kPolarCentreY, 1) + "\" x2=\"" +
                               Fixed(kPolarCentreX + kPolarRadius, 1) + "\" y2=\"" +
                               Fixed(kPolarCentreY, 1) + "\" stroke=\"#7a5a2f\" stroke-width"));
    const std::string height = GetParam().height == 2.0 ? "2" : "4.5";
    const Soil soil = *SoilNamed(GetParam().soil);
    EXPECT_THAT(svg, HasSubstr(">" + std::string(soil.words) + " (" + GetParam().soil + "), " +
                               height + " m below the lowest tube<"));
    EXPECT_THAT(svg, Not(HasSubstr(">nadir<")));
    EXPECT_THAT(svg, Not(HasSubstr("<circle cx=\"" + Fixed(kPolarCentreX, 1))));
    const std::regex halfRing("<path d=\"M [0-9.]+ 330.0 A ([0-9.]+) \\1 0 0 1 [0-9.]+ 330.0\"");
    EXPECT_EQ(std::distance(std::sregex_iterator(svg.begin(), svg.end(), halfRing),
                            std::sregex_iterator()),
              4);
    EXPECT_THAT(svg, HasSubstr(">Simulated by nec2c over ground. RHCP and LHCP"));
}

INSTANTIATE_TEST_SUITE_P(Grounds, CheckSvgGroundTest,
                         ::testing::Values(GroundCase{"average", 2.0, TwistSense::kRightHand},
                                           GroundCase{"perfect", 2.0, TwistSense::kRightHand},
                                           GroundCase{"very-dry", 4.5, TwistSense::kLeftHand}),
                         [](const ::testing::TestParamInfo<GroundCase>& param) {
                             std::string name = param.param.soil;
                             std::erase(name, '-');
                             return name +
                                    (param.param.sense == TwistSense::kLeftHand ? "Lhcp" : "Rhcp");
                         });

// In free space the pattern is the whole circle round the centre, down to the nadir.
TEST(CheckSvgFreeSpaceTest, ThePatternIsTheWholeCircleWithTheNadir) {
    const std::string svg = CheckSvg(HandMadeCheck(PlausibleFields), HandMadeSubject());
    EXPECT_THAT(svg, HasSubstr(">nadir<"));
    EXPECT_THAT(svg, HasSubstr("<polygon"));
    EXPECT_THAT(svg, Not(HasSubstr("#7a5a2f")));
    EXPECT_THAT(svg, HasSubstr(">Simulated by nec2c. RHCP"));
}

}  // namespace
}  // namespace loopcalc
