// How a drawing larger than the paper is cut into sheets: tiles that overlap so that they
// can be aligned and taped together, on the orientation that needs the fewest sheets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "templates/template_pack.h"

namespace loopcalc {

inline constexpr double kPageMarginMm = 10.0;    // unprinted on many printers
inline constexpr double kTileOverlapMm = 10.0;   // shared by neighbouring tiles
inline constexpr double kPageFooterMm = 26.0;    // scale bars and labels, above the margin
inline constexpr double kFooterWidthMm = 190.0;  // the least width the footer needs

inline const PaperSize kA4Paper{"a4", 210.0, 297.0};
inline const PaperSize kLetterPaper{"letter", 215.9, 279.4};

// The paper of that name ("a4", "letter"), or nullopt.
std::optional<PaperSize> KnownPaper(std::string_view name);

// A page's size and where its drawing goes.
struct PageFrame {
    double widthMm = 0.0;
    double heightMm = 0.0;
    // The drawing's area: from (margin, margin), this wide and high.
    double areaWidthMm = 0.0;
    double areaHeightMm = 0.0;
};

PageFrame FrameOfPage(double widthMm, double heightMm);

// The tiles of a drawing: columns A, B, ... from the left, rows 1, 2, ... from the top;
// tile (column, row) shows the drawing from (column x stepX, row x stepY) on.
struct TileGrid {
    PageFrame page;
    int columns = 1;
    int rows = 1;
    double stepXMm = 0.0;
    double stepYMm = 0.0;

    int Count() const { return columns * rows; }
};

// The grid on the paper, portrait or landscape, whichever needs fewer sheets (portrait when
// equal).
TileGrid TileDrawing(double drawingWidthMm, double drawingHeightMm, const PaperSize& paper);

// One page that holds the whole drawing, with the footer's room.
TileGrid WholeDrawingPage(double drawingWidthMm, double drawingHeightMm);

// "B2": the column's letters (A to Z, then AA, AB, ...), the row's number.
std::string TileName(int column, int row);

}  // namespace loopcalc
