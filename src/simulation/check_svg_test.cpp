#include "simulation/check_svg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "simulation/check_fixtures.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct Point {
    double x;
    double y;
};

// The points of each polyline or polygon, in order.
std::vector<std::vector<Point>> Curves(const std::string& svg) {
    std::vector<std::vector<Point>> curves;
    const std::regex element(R"re(<(polyline|polygon) points="([^"]*)")re");
    for (auto match = std::sregex_iterator(svg.begin(), svg.end(), element);
         match != std::sregex_iterator(); ++match) {
        std::vector<Point> points;
        std::istringstream in((*match)[2].str());
        Point point{};
        char comma = 0;
        while (in >> point.x >> comma >> point.y) {
            points.push_back(point);
        }
        curves.push_back(points);
    }
    return curves;
}

TEST(CheckSvgTest, IsAStandaloneSvgDocument) {
    const std::string svg = CheckSvg(HandMadeCheck(PlausibleFields), HandMadeSubject());
    EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
    EXPECT_THAT(svg, HasSubstr("xmlns=\"http://www.w3.org/2000/svg\""));
    EXPECT_THAT(svg, HasSubstr("version=\"1.1\""));
    EXPECT_THAT(svg, HasSubstr("viewBox=\"0 0 960 500\""));
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

TEST(CheckSvgTest, HasTitlesAxesUnitsAndTheCentreMarked) {
    const std::string svg = CheckSvg(HandMadeCheck(PlausibleFields), HandMadeSubject());
    EXPECT_THAT(svg, HasSubstr(">SWR on a 50 ohm line<"));
    EXPECT_THAT(svg, HasSubstr(">Frequency (MHz)<"));
    EXPECT_THAT(svg, HasSubstr(">centre 137.500 MHz<"));
    EXPECT_THAT(svg, HasSubstr(">Elevation pattern at 137.500 MHz (phi 0 and 180)<"));
    EXPECT_THAT(svg, HasSubstr(">RHCP (dBic)<"));
    EXPECT_THAT(svg, HasSubstr(">LHCP (dBic)<"));
    EXPECT_THAT(svg, HasSubstr(">zenith<"));
}

TEST(CheckSvgTest, TheCurvesStayInsideTheirPlots) {
    // SWR far above the plot's top at the ends of the sweep: drawn at the top edge.
    const DesignCheck check = HandMadeCheck([](double frequency) {
        FrequencyFields fields = PlausibleFields(frequency);
        fields.impedanceOhm = {50.0 + 40.0 * std::abs(frequency - 137.5), 0.0};
        return fields;
    });
    const std::vector<std::vector<Point>> curves = Curves(CheckSvg(check, HandMadeSubject()));
    ASSERT_EQ(curves.size(), 3U);  // the SWR, then the RHCP and LHCP patterns
    ASSERT_EQ(curves[0].size(), 11U);
    for (const Point& point : curves[0]) {
        EXPECT_GE(point.x, 80.0);
        EXPECT_LE(point.x, 450.0);
        EXPECT_GE(point.y, 90.0);
        EXPECT_LE(point.y, 420.0);
    }
    EXPECT_DOUBLE_EQ(curves[0].front().y, 90.0);
    EXPECT_THAT(CheckSvg(check, HandMadeSubject()),
                HasSubstr(">SWR above 5 drawn on the top edge<"));
    EXPECT_DOUBLE_EQ(curves[0][5].y, 420.0);  // matched at the centre: SWR 1 at the bottom
    for (std::size_t curve = 1; curve < 3; ++curve) {
        ASSERT_EQ(curves[curve].size(), 72U);
        for (const Point& point : curves[curve]) {
            EXPECT_LE(std::hypot(point.x - 715.0, point.y - 265.0), 160.05);
        }
    }
    // The zenith is the strongest RHCP direction: the farthest point out, straight up.
    const std::vector<Point>& right = curves[1];
    const auto radius = [](const Point& point) {
        return std::hypot(point.x - 715.0, point.y - 265.0);
    };
    for (const Point& point : right) {
        EXPECT_LE(radius(point), radius(right.front()));
    }
    EXPECT_NEAR(right.front().x, 715.0, 0.05);
    EXPECT_LT(right.front().y, 265.0);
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
    subject.parameters.tubeSizeText = "<3/8\" & 'half'>";
    const std::string svg = CheckSvg(HandMadeCheck(PlausibleFields), subject);
    EXPECT_THAT(svg, HasSubstr("&lt;3/8&quot; &amp; &apos;half&apos;&gt; mm tube"));
    EXPECT_THAT(svg, Not(HasSubstr("<3/8")));
}

TEST(CheckSvgTest, XmlEscapedDropsControlCharacters) {
    EXPECT_EQ(XmlEscaped(std::string("a\x01") + "b\tc"), "ab\tc");
    EXPECT_EQ(XmlEscaped("x < y && z"), "x &lt; y &amp;&amp; z");
}

}  // namespace
}  // namespace loopcalc
