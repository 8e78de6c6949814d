#include "simulation/check_svg.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

#include "console/number_text.h"
#include "simulation/figure_text.h"

namespace loopcalc {
namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 500;

// The SWR plot's frame and range.
constexpr double kPlotLeft = 80.0;
constexpr double kPlotRight = 450.0;
constexpr double kPlotTop = 90.0;
constexpr double kPlotBottom = 420.0;
constexpr double kSwrTop = 5.0;

// The polar plot: centre, radius and the dB it spans from its rim inwards.
constexpr double kPolarX = 715.0;
constexpr double kPolarY = 265.0;
constexpr double kPolarRadius = 160.0;
constexpr double kPolarRangeDb = 40.0;
constexpr double kPolarRingDb = 10.0;
constexpr double kPolarRimStepDb = 5.0;

constexpr const char* kRightColour = "#1f5fbf";
constexpr const char* kLeftColour = "#c0392b";

std::string N(double value) {
    return Fixed(value, 1);
}

std::string Label(double x, double y, const std::string& text, const char* anchor = "middle",
                  int size = 13) {
    return "<text x=\"" + N(x) + "\" y=\"" + N(y) + "\" font-size=\"" + std::to_string(size) +
           "\" text-anchor=\"" + anchor + "\">" + XmlEscaped(text) + "</text>\n";
}

std::string Line(double x1, double y1, double x2, double y2, const char* style) {
    return "<line x1=\"" + N(x1) + "\" y1=\"" + N(y1) + "\" x2=\"" + N(x2) + "\" y2=\"" + N(y2) +
           "\" " + style + "/>\n";
}

std::string Polyline(const std::vector<std::pair<double, double>>& points, const char* colour,
                     bool closed) {
    std::string text = std::string("<") + (closed ? "polygon" : "polyline") + " points=\"";
    for (const auto& [x, y] : points) {
        text += N(x) + "," + N(y) + " ";
    }
    text.pop_back();
    return text + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\"/>\n";
}

// A step of 1, 2 or 5 times a power of ten that cuts the span into about five parts.
double TickStep(double span) {
    const double rough = span / 5.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough) {
            return factor * power;
        }
    }
    return 10.0 * power;
}

int DecimalsOf(double step) {
    return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
}

class SwrPlot {
  public:
    SwrPlot(const DesignCheck& check, const CheckSubject& subject)
        : check_(check), low_(subject.sweep.lowMHz), high_(subject.sweep.highMHz) {}

    double X(double frequencyMHz) const {
        return kPlotLeft + (frequencyMHz - low_) / (high_ - low_) * (kPlotRight - kPlotLeft);
    }
    static double Y(double swr) {
        const double shown = std::isfinite(swr) ? std::clamp(swr, 1.0, kSwrTop) : kSwrTop;
        return kPlotBottom - (shown - 1.0) / (kSwrTop - 1.0) * (kPlotBottom - kPlotTop);
    }

    std::string Draw() const {
        std::string svg = Label((kPlotLeft + kPlotRight) / 2, kPlotTop - 30,
                                "SWR on a " + Fixed(check_.lineOhm, 0) + " ohm line", "middle", 15);
        svg += "<rect x=\"" + N(kPlotLeft) + "\" y=\"" + N(kPlotTop) + "\" width=\"" +
               N(kPlotRight - kPlotLeft) + "\" height=\"" + N(kPlotBottom - kPlotTop) +
               "\" fill=\"none\" stroke=\"#444\"/>\n";
        for (int swr = 1; swr <= static_cast<int>(kSwrTop); ++swr) {
            svg += Line(kPlotLeft, Y(swr), kPlotRight, Y(swr), "stroke=\"#ddd\"");
            svg += Label(kPlotLeft - 8, Y(swr) + 4, std::to_string(swr), "end");
        }
        svg += Line(kPlotLeft, Y(2.0), kPlotRight, Y(2.0),
                    "stroke=\"#2e8b57\" stroke-dasharray=\"6,4\"");
        const double step = TickStep(high_ - low_);
        for (double tick = std::ceil(low_ / step) * step; tick <= high_ + 1e-9; tick += step) {
            svg += Line(X(tick), kPlotBottom, X(tick), kPlotBottom + 5, "stroke=\"#444\"");
            svg += Label(X(tick), kPlotBottom + 20, Fixed(tick, DecimalsOf(step)));
        }
        svg += Label((kPlotLeft + kPlotRight) / 2, kPlotBottom + 42, "Frequency (MHz)");
        svg += "<text x=\"" + N(kPlotLeft - 40) + "\" y=\"" + N((kPlotTop + kPlotBottom) / 2) +
               "\" font-size=\"13\" text-anchor=\"middle\" transform=\"rotate(-90 " +
               N(kPlotLeft - 40) + " " + N((kPlotTop + kPlotBottom) / 2) + ")\">SWR</text>\n";

        std::vector<std::pair<double, double>> points;
        for (const SweepFigures& point : check_.sweep) {
            points.emplace_back(X(point.frequencyMHz), Y(point.swr));
        }
        svg += Polyline(points, kRightColour, false);

        const double centre = X(check_.centreMHz);
        svg += Line(centre, kPlotTop, centre, kPlotBottom,
                    "stroke=\"#e67e22\" stroke-width=\"1.5\" stroke-dasharray=\"4,3\"");
        svg += Label(centre, kPlotTop - 8, "centre " + Fixed(check_.centreMHz, 3) + " MHz");
        const SweepMinimum& lowest = check_.lowestSwr;
        svg += "<circle cx=\"" + N(X(lowest.frequencyMHz)) + "\" cy=\"" + N(Y(lowest.value)) +
               "\" r=\"4\" fill=\"" + kRightColour + "\"/>\n";
        svg += Label(
            kPlotRight - 6, kPlotTop + 18,
            "lowest " + Fixed(lowest.value, 2) + " at " + Fixed(lowest.frequencyMHz, 3) + " MHz",
            "end", 12);
        svg += Label(kPlotRight - 6, Y(2.0) - 6, "SWR 2", "end", 12);
        const bool clipped =
            std::any_of(check_.sweep.begin(), check_.sweep.end(),
                        [](const SweepFigures& point) { return !(point.swr <= kSwrTop); });
        if (clipped) {
            svg += Label(kPlotRight - 6, kPlotTop + 34,
                         "SWR above " + Fixed(kSwrTop, 0) + " drawn on the top edge", "end", 11);
        }
        return svg;
    }

  private:
    const DesignCheck& check_;
    double low_;
    double high_;
};

class PolarPlot {
  public:
    explicit PolarPlot(const DesignCheck& check) : check_(check) {
        double strongest = -kPolarRangeDb;
        for (const CutPoint& point : check.elevationCut) {
            for (const double gain : {point.gain.rhcpDbic, point.gain.lhcpDbic}) {
                if (std::isfinite(gain)) {
                    strongest = std::max(strongest, gain);
                }
            }
        }
        rimDb_ = std::ceil(strongest / kPolarRimStepDb) * kPolarRimStepDb;
    }

    // Theta 0 (the zenith) up, theta 90 (the horizon at phi 0) to the right.
    std::pair<double, double> Place(double thetaDeg, double gainDbic) const {
        const double shown = std::isfinite(gainDbic) ? gainDbic : rimDb_ - kPolarRangeDb;
        const double radius =
            kPolarRadius * std::clamp((shown - (rimDb_ - kPolarRangeDb)) / kPolarRangeDb, 0.0, 1.0);
        const double angle = thetaDeg * std::numbers::pi / 180.0;
        return {kPolarX + radius * std::sin(angle), kPolarY - radius * std::cos(angle)};
    }

    std::string Draw() const {
        std::string svg =
            Label(kPolarX, kPlotTop - 30,
                  "Elevation pattern at " + Fixed(check_.centreMHz, 3) + " MHz (phi 0 and 180)",
                  "middle", 15);
        for (double ring = 0.0; ring <= kPolarRangeDb; ring += kPolarRingDb) {
            const double radius = kPolarRadius * (kPolarRangeDb - ring) / kPolarRangeDb;
            if (radius > 0.0) {
                svg += "<circle cx=\"" + N(kPolarX) + "\" cy=\"" + N(kPolarY) + "\" r=\"" +
                       N(radius) + "\" fill=\"none\" stroke=\"#ddd\"/>\n";
                svg += Label(kPolarX + 3, kPolarY - radius + 12, Fixed(rimDb_ - ring, 0) + " dBic",
                             "start", 10);
            }
        }
        for (int spoke = 0; spoke < 360; spoke += 30) {
            const auto [x, y] = Place(spoke, rimDb_);
            svg += Line(kPolarX, kPolarY, x, y, "stroke=\"#eee\"");
        }
        svg += Label(kPolarX, kPolarY - kPolarRadius - 8, "zenith");
        svg += Label(kPolarX, kPolarY + kPolarRadius + 18, "nadir");
        svg += Label(kPolarX + kPolarRadius + 6, kPolarY + 4, "horizon", "start", 12);
        svg += Label(kPolarX - kPolarRadius - 6, kPolarY + 4, "horizon", "end", 12);
        svg += Label(kPolarX + kPolarRadius * 0.72, kPolarY - kPolarRadius * 0.82, "phi 0", "start",
                     11);
        svg += Label(kPolarX - kPolarRadius * 0.72, kPolarY - kPolarRadius * 0.82, "phi 180", "end",
                     11);

        std::vector<std::pair<double, double>> right;
        std::vector<std::pair<double, double>> left;
        for (const CutPoint& point : check_.elevationCut) {
            right.push_back(Place(point.thetaDeg, point.gain.rhcpDbic));
            left.push_back(Place(point.thetaDeg, point.gain.lhcpDbic));
        }
        svg += Polyline(right, kRightColour, true);
        svg += Polyline(left, kLeftColour, true);
        const double legendY = kPolarY + kPolarRadius + 40;
        svg += Line(kPolarX - 150, legendY - 4, kPolarX - 125, legendY - 4,
                    "stroke=\"#1f5fbf\" stroke-width=\"2\"");
        svg += Label(kPolarX - 120, legendY, "RHCP (dBic)", "start", 12);
        svg += Line(kPolarX + 20, legendY - 4, kPolarX + 45, legendY - 4,
                    "stroke=\"#c0392b\" stroke-width=\"2\"");
        svg += Label(kPolarX + 50, legendY, "LHCP (dBic)", "start", 12);
        return svg;
    }

  private:
    const DesignCheck& check_;
    double rimDb_ = 0.0;
};

std::string Title(const DesignCheck& check, const CheckSubject& subject) {
    const DesignParameters& values = subject.parameters;
    return "Check of the design: " + values.tubeSizeText + " mm tube, " +
           NumberWithoutSignPlace(values.centreFrequencyMHz) + " MHz, aspect ratio " +
           NumberWithoutSignPlace(values.aspectRatio) + ", mean ratio " +
           NumberWithoutSignPlace(values.meanPerimeterRatio) + ", deviation " +
           NumberWithoutSignPlace(values.deviationPercent) + " %, " + SenseWords(check.sense);
}

}  // namespace

std::string XmlEscaped(const std::string& text) {
    std::string escaped;
    for (const char character : text) {
        switch (character) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            default:
                // XML 1.0 allows no control character but tab, line feed and carriage return.
                if (static_cast<unsigned char>(character) >= 0x20 || character == '\t' ||
                    character == '\n' || character == '\r') {
                    escaped += character;
                }
        }
    }
    return escaped;
}

std::string CheckSvg(const DesignCheck& check, const CheckSubject& subject) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << kWidth
        << "\" height=\"" << kHeight << "\" viewBox=\"0 0 " << kWidth << " " << kHeight
        << "\" font-family=\"sans-serif\">\n"
        << "<title>" << XmlEscaped(Title(check, subject)) << "</title>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << Label(kWidth / 2.0, 26, Title(check, subject), "middle", 15)
        << SwrPlot(check, subject).Draw() << PolarPlot(check).Draw()
        << Label(kWidth / 2.0, kHeight - 10,
                 "Simulated by nec2c. RHCP and LHCP as IEEE defines them; time convention "
                 "exp(+j omega t).",
                 "middle", 11)
        << "</svg>\n";
    return out.str();
}

}  // namespace loopcalc
