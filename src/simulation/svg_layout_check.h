// Test support: the texts and curves of an SVG picture as the check draws them, read back
// from its text, and the rule that no text stands over another or over a curve. Header-only
// and on the standard library alone, so that the end-to-end tests read the real program's
// picture with it too.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace loopcalc::svg_layout {

struct Point {
    double x;
    double y;
};

// The points of each polyline or polygon, in order.
inline std::vector<std::vector<Point>> Curves(const std::string& svg) {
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

// A text as drawn: its box from the font size, the anchor and an average character of 0.6 em
// (sans-serif letters are narrower), from the ascent to the descent.
struct TextBox {
    std::string text;
    double left;
    double top;
    double right;
    double bottom;
};

inline std::vector<TextBox> Texts(const std::string& svg) {
    std::vector<TextBox> boxes;
    const std::regex element(
        R"re(<text x="([-0-9.]+)" y="([-0-9.]+)" font-size="([0-9.]+)" text-anchor="(\w+)">([^<]*)</text>)re");
    for (auto match = std::sregex_iterator(svg.begin(), svg.end(), element);
         match != std::sregex_iterator(); ++match) {
        std::string text = (*match)[5].str();
        for (const auto& [entity, character] :
             {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
              std::pair{"&apos;", "'"}, std::pair{"&amp;", "&"}}) {
            for (std::size_t at; (at = text.find(entity)) != std::string::npos;) {
                text.replace(at, std::string(entity).size(), character);
            }
        }
        const double x = std::stod((*match)[1].str());
        const double y = std::stod((*match)[2].str());
        const double size = std::stod((*match)[3].str());
        const std::string anchor = (*match)[4].str();
        const double width = 0.6 * size * static_cast<double>(text.size());
        const double left = anchor == "start" ? x : anchor == "middle" ? x - width / 2 : x - width;
        boxes.push_back({text, left, y - 0.8 * size, left + width, y + 0.25 * size});
    }
    return boxes;
}

inline bool Inside(const TextBox& box, const Point& point) {
    return point.x > box.left && point.x < box.right && point.y > box.top && point.y < box.bottom;
}

// No text over another, none outside the picture, and no curve through any text: each
// segment of each curve walked in steps of a quarter unit.
inline void ExpectTextClearOfTextAndCurves(const std::string& svg, double width, double height) {
    const std::vector<TextBox> texts = Texts(svg);
    ASSERT_GT(texts.size(), 30U);
    std::size_t elements = 0;
    for (std::size_t at = svg.find("<text "); at != std::string::npos;
         at = svg.find("<text ", at + 1)) {
        ++elements;
    }
    EXPECT_EQ(texts.size(), elements) << "every text element is read";
    for (std::size_t a = 0; a < texts.size(); ++a) {
        const TextBox& one = texts[a];
        EXPECT_GE(one.left, 0.0) << one.text;
        EXPECT_LE(one.right, width) << one.text;
        EXPECT_GE(one.top, 0.0) << one.text;
        EXPECT_LE(one.bottom, height) << one.text;
        for (std::size_t b = a + 1; b < texts.size(); ++b) {
            const TextBox& other = texts[b];
            const bool overlap = one.left < other.right && other.left < one.right &&
                                 one.top < other.bottom && other.top < one.bottom;
            EXPECT_FALSE(overlap) << '"' << one.text << "\" over \"" << other.text << '"';
        }
    }
    for (const std::vector<Point>& curve : Curves(svg)) {
        for (std::size_t index = 0; index + 1 < curve.size(); ++index) {
            const Point& from = curve[index];
            const Point& to = curve[index + 1];
            const double length = std::hypot(to.x - from.x, to.y - from.y);
            const int steps = 1 + static_cast<int>(length * 4.0);
            for (int step = 0; step <= steps; ++step) {
                const double fraction = static_cast<double>(step) / steps;
                const Point point{from.x + (to.x - from.x) * fraction,
                                  from.y + (to.y - from.y) * fraction};
                for (const TextBox& text : texts) {
                    ASSERT_FALSE(Inside(text, point)) << "a curve crosses \"" << text.text
                                                      << "\" at " << point.x << ", " << point.y;
                }
            }
        }
    }
}

}  // namespace loopcalc::svg_layout
