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

bool Overlaps(const ContentBox& box, double left, double top, double right, double bottom) {
    return box.left < right && box.right > left && box.top < bottom && box.bottom > top;
}

}  // namespace

void KeepTilesWithContent(TileGrid& grid, const std::vector<ContentBox>& content) {
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            // Its own part: up to the next tile's, which shows the overlap between them too.
            const double left = column * grid.stepXMm;
            const double top = row * grid.stepYMm;
            const double right =
                left + (column + 1 < grid.columns ? grid.stepXMm : grid.page.areaWidthMm);
            const double bottom =
                top + (row + 1 < grid.rows ? grid.stepYMm : grid.page.areaHeightMm);
            grid.printed[static_cast<std::size_t>(row * grid.columns + column)] = std::any_of(
                content.begin(), content.end(),
                [&](const ContentBox& box) { return Overlaps(box, left, top, right, bottom); });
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
    KeepTilesWithContent(portrait, content);
    KeepTilesWithContent(landscape, content);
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
