// How a drawing larger than the paper is cut into sheets: tiles that overlap so that they
// can be aligned and taped together, on the orientation that needs the fewest sheets.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A rectangle of a drawing that holds something drawn, from its top left corner.
struct ContentBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// The tiles of a drawing: columns A, B, ... from the left, rows 1, 2, ... from the top;
// tile (column, row) shows the drawing from (origin x + column x stepX, origin y + row x
// stepY) on, the origin at or left of and above the drawing's corner. A tile that would show
// none of the drawing's content but what another tile shows is not printed.
struct TileGrid {
    PageFrame page;
    int columns = 1;
    int rows = 1;
    double stepXMm = 0.0;
    double stepYMm = 0.0;
    double originXMm = 0.0;
    double originYMm = 0.0;
    std::vector<bool> printed;  // row by row

    bool Printed(int column, int row) const {
        return printed[static_cast<std::size_t>(row * columns + column)];
    }
    double TileLeft(int column) const { return originXMm + column * stepXMm; }
    double TileTop(int row) const { return originYMm + row * stepYMm; }
    // The sheets it takes.
    int Count() const;
};

// Marks as printed the tiles whose own part holds some of `content`, and only those: a tile's
// own part is its area less the overlap it shares with the next tile right and below. Content
// that reaches into a tile's own part no further than the overlap the tile before it shows is
// left to that tile, which shows it whole: no tile is printed for a sliver.
void KeepTilesWithContent(TileGrid& grid, const std::vector<ContentBox>& content);

// The grid on the paper, portrait or landscape, whichever needs fewer sheets (portrait when
// equal), printing only the tiles that hold some of `content`. Where the tiles reach past the
// drawing, the grid is moved over it to where the fewest tiles hold content (the drawing's
// corner on tile A1's when that is as few).
TileGrid TileDrawing(double drawingWidthMm, double drawingHeightMm, const PaperSize& paper,
                     const std::vector<ContentBox>& content);

// One page that holds the whole drawing, with the footer's room.
TileGrid WholeDrawingPage(double drawingWidthMm, double drawingHeightMm);

// "B2": the column's letters (A to Z, then AA, AB, ...), the row's number.
std::string TileName(int column, int row);

}  // namespace loopcalc
