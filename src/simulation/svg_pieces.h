// The pieces the pictures are drawn with, in the check's style: lines, curves, dots and
// frames, texts kept clear of each other, and the frequency axis and plots of the left-hand
// panels. Every number is written to a tenth of a unit.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "simulation/check_svg.h"
#include "simulation/figure_text.h"

namespace loopcalc::svg {

// The rows of labels above a frame, each this far above the last.
inline constexpr int kLabelRows = 5;
inline constexpr double kLabelRowStep = 15.0;
inline constexpr double kLabelSize = 11.0;

// A text's width in its font size: wider than the average sans-serif character, so that the
// boxes kept apart are at least as wide as the drawn text.
inline constexpr double kCharacterWidthEm = 0.6;

inline constexpr const char* kRightColour = "#1f5fbf";
inline constexpr const char* kLeftColour = "#c0392b";
inline constexpr const char* kCentreColour = "#e67e22";
inline constexpr const char* kBandColour = "#2e8b57";
inline constexpr const char* kGridStyle = "stroke=\"#e6e6e6\"";

inline std::string N(double value) {
    return Fixed(value, 1);
}

inline std::string Line(double x1, double y1, double x2, double y2, const std::string& style) {
    return "<line x1=\"" + N(x1) + "\" y1=\"" + N(y1) + "\" x2=\"" + N(x2) + "\" y2=\"" + N(y2) +
           "\" " + style + "/>\n";
}

inline std::string Polyline(const std::vector<std::pair<double, double>>& points,
                            const char* colour, bool closed) {
    std::string text = std::string("<") + (closed ? "polygon" : "polyline") + " points=\"";
    for (const auto& [x, y] : points) {
        text += N(x) + "," + N(y) + " ";
    }
    text.pop_back();
    return text + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\"/>\n";
}

inline std::string Dot(double x, double y, const char* colour) {
    return "<circle cx=\"" + N(x) + "\" cy=\"" + N(y) + "\" r=\"4\" fill=\"" + colour + "\"/>\n";
}

struct Box {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    bool Overlaps(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

enum class Anchor { kStart, kMiddle, kEnd };

inline double TextWidth(const std::string& text, double size) {
    return static_cast<double>(text.size()) * kCharacterWidthEm * size;
}

// The box of a text line: from its ascent above the baseline to its descent below.
inline Box TextBox(double x, double y, const std::string& text, Anchor anchor, double size) {
    const double width = TextWidth(text, size);
    const double left = anchor == Anchor::kStart    ? x
                        : anchor == Anchor::kMiddle ? x - width / 2.0
                                                    : x - width;
    return {left, y - 0.8 * size, left + width, y + 0.25 * size};
}

// The picture's texts, kept so that a new one can be placed where no other one is.
class TextLayer {
  public:
    void Add(double x, double y, const std::string& text, Anchor anchor = Anchor::kMiddle,
             double size = 13.0) {
        boxes_.push_back(TextBox(x, y, text, anchor, size));
        const char* words = anchor == Anchor::kStart    ? "start"
                            : anchor == Anchor::kMiddle ? "middle"
                                                        : "end";
        svg_ += "<text x=\"" + N(x) + "\" y=\"" + N(y) + "\" font-size=\"" + N(size) +
                "\" text-anchor=\"" + words + "\">" + XmlEscaped(text) + "</text>\n";
    }

    bool IsFree(const Box& box) const {
        return std::none_of(boxes_.begin(), boxes_.end(),
                            [&](const Box& placed) { return placed.Overlaps(box); });
    }

    // A label in the lowest free row above the frame, centred on x (or ending there) but kept
    // within the frame's width; in the top row when no row is free. Returns its row.
    int AddAbove(const SvgFrame& frame, double x, const std::string& text,
                 Anchor anchor = Anchor::kMiddle) {
        const double width = TextWidth(text, kLabelSize);
        double left = anchor == Anchor::kMiddle ? x - width / 2.0 : x - width;
        left = std::clamp(left, frame.left, std::max(frame.left, frame.right - width));
        int row = 0;
        while (row + 1 < kLabelRows &&
               !IsFree(TextBox(left, RowY(frame, row), text, Anchor::kStart, kLabelSize))) {
            ++row;
        }
        Add(left, RowY(frame, row), text, Anchor::kStart, kLabelSize);
        return row;
    }

    // The heading of a frame, in the row above its highest label.
    void AddHeading(const SvgFrame& frame, int row, const std::string& text) {
        Add(frame.left, RowY(frame, row) - 2.0, text, Anchor::kStart, 14.0);
    }

    const std::string& Svg() const { return svg_; }

  private:
    static double RowY(const SvgFrame& frame, int row) {
        return frame.top - 6.0 - kLabelRowStep * row;
    }

    std::vector<Box> boxes_;
    std::string svg_;
};

inline std::string Frame(const SvgFrame& frame) {
    return "<rect x=\"" + N(frame.left) + "\" y=\"" + N(frame.top) + "\" width=\"" +
           N(frame.right - frame.left) + "\" height=\"" + N(frame.bottom - frame.top) +
           "\" fill=\"none\" stroke=\"#444\"/>\n";
}

inline int DecimalsOf(double step) {
    return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
}

// The frequency axis shared by the two plots on the left.
class FrequencyAxis {
  public:
    FrequencyAxis(double lowMHz, double highMHz)
        : low_(lowMHz), high_(highMHz > lowMHz ? highMHz : lowMHz + 1.0) {
        step_ = TickStep();
    }

    double X(double frequencyMHz) const {
        return kSwrFrame.left +
               (frequencyMHz - low_) / (high_ - low_) * (kSwrFrame.right - kSwrFrame.left);
    }

    std::vector<double> Ticks(double step) const {
        std::vector<double> ticks;
        for (double tick = std::ceil(low_ / step - 1e-9) * step; tick <= high_ + 1e-9;
             tick += step) {
            ticks.push_back(tick);
        }
        return ticks;
    }

    // A light grid line at every tick through both plots; the tick labels under the lower.
    std::string Grid() const {
        std::string svg;
        for (const double tick : Ticks(step_)) {
            for (const SvgFrame& frame : {kSwrFrame, kAxialRatioFrame}) {
                svg += Line(X(tick), frame.top, X(tick), frame.bottom, kGridStyle);
            }
            svg += Line(X(tick), kAxialRatioFrame.bottom, X(tick), kAxialRatioFrame.bottom + 5,
                        "stroke=\"#444\"");
        }
        return svg;
    }

    void Labels(TextLayer& texts) const {
        for (const double tick : Ticks(step_)) {
            texts.Add(X(tick), kAxialRatioFrame.bottom + 18, Fixed(tick, DecimalsOf(step_)),
                      Anchor::kMiddle, kLabelSize);
        }
        texts.Add((kAxialRatioFrame.left + kAxialRatioFrame.right) / 2,
                  kAxialRatioFrame.bottom + 40, "Frequency (MHz)");
    }

  private:
    // Steps of 1, 2 or 5 times a power of ten: the finest with at most 14 ticks whose labels
    // stand apart (every 2 MHz on a 10 % sweep around 137.5 MHz).
    double TickStep() const {
        for (double power = std::pow(10.0, std::floor(std::log10(high_ - low_)) - 2);;
             power *= 10.0) {
            for (const double factor : {1.0, 2.0, 5.0}) {
                const double step = factor * power;
                const std::vector<double> ticks = Ticks(step);
                double widest = 0.0;
                for (const double tick : ticks) {
                    widest = std::max(widest, TextWidth(Fixed(tick, DecimalsOf(step)), kLabelSize));
                }
                if (ticks.size() <= 14 && X(low_ + step) - X(low_) >= widest + 6.0) {
                    return step;
                }
            }
        }
    }

    double low_;
    double high_;
    double step_ = 1.0;
};

// One quantity against frequency in a frame, from 1 or 0 up to a top that clips.
class FrequencyPlot {
  public:
    FrequencyPlot(const SvgFrame& frame, const FrequencyAxis& axis, double bottom, double top)
        : frame_(frame), axis_(axis), bottom_(bottom), top_(top) {}

    double Y(double value) const {
        const double shown = std::isfinite(value) ? std::clamp(value, bottom_, top_) : top_;
        return frame_.bottom - (shown - bottom_) / (top_ - bottom_) * (frame_.bottom - frame_.top);
    }

    // Horizontal grid lines at every step, their values to the left of the frame.
    std::string Grid(double step, TextLayer& texts) const {
        std::string svg;
        for (double value = bottom_; value <= top_ + 1e-9; value += step) {
            svg += Line(frame_.left, Y(value), frame_.right, Y(value), kGridStyle);
            texts.Add(frame_.left - 8, Y(value) + 4, Fixed(value, 0), Anchor::kEnd, kLabelSize);
        }
        return svg;
    }

    std::string Curve(const std::vector<std::pair<double, double>>& values,
                      const char* colour = kRightColour) const {
        std::vector<std::pair<double, double>> points;
        for (const auto& [frequency, value] : values) {
            points.emplace_back(axis_.X(frequency), Y(value));
        }
        return Polyline(points, colour, false);
    }

    std::string Marker(double frequencyMHz, const char* colour, const char* dashes) const {
        const double x = axis_.X(frequencyMHz);
        return Line(x, frame_.top, x, frame_.bottom,
                    std::string("stroke=\"") + colour +
                        "\" stroke-width=\"1.5\" stroke-dasharray=\"" + dashes + "\"");
    }

  private:
    const SvgFrame& frame_;
    const FrequencyAxis& axis_;
    double bottom_;
    double top_;
};

}  // namespace loopcalc::svg
