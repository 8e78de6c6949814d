/*
 * Checks the centring rule on its own, then the lengths of the heading texts, and last the whole
 * block as drawn on a headless console.
 */
#include "screens/banner.h"

#include <gtest/gtest.h>

#include "console/console_fakes.h"

namespace loopcalc {
namespace {

TEST(BannerTest, CentredColumnTakesHalvesToTheEvenNeighbour) {
    struct Case {
        int length;
        int column;
    };
    // Odd lengths land on a half and show the rounding: 3 gives 39.5 and goes up to 40, while 5
    // gives 38.5 and goes down to 38.
    const Case cases[] = {
        {40, 21}, {16, 33}, {61, 10}, {59, 12}, {0, 41}, {1, 40},
        {3, 40},  {5, 38},  {80, 1},  {79, 2},  {2, 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CentredColumn(c.length), c.column) << "length " << c.length;
    }
}

// The drawing test below expects columns that follow from these lengths, for example 41 - 40 / 2 =
// 21, so a reworded heading fails here first.
TEST(BannerTest, HeadingLinesHaveTheLengthsThatCentreThemAt21_33And10) {
    EXPECT_EQ(kVersionLine.size(), 40U);
    EXPECT_EQ(kCreditLine.size(), 16U);
    EXPECT_EQ(kTitleLine.size(), 61U);
}

TEST(BannerTest, WritesTheThreeLinesCentredOnRows5_7And9InTheColoursInForce) {
    HeadlessConsole headless;
    headless.PrepareWorkingScreen();
    Console& console = headless.console;

    BannerBlock(console, kVersionLine, kCreditLine, kTitleLine);
    const ScreenImage& screen = console.image();

    struct Expected {
        int row;
        int column;
        std::string_view text;
    };
    const Expected lines[] = {{5, 21, kVersionLine}, {7, 33, kCreditLine}, {9, 10, kTitleLine}};
    for (const Expected& line : lines) {
        const std::string row = screen.RowText(line.row);
        // Screen columns count from 1 and string positions from 0.
        const std::size_t start = static_cast<std::size_t>(line.column - 1);
        EXPECT_EQ(row.substr(start, line.text.size()), line.text) << "row " << line.row;
        // The first and last non-blank positions show that nothing else stands on the row.
        EXPECT_EQ(row.find_first_not_of(' '), start) << "row " << line.row;
        EXPECT_EQ(row.find_last_not_of(' '), start + line.text.size() - 1) << "row " << line.row;
    }
    for (int row : {1, 2, 3, 4, 6, 8, 10, 25}) {
        EXPECT_EQ(screen.RowText(row), std::string(80, ' ')) << "row " << row;
    }
    // The attribute must match in all 80 columns, including the blanks on both sides of the title.
    for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(screen.At(9, column).attribute, 0x1E) << column;
    }
    // Ending the title on row 9 leaves the cursor at the start of row 10.
    EXPECT_EQ(console.cursorRow(), 10);
    EXPECT_EQ(console.cursorColumn(), 1);
}

}  // namespace
}  // namespace loopcalc
