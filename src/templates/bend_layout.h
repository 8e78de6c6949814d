// Where a bend template's parts go: the arc with its marks, its notes in the arc's free area
// (below it when they do not fit there), and the bend's centre as a radius line, so that the
// page is only as large as the arc. Millimetres, y down, from the drawing's top left corner.
#pragma once

#include <vector>

#include "templates/tiling.h"

namespace loopcalc {

inline constexpr double kBendNotesWidthMm = 150.0;
inline constexpr double kBendNotesHeightMm = 96.0;

struct BendLayout {
    double radius = 0.0;
    double half = 0.0;  // half the angle the arc turns through, radians
    double centreX = 0.0;
    double centreY = 0.0;
    double width = 0.0;
    double height = 0.0;
    double chordY = 0.0;        // of the line joining the arc's ends
    bool centreInside = false;  // the bend's centre lies on the drawing
    double notesLeft = 0.0;     // the notes' block, kBendNotesWidthMm x kBendNotesHeightMm
    double notesTop = 0.0;
    bool notesInsideArc = false;
    std::vector<ContentBox> content;  // what is drawn, for the tiles

    // The point at `angle` from the arc's middle (negative: towards its start), `radial`
    // from the centre.
    void At(double angle, double radial, double& x, double& y) const;
};

BendLayout LayOutBend(double formedRadiusMm, double helixLengthMm);

}  // namespace loopcalc
