/*
 * Draws the closing notice on a headless console and checks the flushed screen. One test covers
 * the layout: blank rows, indent, width, colours and the cursor's final place. The other compares
 * the wording of the licence rows exactly, so a change to that text has to be made here as well.
 */
#include "shell/closing_notice.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console_fakes.h"

namespace loopcalc {
namespace {

TEST(ClosingNoticeTest, FillsRows1To16InLightGreyOnBlackAndLeavesTheCursorOnRow17) {
    HeadlessConsole headless;
    headless.PrepareWorkingScreen();
    Console& console = headless.console;
    // Text from before, so that the blank and colour checks also prove the screen was cleared.
    console.WriteText("left over from the menu");

    WriteClosingNotice(console);
    console.Flush();
    const ScreenImage& screen = headless.display.last;

    // 45 columns are 34 spaces and the 11 characters of the title.
    EXPECT_EQ(screen.RowText(1).substr(0, 45), std::string(34, ' ') + "QFH PROGRAM");
    for (int row : {2, 4, 7, 14}) {
        EXPECT_EQ(screen.RowText(row), std::string(80, ' ')) << row;
    }
    for (int row : {3, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16}) {
        const std::string text = screen.RowText(row);
        EXPECT_EQ(text.substr(0, 11), std::string(11, ' ')) << row;
        EXPECT_NE(text[11], ' ') << row;
        // Positions count from 0, so this is columns 74 to 80: the text must end by column 73.
        EXPECT_EQ(text.substr(73), std::string(7, ' ')) << "longer than 73: row " << row;
    }
    for (int row = 1; row <= 25; ++row) {
        // 0x07 is foreground 7 on background 0. The rows below the notice are included, and ASSERT
        // stops at the first wrong cell instead of reporting up to 2000.
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(screen.At(row, column).attribute, 0x07) << row << "," << column;
        }
    }
    EXPECT_EQ(console.cursorRow(), 17);
    EXPECT_EQ(console.cursorColumn(), 1);
}

// The program is distributed under the MIT licence: the notice grants what LICENSE grants
// and says where its text is, rather than forbidding changes and commercial use.
TEST(ClosingNoticeTest, Rows8To16RestateTheMitLicenceAndSayWhereItsTextIs) {
    HeadlessConsole headless;
    headless.PrepareWorkingScreen();
    WriteClosingNotice(headless.console);
    headless.console.Flush();
    const ScreenImage& screen = headless.display.last;
    std::string terms;
    for (int row = 8; row <= 16; ++row) {
        const std::string text = screen.RowText(row);
        // Cuts the padding on the right. In a blank row find_last_not_of returns npos, and adding
        // 1 wraps to 0, so just the newline is added.
        terms += text.substr(0, text.find_last_not_of(' ') + 1) + "\n";
    }
    EXPECT_EQ(terms,
              "           The program is free software under the MIT licence: anyone\n"
              "           may use, copy, change, merge, publish, distribute, sublicense\n"
              "           and sell copies of it, provided that the copyright notice and\n"
              "           the permission notice go with every copy or substantial part.\n"
              "           It comes with no warranty of any kind; its authors are not\n"
              "           liable for any claim or damages arising from it or its use.\n"
              "\n"
              "           The licence's full text is the file LICENSE of its source, and\n"
              "           share/doc/loopcalc/copyright where the program is installed.\n");
    // Rows 1 to 6 stay as they were.
    const std::string risk =
        "           You run this program entirely at your own risk.  No claims are";
    EXPECT_EQ(screen.RowText(5).substr(0, risk.size()), risk);
}

}  // namespace
}  // namespace loopcalc
