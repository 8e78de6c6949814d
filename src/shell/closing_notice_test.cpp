#include "shell/closing_notice.h"

#include <gtest/gtest.h>

#include "console/console_fakes.h"

namespace loopcalc {
namespace {

TEST(ClosingNoticeTest, FillsRows1To16InLightGreyOnBlackAndLeavesTheCursorOnRow17) {
    HeadlessConsole headless;
    headless.PrepareWorkingScreen();
    Console& console = headless.console;
    console.WriteText("left over from the menu");

    WriteClosingNotice(console);
    console.Flush();
    const ScreenImage& screen = headless.display.last;

    EXPECT_EQ(screen.RowText(1).substr(0, 45), std::string(34, ' ') + "QFH PROGRAM");
    for (int row : {2, 4, 7, 10, 14}) {
        EXPECT_EQ(screen.RowText(row), std::string(80, ' ')) << row;
    }
    for (int row : {3, 5, 6, 8, 9, 11, 12, 13, 15, 16}) {
        const std::string text = screen.RowText(row);
        EXPECT_EQ(text.substr(0, 11), std::string(11, ' ')) << row;
        EXPECT_NE(text[11], ' ') << row;
        EXPECT_EQ(text.substr(73), std::string(7, ' ')) << "longer than 73: row " << row;
    }
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(screen.At(row, column).attribute, 0x07) << row << "," << column;
        }
    }
    EXPECT_EQ(console.cursorRow(), 17);
    EXPECT_EQ(console.cursorColumn(), 1);
}

}  // namespace
}  // namespace loopcalc
