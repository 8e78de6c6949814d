#include "templates/tiling.h"

#include <gtest/gtest.h>

namespace loopcalc {
namespace {

const PaperSize kA4 = kA4Paper;
const PaperSize kLetter = kLetterPaper;

// Every point of the drawing lies in some tile's area, and no tile starts past the drawing.
void ExpectCovered(const TileGrid& grid, double width, double height) {
    EXPECT_LE(grid.TileLeft(0), 0.0);
    EXPECT_LE(grid.TileTop(0), 0.0);
    EXPECT_GE(grid.TileLeft(grid.columns - 1) + grid.page.areaWidthMm, width);
    EXPECT_GE(grid.TileTop(grid.rows - 1) + grid.page.areaHeightMm, height);
    EXPECT_LT(grid.TileLeft(grid.columns - 1), width);
    EXPECT_LT(grid.TileTop(grid.rows - 1), height);
    EXPECT_DOUBLE_EQ(grid.page.areaWidthMm - grid.stepXMm, kTileOverlapMm);
    EXPECT_DOUBLE_EQ(grid.page.areaHeightMm - grid.stepYMm, kTileOverlapMm);
}

TEST(TilingTest, TheOrientationWithFewerSheetsIsChosen) {
    const struct {
        double width;
        double height;
        PaperSize paper;
        bool landscape;
        int columns;
        int rows;
    } cases[] = {
        {190.0, 251.0, kA4, false, 1, 1},  // the whole area of a portrait A4
        {190.1, 251.0, kA4, false, 2, 1},  // a hair wider: 2 x 1, landscape 1 x 2: portrait kept
        {277.0, 164.0, kA4, true, 1, 1},   // the whole area of a landscape A4
        {640.0, 430.0, kA4, false, 4, 2},  // portrait 4 x 2 = 8, landscape 3 x 3 = 9
        {530.0, 160.0, kA4, true, 2, 1},   // landscape 2 x 1, portrait 3 x 1
        {10.0, 10.0, kLetter, false, 1, 1},
    };
    for (const auto& item : cases) {
        const TileGrid grid =
            TileDrawing(item.width, item.height, item.paper, {{0.0, 0.0, item.width, item.height}});
        const bool landscape = grid.page.widthMm > grid.page.heightMm;
        EXPECT_EQ(landscape, item.landscape) << item.width << " x " << item.height;
        EXPECT_EQ(grid.columns, item.columns) << item.width << " x " << item.height;
        EXPECT_EQ(grid.rows, item.rows) << item.width << " x " << item.height;
        ExpectCovered(grid, item.width, item.height);
    }
}

// Tiles whose own part holds none of the content are left out, and one whose own part holds
// only what the tile before shows in their overlap; the orientation is chosen by the sheets
// printed.
TEST(TilingTest, TilesWithoutContentAreNotPrinted) {
    // Portrait A4: 4 x 2 tiles of 190 x 251 mm, stepping 180 x 241.
    const TileGrid whole = TileDrawing(640.0, 430.0, kA4, {{0.0, 0.0, 640.0, 430.0}});
    ASSERT_EQ(whole.columns * whole.rows, 8);
    ASSERT_LT(whole.page.widthMm, whole.page.heightMm);
    EXPECT_EQ(whole.Count(), 8);
    const struct {
        const char* name;
        std::vector<ContentBox> content;
        int printed;
        std::vector<std::pair<int, int>> kept;
    } cases[] = {
        {"nothing", {}, 0, {}},
        {"in A1 alone", {{5.0, 5.0, 100.0, 100.0}}, 1, {{0, 0}}},
        // A1 shows its overlap with B1 whole: no tile for what reaches no further.
        {"in the overlap of A1 and B1: on A1", {{182.0, 5.0, 188.0, 9.0}}, 1, {{0, 0}}},
        {"into the overlap from A1", {{170.0, 5.0, 188.0, 9.0}}, 1, {{0, 0}}},
        {"past the overlap from A1", {{170.0, 5.0, 191.0, 9.0}}, 2, {{0, 0}, {1, 0}}},
        {"along the bottom row", {{0.0, 300.0, 640.0, 301.0}}, 4, {{0, 1}, {3, 1}}},
        {"two corners", {{0.0, 0.0, 1.0, 1.0}, {639.0, 429.0, 640.0, 430.0}}, 2, {{0, 0}, {3, 1}}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        TileGrid grid = whole;
        KeepTilesWithContent(grid, item.content);
        EXPECT_EQ(grid.Count(), item.printed);
        for (const auto& [column, row] : item.kept) {
            EXPECT_TRUE(grid.Printed(column, row)) << column << ", " << row;
        }
    }
    // A thin band across the top takes 4 portrait tiles but 3 landscape ones.
    const TileGrid band = TileDrawing(640.0, 430.0, kA4, {{0.0, 0.0, 640.0, 20.0}});
    EXPECT_GT(band.page.widthMm, band.page.heightMm);
    EXPECT_EQ(band.Count(), 3);
}

// Where the tiles reach past the drawing, the grid is moved over it when that leaves a tile
// empty, and left at the drawing's corner when it does not.
TEST(TilingTest, TheGridIsMovedWhereThatPrintsFewerTiles) {
    // Portrait A4, 3 x 1 tiles stepping 180 mm over a drawing 400 mm wide: 150 mm to spare.
    // A part from 170 to 200 mm lies on A1's own part and B1's; moved 10 mm left and up, the
    // grid has it on B1's alone, and the part at the right-hand end stays on C1.
    const std::vector<ContentBox> parts = {{170.0, 0.0, 200.0, 200.0}, {380.0, 0.0, 400.0, 200.0}};
    const TileGrid moved = TileDrawing(400.0, 200.0, kA4, parts);
    ASSERT_LT(moved.page.widthMm, moved.page.heightMm);
    ASSERT_EQ(moved.columns, 3);
    ASSERT_EQ(moved.rows, 1);
    EXPECT_EQ(moved.Count(), 2);
    EXPECT_DOUBLE_EQ(moved.originXMm, -10.0);
    EXPECT_DOUBLE_EQ(moved.originYMm, 0.0);
    EXPECT_FALSE(moved.Printed(0, 0));
    EXPECT_TRUE(moved.Printed(1, 0));
    EXPECT_TRUE(moved.Printed(2, 0));
    ExpectCovered(moved, 400.0, 200.0);
    // At the corner, the first part would need A1 and B1: 3 tiles.
    TileGrid cornered = moved;
    cornered.originXMm = 0.0;
    KeepTilesWithContent(cornered, parts);
    EXPECT_EQ(cornered.Count(), 3);
    // Nothing to gain: the grid stays at the corner.
    const TileGrid whole = TileDrawing(400.0, 200.0, kA4, {{0.0, 0.0, 400.0, 200.0}});
    EXPECT_EQ(whole.Count(), 3);
    EXPECT_DOUBLE_EQ(whole.originXMm, 0.0);
    EXPECT_DOUBLE_EQ(whole.originYMm, 0.0);
}

TEST(TilingTest, AWholeDrawingPageHoldsTheDrawingAndTheFooter) {
    const TileGrid wide = WholeDrawingPage(700.0, 400.0);
    EXPECT_EQ(wide.Count(), 1);
    EXPECT_DOUBLE_EQ(wide.page.widthMm, 720.0);
    EXPECT_DOUBLE_EQ(wide.page.heightMm, 400.0 + 20.0 + kPageFooterMm);
    const TileGrid narrow = WholeDrawingPage(120.0, 600.0);
    EXPECT_EQ(narrow.Count(), 1);
    EXPECT_DOUBLE_EQ(narrow.page.widthMm, kFooterWidthMm + 20.0);
}

TEST(TilingTest, A4AndLetterAreKnownByTheirLowerCaseNames) {
    ASSERT_TRUE(KnownPaper("a4"));
    EXPECT_DOUBLE_EQ(KnownPaper("a4")->widthMm, 210.0);
    EXPECT_DOUBLE_EQ(KnownPaper("a4")->heightMm, 297.0);
    ASSERT_TRUE(KnownPaper("letter"));
    EXPECT_DOUBLE_EQ(KnownPaper("letter")->widthMm, 8.5 * 25.4);
    EXPECT_DOUBLE_EQ(KnownPaper("letter")->heightMm, 11.0 * 25.4);
    for (const char* other : {"A4", "legal", "full", ""}) {
        EXPECT_FALSE(KnownPaper(other)) << other;
    }
}

TEST(TilingTest, TileNamesRunFromA1) {
    EXPECT_EQ(TileName(0, 0), "A1");
    EXPECT_EQ(TileName(1, 1), "B2");
    EXPECT_EQ(TileName(25, 2), "Z3");
    EXPECT_EQ(TileName(26, 9), "AA10");
}

}  // namespace
}  // namespace loopcalc
