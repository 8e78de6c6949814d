// The pack drawn with cairo's PDF surface, in millimetres. Built into a module of its own
// that only `loopcalc template` loads: cairo and its fonts cost more start-up time than the
// rest of the program.
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "templates/bend_layout.h"
#include "templates/template_pack.h"
#include "templates/tiling.h"

namespace loopcalc {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kPi = std::numbers::pi;
constexpr const char* kFont = "DejaVu Sans";
constexpr double kTextMm = 3.5;
constexpr double kSmallTextMm = 2.8;
constexpr double kLineMm = 0.25;
constexpr double kArcWidthMm = 0.5;
constexpr double kScaleBarHeightMm = 4.0;
constexpr double kInchMm = 25.4;

// Where lines of the drawing run that the marks must keep off (the mast's drilling lines and
// hole rows), and by how much.
struct KeepOff {
    std::vector<double> across;    // x of vertical lines
    std::vector<double> down;      // y of horizontal lines
    double clearanceMm = 0.0;      // along an overlap, clear of the holes' crosses too
    double acrossOverlapMm = 0.0;  // across it, where the overlap leaves little room
    bool offTheContent = false;    // and off every box of the drawing's content
};

// One drawing of the pack: its size and how it draws itself, from its top left corner.
struct Drawing {
    std::string name;  // "Small loop bend"
    double widthMm = 0.0;
    double heightMm = 0.0;
    std::function<void(cairo_t*)> draw;
    std::vector<ContentBox> content;  // where it draws anything
    KeepOff keepOff;                  // for the alignment marks
    TileGrid grid;
    int firstPage = 0;
};

void SetFont(cairo_t* cr, double sizeMm, bool bold = false) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, sizeMm);
}

double TextWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

enum class Align { kLeft, kCentre, kRight };

// Text with its baseline at y.
void Text(cairo_t* cr, double x, double y, const std::string& text, Align align = Align::kLeft) {
    const double width = TextWidth(cr, text);
    const double left = align == Align::kLeft     ? x
                        : align == Align::kCentre ? x - width / 2
                                                  : x - width;
    cairo_move_to(cr, left, y);
    cairo_show_text(cr, text.c_str());
}

// The words in lines no wider than `widthMm`.
std::vector<std::string> Wrapped(cairo_t* cr, const std::string& text, double widthMm) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string word = text.substr(at, end - at);
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && TextWidth(cr, longer) > widthMm) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        at = end + 1;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// Wrapped text from the baseline y down; gives the baseline after the last line.
double Paragraph(cairo_t* cr, double x, double y, const std::string& text, double widthMm,
                 double lineMm) {
    for (const std::string& line : Wrapped(cr, text, widthMm)) {
        Text(cr, x, y, line);
        y += lineMm;
    }
    return y;
}

void Black(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1, double width = kLineMm) {
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

void DashedLine(cairo_t* cr, double x0, double y0, double x1, double y1) {
    const double dashes[] = {3.0, 2.0};
    cairo_set_dash(cr, dashes, 2, 0.0);
    Line(cr, x0, y0, x1, y1);
    cairo_set_dash(cr, nullptr, 0, 0.0);
}

void Cross(cairo_t* cr, double x, double y, double halfMm) {
    Line(cr, x - halfMm, y, x + halfMm, y);
    Line(cr, x, y - halfMm, x, y + halfMm);
}

void Circle(cairo_t* cr, double x, double y, double radius) {
    cairo_set_line_width(cr, kLineMm);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, radius, 0.0, 2.0 * kPi);
    cairo_stroke(cr);
}

void Arrowhead(cairo_t* cr, double x, double y, double directionRad, double lengthMm) {
    const double spread = 0.45;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - lengthMm * std::cos(directionRad - spread),
                  y - lengthMm * std::sin(directionRad - spread));
    cairo_line_to(cr, x - lengthMm * std::cos(directionRad + spread),
                  y - lengthMm * std::sin(directionRad + spread));
    cairo_close_path(cr);
    cairo_fill(cr);
}

// ---- every page --------------------------------------------------------------------------

// The printing words beside the label; right of the bars, the room for the assembly map.
constexpr double kFooterWordsLeftMm = 100.0;  // from the margin
constexpr double kFooterBarsRightMm = 128.0;
constexpr double kMapTextMm = 2.2;  // 6.2 pt: the least size read at arm's length

// The assembly map in the footer's right-hand corner: the grid of tiles, those printed
// outlined, this one filled, labelled every so many columns and rows as the room allows.
void AssemblyMap(cairo_t* cr, const TileGrid& grid, int thisColumn, int thisRow) {
    const PageFrame& page = grid.page;
    const double right = page.widthMm - kPageMarginMm;
    const double top = page.heightMm - kPageMarginMm - kPageFooterMm + 8.5;
    const double bottom = page.heightMm - kPageMarginMm;
    const double roomWidth = right - (kPageMarginMm + kFooterBarsRightMm) - kMapTextMm * 2.0;
    const double roomHeight = bottom - top - kMapTextMm * 1.4;
    const double cell = std::min({4.0, roomWidth / grid.columns, roomHeight / grid.rows});
    const double left = right - cell * grid.columns;
    Black(cr);
    SetFont(cr, kMapTextMm);
    Text(cr, right, top - 1.0, "assembly map", Align::kRight);
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            if (!grid.Printed(column, row)) {
                continue;
            }
            cairo_set_line_width(cr, 0.15);
            cairo_rectangle(cr, left + column * cell, top + row * cell, cell, cell);
            if (column == thisColumn && row == thisRow) {
                cairo_fill_preserve(cr);
            }
            cairo_stroke(cr);
        }
    }
    // Labels no closer than their own size.
    const int every = static_cast<int>(std::ceil(kMapTextMm * 1.2 / cell));
    for (int column = 0; column < grid.columns; column += every) {
        const std::string name = TileName(column, 0);
        Text(cr, left + (column + 0.5) * cell, top + grid.rows * cell + kMapTextMm,
             name.substr(0, name.size() - 1), Align::kCentre);
    }
    for (int row = 0; row < grid.rows; row += every) {
        Text(cr, left - 0.6, top + row * cell + (cell + kMapTextMm * 0.7) / 2.0,
             std::to_string(row + 1), Align::kRight);
    }
}

// The label, the two scale bars and the printing words, under the drawing's area.
void Footer(cairo_t* cr, const PageFrame& page, const std::string& label) {
    Black(cr);
    const double top = page.heightMm - kPageMarginMm - kPageFooterMm + 2.0;
    const double left = kPageMarginMm;
    SetFont(cr, kTextMm, true);
    Text(cr, left, top + 3.5, label);
    cairo_rectangle(cr, left, top + 7.0, 100.0, kScaleBarHeightMm);
    cairo_fill(cr);
    cairo_rectangle(cr, left, top + 15.0, 4.0 * kInchMm, kScaleBarHeightMm);
    cairo_fill(cr);
    SetFont(cr, kTextMm);
    Text(cr, left + 100.0 + 3.0, top + 7.0 + 3.3, "100 mm");
    Text(cr, left + 4.0 * kInchMm + 3.0, top + 15.0 + 3.3, "4 in");
    SetFont(cr, 3.2);
    Text(cr, left + kFooterWordsLeftMm, top + 3.5, "print at 100 % (actual size)");
    SetFont(cr, kSmallTextMm);
    Text(cr, left, top + 22.8, "each bar must measure its length (printer scaling off)");
}

// ---- the bend template -----------------------------------------------------------------

// The least height of a cut end's label's baseline above the mark's inner end.
constexpr double kCutLabelRiseMm = 2.0;
// The bends' curves drawn smooth through every so many of their points (2 mm apart).
constexpr std::size_t kSmoothEvery = 8;

void Blue(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.0, 0.0, 1.0);
}

void Red(cairo_t* cr) {
    cairo_set_source_rgb(cr, 1.0, 0.0, 0.0);
}

// A smooth line through the points, one cubic piece for every `every` of them (the last
// piece to the last point), its tangents those of a Catmull-Rom spline: within a hundredth of
// a millimetre of the points for the bends' curves, and a small file.
void SmoothLine(cairo_t* cr, const std::vector<std::pair<double, double>>& points,
                std::size_t every) {
    std::vector<std::pair<double, double>> knots;
    for (std::size_t index = 0; index < points.size(); index += every) {
        knots.push_back(points[index]);
    }
    if (knots.back() != points.back()) {
        knots.push_back(points.back());
    }
    cairo_move_to(cr, knots[0].first, knots[0].second);
    for (std::size_t index = 0; index + 1 < knots.size(); ++index) {
        const auto& p0 = knots[index == 0 ? 0 : index - 1];
        const auto& p1 = knots[index];
        const auto& p2 = knots[index + 1];
        const auto& p3 = knots[std::min(index + 2, knots.size() - 1)];
        cairo_curve_to(cr, p1.first + (p2.first - p0.first) / 6.0,
                       p1.second + (p2.second - p0.second) / 6.0,
                       p2.first - (p3.first - p1.first) / 6.0,
                       p2.second - (p3.second - p1.second) / 6.0, p2.first, p2.second);
    }
    cairo_stroke(cr);
}

// The rising half of the bent tube seen from the bend's centre, 1:1: across, from the tube's
// middle to its rising end; up, how far each point stands out of the plane the tube is bent
// in. The falling half is the same turned over.
void SideView(cairo_t* cr, const BendTemplate& bend, const BendLayout& g) {
    const double sign = bend.rightEndRises ? 1.0 : -1.0;
    double lift = 0.0;
    double reach = 0.0;
    for (const BendPoint& point : bend.tube) {
        lift = std::max(lift, std::abs(point.liftMm));
        reach = std::max(reach, std::abs(point.acrossMm));
    }
    // The middle's place: at the box's left for a right-hand end that rises, else its right.
    double middle = 0.0;
    double level = 0.0;
    SideViewPlace(g, bend, middle, level);
    const double far = middle + sign * reach;
    Black(cr);
    SetFont(cr, kSmallTextMm);
    const std::string title = std::string("side view from the bend's centre, 1:1: the ") +
                              (bend.rightEndRises ? "right" : "left") +
                              "-hand half rises, the other half falls as far";
    DashedLine(cr, middle, level, far, level);
    Text(cr, middle, level + 4.0, title, bend.rightEndRises ? Align::kLeft : Align::kRight);
    Text(cr, middle, level + 8.0, "dashed: the plane of the red line, at the tube's middle",
         bend.rightEndRises ? Align::kLeft : Align::kRight);
    Blue(cr);
    cairo_set_line_width(cr, 0.6);
    // From the middle itself, where the tube lies on the plane.
    std::vector<std::pair<double, double>> half;
    for (const BendPoint& point : bend.tube) {
        if (point.acrossMm * sign >= 0.0) {
            half.emplace_back(middle + std::abs(point.acrossMm) * sign,
                              level - std::abs(point.liftMm));
        }
    }
    if (!bend.rightEndRises) {
        std::reverse(half.begin(), half.end());
    }
    half.insert(half.begin(), {middle, level});
    SmoothLine(cr, half, kSmoothEvery);
    // The corner arcs at both ends, the falling end's turned over onto the rising one's, each
    // from where it leaves the helix to where the bend starts on the horizontal.
    for (const std::vector<BendPoint>& arc : bend.cornerArcs) {
        std::vector<std::pair<double, double>> line;
        for (const BendPoint& point : arc) {
            double x = 0.0;
            double y = 0.0;
            OnSideView(g, bend, point, x, y);
            line.emplace_back(x, y);
        }
        Blue(cr);
        cairo_set_line_width(cr, 0.6);
        SmoothLine(cr, line, 1);
        Black(cr);
        SetFont(cr, kSmallTextMm);
        for (const auto& [end, words, below] :
             {std::tuple{line.front(), "bend ends: helix", 4.0},
              std::tuple{line.back(), "bend starts: horizontal", -2.0}}) {
            Cross(cr, end.first, end.second, 2.5);
            Text(cr, end.first + sign * 3.0, end.second + below, words,
                 bend.rightEndRises ? Align::kLeft : Align::kRight);
        }
    }
    if (!bend.cornerArcs.empty()) {
        Text(cr, middle, level + 12.0,
             "both ends' corner arcs, the falling one turned over; crosses where each bend "
             "starts and ends",
             bend.rightEndRises ? Align::kLeft : Align::kRight);
    }
    Black(cr);
    Line(cr, far, level, far, level - lift, 0.2);
    Text(cr, far - sign * 2.0, level - lift + 4.0, "rises " + bend.modelLiftText,
         bend.rightEndRises ? Align::kRight : Align::kLeft);
}

// The bend's centre: a stub from the tube's middle towards it with its distance, and where it
// lies on the drawing, marked there.
void CentreOfBend(cairo_t* cr, const BendTemplate& bend, const BendLayout& g) {
    Black(cr);
    DashedLine(cr, g.middleX, g.middleY, g.middleX, g.middleY + kRadiusStubMm);
    Arrowhead(cr, g.middleX, g.middleY, -kPi / 2.0, 2.5);
    SetFont(cr, kSmallTextMm);
    Text(cr, g.middleX + 2.0, g.middleY + kRadiusStubMm - 3.0,
         "the bend's centre: " + bend.curvatureRadiusText + " from the red line's middle");
    Text(cr, g.middleX + 2.0, g.middleY + kRadiusStubMm + 0.6,
         g.centreInside ? "(the arrow) down this line, marked below"
                        : "(the arrow) down this line, beyond the drawing");
    if (g.centreInside) {
        Cross(cr, g.middleX, g.centreY, 6.0);
        Circle(cr, g.middleX, g.centreY, 2.0);
        Text(cr, g.middleX + 7.0, g.centreY + 1.0, "centre of the bend");
    }
}

void BendNotes(cairo_t* cr, const BendTemplate& bend, const BendLayout& g) {
    const double width = kBendNotesWidthMm;
    Black(cr);
    SetFont(cr, 5.0, true);
    double y = Paragraph(cr, g.notesLeft, g.notesTop + 5.0,
                         bend.loopName + " helix tube: bend template, 1:1", width, 6.0);
    SetFont(cr, 4.2, true);
    y = Paragraph(cr, g.notesLeft, y, bend.handText, width, 5.5);
    SetFont(cr, kTextMm);
    for (const std::string& note : {
             "Bend both helix tubes of the " + bend.loopName +
                 " to the red line, the model's helix seen onto the plane it is bent in: "
                 "its curvature radius " +
                 bend.curvatureRadiusText + ".",
             bend.cornerArcs.empty()
                 ? "Length of helix " + bend.helixLengthText +
                       " between elbow centres, along the tube."
                 : "Bent corners: the red line is the model's helix between its corner arcs, "
                   "drawn on at its ends; the sheet's length of helix " +
                       bend.helixLengthText + " is between the sharp corners.",
             bend.cornerArcs.empty()
                 ? "Helix tube cut length " + bend.helixCutText + ": each cut end " +
                       bend.cutInsetText + " inside its elbow centre."
                 : std::string("No cut at the helix's ends: each loop is one tube, cut to the "
                               "cut list's length, its helix between the crosses where its "
                               "bends end."),
         }) {
        y = Paragraph(cr, g.notesLeft, y, note, width, 4.6);
    }
    y = g.secondNotesTop + 4.0;
    for (const std::string& note : {
             "Twist: " + bend.risingWords + ", each end " + bend.modelLiftText +
                 " out of the plane, as the side view shows.",
             "The sheet's rule, the dashed arc: formed radius " + bend.radiusText +
                 ". Formed end lift for helix tube (each end) " + bend.endLiftText +
                 ", rising evenly. The model's helix bends at " + bend.curvatureRadiusText +
                 " and stands out " + bend.modelLiftText +
                 " at each end, nearly flat in the middle: bend to the red line.",
             "Finished-shape check: " + bend.cutEndsApartText + " in a straight line between " +
                 (bend.cornerArcs.empty() ? "the two cut ends of the bent tube"
                                          : "the helix's two ends, where its bends end") +
                 " (within 0.5 mm).",
         }) {
        y = Paragraph(cr, g.secondNotesLeft, y, note, width, 4.6);
    }
}

void DrawBend(cairo_t* cr, const BendTemplate& bend, const BendLayout& g) {
    const std::vector<BendPoint>& tube = bend.tube;
    const double length = tube.back().alongMm;
    Black(cr);
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    // The sheet's rule: its arc dashed, touching the tube's middle.
    const std::vector<BendPoint> rule = SheetRuleArc(bend, 5.0);
    const double ruleHalf = rule.back().alongMm / bend.formedRadiusMm / 2.0;
    const double dashes[] = {3.0, 2.0};
    cairo_set_dash(cr, dashes, 2, 0.0);
    cairo_set_line_width(cr, kLineMm);
    cairo_new_sub_path(cr);
    cairo_arc(cr, g.middleX, g.middleY + bend.formedRadiusMm, bend.formedRadiusMm,
              -kPi / 2.0 - ruleHalf, -kPi / 2.0 + ruleHalf);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0.0);
    // Ticks every 10 mm along the tube from the left-hand elbow centre, outside it, numbered
    // every 100.
    const int tickCount = static_cast<int>(std::floor(length / 10.0 + 1e-9));
    SetFont(cr, kSmallTextMm);
    for (int tick = 0; tick <= tickCount; ++tick) {
        const double along = tick * 10.0;
        const bool hundred = tick % 10 == 0;
        g.Beside(tube, along, 0.6, x0, y0);
        g.Beside(tube, along, hundred ? 6.0 : 3.0, x1, y1);
        Line(cr, x0, y0, x1, y1, 0.2);
        if (hundred) {
            g.Beside(tube, along, 9.0, x1, y1);
            Text(cr, x1, y1 + 1.0, std::to_string(tick * 10), Align::kCentre);
        }
    }
    // The elbow centres and the cut ends, across the line.
    for (const double side : {-1.0, 1.0}) {
        const double elbow = side < 0.0 ? 0.0 : length;
        g.Beside(tube, elbow, -8.0, x0, y0);
        g.Beside(tube, elbow, 8.0, x1, y1);
        Line(cr, x0, y0, x1, y1, 0.35);
        g.Beside(tube, elbow, 15.0, x0, y0);
        Text(cr, x0, y0, bend.cornerArcs.empty() ? "elbow centre" : "helix end", Align::kCentre);
        if (!bend.cornerArcs.empty()) {
            continue;  // bent on into the corner: no cut here
        }
        const double cut = elbow - side * bend.cutInsetMm;
        g.Beside(tube, cut, -4.0, x0, y0);
        g.Beside(tube, cut, 4.0, x1, y1);
        Line(cr, x0, y0, x1, y1, 0.35);
        // Its label beside the mark's inner end, towards the middle of the tube.
        Text(cr, x0 - side * 1.0, y0 + kCutLabelRiseMm + 1.0, "cut end",
             side < 0.0 ? Align::kLeft : Align::kRight);
    }
    // The corner arcs, where the tube bends from the helix into the horizontals: each drawn
    // on as the model runs it, the bend's start and end marked across it.
    for (const std::vector<BendPoint>& arc : bend.cornerArcs) {
        std::vector<std::pair<double, double>> line;
        for (const BendPoint& point : arc) {
            g.At(point, x0, y0);
            line.emplace_back(x0, y0);
        }
        cairo_set_line_width(cr, kArcWidthMm);
        SmoothLine(cr, line, 1);
        for (const auto& [end, words, below] :
             {std::tuple{line.front(), "bend ends: helix", 4.0},
              std::tuple{line.back(), "bend starts: horizontal", -2.0}}) {
            Cross(cr, end.first, end.second, 2.5);
            SetFont(cr, kSmallTextMm);
            Text(cr, end.first + 3.0, end.second + below, words);
        }
    }
    CentreOfBend(cr, bend, g);
    SideView(cr, bend, g);
    BendNotes(cr, bend, g);

    // The tube's centre line last, over the marks across it, in the one pure red.
    Red(cr);
    cairo_set_line_width(cr, kArcWidthMm);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    std::vector<std::pair<double, double>> line;
    for (const BendPoint& point : tube) {
        g.At(point, x0, y0);
        line.emplace_back(x0, y0);
    }
    SmoothLine(cr, line, kSmoothEvery);
    Black(cr);
}

// ---- the mast's drilling strip ---------------------------------------------------------

constexpr double kStripLeftMm = 14.0;
constexpr double kStripTopMm = 30.0;
constexpr double kStripEndMm = 20.0;  // above the top holes
// Each row's label beside the strip, turned to run along it: at most three lines across;
// where the rows stand too close for that, across the strip, in a wider column.
constexpr double kStripLabelsMm = 13.0;
constexpr double kStripWideLabelsMm = 50.0;
constexpr double kStripLabelLineMm = 3.6;
constexpr double kStripLabelGapMm = 3.0;  // between a row and its label's end
// A label's lines at most this long, so that a label seldom reaches across a tile's edge; the
// last row's runs on below it, the strip long enough below the row to hold it.
constexpr double kStripLabelLengthMm = 40.0;
constexpr double kStripBelowLastMm = kStripLabelGapMm + kStripLabelLengthMm + 3.0;

// Along the strip from its seam, which lies half-way between the 270 and the 0 degree holes,
// so that no hole is cut by the strip's edges.
double StripPlace(double circumference, double angleDeg) {
    return circumference * (angleDeg + 45.0) / 360.0;
}

// The deepest row of holes, below the top halves' centres.
double DeepestRow(const MastStrip& mast) {
    double deepest = 0.0;
    for (const MastHoleRow& row : mast.rows) {
        deepest = std::max(deepest, row.depthMm);
    }
    return deepest;
}

// The rows in order of depth.
std::vector<MastHoleRow> RowsDown(const MastStrip& mast) {
    std::vector<MastHoleRow> rows = mast.rows;
    std::sort(rows.begin(), rows.end(), [](const MastHoleRow& one, const MastHoleRow& other) {
        return one.depthMm < other.depthMm;
    });
    return rows;
}

// Where the turned labels' lines start across, from the strip's left edge.
double TurnedLabelLeft(const MastStrip& mast) {
    return kStripLeftMm + kPi * mast.mastDiameterMm + 1.0 + kSmallTextMm * 0.75;
}

// Which way each row's label runs beside the strip (true: down from the row, else up to it),
// the rows in order of depth, each label taken as long as a label may be: clear of the label
// before it and short of the next row, below the strip's top edge and within its length, and
// whole on one of the tiles `tiles` (their areas on the drawing) where it can be; none when the
// rows stand too close for every label to have its room.
std::optional<std::vector<bool>> TurnedLabelWays(const MastStrip& mast,
                                                 const std::vector<ContentBox>& tiles) {
    const std::vector<MastHoleRow> rows = RowsDown(mast);
    const double zero = kStripTopMm + kStripEndMm;
    const double bottom = zero + DeepestRow(mast) + kStripBelowLastMm;
    const double labelLeft = TurnedLabelLeft(mast) - kSmallTextMm;
    const double labelRight = TurnedLabelLeft(mast) + kStripLabelsMm - 2.0;
    const double length = kStripLabelLengthMm;
    std::vector<bool> ways;
    double clearFrom = kStripTopMm;  // below the label before
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const double y = zero + rows[index].depthMm;
        const double clearTo =
            index + 1 < rows.size() ? zero + rows[index + 1].depthMm - kStripLabelGapMm : bottom;
        const double down = y + kStripLabelGapMm;
        const double up = y - kStripLabelGapMm - length;
        const auto fits = [&](double from) {
            return from >= clearFrom && from + length <= clearTo;
        };
        const auto onOneTile = [&](double from) {
            return std::any_of(tiles.begin(), tiles.end(), [&](const ContentBox& tile) {
                return labelLeft >= tile.left && labelRight <= tile.right && from >= tile.top &&
                       from + length <= tile.bottom;
            });
        };
        if (!fits(down) && !fits(up)) {
            return std::nullopt;
        }
        bool way = fits(down);
        for (const bool place : {true, false}) {
            if (fits(place ? down : up) && onOneTile(place ? down : up)) {
                way = place;
                break;
            }
        }
        ways.push_back(way);
        clearFrom = std::max((way ? down : up) + length, y) + kStripLabelGapMm;
    }
    return ways;
}

double StripLabelsWidth(const MastStrip& mast) {
    return TurnedLabelWays(mast, {}) ? kStripLabelsMm : kStripWideLabelsMm;
}

// From the lowest row to the strip's lower end: room for its turned label, if the labels turn.
double StripBelowLast(const MastStrip& mast) {
    return TurnedLabelWays(mast, {}) ? kStripBelowLastMm : kStripEndMm;
}

// A row's label turned a quarter turn clockwise beside the strip, read from the top down, in
// lines no longer than `lengthMm` from `fromY` down, each next line to the left of the one
// before as turned text runs; its last line's baseline at `left`.
void TurnedLabel(cairo_t* cr, double left, double fromY, const std::string& text, double lengthMm) {
    const std::vector<std::string> lines = Wrapped(cr, text, lengthMm);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        cairo_save(cr);
        cairo_move_to(cr, left + kStripLabelLineMm * static_cast<double>(lines.size() - 1 - index),
                      fromY);
        cairo_rotate(cr, kPi / 2.0);
        cairo_show_text(cr, lines[index].c_str());
        cairo_restore(cr);
    }
}

// The strip, its labels placed for the tiles `tiles` it is printed on (their areas on it).
void DrawMast(cairo_t* cr, const MastStrip& mast, double widthMm,
              const std::vector<ContentBox>& tiles) {
    const double circumference = kPi * mast.mastDiameterMm;
    const double top = kStripTopMm;
    const double zero = top + kStripEndMm;
    const double bottom = zero + DeepestRow(mast) + StripBelowLast(mast);
    Black(cr);
    SetFont(cr, 5.0, true);
    Text(cr, 4.0, 8.0, "Mast drilling strip, 1:1");
    SetFont(cr, kTextMm);
    Paragraph(cr, 4.0, 13.0,
              "Cut out along the solid outline and wrap it round the " + mast.mastText +
                  " mast, its top edge square to the mast, the two long edges meeting.",
              widthMm - 8.0, 4.5);
    cairo_set_line_width(cr, 0.3);
    cairo_rectangle(cr, kStripLeftMm, top, circumference, bottom - top);
    cairo_stroke(cr);
    for (std::size_t quarter = 0; quarter < 4; ++quarter) {
        const double x =
            kStripLeftMm + StripPlace(circumference, 90.0 * static_cast<double>(quarter));
        DashedLine(cr, x, top, x, bottom);
        SetFont(cr, kSmallTextMm);
        cairo_save(cr);
        cairo_move_to(cr, x + 2.0, zero + 8.0);
        cairo_rotate(cr, kPi / 2.0);
        cairo_show_text(
            cr, (std::to_string(quarter * 90) + " deg: " + mast.lineWords[quarter]).c_str());
        cairo_restore(cr);
    }
    // 10 mm ticks down the left edge from the top holes.
    SetFont(cr, kSmallTextMm);
    for (int tick = 0; zero + tick * 10.0 <= bottom; ++tick) {
        const double y = zero + tick * 10.0;
        Line(cr, kStripLeftMm - (tick % 10 == 0 ? 6.0 : 3.0), y, kStripLeftMm, y, 0.2);
        if (tick % 10 == 0) {
            Text(cr, kStripLeftMm - 6.5, y + 1.0, std::to_string(tick * 10), Align::kRight);
        }
    }
    for (const MastHoleRow& row : mast.rows) {
        const double y = zero + row.depthMm;
        for (const double angle : row.anglesDeg) {
            const double x = kStripLeftMm + StripPlace(circumference, angle);
            Cross(cr, x, y, mast.tubeDiameterMm / 2.0 + 2.0);
            Circle(cr, x, y, mast.tubeDiameterMm / 2.0);
        }
        Line(cr, kStripLeftMm + circumference + 1.0, y, kStripLeftMm + circumference + 6.0, y);
    }
    // Each label beside its row, turned to run down from it or up to it where the rows leave
    // the room, the same way with the tiles as without them where the tiles leave no choice;
    // else across in the wider column.
    SetFont(cr, kSmallTextMm);
    const std::vector<MastHoleRow> rows = RowsDown(mast);
    std::optional<std::vector<bool>> ways = TurnedLabelWays(mast, tiles);
    if (!ways) {
        ways = TurnedLabelWays(mast, {});
    }
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const double y = zero + rows[index].depthMm;
        if (!ways) {
            Paragraph(cr, kStripLeftMm + circumference + 7.0, y + 1.0, rows[index].label,
                      kStripWideLabelsMm - 10.0, 3.6);
            continue;
        }
        double length = 0.0;
        for (const std::string& line : Wrapped(cr, rows[index].label, kStripLabelLengthMm)) {
            length = std::max(length, TextWidth(cr, line));
        }
        TurnedLabel(cr, TurnedLabelLeft(mast),
                    (*ways)[index] ? y + kStripLabelGapMm : y - kStripLabelGapMm - length,
                    rows[index].label, kStripLabelLengthMm);
    }
}

// ---- the wrap strips ------------------------------------------------------------------

constexpr double kWrapLeftMm = 6.0;
constexpr double kWrapTopMm = 52.0;  // the strip's top edge, under its words
constexpr double kWrapWordsWidthMm = 180.0;
constexpr double kWrapEndMm = 15.0;      // from the strip's edges to the horizontals' holes
constexpr double kWrapOverlapMm = 15.0;  // past the join line, to glue under it

double WrapWidth(const WrapStrip& strip) {
    return std::max(kWrapLeftMm + strip.circumferenceMm + kWrapOverlapMm + kWrapLeftMm,
                    kWrapWordsWidthMm + 2.0 * kWrapLeftMm);
}

double WrapHeight(const WrapStrip& strip) {
    return kWrapTopMm + 2.0 * kWrapEndMm + strip.heightMm + 4.0;
}

void DrawWrap(cairo_t* cr, const WrapStrip& strip) {
    const double left = kWrapLeftMm;
    const double right = left + strip.circumferenceMm;
    const double top = kWrapTopMm;
    const double upper = top + kWrapEndMm;  // the top horizontals' centres
    const double lower = upper + strip.heightMm;
    const double bottom = lower + kWrapEndMm;
    Black(cr);
    SetFont(cr, 5.0, true);
    Text(cr, left, 7.0, strip.loopName + " wrap strip, 1:1: " + strip.handText);
    SetFont(cr, kTextMm);
    Paragraph(cr, left, 13.0,
              "Cut out along the solid outline and wrap it printed side out round a pipe of " +
                  strip.pipeText +
                  " outside diameter (the loop's diameter less the conductor), "
                  "its top edge square to the pipe, the glue strip under the join line. Lay the "
                  "wire or coax along the red lines, " +
                  strip.lineWords + ": " + strip.helixLengthText +
                  " along each line. The holes take the top and bottom horizontals, " +
                  strip.heightText + " apart between centres.",
              kWrapWordsWidthMm, 4.5);
    cairo_set_line_width(cr, 0.3);
    cairo_rectangle(cr, left, top, right + kWrapOverlapMm - left, bottom - top);
    cairo_stroke(cr);
    // The join line, and the overlap beyond it to glue.
    Line(cr, right, top, right, bottom, 0.5);
    SetFont(cr, kSmallTextMm);
    cairo_save(cr);
    cairo_move_to(cr, right + 4.0, top + 6.0);
    cairo_rotate(cr, kPi / 2.0);
    cairo_show_text(cr, "glue under the join line");
    cairo_restore(cr);
    for (const double hole : strip.topHoles) {
        Cross(cr, left + hole, upper, strip.conductorMm / 2.0 + 2.0);
        Circle(cr, left + hole, upper, strip.conductorMm / 2.0);
        Text(cr, left + hole + strip.conductorMm / 2.0 + 3.0, upper - 3.0, "top horizontal");
    }
    for (const double hole : strip.bottomHoles) {
        Cross(cr, left + hole, lower, strip.conductorMm / 2.0 + 2.0);
        Circle(cr, left + hole, lower, strip.conductorMm / 2.0);
        Text(cr, left + hole + strip.conductorMm / 2.0 + 3.0, lower + 6.0, "bottom horizontal");
    }
    // The helices last, clipped to the strip: a line that crosses the join line goes on from
    // the strip's other edge.
    cairo_save(cr);
    cairo_rectangle(cr, left, top, strip.circumferenceMm, bottom - top);
    cairo_clip(cr);
    Red(cr);
    for (const WrapLine& line : strip.helices) {
        for (const double shift : {-strip.circumferenceMm, 0.0, strip.circumferenceMm}) {
            Line(cr, left + line.topAcrossMm + shift, upper, left + line.bottomAcrossMm + shift,
                 lower, kArcWidthMm);
        }
    }
    cairo_restore(cr);
    Black(cr);
}

// ---- the overview ---------------------------------------------------------------------

// A fixed view of the assembled aerial, orthographic: the viewer's direction from the axis,
// anticlockwise from +x seen from above, and its height above the horizon.
struct View {
    double azimuthDeg = 0.0;
    double elevationDeg = 0.0;
};
constexpr View kObliqueView{-60.0, 25.0};
constexpr View kViewFromAbove{-90.0, 90.0};  // +x to the right, +y up the page

struct Projected {
    double across = 0.0;  // to the viewer's right
    double up = 0.0;
};

Projected Project(const AerialPoint& p, const View& view) {
    const double azimuth = view.azimuthDeg * kPi / 180.0;
    const double elevation = view.elevationDeg * kPi / 180.0;
    return {-p.x * std::sin(azimuth) + p.y * std::cos(azimuth),
            -p.x * std::sin(elevation) * std::cos(azimuth) -
                p.y * std::sin(elevation) * std::sin(azimuth) + p.z * std::cos(elevation)};
}

void Orange(cairo_t* cr) {
    // Orange, and no share of it with black is the templates' pure red.
    cairo_set_source_rgb(cr, 0.95, 0.62, 0.0);
}

void Magenta(cairo_t* cr) {
    cairo_set_source_rgb(cr, 1.0, 0.0, 1.0);
}

void LoopColour(cairo_t* cr, bool large) {
    if (large) {
        Orange(cr);
    } else {
        Black(cr);
    }
}

// Where a picture's words go: what it draws recorded as strokes of their width, each word
// then put near its place where its box keeps clear of them, of the words before it and of the
// picture's edges.
class LabelRoom {
  public:
    LabelRoom(double left, double top, double right, double bottom)
        : left_(left), top_(top), right_(right), bottom_(bottom) {}

    void Stroke(double x0, double y0, double x1, double y1, double widthMm) {
        strokes_.push_back({x0, y0, x1, y1, widthMm / 2.0});
    }
    void Dot(double x, double y, double radiusMm) { strokes_.push_back({x, y, x, y, radiusMm}); }

    // The text near (x, y): the nearest place of those tried, from `firstDirection` (of eight,
    // 0 right, then a quarter turn every two, the page's y down) round, that keeps clear; the
    // first tried when none does. Drawn in the colour set.
    void Place(cairo_t* cr, double x, double y, const std::string& text, int firstDirection = 7) {
        const double width = TextWidth(cr, text);
        cairo_matrix_t font;
        cairo_get_font_matrix(cr, &font);
        const double size = font.xx;
        const double height = (kAscent + kDescent) * size;
        Box chosen{};
        bool found = false;
        for (const double distance : {0.8, 1.5, 2.5, 3.5, 5.0, 7.0, 9.0, 12.0, 16.0, 21.0}) {
            for (int turn = 0; turn < 8 && !found; ++turn) {
                const int direction = (firstDirection + turn) % 8;
                const double angle = direction * kPi / 4.0;
                const double dx = std::round(std::cos(angle));
                const double dy = std::round(std::sin(angle));
                const double boxLeft = x + distance * dx -
                                       (dx < 0.0    ? width
                                        : dx == 0.0 ? width / 2.0
                                                    : 0.0);
                const double boxTop = y + distance * dy -
                                      (dy < 0.0    ? height
                                       : dy == 0.0 ? height / 2.0
                                                   : 0.0);
                const Box box{boxLeft, boxTop, boxLeft + width, boxTop + height};
                if (distance == 0.8 && turn == 0) {
                    chosen = box;
                }
                if (Clear(box)) {
                    chosen = box;
                    found = true;
                }
            }
            if (found) {
                break;
            }
        }
        cairo_move_to(cr, chosen.left, chosen.top + kAscent * size);
        cairo_show_text(cr, text.c_str());
        words_.push_back(chosen);
    }

  private:
    struct Segment {
        double x0, y0, x1, y1, half;
    };
    struct Box {
        double left, top, right, bottom;
    };
    // DejaVu Sans's box about the baseline, in font sizes.
    static constexpr double kAscent = 0.93;
    static constexpr double kDescent = 0.24;
    static constexpr double kClearMm = 0.7;

    static double PointToSegment(double px, double py, const Segment& s) {
        const double dx = s.x1 - s.x0;
        const double dy = s.y1 - s.y0;
        const double length = dx * dx + dy * dy;
        const double t = length > 0.0
                             ? std::clamp(((px - s.x0) * dx + (py - s.y0) * dy) / length, 0.0, 1.0)
                             : 0.0;
        return std::hypot(px - (s.x0 + t * dx), py - (s.y0 + t * dy));
    }
    // The distance from a box to a segment's centre line: 0 where they meet.
    static double BoxToSegment(const Box& box, const Segment& s) {
        const auto inside = [&](double x, double y) {
            return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
        };
        if (inside(s.x0, s.y0) || inside(s.x1, s.y1)) {
            return 0.0;
        }
        const Segment sides[] = {{box.left, box.top, box.right, box.top, 0.0},
                                 {box.right, box.top, box.right, box.bottom, 0.0},
                                 {box.right, box.bottom, box.left, box.bottom, 0.0},
                                 {box.left, box.bottom, box.left, box.top, 0.0}};
        double nearest = 1e300;
        for (const Segment& side : sides) {
            // Crossing a side: they meet.
            const double d1 = (s.x1 - s.x0) * (side.y0 - s.y0) - (s.y1 - s.y0) * (side.x0 - s.x0);
            const double d2 = (s.x1 - s.x0) * (side.y1 - s.y0) - (s.y1 - s.y0) * (side.x1 - s.x0);
            const double d3 =
                (side.x1 - side.x0) * (s.y0 - side.y0) - (side.y1 - side.y0) * (s.x0 - side.x0);
            const double d4 =
                (side.x1 - side.x0) * (s.y1 - side.y0) - (side.y1 - side.y0) * (s.x1 - side.x0);
            if (d1 * d2 < 0.0 && d3 * d4 < 0.0) {
                return 0.0;
            }
            nearest =
                std::min({nearest, PointToSegment(side.x0, side.y0, s),
                          PointToSegment(s.x0, s.y0, side), PointToSegment(s.x1, s.y1, side)});
        }
        return nearest;
    }
    bool Clear(const Box& box) const {
        if (box.left < left_ || box.right > right_ || box.top < top_ || box.bottom > bottom_) {
            return false;
        }
        for (const Segment& stroke : strokes_) {
            if (BoxToSegment(box, stroke) < stroke.half + kClearMm) {
                return false;
            }
        }
        for (const Box& word : words_) {
            if (box.left < word.right + kClearMm && word.left < box.right + kClearMm &&
                box.top < word.bottom + kClearMm && word.top < box.bottom + kClearMm) {
                return false;
            }
        }
        return true;
    }

    double left_;
    double top_;
    double right_;
    double bottom_;
    std::vector<Segment> strokes_;
    std::vector<Box> words_;
};

// The aerial in the view, as large as fits the box; gives the scale, page mm to aerial mm.
enum class CoaxShown { kNo, kYes };

double DrawAerial(cairo_t* cr, const AerialPicture& picture, const View& view, double left,
                  double top, double width, double height, CoaxShown coax = CoaxShown::kNo) {
    // The mast from a little above the top tubes to below the lowest.
    const double mastTop = -0.06 * picture.lowestMm;
    const double mastFoot = 1.2 * picture.lowestMm;
    std::vector<AerialPoint> all = {{0.0, 0.0, mastTop}, {0.0, 0.0, mastFoot}};
    for (const AerialTube& tube : picture.tubes) {
        all.insert(all.end(), tube.points.begin(), tube.points.end());
    }
    double minAcross = 1e300;
    double maxAcross = -1e300;
    double minUp = 1e300;
    double maxUp = -1e300;
    for (const AerialPoint& point : all) {
        const Projected p = Project(point, view);
        minAcross = std::min(minAcross, p.across);
        maxAcross = std::max(maxAcross, p.across);
        minUp = std::min(minUp, p.up);
        maxUp = std::max(maxUp, p.up);
    }
    const double scale = std::min(width / std::max(maxAcross - minAcross, 1e-9),
                                  height / std::max(maxUp - minUp, 1e-9));
    const double originX = left + width / 2.0 - scale * (minAcross + maxAcross) / 2.0;
    const double originY = top + height / 2.0 + scale * (minUp + maxUp) / 2.0;
    const auto at = [&](const AerialPoint& point, double& x, double& y) {
        const Projected p = Project(point, view);
        x = originX + scale * p.across;
        y = originY - scale * p.up;
    };
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    // The words go where they keep clear of what is drawn, inside the box.
    LabelRoom room(left, top, left + width, top + height);
    // The mast's outline, or the axis alone.
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    const double mastHalf = picture.mastDiameterMm / 2.0 * scale;
    at({0.0, 0.0, mastTop}, x0, y0);
    at({0.0, 0.0, mastFoot}, x1, y1);
    if (view.elevationDeg < 90.0) {
        if (mastHalf > 0.0) {
            Line(cr, x0 - mastHalf, y0, x1 - mastHalf, y1, 0.3);
            Line(cr, x0 + mastHalf, y0, x1 + mastHalf, y1, 0.3);
            room.Stroke(x0 - mastHalf, y0, x1 - mastHalf, y1, 0.3);
            room.Stroke(x0 + mastHalf, y0, x1 + mastHalf, y1, 0.3);
        } else {
            DashedLine(cr, x0, y0, x1, y1);
            room.Stroke(x0, y0, x1, y1, kLineMm);
        }
    } else if (mastHalf > 0.0) {
        Circle(cr, x0, y0, mastHalf);
        constexpr int kPieces = 24;
        for (int piece = 0; piece < kPieces; ++piece) {
            const double a = 2.0 * kPi * piece / kPieces;
            const double b = 2.0 * kPi * (piece + 1) / kPieces;
            room.Stroke(x0 + mastHalf * std::cos(a), y0 + mastHalf * std::sin(a),
                        x0 + mastHalf * std::cos(b), y0 + mastHalf * std::sin(b), kLineMm);
        }
    }
    for (const AerialTube& tube : picture.tubes) {
        LoopColour(cr, tube.largeLoop);
        cairo_set_line_width(cr, 0.45);
        for (std::size_t index = 0; index < tube.points.size(); ++index) {
            at(tube.points[index], x0, y0);
            if (index == 0) {
                cairo_move_to(cr, x0, y0);
            } else {
                cairo_line_to(cr, x0, y0);
                at(tube.points[index - 1], x1, y1);
                room.Stroke(x1, y1, x0, y0, 0.45);
            }
        }
        cairo_stroke(cr);
        // The twist: an arrow half-way down each helix tube, pointing down it.
        if (tube.helix && tube.points.size() >= 3) {
            const std::size_t middle = tube.points.size() / 2;
            at(tube.points[middle - 1], x0, y0);
            at(tube.points[middle], x1, y1);
            Arrowhead(cr, x1, y1, std::atan2(y1 - y0, x1 - x0), 2.6);
            room.Dot(x1, y1, 2.6);
        }
    }
    Black(cr);
    // In every view, under the elbows, the terminal of each top half beside it, a third of the way
    // out, and the axes +x and +y from the feed, as far out as the small loop's top halves; the
    // shapes first, then their words where they keep clear of every shape and of each other.
    double reach = 0.0;
    for (const AerialTube& tube : picture.tubes) {
        if (tube.terminal != FeedTerminal::kNone && !tube.points.empty()) {
            reach = std::max(reach, std::hypot(tube.points.back().x, tube.points.back().y));
        }
    }
    for (const std::optional<AerialPoint>* terminal : {&picture.terminalC, &picture.terminalB}) {
        if (*terminal) {
            at(**terminal, x1, y1);
            cairo_new_sub_path(cr);
            cairo_arc(cr, x1, y1, 0.8, 0.0, 2.0 * kPi);
            cairo_fill(cr);
            room.Dot(x1, y1, 0.8);
        }
    }
    double axisEnds[2][2] = {};
    at({0.0, 0.0, 0.0}, x0, y0);
    for (const bool alongX : {true, false}) {
        at({alongX ? 0.75 * reach : 0.0, alongX ? 0.0 : 0.75 * reach, 0.0}, x1, y1);
        cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
        Line(cr, x0, y0, x1, y1, 0.2);
        Arrowhead(cr, x1, y1, std::atan2(y1 - y0, x1 - x0), 1.8);
        room.Stroke(x0, y0, x1, y1, 0.2);
        room.Dot(x1, y1, 1.8);
        axisEnds[alongX ? 0 : 1][0] = x1;
        axisEnds[alongX ? 0 : 1][1] = y1;
    }
    Black(cr);
    // Each elbow a magenta dot in a white ring, so that its colour and a tube's never mix.
    for (const AerialPoint& elbow : picture.elbows) {
        at(elbow, x0, y0);
        cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x0, y0, 1.3, 0.0, 2.0 * kPi);
        cairo_fill(cr);
        Magenta(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x0, y0, 0.9, 0.0, 2.0 * kPi);
        cairo_fill(cr);
        room.Dot(x0, y0, 1.3);
    }
    Black(cr);
    at({0.0, 0.0, 0.0}, x0, y0);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x0, y0, 0.7, 0.0, 2.0 * kPi);
    cairo_fill(cr);
    room.Dot(x0, y0, 0.7);
    double chokeX = 0.0;
    double chokeY = 0.0;
    double coaxEndX = 0.0;
    double coaxEndY = 0.0;
    if (coax == CoaxShown::kYes) {
        // The coax from the feed down beside the axis, at 45 degrees between the tubes, past
        // the bottom tubes where they do not cross, and out at the mast's foot, a choke of
        // beads just below the feed.
        const double off = picture.coaxOffAxisMm / std::numbers::sqrt2;
        at({0.0, 0.0, 0.0}, x0, y0);
        at({off, off, 0.0}, x1, y1);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        Line(cr, x0, y0, x1, y1, 1.0);
        room.Stroke(x0, y0, x1, y1, 1.0);
        at({off, off, 0.0}, x0, y0);
        at({off, off, mastFoot}, x1, y1);
        Line(cr, x0, y0, x1, y1, 1.0);
        Line(cr, x1, y1, x1 + 12.0, y1 + 4.0, 1.0);
        room.Stroke(x0, y0, x1, y1, 1.0);
        room.Stroke(x1, y1, x1 + 12.0, y1 + 4.0, 1.0);
        coaxEndX = x1 + 12.0;
        coaxEndY = y1 + 4.0;
        for (int bead = 0; bead < 4; ++bead) {
            at({0.0, 0.0, picture.lowestMm * (0.04 + 0.025 * bead)}, x0, y0);
            cairo_rectangle(cr, x0 - 1.6, y0 - 0.9, 3.2, 1.8);
            cairo_fill(cr);
            room.Stroke(x0 - 1.6, y0, x0 + 1.6, y0, 1.8);
        }
        at({0.0, 0.0, picture.lowestMm * 0.08}, chokeX, chokeY);
    }
    // The words.
    Black(cr);
    SetFont(cr, kSmallTextMm);
    for (const AerialTube& tube : picture.tubes) {
        if (tube.terminal == FeedTerminal::kNone || tube.points.empty()) {
            continue;
        }
        const AerialPoint& end = tube.points.back();
        at({end.x / 3.0, end.y / 3.0, 0.0}, x1, y1);
        room.Place(cr, x1, y1, tube.terminal == FeedTerminal::kCoaxCentre ? "C" : "B");
    }
    at({0.0, 0.0, 0.0}, x0, y0);
    room.Place(cr, x0, y0, "feed");
    if (coax == CoaxShown::kYes) {
        room.Place(cr, chokeX, chokeY, "choke (advice)", 0);
        room.Place(cr, coaxEndX, coaxEndY, "coax out at the mast's foot", 0);
    }
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
    room.Place(cr, axisEnds[0][0], axisEnds[0][1], "+x", 1);
    room.Place(cr, axisEnds[1][0], axisEnds[1][1], "+y", 7);
    Black(cr);
    return scale;
}

std::string ScaleText(double scale) {
    char text[32];
    std::snprintf(text, sizeof text, "1:%.4g", 1.0 / scale);
    return text;
}

// The two pictures side by side, with their legend under them.
void AerialPictures(cairo_t* cr, const AerialPicture& picture, double left, double top,
                    double width, double height) {
    const double legendMm = 15.0;
    const double obliqueWidth = width * 0.58;
    const double pictures = height - legendMm;
    const double oblique =
        DrawAerial(cr, picture, kObliqueView, left, top + 5.0, obliqueWidth - 4.0, pictures - 5.0);
    const double aboveLeft = left + obliqueWidth + 4.0;
    const double above = DrawAerial(cr, picture, kViewFromAbove, aboveLeft, top + 5.0,
                                    width - obliqueWidth - 4.0, pictures - 5.0);
    Black(cr);
    SetFont(cr, kSmallTextMm);
    char words[160];
    std::snprintf(words, sizeof words,
                  "Assembled, seen from azimuth %.0f degrees, %.0f degrees above the horizon (%s)",
                  kObliqueView.azimuthDeg, kObliqueView.elevationDeg, ScaleText(oblique).c_str());
    Paragraph(cr, left, top + 2.0, words, obliqueWidth - 4.0, 3.4);
    Paragraph(cr, aboveLeft, top + 2.0,
              "Seen from above (" + ScaleText(above) + "): +x to the right, +y up the page",
              width - obliqueWidth - 4.0, 3.4);
    // The legend.
    const double y = top + pictures + 4.0;
    double x = left;
    for (const bool large : {false, true}) {
        LoopColour(cr, large);
        Line(cr, x, y - 1.0, x + 10.0, y - 1.0, 0.45);
        Black(cr);
        Text(cr, x + 12.0, y, large ? "large loop" : "small loop");
        x += 38.0;
    }
    Magenta(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + 2.0, y - 1.0, 0.9, 0.0, 2.0 * kPi);
    cairo_fill(cr);
    Black(cr);
    Text(cr, x + 5.0, y, "elbow");
    Text(cr, x + 22.0, y, "grey: the mast, or its axis");
    Text(cr, left, y + 4.5,
         "Arrows: each helix tube going down from its top end. C, B: the top halves the coax "
         "centre and the braid join.");
}

void DrawOverview(cairo_t* cr, const TemplatePack& pack, const PageFrame& page,
                  const std::vector<Drawing>& drawings) {
    const PackOverview& view = pack.overview;
    const double left = kPageMarginMm;
    const double width = page.areaWidthMm;
    Black(cr);
    SetFont(cr, 4.2, true);
    double y = Paragraph(cr, left, kPageMarginMm + 5.0, view.heading, width, 5.5);
    SetFont(cr, kTextMm);
    y = Paragraph(cr, left, y, "Builder's pack: cut list, bending templates and drilling strip",
                  width, 6.0);
    const auto section = [&](const std::string& title, const std::vector<std::string>& lines) {
        SetFont(cr, kTextMm, true);
        y = Paragraph(cr, left, y + 1.0, title, width, 4.8);
        SetFont(cr, kTextMm);
        for (const std::string& line : lines) {
            y = Paragraph(cr, left + 3.0, y, line, width - 3.0, 4.6);
        }
    };
    section("Design values", view.values);
    section(view.cutListTitle, view.cutList);
    section("Loop heights (to tube centres)", view.heights);
    std::vector<std::string> pages = {"Page 2: Feed and assembly"};
    for (const Drawing& drawing : drawings) {
        const int count = drawing.grid.Count();
        std::string line = count == 1 ? "Page " + std::to_string(drawing.firstPage)
                                      : "Pages " + std::to_string(drawing.firstPage) + " to " +
                                            std::to_string(drawing.firstPage + count - 1);
        line += ": " + drawing.name;
        if (drawing.grid.columns * drawing.grid.rows > 1) {
            line += ", " + std::to_string(count) + " tiles of a " +
                    std::to_string(drawing.grid.columns) + " x " +
                    std::to_string(drawing.grid.rows) + " grid";
        }
        pages.push_back(line);
    }
    section("Pages that follow", pages);
    SetFont(cr, kTextMm, true);
    y = Paragraph(cr, left, y + 1.0, "Top tubes and feed", width, 4.8);
    SetFont(cr, kTextMm);
    y = Paragraph(cr, left + 3.0, y, "Twist: " + view.twistWords, width - 3.0, 4.6);
    y = Paragraph(cr, left + 3.0, y, "Feed: " + view.feedWords, width - 3.0, 4.6);
    const double bottom = page.heightMm - kPageMarginMm - kPageFooterMm;
    AerialPictures(cr, view.picture, left, y + 1.0, width, bottom - y - 1.0);
}

// ---- the feed and assembly page ------------------------------------------------------

// The feed seen from above, enlarged: the four top halves' inner ends as the model runs
// them, the tube to scale, C and B where the coax centre and braid join, and the axes.
void FeedFromAbove(cairo_t* cr, const AerialPicture& picture, double left, double top,
                   double size) {
    double reach = 25.0;
    for (const std::optional<AerialPoint>* terminal : {&picture.terminalC, &picture.terminalB}) {
        if (*terminal) {
            reach = std::max(reach, 2.5 * std::hypot((*terminal)->x, (*terminal)->y));
        }
    }
    const double scale = size / 2.0 / reach;
    const double middleX = left + size / 2.0;
    const double middleY = top + 6.0 + size / 2.0;
    const auto at = [&](double x, double y, double& px, double& py) {
        px = middleX + x * scale;
        py = middleY - y * scale;
    };
    Black(cr);
    SetFont(cr, kSmallTextMm);
    char words[96];
    std::snprintf(words, sizeof words, "The feed seen from above, %.1f:1", scale);
    Text(cr, left, top + 2.0, words);
    cairo_save(cr);
    cairo_rectangle(cr, left, top + 6.0, size, size);
    cairo_clip(cr);
    // The shapes first, then the words where they keep clear of every shape and of each other,
    // inside the frame.
    LabelRoom room(left + 1.0, top + 7.0, left + size - 1.0, top + 5.0 + size);
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    struct Beside {
        double x, y;
        const char* name;
        bool largeLoop;  // in its tube's colour
    };
    std::vector<Beside> terminalWords;
    const double tubeWidth = std::max(0.5, picture.tubeDiameterMm * scale);
    for (const AerialTube& tube : picture.tubes) {
        if (tube.terminal == FeedTerminal::kNone || tube.points.size() < 2) {
            continue;
        }
        LoopColour(cr, tube.largeLoop);
        at(tube.points.front().x, tube.points.front().y, x0, y0);
        at(tube.points.back().x, tube.points.back().y, x1, y1);
        Line(cr, x0, y0, x1, y1, tubeWidth);
        room.Stroke(x0, y0, x1, y1, tubeWidth);
        // Its terminal's letter beside it in its colour, on the side a quarter turn
        // anticlockwise (on the page) from the way it runs out from the feed, past the tube a
        // quarter turn on.
        const double length = std::hypot(x1 - x0, y1 - y0);
        const double ux = (x1 - x0) / length;
        const double uy = (y1 - y0) / length;
        const double along = tubeWidth / 2.0 + 4.0;
        const double side = tubeWidth / 2.0 + 1.0;
        terminalWords.push_back({x0 + ux * along + uy * side, y0 + uy * along - ux * side,
                                 tube.terminal == FeedTerminal::kCoaxCentre ? "C" : "B",
                                 tube.largeLoop});
    }
    Black(cr);
    for (const auto& [terminal, name] : {std::pair{&picture.terminalC, "terminal C"},
                                         std::pair{&picture.terminalB, "terminal B"}}) {
        if (*terminal) {
            at((*terminal)->x, (*terminal)->y, x0, y0);
            cairo_new_sub_path(cr);
            cairo_arc(cr, x0, y0, 1.0, 0.0, 2.0 * kPi);
            cairo_fill(cr);
            room.Dot(x0, y0, 1.0);
        }
    }
    at(0.0, 0.0, x0, y0);
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
    double axisEnds[2][2] = {};
    for (const bool alongX : {true, false}) {
        at(alongX ? 0.9 * reach : 0.0, alongX ? 0.0 : 0.9 * reach, x1, y1);
        Line(cr, x0, y0, x1, y1, 0.2);
        Arrowhead(cr, x1, y1, std::atan2(y1 - y0, x1 - x0), 1.8);
        room.Stroke(x0, y0, x1, y1, 0.2);
        room.Dot(x1, y1, 1.8);
        axisEnds[alongX ? 0 : 1][0] = x1;
        axisEnds[alongX ? 0 : 1][1] = y1;
    }
    Black(cr);
    SetFont(cr, kSmallTextMm);
    for (const Beside& word : terminalWords) {
        LoopColour(cr, word.largeLoop);
        room.Place(cr, word.x, word.y, word.name);
    }
    Black(cr);
    for (const auto& [terminal, name] : {std::pair{&picture.terminalC, "terminal C"},
                                         std::pair{&picture.terminalB, "terminal B"}}) {
        if (*terminal) {
            at((*terminal)->x, (*terminal)->y, x0, y0);
            room.Place(cr, x0, y0, name, (*terminal)->x > 0.0 ? 1 : 3);
        }
    }
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
    room.Place(cr, axisEnds[0][0], axisEnds[0][1], "+x", 1);
    room.Place(cr, axisEnds[1][0], axisEnds[1][1], "+y", 0);
    cairo_restore(cr);
    Black(cr);
    cairo_set_line_width(cr, 0.2);
    cairo_rectangle(cr, left, top + 6.0, size, size);
    cairo_stroke(cr);
}

void DrawFeed(cairo_t* cr, const TemplatePack& pack, const PageFrame& page) {
    const FeedPage& feed = pack.feed;
    const double left = kPageMarginMm;
    const double width = page.areaWidthMm;
    Black(cr);
    SetFont(cr, 5.0, true);
    double y = Paragraph(cr, left, kPageMarginMm + 5.0, "Feed and assembly", width, 7.0);
    const auto section = [&](const std::string& title, const std::vector<std::string>& lines) {
        SetFont(cr, kTextMm, true);
        y = Paragraph(cr, left, y + 2.0, title, width, 5.0);
        SetFont(cr, kTextMm);
        for (const std::string& line : lines) {
            y = Paragraph(cr, left + 3.0, y, line, width - 3.0, 4.8) + 0.8;
        }
    };
    section("The feed, at the axis where the four top half tubes meet",
            {feed.centreWords, feed.braidWords, feed.pointFeedWords,
             "Twist: " + pack.overview.twistWords});
    if (!feed.halvesToTerminals.empty()) {
        section("The top halves, each to its terminal", feed.halvesToTerminals);
    }
    section("The coax", feed.coaxNotes);
    section("Order of assembly", feed.assemblySteps);
    section("To buy", feed.materials);
    // The coax's way through the assembled aerial, as on the overview, and the feed seen from
    // above beside it.
    const double bottom = page.heightMm - kPageMarginMm - kPageFooterMm - 4.0;
    if (bottom - y > 60.0) {
        DrawAerial(cr, pack.overview.picture, kObliqueView, left, y + 6.0, width * 0.6,
                   bottom - y - 14.0, CoaxShown::kYes);
        const double size = std::min(width * 0.38, bottom - y - 14.0);
        FeedFromAbove(cr, pack.overview.picture, left + width - size, y + 6.0, size);
    }
}

// ---- the document -----------------------------------------------------------------------

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void StartPage(cairo_surface_t* surface, cairo_t* cr, const PageFrame& page) {
    cairo_pdf_surface_set_size(surface, page.widthMm * kPointsPerMm, page.heightMm * kPointsPerMm);
    cairo_identity_matrix(cr);
    cairo_scale(cr, kPointsPerMm, kPointsPerMm);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// Marks on the overlaps, in the drawing's own place, so that they fall on both tiles.
constexpr double kMarkReachMm = 4.0;
// The marks for joining the tiles, in a colour of their own: green, which no part of a
// template uses.
void JoiningColour(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.0, 0.55, 0.0);
}

// `at` moved off every line by the clearance, within low to high where it can be.
double OffTheLines(double at, const std::vector<double>& lines, double clearance, double low,
                   double high) {
    for (const double direction : {1.0, -1.0}) {
        double place = at;
        for (std::size_t tries = 0; tries <= lines.size(); ++tries) {
            const auto near = std::find_if(lines.begin(), lines.end(), [&](double line) {
                return std::abs(place - line) < clearance;
            });
            if (near == lines.end()) {
                if (place >= low && place <= high) {
                    return place;
                }
                break;
            }
            place = *near + direction * clearance;
        }
    }
    return at;
}

// Along the overlap from (x, y), in `dx`, `dy` steps either way, to the nearest place where a
// mark keeps off every box of the content, within `low` to `high` of the way along; the place
// itself when there is none.
void OffTheContent(double& x, double& y, bool alongX, double low, double high,
                   const std::vector<ContentBox>& content) {
    const auto clear = [&](double px, double py) {
        return std::none_of(content.begin(), content.end(), [&](const ContentBox& box) {
            return px + kMarkReachMm + 1.0 > box.left && px - kMarkReachMm - 1.0 < box.right &&
                   py + kMarkReachMm + 1.0 > box.top && py - kMarkReachMm - 1.0 < box.bottom;
        });
    };
    for (double shift = 0.0; shift <= high - low; shift += 2.0) {
        for (const double sign : {1.0, -1.0}) {
            const double px = alongX ? x + sign * shift : x;
            const double py = alongX ? y : y + sign * shift;
            const double at = alongX ? px : py;
            if (at >= low && at <= high && clear(px, py)) {
                x = px;
                y = py;
                return;
            }
        }
    }
}

void AlignmentMarks(cairo_t* cr, const TileGrid& grid, double widthMm, double heightMm,
                    const KeepOff& keepOff, const std::vector<ContentBox>& content) {
    JoiningColour(cr);
    const auto mark = [&](double x, double y) {
        Circle(cr, x, y, 2.5);
        Cross(cr, x, y, kMarkReachMm);
    };
    for (int column = 1; column < grid.columns; ++column) {
        const double overlap = grid.TileLeft(column);
        const double x = OffTheLines(overlap + kTileOverlapMm / 2.0, keepOff.across,
                                     keepOff.acrossOverlapMm, overlap, overlap + kTileOverlapMm);
        for (int row = 0; row < grid.rows; ++row) {
            for (const double part : {0.25, 0.75}) {
                const double top = grid.TileTop(row);
                const double y = std::min(top + grid.page.areaHeightMm * part, heightMm);
                double at = x;
                double down = OffTheLines(y, keepOff.down, keepOff.clearanceMm, top + 5.0,
                                          top + grid.page.areaHeightMm - 5.0);
                if (keepOff.offTheContent) {
                    OffTheContent(at, down, false, top + 5.0, top + grid.page.areaHeightMm - 5.0,
                                  content);
                }
                mark(at, down);
            }
        }
    }
    for (int row = 1; row < grid.rows; ++row) {
        const double overlap = grid.TileTop(row);
        const double y = OffTheLines(overlap + kTileOverlapMm / 2.0, keepOff.down,
                                     keepOff.acrossOverlapMm, overlap, overlap + kTileOverlapMm);
        for (int column = 0; column < grid.columns; ++column) {
            for (const double part : {0.25, 0.75}) {
                const double left = grid.TileLeft(column);
                const double x = std::min(left + grid.page.areaWidthMm * part, widthMm);
                double across = OffTheLines(x, keepOff.across, keepOff.clearanceMm, left + 5.0,
                                            left + grid.page.areaWidthMm - 5.0);
                double at = y;
                if (keepOff.offTheContent) {
                    OffTheContent(across, at, true, left + 5.0, left + grid.page.areaWidthMm - 5.0,
                                  content);
                }
                mark(across, at);
            }
        }
    }
}

// The edges of the tile's drawing area, on every tile: cut along them to join the tiles.
void TrimLines(cairo_t* cr, const PageFrame& page) {
    JoiningColour(cr);
    cairo_set_line_width(cr, 0.15);
    cairo_rectangle(cr, kPageMarginMm, kPageMarginMm, page.areaWidthMm, page.areaHeightMm);
    cairo_stroke(cr);
    Black(cr);
}

void DrawTiles(cairo_surface_t* surface, cairo_t* cr, const Drawing& drawing) {
    const TileGrid& grid = drawing.grid;
    const bool tiled = grid.columns * grid.rows > 1;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            if (!grid.Printed(column, row)) {
                continue;
            }
            StartPage(surface, cr, grid.page);
            cairo_save(cr);
            cairo_rectangle(cr, kPageMarginMm, kPageMarginMm, grid.page.areaWidthMm,
                            grid.page.areaHeightMm);
            cairo_clip(cr);
            cairo_translate(cr, kPageMarginMm - grid.TileLeft(column),
                            kPageMarginMm - grid.TileTop(row));
            if (tiled) {
                AlignmentMarks(cr, grid, drawing.widthMm, drawing.heightMm, drawing.keepOff,
                               drawing.content);
            }
            drawing.draw(cr);
            cairo_restore(cr);
            std::string label = drawing.name;
            if (tiled) {
                label += ", tile " + TileName(column, row) + " of " + std::to_string(grid.columns) +
                         " x " + std::to_string(grid.rows);
                TrimLines(cr, grid.page);
                AssemblyMap(cr, grid, column, row);
            }
            Footer(cr, grid.page, label);
            cairo_show_page(cr);
        }
    }
}

// The strip's edges, its drilling lines and its rows of holes, with room for a hole's cross
// and an alignment mark's.
KeepOff MastLines(const MastStrip& mast) {
    const double circumference = kPi * mast.mastDiameterMm;
    KeepOff lines;
    lines.across = {kStripLeftMm, kStripLeftMm + circumference};
    for (int quarter = 0; quarter < 4; ++quarter) {
        lines.across.push_back(kStripLeftMm + StripPlace(circumference, 90.0 * quarter));
    }
    // And the rows' labels, turned beside the strip.
    lines.across.push_back(kStripLeftMm + circumference + StripLabelsWidth(mast) / 2.0);
    for (const MastHoleRow& row : mast.rows) {
        lines.down.push_back(kStripTopMm + kStripEndMm + row.depthMm);
    }
    lines.clearanceMm = kMarkReachMm + mast.tubeDiameterMm / 2.0 + 2.0 + 1.0;
    lines.acrossOverlapMm = kMarkReachMm + 2.0;
    return lines;
}

// The drawing a quarter turn anticlockwise, its top edge to the left: a long narrow drawing
// may take fewer tiles laid along the paper than across it.
Drawing QuarterTurned(const Drawing& drawing) {
    const double width = drawing.widthMm;
    Drawing turned = drawing;
    turned.widthMm = drawing.heightMm;
    turned.heightMm = width;
    turned.draw = [draw = drawing.draw, width](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, 0.0, width);
        cairo_rotate(cr, -kPi / 2.0);
        draw(cr);
        cairo_restore(cr);
    };
    turned.content.clear();
    for (const ContentBox& box : drawing.content) {
        turned.content.push_back({box.top, width - box.right, box.bottom, width - box.left});
    }
    turned.keepOff.across = drawing.keepOff.down;
    turned.keepOff.down.clear();
    for (const double x : drawing.keepOff.across) {
        turned.keepOff.down.push_back(width - x);
    }
    return turned;
}

Drawing BendDrawing(const BendTemplate& bend, const BendLayout& layout) {
    KeepOff keepOff;
    keepOff.offTheContent = true;
    return {bend.loopName + " bend",
            layout.width,
            layout.height,
            [bend, layout](cairo_t* cr) { DrawBend(cr, bend, layout); },
            AllContent(layout),
            keepOff,
            {},
            0};
}

// The areas of the grid's printed tiles on the drawing (`exclusive`: less the overlaps, which
// the next tiles show too); for a drawing turned a quarter turn, on the drawing as it was
// before it was turned, `widthMm` wide.
std::vector<ContentBox> TileAreas(const TileGrid& grid, bool turned, double widthMm,
                                  bool exclusive) {
    const double inset = exclusive ? kTileOverlapMm : 0.0;
    std::vector<ContentBox> areas;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            if (!grid.Printed(column, row)) {
                continue;
            }
            // Less the overlaps, which the next tiles show too.
            const ContentBox area{grid.TileLeft(column) + inset, grid.TileTop(row) + inset,
                                  grid.TileLeft(column) + grid.page.areaWidthMm - inset,
                                  grid.TileTop(row) + grid.page.areaHeightMm - inset};
            areas.push_back(turned ? ContentBox{widthMm - area.bottom, area.left,
                                                widthMm - area.top, area.right}
                                   : area);
        }
    }
    return areas;
}

std::vector<Drawing> DrawingsOf(const TemplatePack& pack) {
    std::vector<Drawing> drawings;
    std::vector<BendLayout> layouts;
    for (const BendTemplate& bend : pack.bends) {
        layouts.push_back(LayOutBend(bend));
        drawings.push_back(BendDrawing(bend, layouts.back()));
    }
    // The mast's strip, its labels placed for the tiles it is printed on.
    const std::size_t mastIndex = layouts.size();
    std::function<Drawing(const std::vector<ContentBox>&)> mastOn;
    if (pack.mast) {
        const MastStrip mast = *pack.mast;
        const double width = kStripLeftMm + kPi * mast.mastDiameterMm + StripLabelsWidth(mast);
        const double height =
            kStripTopMm + kStripEndMm + DeepestRow(mast) + StripBelowLast(mast) + 4.0;
        mastOn = [mast, width, height](const std::vector<ContentBox>& tiles) {
            return Drawing{"Mast drilling strip",
                           width,
                           height,
                           [mast, width, tiles](cairo_t* cr) { DrawMast(cr, mast, width, tiles); },
                           {{0.0, 0.0, width, height}},
                           MastLines(mast),
                           {},
                           0};
        };
        drawings.push_back(mastOn({{0.0, 0.0, width, height}}));
    }
    for (const WrapStrip& strip : pack.wraps) {
        const double width = WrapWidth(strip);
        const double height = WrapHeight(strip);
        drawings.push_back({strip.loopName + " wrap strip",
                            width,
                            height,
                            [strip](cairo_t* cr) { DrawWrap(cr, strip); },
                            {{0.0, 0.0, width, height}},
                            {},
                            {},
                            0});
    }
    int page = 3;  // after the overview and the feed page
    for (std::size_t index = 0; index < drawings.size(); ++index) {
        Drawing& drawing = drawings[index];
        if (pack.fullSize) {
            drawing.grid = WholeDrawingPage(drawing.widthMm, drawing.heightMm);
        } else {
            drawing.grid =
                TileDrawing(drawing.widthMm, drawing.heightMm, pack.paper, drawing.content);
            Drawing turned = QuarterTurned(drawing);
            turned.grid = TileDrawing(turned.widthMm, turned.heightMm, pack.paper, turned.content);
            const bool turn = turned.grid.Count() < drawing.grid.Count();
            if (turn) {
                drawing = std::move(turned);
            }
            if (mastOn && index == mastIndex) {
                const TileGrid grid = drawing.grid;
                const Drawing unturned = mastOn({});
                const Drawing placed = mastOn(TileAreas(grid, turn, unturned.widthMm, false));
                drawing = turn ? QuarterTurned(placed) : placed;
                drawing.grid = grid;
            }
            // A bend's side view and notes moved onto the tiles its tube needs, each column of
            // notes on one tile, and the tiles printed for where they are.
            if (index < layouts.size()) {
                BendLayout& layout = layouts[index];
                const auto redrawn = [&] {
                    const TileGrid grid = drawing.grid;
                    drawing = BendDrawing(pack.bends[index], layout);
                    if (turn) {
                        drawing = QuarterTurned(drawing);
                    }
                    drawing.grid = grid;
                    KeepTilesWithContent(drawing.grid, drawing.content);
                };
                BendLayout tubeOnly = layout;
                tubeOnly.content.erase(
                    std::remove_if(tubeOnly.content.begin(), tubeOnly.content.end(),
                                   [&](const ContentBox& box) {
                                       return std::find_if(layout.blocks.begin() + 1,
                                                           layout.blocks.end(),
                                                           [&](const ContentBox& block) {
                                                               return block.left == box.left &&
                                                                      block.top == box.top;
                                                           }) != layout.blocks.end();
                                   }),
                    tubeOnly.content.end());
                tubeOnly.sideContent.clear();
                Drawing bare = BendDrawing(pack.bends[index], tubeOnly);
                if (turn) {
                    bare = QuarterTurned(bare);
                }
                // The grid that suits the tube alone, and the blocks moved onto its tiles: kept
                // when that prints fewer tiles.
                bare.grid = TileDrawing(bare.widthMm, bare.heightMm, pack.paper, bare.content);
                BendLayout moved = layout;
                if (MoveBlocksOntoTiles(moved, pack.bends[index],
                                        TileAreas(bare.grid, turn, layout.width, false))) {
                    Drawing candidate = BendDrawing(pack.bends[index], moved);
                    if (turn) {
                        candidate = QuarterTurned(candidate);
                    }
                    candidate.grid = bare.grid;
                    KeepTilesWithContent(candidate.grid, candidate.content);
                    if (candidate.grid.Count() < drawing.grid.Count()) {
                        layout = moved;
                        drawing = std::move(candidate);
                    }
                }
                if (KeepNotesOnOneTile(layout, pack.bends[index],
                                       TileAreas(drawing.grid, turn, layout.width, true))) {
                    redrawn();
                }
            }
        }
        drawing.firstPage = page;
        page += drawing.grid.Count();
    }
    return drawings;
}

bool RenderPack(const TemplatePack& pack, std::string& pdf, std::string& problem) {
    const std::vector<Drawing> drawings = DrawingsOf(pack);
    const PageFrame overview = FrameOfPage(pack.paper.widthMm, pack.paper.heightMm);
    std::string bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        AppendToString, &bytes, overview.widthMm * kPointsPerMm, overview.heightMm * kPointsPerMm);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, pack.title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "loopcalc template");
    cairo_t* cr = cairo_create(surface);
    StartPage(surface, cr, overview);
    DrawOverview(cr, pack, overview, drawings);
    Footer(cr, overview, "Overview");
    cairo_show_page(cr);
    StartPage(surface, cr, overview);
    DrawFeed(cr, pack, overview);
    Footer(cr, overview, "Feed and assembly");
    cairo_show_page(cr);
    for (const Drawing& drawing : drawings) {
        DrawTiles(surface, cr, drawing);
    }
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_status(surface);
    }
    cairo_surface_destroy(surface);
    // The program draws once: cairo's and fontconfig's caches are given back, not left for
    // the exit (the sanitizer builds count them as leaks).
    cairo_debug_reset_static_data();
    FcFini();
    if (status != CAIRO_STATUS_SUCCESS) {
        problem = std::string("drawing the PDF failed: ") + cairo_status_to_string(status);
        return false;
    }
    pdf = std::move(bytes);
    return true;
}

}  // namespace
}  // namespace loopcalc

extern "C" __attribute__((visibility("default"))) bool loopcalc_render_template_pack(
    const loopcalc::TemplatePack& pack, std::string& pdf, std::string& problem) {
    return loopcalc::RenderPack(pack, pdf, problem);
}
