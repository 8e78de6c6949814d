#include "templates/bend_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace loopcalc {
namespace {

constexpr double kPi = std::numbers::pi;
// Round the arc: the marks reach this far inside it, the elbow labels at its ends this far
// outside, the ticks and their numbers along it this far (a number's text ends less than
// 13 mm out); the labels at the ends stand out this far beyond their mark.
constexpr double kInsideMm = 10.0;
constexpr double kOutsideMm = 18.0;
constexpr double kTicksOutsideMm = 13.0;
constexpr double kEndLabelMm = 12.0;
constexpr double kNotesClearanceMm = 6.0;  // between the notes and the arc or the chord
constexpr double kGapMm = 4.0;

// The drawing moved up to begin where its highest content does, so that no band above the
// arc's middle is laid out for marks that stand out only at the arc's ends.
void StartAtTheTopOfTheContent(BendLayout& layout) {
    double highest = layout.height;
    for (const ContentBox& box : layout.content) {
        highest = std::min(highest, box.top);
    }
    for (ContentBox& box : layout.content) {
        box.top -= highest;
        box.bottom -= highest;
    }
    layout.centreY -= highest;
    layout.chordY -= highest;
    layout.notesTop -= highest;
    layout.height -= highest;
}

}  // namespace

void BendLayout::At(double angle, double radial, double& x, double& y) const {
    x = centreX + radial * std::sin(angle);
    y = centreY - radial * std::cos(angle);
}

BendLayout LayOutBend(double formedRadiusMm, double helixLengthMm) {
    BendLayout layout;
    const double r = formedRadiusMm;
    const double h = helixLengthMm / formedRadiusMm / 2.0;
    layout.radius = r;
    layout.half = h;
    // First about the centre, then moved so that the drawing starts at 0, 0.
    const double endSine = h >= kPi / 2.0 ? 1.0 : std::sin(h);
    double right = (r + kOutsideMm) * endSine + kEndLabelMm;
    double top = -(r + kOutsideMm);
    const double chord = -r * std::cos(h);
    double bottom = h < kPi / 2.0
                        ? std::max(chord + kGapMm, -(r - kInsideMm) * std::cos(h) + kGapMm)
                        : -(r + kOutsideMm) * std::cos(h) + kGapMm;
    const bool centreInside = bottom > 0.0;
    if (centreInside) {
        bottom = std::max(bottom, 12.0);  // the centre's cross and its words
    }
    // The notes: left of the radius line, above the chord (or the centre), their top left
    // corner clear of the arc.
    const double notesReach = kBendNotesWidthMm + kNotesClearanceMm;
    const double notesBottom = (centreInside ? -12.0 : chord) - kNotesClearanceMm;
    const double notesTop = notesBottom - kBendNotesHeightMm;
    const double clear = r - kInsideMm;
    const bool inside =
        -notesTop < clear && notesReach * notesReach + notesTop * notesTop < clear * clear;
    if (!inside) {
        layout.notesTop = bottom + kGapMm;
        bottom = layout.notesTop + kBendNotesHeightMm + kGapMm;
        right = std::max(right, notesReach + kGapMm);
    } else {
        layout.notesTop = notesTop;
    }
    layout.notesInsideArc = inside;
    layout.centreInside = centreInside;
    layout.centreX = right;
    layout.centreY = -top;
    layout.width = 2.0 * right;
    layout.height = bottom - top;
    layout.chordY = layout.centreY + chord;
    layout.notesTop += layout.centreY;
    layout.notesLeft = layout.centreX - notesReach;

    // The arc's band across, every 5 mm along it: the line, and the ticks and their numbers
    // outside it, with the room of a small text round them; at the ends, the marks inside.
    const int pieces = std::max(1, static_cast<int>(std::ceil(2.0 * h * r / 5.0)));
    for (int piece = 0; piece <= pieces; ++piece) {
        const double angle = -h + 2.0 * h * piece / pieces;
        double x0 = 0.0;
        double y0 = 0.0;
        double x1 = 0.0;
        double y1 = 0.0;
        const bool end = piece == 0 || piece == pieces;
        layout.At(angle, r - (end ? kInsideMm : 0.5), x0, y0);
        layout.At(angle, r + (end ? kOutsideMm : kTicksOutsideMm), x1, y1);
        const double room = end ? 3.0 : 1.0;
        layout.content.push_back({std::min(x0, x1) - room, std::min(y0, y1) - room,
                                  std::max(x0, x1) + room, std::max(y0, y1) + room});
    }
    // The labels beyond the ends.
    for (const double side : {-1.0, 1.0}) {
        double x = 0.0;
        double y = 0.0;
        layout.At(side * h, r + kOutsideMm, x, y);
        layout.content.push_back({x - kEndLabelMm, y - 4.0, x + kEndLabelMm, y + 4.0});
    }
    layout.content.push_back({layout.notesLeft, layout.notesTop,
                              layout.notesLeft + kBendNotesWidthMm,
                              layout.notesTop + kBendNotesHeightMm});
    const double lineEnd = centreInside ? layout.centreY + 12.0 : layout.height;
    layout.content.push_back(
        {layout.centreX - 2.0, layout.centreY - r, layout.centreX + 6.0, lineEnd});
    layout.content.push_back({layout.centreX - r * endSine, layout.chordY - 1.0,
                              layout.centreX + r * endSine, layout.chordY + 1.0});
    StartAtTheTopOfTheContent(layout);
    return layout;
}

}  // namespace loopcalc
