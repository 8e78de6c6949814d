/*
 * Draws hand-made checks with CheckSvg and reads the returned string back: wording and marks by
 * substring and regex, geometry through the svg_layout helpers, which yield text boxes and curve
 * points in the picture's units. The tests index the curves in the order SWR, axial ratio, RHCP,
 * LHCP. The hand-made sweep has 11 points 2.75 MHz apart, from 123.75 to 151.25 MHz around 137.5.
 * A test that needs another shape of curve starts from PlausibleFields and overwrites single
 * fields at each frequency.
 */
#include "simulation/check_svg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "simulation/check_fixtures.h"
#include "simulation/figure_text.h"
#include "simulation/svg_layout_check.h"

namespace loopcalc {
namespace {

using svg_layout::Curves;
using svg_layout::ExpectTextClearOfTextAndCurves;
using svg_layout::Point;
using svg_layout::TextBox;
using svg_layout::Texts;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(CheckSvgTest, IsAStandaloneSvgDocument) {
    const std::string svg = CheckSvg(HandMadeCheck(PlausibleFields), HandMadeSubject());
    // An XML declaration is valid only as the very first characters, hence a check on the start
    // and not a substring. Without the namespace below, a browser would show the file as plain
    // XML.
    EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
    EXPECT_THAT(svg, HasSubstr("xmlns=\"http://www.w3.org/2000/svg\""));
    EXPECT_THAT(svg, HasSubstr("version=\"1.1\""));
    EXPECT_THAT(svg, HasSubstr("viewBox=\"0 0 1000 660\""));
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

TEST(CheckSvgTest, HasTitlesAxesUnitsAndTheMarksNamed) {
    const DesignCheck check = HandMadeCheck(PlausibleFields);
    const std::string svg = CheckSvg(check, HandMadeSubject());
    for (const std::string& text :
         {std::string("SWR on a 50 ohm line"), std::string("Frequency (MHz)"),
          std::string("centre 137.500 MHz"), std::string("Axial ratio at the zenith (dB)"),
          "best " + Fixed(check.bestAxialRatio.value, 2) + " dB at " +
              Fixed(check.bestAxialRatio.frequencyMHz, 3) + " MHz",
          "SWR 2 at " + Fixed(check.swrBelow2->lowMHz, 3),
          std::string("Elevation pattern at 137.500 MHz"),
          std::string("cut through phi 0 and 180 (phi 0: the small loop&apos;s plane)"),
          std::string("RHCP (dBic)"), std::string("LHCP (dBic)"), std::string("zenith")}) {
        // The brackets make the match cover an element's whole text, so a longer or differently
        // rounded label fails. The search runs on the raw file, so the apostrophe above is
        // expected as an entity.
        EXPECT_THAT(svg, HasSubstr(">" + text + "<"));
    }
    // The band goes on past the sweep's top: no edge there to label.
    ASSERT_TRUE(check.swrBelow2->beyondHigh);
    EXPECT_THAT(svg, Not(HasSubstr(">SWR 2 at " + Fixed(check.swrBelow2->highMHz, 3))));
    // The strongest gain, 4 dBi at the zenith, rounds the rim up to 5 dBic: the floor is 40
    // dB below it.
    EXPECT_THAT(svg, HasSubstr(">gains below -35 dBic drawn at the centre<"));
}

// Every 2 MHz over the 27.5 MHz of the sweep, each with a grid line through both plots.
TEST(CheckSvgTest, FrequencyTicksEveryTwoMegahertzWithAGrid) {
    const std::string svg = CheckSvg(HandMadeCheck(PlausibleFields), HandMadeSubject());
    std::vector<std::string> labels;
    for (const TextBox& text : Texts(svg)) {
        // Tick labels are told from other text by place alone: the 25 units under the axial-ratio
        // plot, y 578 to 603. Any other text put wholly inside that strip would join the list.
        if (text.top > kAxialRatioFrame.bottom && text.bottom < kAxialRatioFrame.bottom + 25) {
            labels.push_back(text.text);
        }
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"124", "126", "128", "130", "132", "134", "136",
                                                "138", "140", "142", "144", "146", "148", "150"}));
    // The back-reference makes x2 equal x1, so only vertical lines count; the y values are the top
    // and bottom of kSwrFrame. Even frequencies from 124 to 150 give (150 - 124) / 2 + 1 = 14
    // lines.
    const std::regex gridLine(
        R"re(<line x1="([0-9.]+)" y1="153.0" x2="\1" y2="313.0" stroke="#e6e6e6"/>)re");
    EXPECT_EQ(std::distance(std::sregex_iterator(svg.begin(), svg.end(), gridLine),
                            std::sregex_iterator()),
              14);
}

struct LayoutCase {
    // Also the last part of the test's name, so it must be unique and hold no spaces or hyphens.
    const char* name;
    std::function<FrequencyFields(double)> fields;
    TwistSense sense;
};

// gtest shows a case by its name.
void PrintTo(const LayoutCase& value, std::ostream* out) {
    *out << value.name;
}

class CheckSvgLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(CheckSvgLayoutTest, NoTextOverAnotherOrOverACurve) {
    const DesignCheck check = HandMadeCheck(GetParam().fields, GetParam().sense);
    ExpectTextClearOfTextAndCurves(CheckSvg(check, HandMadeSubject()), kSvgWidth, kSvgHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Designs, CheckSvgLayoutTest,
    ::testing::Values(
        LayoutCase{"Plausible", PlausibleFields, TwistSense::kRightHand},
        LayoutCase{"LeftHand", PlausibleFields, TwistSense::kLeftHand},
        // A narrow band with its lowest SWR and its edges all near the centre: the labels
        // above the plot crowd one place, and the SWR and axial ratio are clipped.
        LayoutCase{"Crowded",
                   [](double frequency) {
                       FrequencyFields fields = PlausibleFields(frequency);
                       const double offset = frequency - 137.6;
                       // On a 50 ohm line a resistance R above 50 gives SWR R / 50, so SWR 2 falls
                       // where 30 * offset * offset = 50, about 1.29 MHz either side of 137.6. At
                       // the next sweep point, 140.25 MHz, the SWR is already about 5.2, over the
                       // plot's top.
                       fields.impedanceOhm = {50.0 + 30.0 * offset * offset, 0.0};
                       // The cap keeps the ratio below 1: at 123.75 MHz the formula alone would
                       // give about 1.92.
                       fields.zenithLeftOverRight = std::min(0.9, 0.002 + 0.01 * offset * offset);
                       return fields;
                   },
                   TwistSense::kRightHand},
        // The lowest SWR and the best axial ratio at the ends of the sweep.
        LayoutCase{"MinimaAtTheEnds",
                   [](double frequency) {
                       FrequencyFields fields = PlausibleFields(frequency);
                       // Falls from 76.25 ohm (SWR 1.525) at the first point to 48.75 ohm (SWR
                       // 1.026) at the last. One step before the end it is 51.5 ohm (SWR 1.030),
                       // so the last point is the lowest.
                       fields.impedanceOhm = {200.0 - frequency, 0.0};
                       // Rises from about 0.09 to 0.78 over the sweep, so the best axial ratio is
                       // at the first point, the opposite end from the lowest SWR.
                       fields.zenithLeftOverRight = std::min(0.9, (frequency - 120.0) / 40.0);
                       return fields;
                   },
                   TwistSense::kRightHand}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) { return param.param.name; });

TEST(CheckSvgTest, TheCurvesStayInsideTheirPlots) {
    // SWR far above the plot's top at the ends of the sweep: drawn at the top edge.
    const DesignCheck check = HandMadeCheck([](double frequency) {
        FrequencyFields fields = PlausibleFields(frequency);
        // SWR 12 at the ends (600 ohm), 5.4 two steps from the centre and 3.2 one step from it, so
        // only the three middle points lie below the top edge.
        fields.impedanceOhm = {50.0 + 40.0 * std::abs(frequency - 137.5), 0.0};
        return fields;
    });
    const std::string svg = CheckSvg(check, HandMadeSubject());
    const std::vector<std::vector<Point>> curves = Curves(svg);
    ASSERT_EQ(curves.size(), 4U);  // the SWR, the axial ratio, then the RHCP and LHCP patterns
    for (const auto& [curve, frame] :
         {std::pair{std::size_t{0}, kSwrFrame}, std::pair{std::size_t{1}, kAxialRatioFrame}}) {
        ASSERT_EQ(curves[curve].size(), 11U);
        for (const Point& point : curves[curve]) {
            EXPECT_GE(point.x, frame.left);
            EXPECT_LE(point.x, frame.right);
            EXPECT_GE(point.y, frame.top);
            EXPECT_LE(point.y, frame.bottom);
        }
    }
    EXPECT_DOUBLE_EQ(curves[0].front().y, kSwrFrame.top);
    EXPECT_THAT(svg, HasSubstr(">SWR above 5 drawn on the top edge<"));
    EXPECT_DOUBLE_EQ(curves[0][5].y, kSwrFrame.bottom);  // matched at the centre: SWR 1
    for (std::size_t curve = 2; curve < 4; ++curve) {
        // A full turn in steps of 5 degrees, starting at the zenith.
        ASSERT_EQ(curves[curve].size(), 72U);
        for (const Point& point : curves[curve]) {
            EXPECT_LE(std::hypot(point.x - kPolarCentreX, point.y - kPolarCentreY),
                      kPolarRadius + 0.05);
        }
    }
    // The zenith is the strongest RHCP direction: the farthest point out, straight up.
    const std::vector<Point>& right = curves[2];
    const auto radius = [](const Point& point) {
        return std::hypot(point.x - kPolarCentreX, point.y - kPolarCentreY);
    };
    for (const Point& point : right) {
        EXPECT_LE(radius(point), radius(right.front()));
    }
    EXPECT_NEAR(right.front().x, kPolarCentreX, 0.05);
    EXPECT_LT(right.front().y, kPolarCentreY);
    ExpectTextClearOfTextAndCurves(svg, kSvgWidth, kSvgHeight);
}

// The zenith axial ratio against frequency, its best point on the curve at its frequency.
TEST(CheckSvgTest, TheAxialRatioPanelMarksTheBestFrequency) {
    const DesignCheck check = HandMadeCheck(PlausibleFields);
    const std::string svg = CheckSvg(check, HandMadeSubject());
    const std::vector<Point> ratio = Curves(svg)[1];
    ASSERT_EQ(ratio.size(), check.sweep.size());
    const double xPerMHz = (kAxialRatioFrame.right - kAxialRatioFrame.left) / 27.5;
    // The expected mapping is worked out here from the frame: 150 units for 10 dB is 15 units per
    // dB, so 2 dB lies at y 578 - 30 = 548. It has no clamp, so it holds only while the fixture's
    // axial ratios stay within 10 dB.
    const double yPerDb = (kAxialRatioFrame.bottom - kAxialRatioFrame.top) / kSvgAxialRatioTopDb;
    for (std::size_t index = 0; index < ratio.size(); ++index) {
        EXPECT_NEAR(ratio[index].y,
                    kAxialRatioFrame.bottom - check.sweep[index].zenith.axialRatioDb * yPerDb,
                    0.06);
    }
    const double bestX =
        kAxialRatioFrame.left + (check.bestAxialRatio.frequencyMHz - 123.75) * xPerMHz;
    EXPECT_THAT(
        svg,
        HasSubstr("<circle cx=\"" + Fixed(bestX, 1) + "\" cy=\"" +
                  Fixed(kAxialRatioFrame.bottom - check.bestAxialRatio.value * yPerDb, 1) + "\""));
}

TEST(CheckSvgTest, SaysNothingOfTheTopEdgeWhenNoSwrReachesIt) {
    const DesignCheck check = HandMadeCheck([](double frequency) {
        FrequencyFields fields = PlausibleFields(frequency);
        fields.impedanceOhm = {50.0 + std::abs(frequency - 137.5), 0.0};  // SWR 1.275 at most
        return fields;
    });
    EXPECT_THAT(CheckSvg(check, HandMadeSubject()), Not(HasSubstr("top edge")));
}

TEST(CheckSvgTest, TextIsEscaped) {
    CheckSubject subject = HandMadeSubject();
    // Holds all five characters that XML reserves. A raw < would open a tag and make the whole
    // file unreadable as XML.
    subject.parameters.tubeSizeText = "<3/8\" & 'half'>";
    const std::string svg = CheckSvg(HandMadeCheck(PlausibleFields), subject);
    EXPECT_THAT(svg, HasSubstr("&lt;3/8&quot; &amp; &apos;half&apos;&gt; mm tube"));
    EXPECT_THAT(svg, Not(HasSubstr("<3/8")));
}

TEST(CheckSvgTest, XmlEscapedDropsControlCharacters) {
    // The literal is split because a hex escape takes every hex digit after it, so the b would
    // become part of the character code. The tab stays, as XML 1.0 allows it; the character 0x01
    // is not allowed even as a reference.
    EXPECT_EQ(XmlEscaped(std::string("a\x01") + "b\tc"), "ab\tc");
    EXPECT_EQ(XmlEscaped("x < y && z"), "x &lt; y &amp;&amp; z");
}

}  // namespace
}  // namespace loopcalc
