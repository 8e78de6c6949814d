#include "templates/tiling.h"

#include <algorithm>
#include <cmath>

namespace loopcalc {
namespace {

// Tiles along one side: the first shows `area`, each further one area less the overlap more.
int TilesAlong(double drawingMm, double areaMm) {
    if (drawingMm <= areaMm * (1.0 + 1e-12)) {  // a page made for it, to its rounding
        return 1;
    }
    return static_cast<int>(std::ceil((drawingMm - kTileOverlapMm) / (areaMm - kTileOverlapMm)));
}

TileGrid GridOn(double drawingWidthMm, double drawingHeightMm, double pageWidthMm,
                double pageHeightMm) {
    TileGrid grid;
    grid.page = FrameOfPage(pageWidthMm, pageHeightMm);
    grid.columns = TilesAlong(drawingWidthMm, grid.page.areaWidthMm);
    grid.rows = TilesAlong(drawingHeightMm, grid.page.areaHeightMm);
    grid.stepXMm = grid.page.areaWidthMm - kTileOverlapMm;
    grid.stepYMm = grid.page.areaHeightMm - kTileOverlapMm;
    grid.printed.assign(static_cast<std::size_t>(grid.columns * grid.rows), true);
    return grid;
}

// The columns (or rows) whose own part a box from `low` to `high` overlaps: from the one whose
// part ends past `low` to the last whose part begins before `high`, less a last one that the
// box reaches only as far as the overlap the one before it shows too. The first part reaches
// back and the last on without end: the grid covers the drawing.
void PartsOverlapped(double low, double high, double origin, double step, int count, int& first,
                     int& last) {
    first = std::clamp(static_cast<int>(std::floor((low - origin) / step)), 0, count - 1);
    last = std::clamp(static_cast<int>(std::ceil((high - origin) / step)) - 1, -1, count - 1);
    // What reaches no further into the last part than the overlap the tile before it shows is
    // shown whole there: no tile for a sliver.
    if (last >= 1 && high <= origin + last * step + kTileOverlapMm) {
        --last;
        first = std::min(first, last);
    }
}

// The step at which the grid is moved over the drawing in search of fewer tiles.
constexpr double kOriginSearchStepMm = 2.0;

// The grid moved across the room it has beyond the drawing, both ways, to the origin with the
// fewest tiles printed; of those, the first found from the drawing's corner.
void MoveToFewestTiles(TileGrid& grid, double drawingWidthMm, double drawingHeightMm,
                       const std::vector<ContentBox>& content) {
    const double roomX = grid.TileLeft(grid.columns - 1) + grid.page.areaWidthMm - drawingWidthMm;
    const double roomY = grid.TileTop(grid.rows - 1) + grid.page.areaHeightMm - drawingHeightMm;
    KeepTilesWithContent(grid, content);
    TileGrid moved = grid;
    for (double shiftX = 0.0; shiftX <= roomX; shiftX += kOriginSearchStepMm) {
        for (double shiftY = 0.0; shiftY <= roomY; shiftY += kOriginSearchStepMm) {
            moved.originXMm = -shiftX;
            moved.originYMm = -shiftY;
            KeepTilesWithContent(moved, content);
            if (moved.Count() < grid.Count()) {
                grid = moved;
            }
        }
    }
}

}  // namespace

void KeepTilesWithContent(TileGrid& grid, const std::vector<ContentBox>& content) {
    // A tile's own part: up to the next tile's, which shows the overlap between them too.
    grid.printed.assign(static_cast<std::size_t>(grid.columns * grid.rows), false);
    for (const ContentBox& box : content) {
        int firstColumn = 0;
        int lastColumn = 0;
        int firstRow = 0;
        int lastRow = 0;
        PartsOverlapped(box.left, box.right, grid.originXMm, grid.stepXMm, grid.columns,
                        firstColumn, lastColumn);
        PartsOverlapped(box.top, box.bottom, grid.originYMm, grid.stepYMm, grid.rows, firstRow,
                        lastRow);
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = firstColumn; column <= lastColumn; ++column) {
                grid.printed[static_cast<std::size_t>(row * grid.columns + column)] = true;
            }
        }
    }
}

std::optional<PaperSize> KnownPaper(std::string_view name) {
    for (const PaperSize& paper : {kA4Paper, kLetterPaper}) {
        if (paper.name == name) {
            return paper;
        }
    }
    return std::nullopt;
}

PageFrame FrameOfPage(double widthMm, double heightMm) {
    return {widthMm, heightMm, widthMm - 2.0 * kPageMarginMm,
            heightMm - 2.0 * kPageMarginMm - kPageFooterMm};
}

int TileGrid::Count() const {
    return static_cast<int>(std::count(printed.begin(), printed.end(), true));
}

TileGrid TileDrawing(double drawingWidthMm, double drawingHeightMm, const PaperSize& paper,
                     const std::vector<ContentBox>& content) {
    TileGrid portrait = GridOn(drawingWidthMm, drawingHeightMm, paper.widthMm, paper.heightMm);
    TileGrid landscape = GridOn(drawingWidthMm, drawingHeightMm, paper.heightMm, paper.widthMm);
    MoveToFewestTiles(portrait, drawingWidthMm, drawingHeightMm, content);
    MoveToFewestTiles(landscape, drawingWidthMm, drawingHeightMm, content);
    return landscape.Count() < portrait.Count() ? landscape : portrait;
}

TileGrid WholeDrawingPage(double drawingWidthMm, double drawingHeightMm) {
    const double width = std::max(drawingWidthMm, kFooterWidthMm) + 2.0 * kPageMarginMm;
    const double height = drawingHeightMm + 2.0 * kPageMarginMm + kPageFooterMm;
    return GridOn(drawingWidthMm, drawingHeightMm, width, height);
}

std::string TileName(int column, int row) {
    std::string letters;
    for (int rest = column + 1; rest > 0; rest = (rest - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
    }
    return letters + std::to_string(row + 1);
}

}  // namespace loopcalc
