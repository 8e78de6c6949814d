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
#include <string>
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

std::string Millimetres(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f mm", decimals, value);
    return text;
}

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

// The least height of a cut end's label's baseline above the chord.
constexpr double kCutLabelRiseMm = 2.0;
constexpr double kSideViewWidthMm = 70.0;

void Blue(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.0, 0.0, 1.0);
}

// The bent tube seen from the bend's centre, to one scale both ways: across, the arc from end
// to end; up, each end lifted by the end lift, the rising one as the model's tube rises. Each
// end's words stand over it (rising) or under it (falling), inside the view's width, so that
// they keep clear of the radius line beside the notes.
void SideView(cairo_t* cr, double left, double top, const BendTemplate& bend, const BendLayout& g) {
    const double across = 2.0 * g.radius * (g.half >= kPi / 2.0 ? 1.0 : std::sin(g.half));
    const double scale = kSideViewWidthMm / across;
    const double lift = bend.endLiftMm * scale;
    const double middle = left + kSideViewWidthMm / 2.0;
    // Room over the rising end for its words, clear of the heading.
    const double level = top + 9.0 + lift;
    Black(cr);
    SetFont(cr, kSmallTextMm);
    char words[96];
    std::snprintf(words, sizeof words, "side view from the bend's centre, 1:%.1f", 1.0 / scale);
    Text(cr, left, top + 2.5, words);
    DashedLine(cr, left, level, left + kSideViewWidthMm, level);
    const double rising = bend.rightEndRises ? 1.0 : -1.0;
    Blue(cr);
    cairo_set_line_width(cr, 0.6);
    constexpr int kSteps = 60;
    for (int step = 0; step <= kSteps; ++step) {
        const double angle = -g.half + 2.0 * g.half * step / kSteps;
        const double x = middle + g.radius * std::sin(angle) * scale;
        const double y = level - rising * lift * angle / g.half;
        if (step == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_stroke(cr);
    Black(cr);
    const double over = -1.5;
    const double under = kSmallTextMm + 1.0;
    Text(cr, left + kSideViewWidthMm, level - rising * lift + (bend.rightEndRises ? over : under),
         (bend.rightEndRises ? "rises " : "falls ") + bend.endLiftText, Align::kRight);
    Text(cr, left, level + rising * lift + (bend.rightEndRises ? under : over),
         (bend.rightEndRises ? "falls " : "rises ") + bend.endLiftText);
}

// The bend's centre as a dimension: a radius line from the arc's middle to the centre, or
// to the drawing's lower edge when the centre lies beyond it.
void RadiusLine(cairo_t* cr, const BendTemplate& bend, const BendLayout& g) {
    const double top = g.centreY - g.radius;
    const double end = g.centreInside ? g.centreY : g.height;
    Black(cr);
    DashedLine(cr, g.centreX, top, g.centreX, end);
    Arrowhead(cr, g.centreX, top, -kPi / 2.0, 2.5);
    std::string words = "formed radius " + bend.radiusText;
    if (g.centreInside) {
        Cross(cr, g.centreX, g.centreY, 6.0);
        Circle(cr, g.centreX, g.centreY, 2.0);
        SetFont(cr, kTextMm);
        Text(cr, g.centreX + 3.0, g.centreY + 6.0, "centre of the bend");
    } else {
        words += ": the bend's centre is on this line, " + Millimetres(g.centreY - g.height, 1) +
                 " below the drawing's lower edge";
    }
    SetFont(cr, kSmallTextMm);
    cairo_save(cr);
    cairo_move_to(cr, g.centreX + 1.5, top + 12.0);
    cairo_rotate(cr, kPi / 2.0);
    cairo_show_text(cr, words.c_str());
    cairo_restore(cr);
}

void BendNotes(cairo_t* cr, const BendTemplate& bend, const BendLayout& g) {
    const double left = g.notesLeft;
    const double width = kBendNotesWidthMm;
    Black(cr);
    SetFont(cr, 5.0, true);
    double y = Paragraph(cr, left, g.notesTop + 5.0,
                         bend.loopName + " helix tube: bend template, 1:1", width, 6.0);
    SetFont(cr, 4.2, true);
    y = Paragraph(cr, left, y, bend.handText, width, 5.5);
    SetFont(cr, kTextMm);
    for (const std::string& note : {
             "Bend both helix tubes of the " + bend.loopName +
                 " to this arc: its centre line lies on the red line.",
             "Length of helix " + bend.helixLengthText +
                 " between elbow centres, along the red "
                 "line.",
             "Helix tube cut length " + bend.helixCutText + ": each cut end " + bend.cutInsetText +
                 " inside its elbow centre.",
             "Formed end lift for helix tube (each end) " + bend.endLiftText + ".",
             "Twist: " + bend.risingWords + ".",
             "Finished-shape check: " + bend.cutEndsApartText +
                 " in a straight line between the two cut ends of the bent tube (within "
                 "0.5 mm).",
         }) {
        y = Paragraph(cr, left, y, note, width, 4.6);
    }
    SideView(cr, left + 40.0, y, bend, g);
}

void DrawBend(cairo_t* cr, const BendTemplate& bend, const BendLayout& g) {
    Black(cr);
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    // Ticks every 10 mm from the first elbow centre, outside the arc, numbered every 100.
    const int tickCount = static_cast<int>(std::floor(bend.helixLengthMm / 10.0 + 1e-9));
    SetFont(cr, kSmallTextMm);
    for (int tick = 0; tick <= tickCount; ++tick) {
        const double along = tick * 10.0;
        const double angle = -g.half + along / g.radius;
        const bool hundred = tick % 10 == 0;
        g.At(angle, g.radius + 0.6, x0, y0);
        g.At(angle, g.radius + (hundred ? 6.0 : 3.0), x1, y1);
        Line(cr, x0, y0, x1, y1, 0.2);
        if (hundred && tick > 0) {
            g.At(angle, g.radius + 9.0, x1, y1);
            Text(cr, x1, y1 + 1.0, std::to_string(tick * 10), Align::kCentre);
        }
    }
    // The elbow centres and the cut ends, across the line; the chord joins the arc's ends.
    for (const double side : {-1.0, 1.0}) {
        const double elbow = side * g.half;
        g.At(elbow, g.radius - 8.0, x0, y0);
        g.At(elbow, g.radius + 8.0, x1, y1);
        Line(cr, x0, y0, x1, y1, 0.35);
        g.At(elbow, g.radius + 15.0, x0, y0);
        Text(cr, x0, y0, "elbow centre", Align::kCentre);
        const double cut = side * (g.half - bend.cutInsetMm / g.radius);
        g.At(cut, g.radius - 4.0, x0, y0);
        g.At(cut, g.radius + 4.0, x1, y1);
        Line(cr, x0, y0, x1, y1, 0.35);
        // Its label beside the mark's inner end, towards the middle of the arc, and above the
        // chord, which runs close inside the arc near its ends.
        Text(cr, x0 - side * 1.0, std::min(y0 + 1.0, g.chordY - kCutLabelRiseMm), "cut end",
             side < 0.0 ? Align::kLeft : Align::kRight);
    }
    SetFont(cr, kSmallTextMm);
    g.At(-g.half, g.radius + 9.0, x1, y1);
    Text(cr, x1, y1 + 1.0, "0", Align::kCentre);

    RadiusLine(cr, bend, g);
    g.At(-g.half, g.radius, x0, y0);
    g.At(g.half, g.radius, x1, y1);
    DashedLine(cr, x0, y0, x1, y1);
    const double chord = std::hypot(x1 - x0, y1 - y0);
    SetFont(cr, kTextMm);
    Text(cr, g.centreX + 4.0, (y0 + y1) / 2.0 - 1.5,
         "chord between elbow centres " + Millimetres(chord, 1), Align::kLeft);
    BendNotes(cr, bend, g);

    // The tube's centre line last, over the marks across it, in the one pure red.
    cairo_set_source_rgb(cr, 1.0, 0.0, 0.0);
    cairo_set_line_width(cr, kArcWidthMm);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_new_sub_path(cr);
    cairo_arc(cr, g.centreX, g.centreY, g.radius, -kPi / 2.0 - g.half, -kPi / 2.0 + g.half);
    cairo_stroke(cr);
    Black(cr);
}

// ---- the mast's drilling strip ---------------------------------------------------------

constexpr double kStripLeftMm = 14.0;
constexpr double kStripTopMm = 30.0;
constexpr double kStripEndMm = 20.0;  // above the top holes and below the lowest
constexpr double kStripLabelsMm = 50.0;

// Along the strip from its seam, which lies half-way between the 270 and the 0 degree holes,
// so that no hole is cut by the strip's edges.
double StripPlace(double circumference, double angleDeg) {
    return circumference * (angleDeg + 45.0) / 360.0;
}

void DrawMast(cairo_t* cr, const MastStrip& mast, double widthMm, double heightMm) {
    const double circumference = kPi * mast.mastDiameterMm;
    const double top = kStripTopMm;
    const double bottom = heightMm - 4.0;
    const double zero = top + kStripEndMm;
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
        SetFont(cr, kSmallTextMm);
        Paragraph(cr, kStripLeftMm + circumference + 7.0, y + 1.0, row.label, kStripLabelsMm - 10.0,
                  3.6);
    }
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
    // The mast's outline, or the axis alone.
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    const double mastHalf = picture.mastDiameterMm / 2.0 * scale;
    at({0.0, 0.0, mastTop}, x0, y0);
    at({0.0, 0.0, mastFoot}, x1, y1);
    if (view.elevationDeg < 90.0) {
        if (mastHalf > 0.0) {
            Line(cr, x0 - mastHalf, y0, x1 - mastHalf, y1, 0.3);
            Line(cr, x0 + mastHalf, y0, x1 + mastHalf, y1, 0.3);
        } else {
            DashedLine(cr, x0, y0, x1, y1);
        }
    } else if (mastHalf > 0.0) {
        Circle(cr, x0, y0, mastHalf);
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
            }
        }
        cairo_stroke(cr);
        // The twist: an arrow half-way down each helix tube, pointing down it.
        if (tube.helix && tube.points.size() >= 3) {
            const std::size_t middle = tube.points.size() / 2;
            at(tube.points[middle - 1], x0, y0);
            at(tube.points[middle], x1, y1);
            Arrowhead(cr, x1, y1, std::atan2(y1 - y0, x1 - x0), 2.6);
        }
    }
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
    }
    Black(cr);
    at({0.0, 0.0, 0.0}, x0, y0);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x0, y0, 0.7, 0.0, 2.0 * kPi);
    cairo_fill(cr);
    SetFont(cr, kSmallTextMm);
    Text(cr, x0 + 1.5, y0 - 1.5, "feed");
    // Seen from above, the terminal of each top half beside it, a third of the way out.
    if (view.elevationDeg >= 90.0) {
        for (const AerialTube& tube : picture.tubes) {
            if (tube.terminal == FeedTerminal::kNone || tube.points.empty()) {
                continue;
            }
            const AerialPoint& end = tube.points.back();
            at({end.x / 3.0, end.y / 3.0, 0.0}, x1, y1);
            Text(cr, x1 + 1.0, y1 - 1.2, tube.terminal == FeedTerminal::kCoaxCentre ? "C" : "B");
        }
    }
    if (coax == CoaxShown::kYes) {
        // The coax from the feed down the axis and out at the mast's foot, a choke of beads
        // just below the feed.
        at({0.0, 0.0, 0.0}, x0, y0);
        at({0.0, 0.0, mastFoot}, x1, y1);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        Line(cr, x0, y0, x1, y1, 1.0);
        Line(cr, x1, y1, x1 + 12.0, y1 + 4.0, 1.0);
        for (int bead = 0; bead < 4; ++bead) {
            at({0.0, 0.0, picture.lowestMm * (0.04 + 0.025 * bead)}, x0, y0);
            cairo_rectangle(cr, x0 - 1.6, y0 - 0.9, 3.2, 1.8);
            cairo_fill(cr);
        }
        Black(cr);
        at({0.0, 0.0, picture.lowestMm * 0.08}, x0, y0);
        Text(cr, x0 + 3.0, y0 + 1.0, "choke (advice)");
        Text(cr, x1 + 13.0, y1 + 5.0, "coax out at the mast's foot");
    }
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
    section("Cut list (tube lengths less the allowance of one elbow)", view.cutList);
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
            {feed.centreWords, feed.braidWords, "Twist: " + pack.overview.twistWords});
    section("The coax", feed.coaxNotes);
    section("Order of assembly", feed.assemblySteps);
    section("To buy", feed.materials);
    // The coax's way through the assembled aerial, as on the overview.
    const double bottom = page.heightMm - kPageMarginMm - kPageFooterMm - 4.0;
    if (bottom - y > 60.0) {
        DrawAerial(cr, pack.overview.picture, kObliqueView, left, y + 6.0, width * 0.6,
                   bottom - y - 14.0, CoaxShown::kYes);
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

void AlignmentMarks(cairo_t* cr, const TileGrid& grid, double widthMm, double heightMm,
                    const KeepOff& keepOff) {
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
                mark(x, OffTheLines(y, keepOff.down, keepOff.clearanceMm, top + 5.0,
                                    top + grid.page.areaHeightMm - 5.0));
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
                mark(OffTheLines(x, keepOff.across, keepOff.clearanceMm, left + 5.0,
                                 left + grid.page.areaWidthMm - 5.0),
                     y);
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
                AlignmentMarks(cr, grid, drawing.widthMm, drawing.heightMm, drawing.keepOff);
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

std::vector<Drawing> DrawingsOf(const TemplatePack& pack) {
    std::vector<Drawing> drawings;
    for (const BendTemplate& bend : pack.bends) {
        const BendLayout layout = LayOutBend(bend.formedRadiusMm, bend.helixLengthMm);
        drawings.push_back({bend.loopName + " bend",
                            layout.width,
                            layout.height,
                            [bend, layout](cairo_t* cr) { DrawBend(cr, bend, layout); },
                            layout.content,
                            {},
                            {},
                            0});
    }
    if (pack.mast) {
        const MastStrip mast = *pack.mast;
        double deepest = 0.0;
        for (const MastHoleRow& row : mast.rows) {
            deepest = std::max(deepest, row.depthMm);
        }
        const double width = kStripLeftMm + kPi * mast.mastDiameterMm + kStripLabelsMm;
        const double height = kStripTopMm + 2.0 * kStripEndMm + deepest + 4.0;
        drawings.push_back(
            {"Mast drilling strip",
             width,
             height,
             [mast, width, height](cairo_t* cr) { DrawMast(cr, mast, width, height); },
             {{0.0, 0.0, width, height}},
             MastLines(mast),
             {},
             0});
    }
    int page = 3;  // after the overview and the feed page
    for (Drawing& drawing : drawings) {
        if (pack.fullSize) {
            drawing.grid = WholeDrawingPage(drawing.widthMm, drawing.heightMm);
        } else {
            drawing.grid =
                TileDrawing(drawing.widthMm, drawing.heightMm, pack.paper, drawing.content);
            Drawing turned = QuarterTurned(drawing);
            turned.grid = TileDrawing(turned.widthMm, turned.heightMm, pack.paper, turned.content);
            if (turned.grid.Count() < drawing.grid.Count()) {
                drawing = std::move(turned);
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
