/*
 * Turns a finished check into the text of one SVG picture. Each part returns its lines and curves
 * as a string but puts its words into one shared TextLayer, which CheckSvg writes out after all
 * the drawing, so that the words lie on top. The SWR and axial-ratio panels share one frequency
 * axis, while PolarPlot derives its own dB scale from the elevation cut before it places anything.
 * SVG paints in the order of the text, so the order in which the strings are joined decides what
 * covers what.
 */
#include "simulation/check_svg.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

#include "console/number_text.h"
#include "simulation/figure_text.h"
#include "simulation/ground.h"
#include "simulation/svg_pieces.h"

namespace loopcalc {
namespace {

using namespace svg;  // NOLINT: the pictures' pieces

// The polar plot's rings, and the step its rim is rounded up to.
constexpr double kPolarRingDb = 10.0;
constexpr double kPolarRimStepDb = 5.0;
// The dB scale of the polar plot stands to its left, clear of the curves.
constexpr double kPolarScaleX = kPolarCentreX - kPolarRadius - 30.0;
// The ground tests search the picture for this literal, present over ground and absent in free
// space, so a new colour has to be changed there too.
constexpr const char* kGroundColour = "#7a5a2f";
// The hatching under the ground line: a stroke this far apart, this deep.
constexpr double kHatchStep = 15.0;
// The depth also sets how far below the ground line the ground's words and the legend stand; a
// deeper hatching moves both down.
constexpr double kHatchDepth = 8.0;

// The scale starts at 1, the lowest SWR there can be, and ends at kSvgSwrTop. The shapes are
// returned and the words go into texts.
std::string SwrPanel(const DesignCheck& check, const FrequencyAxis& axis, TextLayer& texts) {
    const FrequencyPlot plot(kSwrFrame, axis, 1.0, kSvgSwrTop);
    std::string svg = plot.Grid(1.0, texts);
    // One more than the highest row that AddAbove has returned for this frame: after rows 0, 1 and
    // 0 it is 2. The heading is given this count, so every note has to be added before it.
    int rows = 0;
    const auto above = [&](double x, const std::string& text, Anchor anchor = Anchor::kMiddle) {
        rows = std::max(rows, texts.AddAbove(kSwrFrame, x, text, anchor) + 1);
    };
    svg += Line(kSwrFrame.left, plot.Y(2.0), kSwrFrame.right, plot.Y(2.0),
                std::string("stroke=\"") + kBandColour + "\" stroke-dasharray=\"6,4\"");
    texts.Add(kSwrFrame.right + 4, plot.Y(2.0) + 4, "SWR 2", Anchor::kStart, kLabelSize);
    svg += plot.Marker(check.centreMHz, kCentreColour, "4,3");
    above(axis.X(check.centreMHz), "centre " + Fixed(check.centreMHz, 3) + " MHz");
    // Without a band under SWR 2 there is nothing to mark, and the dashed line at 2 stands alone.
    if (check.swrBelow2) {
        const FrequencyBand& band = *check.swrBelow2;
        for (const auto& [edge, beyond] :
             {std::pair{band.lowMHz, band.beyondLow}, std::pair{band.highMHz, band.beyondHigh}}) {
            // An edge flagged as beyond gets neither marker nor note, so a band may show two
            // edges, one or none.
            if (!beyond) {
                svg += plot.Marker(edge, kBandColour, "2,3");
                above(axis.X(edge), "SWR 2 at " + Fixed(edge, 3));
            }
        }
    }
    std::vector<std::pair<double, double>> values;
    for (const SweepFigures& point : check.sweep) {
        values.emplace_back(point.frequencyMHz, point.swr);
    }
    svg += plot.Curve(values);
    const SweepMinimum& lowest = check.lowestSwr;
    svg += Dot(axis.X(lowest.frequencyMHz), plot.Y(lowest.value), kRightColour);
    above(axis.X(lowest.frequencyMHz),
          "lowest " + Fixed(lowest.value, 2) + " at " + Fixed(lowest.frequencyMHz, 3));
    // The comparison is negated so that a NaN counts as well as a value over the top: with a top
    // of 5, an SWR of 5.0 brings no note, while 5.1, infinity and NaN do.
    if (std::any_of(check.sweep.begin(), check.sweep.end(),
                    [](const SweepFigures& point) { return !(point.swr <= kSvgSwrTop); })) {
        above(kSwrFrame.right, "SWR above " + Fixed(kSvgSwrTop, 0) + " drawn on the top edge",
              Anchor::kEnd);
    }
    texts.AddHeading(kSwrFrame, rows, "SWR on a " + Fixed(check.lineOhm, 0) + " ohm line");
    // The frame goes in front of the rest, so that the curve, markers and dot are painted over it.
    return Frame(kSwrFrame) + svg;
}

// Built like the SWR panel, but from 0 dB, which is perfectly circular polarization, with a grid
// step of 2 dB. The centre frequency gets its marker here without a note; the SWR panel, on the
// same frequency axis, carries the words.
std::string AxialRatioPanel(const DesignCheck& check, const FrequencyAxis& axis, TextLayer& texts) {
    const FrequencyPlot plot(kAxialRatioFrame, axis, 0.0, kSvgAxialRatioTopDb);
    std::string svg = plot.Grid(2.0, texts);
    int rows = 0;
    const auto above = [&](double x, const std::string& text, Anchor anchor = Anchor::kMiddle) {
        rows = std::max(rows, texts.AddAbove(kAxialRatioFrame, x, text, anchor) + 1);
    };
    svg += plot.Marker(check.centreMHz, kCentreColour, "4,3");
    std::vector<std::pair<double, double>> values;
    for (const SweepFigures& point : check.sweep) {
        values.emplace_back(point.frequencyMHz, point.zenith.axialRatioDb);
    }
    svg += plot.Curve(values);
    const SweepMinimum& best = check.bestAxialRatio;
    svg += plot.Marker(best.frequencyMHz, kRightColour, "2,3");
    svg += Dot(axis.X(best.frequencyMHz), plot.Y(best.value), kRightColour);
    above(axis.X(best.frequencyMHz),
          "best " + Fixed(best.value, 2) + " dB at " + Fixed(best.frequencyMHz, 3) + " MHz");
    // Negated as in the SWR panel, so that a NaN ratio also brings the note.
    if (std::any_of(check.sweep.begin(), check.sweep.end(), [](const SweepFigures& point) {
            return !(point.zenith.axialRatioDb <= kSvgAxialRatioTopDb);
        })) {
        above(kAxialRatioFrame.right,
              "above " + Fixed(kSvgAxialRatioTopDb, 0) + " dB drawn on the top edge", Anchor::kEnd);
    }
    texts.AddHeading(kAxialRatioFrame, rows, "Axial ratio at the zenith (dB)");
    return Frame(kAxialRatioFrame) + svg;
}

// The constructor fixes the rim from the strongest gain of either hand, so both curves share one
// scale and can be compared by eye. Place then maps a direction and a gain to a point, and Draw
// uses it for the spokes and the curves alike.
class PolarPlot {
  public:
    explicit PolarPlot(const DesignCheck& check) : check_(check) {
        // The lower bound of the search: a cut without any finite gain gets a rim of -40 dBic
        // instead of an undefined one.
        double strongest = -kPolarRangeDb;
        for (const CutPoint& point : check.elevationCut) {
            for (const double gain : {point.gain.rhcpDbic, point.gain.lhcpDbic}) {
                // A single infinite gain would make the rim infinite and leave no usable radius
                // for the other points.
                if (std::isfinite(gain)) {
                    strongest = std::max(strongest, gain);
                }
            }
        }
        // Rounded up, so that no finite gain lies outside the rim: 7.3 dBic gives 10, 5.0 stays 5
        // and -7 gives -5.
        rimDb_ = std::ceil(strongest / kPolarRimStepDb) * kPolarRimStepDb;
    }

    // Theta 0 (the zenith) up, theta 90 (the horizon at phi 0) to the right.
    std::pair<double, double> Place(double thetaDeg, double gainDbic) const {
        // A direction without a finite gain is drawn at the centre, like one at the floor. With
        // the rim at 10 dBic the floor is -30, so 0 dBic lies at 150 * 30 / 40 = 112.5 units from
        // the centre.
        const double shown = std::isfinite(gainDbic) ? gainDbic : FloorDb();
        const double radius =
            kPolarRadius * std::clamp((shown - FloorDb()) / kPolarRangeDb, 0.0, 1.0);
        // SVG's y grows downwards, hence the minus before the cosine. Theta 0 at the rim is (770,
        // 180), theta 90 is (920, 330) and theta 270 is (620, 330), so angles over 180 fall in the
        // left half.
        const double angle = thetaDeg * std::numbers::pi / 180.0;
        return {kPolarCentreX + radius * std::sin(angle), kPolarCentreY - radius * std::cos(angle)};
    }

    std::string Draw(TextLayer& texts) const {
        texts.Add(kPolarCentreX, 72, "Elevation pattern at " + Fixed(check_.centreMHz, 3) + " MHz",
                  Anchor::kMiddle, 14.0);
        texts.Add(kPolarCentreX, 90, "cut through phi 0 and 180 (phi 0: the small loop's plane)",
                  Anchor::kMiddle, 12.0);
        std::string svg;
        const double scaleTop = kPolarCentreY - kPolarRadius;
        svg += Line(kPolarScaleX, scaleTop, kPolarScaleX, kPolarCentreY, "stroke=\"#999\"");
        // Rings at 0, 10, 20 and 30 dB under the rim, with radii 150, 112.5, 75 and 37.5. The one
        // at 40 dB would have radius 0 and is left out; the ground test counts four half rings.
        for (double ring = 0.0; ring < kPolarRangeDb; ring += kPolarRingDb) {
            const double radius = kPolarRadius * (kPolarRangeDb - ring) / kPolarRangeDb;
            svg += Ring(radius);
            const double y = kPolarCentreY - radius;
            svg += Line(kPolarScaleX - 3, y, kPolarScaleX + 3, y, "stroke=\"#999\"");
            // A faint guide from the scale to the top of the ring, so that a ring can be read off
            // against its label.
            svg += Line(kPolarScaleX + 3, y, kPolarCentreX, y, "stroke=\"#f0f0f0\"");
            texts.Add(kPolarScaleX - 6, y + 4, Fixed(rimDb_ - ring, 0) + " dBic", Anchor::kEnd,
                      10.0);
        }
        for (int spoke = 0; spoke < 360; spoke += 30) {
            // Spokes from 120 to 240 degrees would point into the ground. Those at 90 and 270
            // stay, as they run along the ground line.
            if (check_.ground && spoke > 90 && spoke < 270) {
                continue;
            }
            // The rim's own gain gives the full radius, so a spoke ends on the outermost ring.
            const auto [x, y] = Place(spoke, rimDb_);
            svg += Line(kPolarCentreX, kPolarCentreY, x, y, "stroke=\"#eee\"");
        }
        texts.Add(kPolarCentreX, kPolarCentreY - kPolarRadius - 8, "zenith");
        if (check_.ground) {
            svg += GroundLine(texts);
        } else {
            texts.Add(kPolarCentreX, kPolarCentreY + kPolarRadius + 18, "nadir");
        }
        texts.Add(kPolarCentreX + kPolarRadius + 6, kPolarCentreY + 4, "horizon", Anchor::kStart,
                  12.0);
        texts.Add(kPolarCentreX - kPolarRadius - 6, kPolarCentreY + 4, "horizon", Anchor::kEnd,
                  12.0);
        texts.Add(kPolarCentreX + kPolarRadius * 0.72, kPolarCentreY - kPolarRadius * 0.82, "phi 0",
                  Anchor::kStart, 11.0);
        texts.Add(kPolarCentreX - kPolarRadius * 0.72, kPolarCentreY - kPolarRadius * 0.82,
                  "phi 180", Anchor::kEnd, 11.0);

        std::vector<std::pair<double, double>> right;
        std::vector<std::pair<double, double>> left;
        // Both hands are taken from the same ordered cut, so their points match one to one.
        for (const CutPoint& point : CurveOrder()) {
            right.push_back(Place(point.thetaDeg, point.gain.rhcpDbic));
            left.push_back(Place(point.thetaDeg, point.gain.lhcpDbic));
        }
        // Over ground the curves run from one horizon over the zenith to the other, open along
        // the ground.
        const bool closed = !check_.ground;
        // Closing joins the last point of the full circle to the first. The ground test takes the
        // third and fourth curves of the picture to be these two, so they have to come after the
        // curves of both panels.
        svg += Polyline(right, kRightColour, closed);
        svg += Polyline(left, kLeftColour, closed);
        // Over ground, where the lower half stays empty, just under the ground's words.
        const double legendY =
            kPolarCentreY + (check_.ground ? kHatchDepth + 50 : kPolarRadius + 45);
        // legendY is the baseline of the words; the sample strokes are raised by 4 to run at about
        // the middle of the letters.
        svg += Line(kPolarCentreX - 150, legendY - 4, kPolarCentreX - 125, legendY - 4,
                    std::string("stroke=\"") + kRightColour + "\" stroke-width=\"2\"");
        texts.Add(kPolarCentreX - 120, legendY, "RHCP (dBic)", Anchor::kStart, 12.0);
        svg += Line(kPolarCentreX + 20, legendY - 4, kPolarCentreX + 45, legendY - 4,
                    std::string("stroke=\"") + kLeftColour + "\" stroke-width=\"2\"");
        texts.Add(kPolarCentreX + 50, legendY, "LHCP (dBic)", Anchor::kStart, 12.0);
        texts.Add(kPolarCentreX, legendY + 20,
                  "gains below " + Fixed(FloorDb(), 0) + " dBic drawn at the centre",
                  Anchor::kMiddle, 11.0);
        return svg;
    }

  private:
    // The gain drawn at the centre: a rim of 10 dBic gives a floor of -30.
    double FloorDb() const { return rimDb_ - kPolarRangeDb; }

    // A ring of the dB scale: a circle, or over ground its upper half.
    std::string Ring(double radius) const {
        if (!check_.ground) {
            return "<circle cx=\"" + N(kPolarCentreX) + "\" cy=\"" + N(kPolarCentreY) + "\" r=\"" +
                   N(radius) + "\" fill=\"none\" stroke=\"#ddd\"/>\n";
        }
        // The arc runs from the left end to the right one. The last flag, 1, takes it clockwise on
        // the screen and so over the top; 0 would draw the half below the ground.
        return "<path d=\"M " + N(kPolarCentreX - radius) + " " + N(kPolarCentreY) + " A " +
               N(radius) + " " + N(radius) + " 0 0 1 " + N(kPolarCentreX + radius) + " " +
               N(kPolarCentreY) + "\" fill=\"none\" stroke=\"#ddd\"/>\n";
    }

    // The ground through the horizons, hatched below, and what it is under it.
    std::string GroundLine(TextLayer& texts) const {
        // Called only when the check has a ground, which the dereference further down relies on.
        const double left = kPolarCentreX - kPolarRadius;
        const double right = kPolarCentreX + kPolarRadius;
        const std::string style = std::string("stroke=\"") + kGroundColour + "\"";
        std::string svg =
            Line(left, kPolarCentreY, right, kPolarCentreY, style + " stroke-width=\"2\"");
        // Each stroke slants from the line down to the left. From 620 to 920 the starts are 620,
        // 635 and so on to 905, twenty strokes; the next would reach past the right end. The small
        // slack keeps rounding from dropping a stroke that ends exactly there.
        for (double x = left; x + kHatchDepth <= right + 1e-9; x += kHatchStep) {
            svg += Line(x + kHatchDepth, kPolarCentreY, x, kPolarCentreY + kHatchDepth, style);
        }
        const GroundPlacement& ground = *check_.ground;
        texts.Add(kPolarCentreX, kPolarCentreY + kHatchDepth + 16,
                  std::string(ground.soil.words) + " (" + std::string(ground.soil.name) + "), " +
                      TwelveDigitText(ground.heightMetres) + " m below the lowest tube",
                  Anchor::kMiddle, 11.0);
        return svg;
    }

    // The cut as the curves are drawn: round from the zenith in free space; over ground from
    // the horizon at phi 180 up over the zenith and down to the one at phi 0.
    std::vector<CutPoint> CurveOrder() const {
        // A copy, since the rotation must leave the check's own cut as it was.
        std::vector<CutPoint> cut = check_.elevationCut;
        if (check_.ground) {
            // Relies on the cut rising in theta from 0. A cut of 0 to 90 and 270 to 355 in steps
            // of 5 becomes 270 to 355, then 0 to 90, with the zenith at index 18, where the ground
            // test looks for it. With no point over 180 the rotation changes nothing.
            const auto phi180 = std::find_if(cut.begin(), cut.end(), [](const CutPoint& point) {
                return point.thetaDeg > 180.0;
            });
            std::rotate(cut.begin(), phi180, cut.end());
        }
        return cut;
    }

    // Held by reference, so the check has to outlive the plot.
    const DesignCheck& check_;
    double rimDb_ = 0.0;
};

void Title(const DesignCheck& check, const CheckSubject& subject, TextLayer& texts) {
    const DesignParameters& values = subject.parameters;
    texts.Add(kSvgWidth / 2, 24,
              "Check of the design: " + values.tubeSizeText + " mm tube, " +
                  NumberWithoutSignPlace(values.centreFrequencyMHz) + " MHz, " +
                  SenseWords(check.sense),
              Anchor::kMiddle, 15.0);
    texts.Add(kSvgWidth / 2, 42,
              "aspect ratio " + NumberWithoutSignPlace(values.aspectRatio) + ", mean ratio " +
                  NumberWithoutSignPlace(values.meanPerimeterRatio) + ", deviation " +
                  NumberWithoutSignPlace(values.deviationPercent) + " %",
              Anchor::kMiddle, 12.0);
}

// The same facts as the two visible title lines, in one line for the SVG's title element. The two
// wordings are built separately, so a change to one needs the same change in the other.
std::string TitleText(const DesignCheck& check, const CheckSubject& subject) {
    const DesignParameters& values = subject.parameters;
    return "Check of the design: " + values.tubeSizeText + " mm tube, " +
           NumberWithoutSignPlace(values.centreFrequencyMHz) + " MHz, aspect ratio " +
           NumberWithoutSignPlace(values.aspectRatio) + ", mean ratio " +
           NumberWithoutSignPlace(values.meanPerimeterRatio) + ", deviation " +
           NumberWithoutSignPlace(values.deviationPercent) + " %, " + SenseWords(check.sense);
}

}  // namespace

// Works through the text once, character by character, so the ampersands of the entities it writes
// are not escaped again.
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
                    // The cast matters where char is signed: the bytes of a multi-byte UTF-8
                    // character would be negative, fall below 0x20 and be lost. Control characters
                    // that fail the test are dropped without a replacement.
                    escaped += character;
                }
        }
    }
    return escaped;
}

std::string CheckSvg(const DesignCheck& check, const CheckSubject& subject) {
    TextLayer texts;
    Title(check, subject, texts);
    const FrequencyAxis axis(subject.sweep.lowMHz, subject.sweep.highMHz);
    // Painted first, so that both panels lie over it.
    std::string drawing = axis.Grid();
    drawing += SwrPanel(check, axis, texts);
    drawing += AxialRatioPanel(check, axis, texts);
    axis.Labels(texts);
    drawing += PolarPlot(check).Draw(texts);
    texts.Add(
        kSvgWidth / 2, kSvgHeight - 10,
        std::string(check.ground ? "Simulated by nec2c over ground." : "Simulated by nec2c.") +
            " RHCP and LHCP as IEEE defines them; time convention exp(+j omega t).",
        Anchor::kMiddle, 11.0);

    // The drawing and the text layer go in as finished markup; only the title is escaped at this
    // point. The view box has the same size as the picture, so one unit is one pixel at natural
    // size.
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
        << Fixed(kSvgWidth, 0) << "\" height=\"" << Fixed(kSvgHeight, 0) << "\" viewBox=\"0 0 "
        << Fixed(kSvgWidth, 0) << " " << Fixed(kSvgHeight, 0) << "\" font-family=\"sans-serif\">\n"
        << "<title>" << XmlEscaped(TitleText(check, subject)) << "</title>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << drawing << texts.Svg() << "</svg>\n";
    return out.str();
}

}  // namespace loopcalc
