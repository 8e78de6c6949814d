/*
 * Draws a fit as one SVG page: SWR over frequency, axial ratio over frequency and a Smith chart.
 * The two frequency plots share one axis, so a frequency falls at the same place in both. Each
 * panel returns its shapes as a string and puts its words into a TextLayer shared by the whole
 * page, which is written last so that text lies over the curves. Model impedances are turned into
 * reflection coefficients on the subject's line before plotting, and measured coefficients are
 * used as they come.
 */
#include "fit/fit_svg.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <sstream>
#include <utility>
#include <vector>

#include "console/number_text.h"
#include "measurement/feed_line.h"
#include "simulation/check_report.h"
#include "simulation/figure_text.h"
#include "simulation/svg_pieces.h"

namespace loopcalc {
namespace {

using svg::Anchor;
using svg::FrequencyAxis;
using svg::FrequencyPlot;
using svg::TextLayer;

// The caption at the foot of the page names the colours in words, so a new colour here needs new
// words there.
constexpr const char* kMeasuredColour = "#c0392b";
constexpr const char* kDesignColour = "#8c8c8c";
// The Smith chart's circles of constant resistance and arcs of constant reactance, normalised.
constexpr double kSmithResistances[] = {0.2, 0.5, 1.0, 2.0, 5.0};
// Only positive values are listed; Grid draws each one twice, for the inductive and the capacitive
// side.
constexpr double kSmithReactances[] = {0.2, 0.5, 1.0, 2.0, 5.0};

using Curve = std::vector<std::pair<double, double>>;

// The cap keeps the division finite. A full reflection, magnitude 1, would divide by zero, and a
// noisy reading above 1 would give a negative SWR; both come out near two million instead.
// Ordinary values are untouched: magnitude 0.2 gives 1.2 / 0.8 = 1.5.
double SwrOf(std::complex<double> reflection) {
    const double magnitude = std::min(std::abs(reflection), 0.999999);
    return (1.0 + magnitude) / (1.0 - magnitude);
}

// Pairs by position: impedance[i] must belong to step i of the sweep. An empty list gives an empty
// curve.
Curve ModelSwr(const FrequencySweep& sweep, const std::vector<std::complex<double>>& impedance,
               double lineOhm) {
    Curve curve;
    for (std::size_t index = 0; index < impedance.size(); ++index) {
        curve.emplace_back(sweep.FrequencyMHz(static_cast<int>(index)),
                           SwrOf(ReflectionOf(impedance[index], lineOhm)));
    }
    return curve;
}

// Compares three curves on one plot: the design, the measurement and the fitted model.
std::string SwrPanel(const FitFindings& findings, const FitSubject& subject,
                     const MeasuredReflections& measured, const FrequencyAxis& axis,
                     TextLayer& texts) {
    const SvgFrame& frame = kSwrFrame;
    const FrequencyPlot plot(frame, axis, 1.0, kSvgSwrTop);
    std::string drawing = plot.Grid(1.0, texts);
    int rows = 0;
    // Adds a label over the frame and keeps count of the rows of labels used, which the heading
    // needs to find its place above them. If the labels reach row 1, counted from 0, rows becomes
    // 2. The heading must therefore be added after the last label.
    const auto above = [&](double x, const std::string& text, Anchor anchor = Anchor::kMiddle) {
        rows = std::max(rows, texts.AddAbove(frame, x, text, anchor) + 1);
    };
    drawing += plot.Marker(subject.centreMHz, svg::kCentreColour, "4,3");
    above(axis.X(subject.centreMHz), "design " + Fixed(subject.centreMHz, 3) + " MHz");
    // No line impedance enters here, unlike for the models, so the measured coefficients must
    // already refer to subject.lineOhm or the curves cannot be compared.
    Curve measuredSwr;
    for (std::size_t index = 0; index < measured.frequencyMHz.size(); ++index) {
        measuredSwr.emplace_back(measured.frequencyMHz[index], SwrOf(measured.reflection[index]));
    }
    const SweepFit& fit = findings.fit;
    // Later curves cover earlier ones: the design lies at the bottom, the measurement over it and
    // the fitted model on top.
    drawing += plot.Curve(ModelSwr(fit.modelSweep, fit.designImpedanceOhm, subject.lineOhm),
                          kDesignColour);
    drawing += plot.Curve(measuredSwr, kMeasuredColour);
    drawing += plot.Curve(ModelSwr(fit.modelSweep, fit.fittedImpedanceOhm, subject.lineOhm));
    above(frame.right, "SWR above " + Fixed(kSvgSwrTop, 0) + " drawn on the top edge",
          Anchor::kEnd);
    texts.AddHeading(frame, rows, "SWR on a " + Fixed(subject.lineOhm, 0) + " ohm line");
    return svg::Frame(frame) + drawing;
}

// Shows the simulated aerial only, since a reflection measurement says nothing about axial ratio.
// With an empty sweep the curve has no points, but the dot and its label are still drawn from
// bestAxialRatio.
std::string AxialRatioPanel(const DesignCheck& asBuilt, const FrequencyAxis& axis,
                            TextLayer& texts) {
    const SvgFrame& frame = kAxialRatioFrame;
    const FrequencyPlot plot(frame, axis, 0.0, kSvgAxialRatioTopDb);
    std::string drawing = plot.Grid(2.0, texts);
    int rows = 0;
    Curve values;
    for (const SweepFigures& point : asBuilt.sweep) {
        values.emplace_back(point.frequencyMHz, point.zenith.axialRatioDb);
    }
    drawing += plot.Curve(values);
    const SweepMinimum& best = asBuilt.bestAxialRatio;
    drawing += svg::Dot(axis.X(best.frequencyMHz), plot.Y(best.value), svg::kRightColour);
    rows = std::max(rows, texts.AddAbove(frame, axis.X(best.frequencyMHz),
                                         "best " + Fixed(best.value, 2) + " dB at " +
                                             Fixed(best.frequencyMHz, 3) + " MHz") +
                              1);
    texts.AddHeading(frame, rows, "Axial ratio at the zenith as built (dB)");
    return svg::Frame(frame) + drawing;
}

// Maps the reflection plane to the page: the unit circle becomes a circle of kPolarRadius about
// the polar centre. It holds no data, so the panel passes in each curve.
class SmithChart {
  public:
    // A coefficient outside the unit circle is pulled back to the rim with its angle kept: 0.9 +
    // 1.2i has magnitude 1.5 and is drawn at 0.6 + 0.8i. The imaginary part is subtracted because
    // y grows downwards in SVG, which puts inductive values in the upper half.
    std::pair<double, double> Place(std::complex<double> reflection) const {
        const std::complex<double> shown =
            std::abs(reflection) > 1.0 ? reflection / std::abs(reflection) : reflection;
        return {kPolarCentreX + kPolarRadius * shown.real(),
                kPolarCentreY - kPolarRadius * shown.imag()};
    }

    std::string Grid() const {
        // The arcs of reactance belong to circles that reach far outside the chart, so the grid is
        // clipped to the unit circle. The clip shape works although its fill is "none", because
        // SVG clips by outline and ignores fill.
        std::string drawing = "<clipPath id=\"smith\">" + Circle(0.0, 0.0, 1.0, "") +
                              "</clipPath>\n<g clip-path=\"url(#smith)\">\n";
        // Resistance r, as a multiple of the line's, is a circle centred at r / (1 + r) with
        // radius 1 / (1 + r). For r = 1 that is centre 0.5 and radius 0.5, running from the middle
        // of the chart to its right-hand edge, where these circles all meet.
        for (const double r : kSmithResistances) {
            drawing += Circle(r / (1.0 + r), 0.0, 1.0 / (1.0 + r), "stroke=\"#ddd\"");
        }
        // Reactance x is a circle centred at (1, 1/x) with radius 1/x. For x = 0.5 the centre is
        // (1, 2) and the radius 2, so just a short arc falls inside the chart.
        for (const double x : kSmithReactances) {
            for (const double sign : {1.0, -1.0}) {
                drawing += Circle(1.0, sign / x, 1.0 / x, "stroke=\"#ddd\"");
            }
        }
        // The rim comes after the clipped group closes; inside it, the outer half of its stroke
        // would be cut away.
        drawing += "</g>\n" + Circle(0.0, 0.0, 1.0, "stroke=\"#999\"");
        drawing += svg::Line(kPolarCentreX - kPolarRadius, kPolarCentreY,
                             kPolarCentreX + kPolarRadius, kPolarCentreY, "stroke=\"#ddd\"");
        return drawing;
    }

    std::string Draw(const Curve& points, const char* colour) const {
        return svg::Polyline(points, colour, false);
    }

    Curve Points(const std::vector<std::complex<double>>& reflections) const {
        Curve curve;
        for (const std::complex<double>& reflection : reflections) {
            curve.push_back(Place(reflection));
        }
        return curve;
    }

  private:
    // Takes centre and radius in units of the reflection plane and scales them to the page, so
    // Grid can use the textbook formulas directly. The vertical axis is turned over in the same
    // way as in Place, or the grid and the curves would not match.
    static std::string Circle(double gammaX, double gammaY, double radius,
                              const std::string& style) {
        return "<circle cx=\"" + svg::N(kPolarCentreX + kPolarRadius * gammaX) + "\" cy=\"" +
               svg::N(kPolarCentreY - kPolarRadius * gammaY) + "\" r=\"" +
               svg::N(kPolarRadius * radius) + "\" fill=\"none\" " + style + "/>\n";
    }
};

std::vector<std::complex<double>> Reflections(const std::vector<std::complex<double>>& impedance,
                                              double lineOhm) {
    std::vector<std::complex<double>> reflections;
    for (const std::complex<double>& z : impedance) {
        reflections.push_back(ReflectionOf(z, lineOhm));
    }
    return reflections;
}

// Needs at least one measured point, since the heading reads the first and last frequency. They
// must be in rising order for it to name the true range.
std::string SmithPanel(const FitFindings& findings, const FitSubject& subject,
                       const MeasuredReflections& measured, TextLayer& texts) {
    const SmithChart chart;
    std::string drawing = chart.Grid();
    texts.Add(kPolarCentreX, 72,
              "Reflection coefficient, " + Fixed(measured.frequencyMHz.front(), 3) + " to " +
                  Fixed(measured.frequencyMHz.back(), 3) + " MHz",
              Anchor::kMiddle, 14.0);
    texts.Add(kPolarCentreX, 90,
              "Smith chart on a " + Fixed(subject.lineOhm, 0) + " ohm line, at the feed",
              Anchor::kMiddle, 12.0);
    drawing += chart.Draw(
        chart.Points(Reflections(findings.fit.designImpedanceOhm, subject.lineOhm)), kDesignColour);
    // Without phase the angle of a coefficient means nothing, so a curve here would mislead. The
    // SWR panel can still show such a measurement because it uses the magnitude alone.
    if (measured.phaseKnown) {
        drawing += chart.Draw(chart.Points(measured.reflection), kMeasuredColour);
    }
    drawing +=
        chart.Draw(chart.Points(Reflections(findings.fit.fittedImpedanceOhm, subject.lineOhm)),
                   svg::kRightColour);
    const double legendY = kPolarCentreY + kPolarRadius + 40;
    const struct {
        const char* words;
        const char* colour;
        double x;
    } legend[] = {{"measured", kMeasuredColour, kPolarCentreX - 180},
                  {"fitted, as built", svg::kRightColour, kPolarCentreX - 70},
                  {"design", kDesignColour, kPolarCentreX + 80}};
    for (const auto& entry : legend) {
        drawing += svg::Line(entry.x, legendY - 4, entry.x + 25, legendY - 4,
                             std::string("stroke=\"") + entry.colour + "\" stroke-width=\"2\"");
        texts.Add(entry.x + 30, legendY, entry.words, Anchor::kStart, 12.0);
    }
    // The multiples are written out as text and have to follow kSmithResistances if those change.
    texts.Add(kPolarCentreX, legendY + 20,
              measured.phaseKnown
                  ? "circles of resistance 0.2, 0.5, 1, 2 and 5 times the line's"
                  : "an SWR table has no phase: the measured curve is the SWR's alone",
              Anchor::kMiddle, 11.0);
    return drawing;
}

// Returns plain text with the file name in it, so it must be escaped before it goes into the
// markup, as FitSvg does.
std::string TitleText(const FitSubject& subject) {
    const DesignParameters& values = subject.parameters;
    return "Fit of " + subject.file + " to the design: " + values.tubeSizeText + " mm tube, " +
           NumberWithoutSignPlace(values.centreFrequencyMHz) + " MHz, aspect ratio " +
           NumberWithoutSignPlace(values.aspectRatio) + ", mean ratio " +
           NumberWithoutSignPlace(values.meanPerimeterRatio) + ", deviation " +
           NumberWithoutSignPlace(values.deviationPercent) + " %";
}

}  // namespace

// measured must hold at least one point, because its first and last frequencies set the axis and
// the Smith chart's heading. An empty as-built sweep is allowed for.
std::string FitSvg(const FitFindings& findings, const FitSubject& subject,
                   const MeasuredReflections& measured) {
    TextLayer texts;
    const DesignParameters& values = subject.parameters;
    const SweepFit& fit = findings.fit;
    texts.Add(kSvgWidth / 2, 24,
              "Fit of a measured sweep: " + values.tubeSizeText + " mm tube, " +
                  NumberWithoutSignPlace(values.centreFrequencyMHz) + " MHz, " +
                  SenseWords(subject.sense),
              Anchor::kMiddle, 15.0);
    texts.Add(kSvgWidth / 2, 42,
              "small loop " + Fixed(fit.factors.small, 4) + ", large loop " +
                  Fixed(fit.factors.large, 4) + ", feed " + Fixed(fit.inductanceH * 1e9, 1) +
                  " nH, residual " + Fixed(fit.residualRms, 4) +
                  (fit.explained ? "" : ": the model does not explain this sweep"),
              Anchor::kMiddle, 12.0);
    // The axis spans both sweeps, so neither curve is cut off at the side: a measurement from 100
    // to 180 MHz and a check from 110 to 165 give 100 to 180. When the check has no sweep, the
    // measured ends stand in for its own, and front() is not called on an empty list.
    const double low =
        std::min(measured.frequencyMHz.front(), findings.asBuilt.sweep.empty()
                                                    ? measured.frequencyMHz.front()
                                                    : findings.asBuilt.sweep.front().frequencyMHz);
    const double high =
        std::max(measured.frequencyMHz.back(), findings.asBuilt.sweep.empty()
                                                   ? measured.frequencyMHz.back()
                                                   : findings.asBuilt.sweep.back().frequencyMHz);
    const FrequencyAxis axis(low, high);
    // The axis grid goes in first so that the panels' curves are painted over it.
    std::string drawing = axis.Grid();
    drawing += SwrPanel(findings, subject, measured, axis, texts);
    drawing += AxialRatioPanel(findings.asBuilt, axis, texts);
    axis.Labels(texts);
    drawing += SmithPanel(findings, subject, measured, texts);
    texts.Add(kSvgWidth / 2, kSvgHeight - 10,
              "Measured (red), the model fitted to it (blue) and the design (grey), simulated by "
              "nec2c.",
              Anchor::kMiddle, 11.0);
    std::ostringstream out;
    // SVG paints in document order, which is why the white background comes before the shapes and
    // the text after them. The title is escaped because a file name may hold characters such as &
    // or <, which would break the XML.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
        << Fixed(kSvgWidth, 0) << "\" height=\"" << Fixed(kSvgHeight, 0) << "\" viewBox=\"0 0 "
        << Fixed(kSvgWidth, 0) << " " << Fixed(kSvgHeight, 0) << "\" font-family=\"sans-serif\">\n"
        << "<title>" << XmlEscaped(TitleText(subject)) << "</title>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << drawing << texts.Svg() << "</svg>\n";
    return out.str();
}

}  // namespace loopcalc
