// Where a bend template's parts go: the model's tube with its marks, the sheet's rule beside
// it, the side view and the notes in the free area inside the bend (below it when they do not
// fit there), and the bend's centre as a labelled stub, or marked where it lies on the
// drawing, so that the page is only as large as the tube. Millimetres, y down, from the
// drawing's top left corner.
#pragma once

#include <vector>

#include "templates/template_pack.h"
#include "templates/tiling.h"

namespace loopcalc {

inline constexpr double kBendNotesWidthMm = 150.0;
inline constexpr double kBendNotesHeightMm = 56.0;
inline constexpr double kBendNotesGapMm = 8.0;  // between the two columns of notes
inline constexpr double kRadiusStubMm = 30.0;

struct BendLayout {
    double middleX = 0.0;  // the tube's middle
    double middleY = 0.0;
    double width = 0.0;
    double height = 0.0;
    double centreY = 0.0;       // the bend's centre, below the middle
    bool centreInside = false;  // and on the drawing
    // Two columns of notes, side by side, each kBendNotesWidthMm x kBendNotesHeightMm.
    double notesLeft = 0.0;
    double notesTop = 0.0;
    double secondNotesLeft = 0.0;
    double secondNotesTop = 0.0;
    // The side view of the rising half: its box.
    double sideLeft = 0.0;
    double sideTop = 0.0;
    double sideWidth = 0.0;
    double sideHeight = 0.0;
    std::vector<ContentBox> content;      // what is drawn, for the tiles, but the side view
    std::vector<ContentBox> sideContent;  // the side view's curve and words
    std::vector<ContentBox> blocks;       // the stub's words, the centre, the side view, the notes

    void At(const BendPoint& point, double& x, double& y) const {
        x = middleX + point.acrossMm;
        y = middleY + point.downMm;
    }
    // The point `alongMm` along the tube, `outMm` from it away from the bend's centre, square
    // to the tube in its plane.
    void Beside(const std::vector<BendPoint>& tube, double alongMm, double outMm, double& x,
                double& y) const;
};

BendLayout LayOutBend(const BendTemplate& bend);

// Where the side view's parts go in its box: the tube's middle on its line, the line's level.
void SideViewPlace(const BendLayout& layout, const BendTemplate& bend, double& middleX,
                   double& levelY);

// How far the side view reaches across from the tube's middle and up out of its plane: the
// tube and its corner arcs.
void SideViewExtent(const BendTemplate& bend, double& reachMm, double& liftMm);

// Where a point of the tube or of a corner arc falls in the side view: on the rising half,
// a point of the falling half turned over onto it.
void OnSideView(const BendLayout& layout, const BendTemplate& bend, const BendPoint& point,
                double& x, double& y);

// All that is drawn, for the tiles.
std::vector<ContentBox> AllContent(const BendLayout& layout);

// The side view and the notes moved, where they lie partly off the tiles `tiles` (their areas
// on the drawing), to the nearest place wholly on them that keeps clear of the lines and the
// other blocks, so that they take no tiles of their own; false when none was moved.
bool MoveBlocksOntoTiles(BendLayout& layout, const BendTemplate& bend,
                         const std::vector<ContentBox>& tiles);

// Each column of notes moved, where it is split between tiles, to the nearest place wholly on
// one of the tiles `tiles` (their areas on the drawing) that keeps clear of the lines and the
// other blocks; false when none was moved.
bool KeepNotesOnOneTile(BendLayout& layout, const BendTemplate& bend,
                        const std::vector<ContentBox>& tiles);

// The sheet's rule drawn beside the tube: the arc of its formed radius touching the tube's
// middle, as long as the sheet's helix length or as far down as the tube reaches, whichever is
// shorter, in points every `stepMm` or less.
std::vector<BendPoint> SheetRuleArc(const BendTemplate& bend, double stepMm);

}  // namespace loopcalc
