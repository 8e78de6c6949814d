/*
 * Checks the bytes produced for screen changes, colours, cursor moves and cursor shapes, and how
 * terminal names and the colour setting are read. Frame tests alter a blank ScreenImage with Put
 * and look at what Render returns for it. A Renderer keeps its pen between calls, so successive
 * expectations within one test depend on their order. The free functions are checked through
 * tables of inputs and results.
 */
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <optional>

#include <string>

namespace loopcalc {
namespace {

const std::string kHide = "\x1b[?25l";

// The expected strings rest on what a default image holds: spaces in attribute 7 and a hidden
// cursor.
ScreenImage BlankImage() {
    return ScreenImage{};
}

// Fills one cell per char and does not wrap, so the text must fit in its row. The default
// attribute equals that of a blank cell, so plain text causes no colour change.
void Put(ScreenImage& image, int row, int column, std::string_view text,
         unsigned char attribute = 7) {
    for (char character : text) {
        image.At(row, column++) = Cell{static_cast<unsigned char>(character), attribute};
    }
}

// A renderer that has drawn a blank screen, its pen left behind column 80 of row 25.
Renderer AfterBlankScreen() {
    Renderer renderer;
    // The bytes are dropped; the call is made for the state it leaves: column unknown, attribute
    // 7, cursor hidden.
    renderer.Render(BlankImage());
    return renderer;
}

TEST(RendererTest, FirstFrameWritesEveryCellRowByRow) {
    std::string expected = kHide + "\x1b[H\x1b[0;37;40m";
    for (int row = 1; row <= kScreenRows; ++row) {
        expected += std::string(kScreenColumns, ' ');
        if (row < kScreenRows) {
            // The column is unknown after the last cell, so column 1 needs a carriage return
            // besides the line feed: two bytes, against four or more for an absolute move.
            expected += "\n\r";
        }
    }
    Renderer renderer;
    EXPECT_EQ(renderer.Render(BlankImage()), expected);

    renderer.Invalidate();
    // The same full frame again, with the hide sequence and the colours, shows that shape, pen and
    // cells were all forgotten.
    EXPECT_EQ(renderer.Render(BlankImage()), expected);
}

TEST(RendererTest, NothingChangedWritesNothing) {
    Renderer renderer = AfterBlankScreen();
    // A hidden cursor adds nothing either: its shape is already set and its position is not
    // written.
    EXPECT_EQ(renderer.Render(BlankImage()), "");
}

struct ChangeCase {
    const char* name;
    void (*change)(ScreenImage&);
    std::string bytes;
};

TEST(RendererTest, WritesOnlyTheChangedCells) {
    // Each case starts on row 25 with the column unknown. Reaching (5,10) takes seven bytes as
    // ESC[5;10H but ten as ESC[20A and ESC[10G; the last cell is on the pen's own row, so ESC[80G
    // is enough.
    const ChangeCase cases[] = {
        {"one cell", [](ScreenImage& image) { Put(image, 5, 10, "X"); }, "\x1b[5;10HX"},
        {"a run of cells", [](ScreenImage& image) { Put(image, 2, 1, "ABC"); }, "\x1b[2HABC"},
        {"a gap of one cell is written over, not jumped",
         [](ScreenImage& image) {
             Put(image, 5, 10, "X");
             // Column 11 is unchanged and has the pen's colour, so its space costs one byte where
             // ESC[C costs three.
             Put(image, 5, 12, "Y");
         },
         "\x1b[5;10HX Y"},
        {"a longer gap is jumped",
         [](ScreenImage& image) {
             Put(image, 5, 10, "X");
             // The pen is at column 11, so rewriting would take nine bytes and ESC[9C takes four.
             Put(image, 5, 20, "Y");
         },
         "\x1b[5;10HX\x1b[9CY"},
        {"the next row",
         [](ScreenImage& image) {
             Put(image, 5, 10, "X");
             // X leaves the pen at column 11; the line feed keeps that column and one backspace
             // reaches 10.
             Put(image, 6, 10, "Y");
         },
         "\x1b[5;10HX\n\bY"},
        {"colour change names only the changed part",
         [](ScreenImage& image) {
             Put(image, 1, 1, "a");
             Put(image, 1, 2, "b", 0x1E);  // yellow on blue
             // Background 1 is shared with 0x1E, so only the foreground number 31 is written.
             Put(image, 1, 3, "c", 0x14);  // red on blue
         },
         "\x1b[Ha\x1b[93;44mb\x1b[31mc"},
        {"blink on and off",
         [](ScreenImage& image) {
             // 0x87 differs from 7 in the blink bit alone, so no colour number appears.
             Put(image, 1, 1, "a", 0x87);
             Put(image, 1, 2, "b");
         },
         "\x1b[H\x1b[5ma\x1b[25mb"},
        {"code page glyphs for high and control characters",
         [](ScreenImage& image) { Put(image, 3, 1, "\xb0\x01\x7f"); },
         "\x1b[3H\xe2\x96\x91\xe2\x98\xba\xe2\x8c\x82"},
        {"the last cell of the screen", [](ScreenImage& image) { Put(image, 25, 80, "Z"); },
         "\x1b[80GZ"},
    };
    for (const ChangeCase& test : cases) {
        // A new renderer for each case, since Render moves the pen and the expected bytes assume
        // the same start.
        Renderer renderer = AfterBlankScreen();
        ScreenImage next = BlankImage();
        test.change(next);
        EXPECT_EQ(renderer.Render(next), test.bytes) << test.name;
    }
}

TEST(RendererTest, CursorShownMovedAndShaped) {
    Renderer renderer = AfterBlankScreen();
    ScreenImage image = BlankImage();
    image.cursorShape = CursorShape::kUnderline;
    image.cursorRow = 10;
    image.cursorColumn = 5;
    EXPECT_EQ(renderer.Render(image), "\x1b[10;5H\x1b[4 q\x1b[?25h");

    // The echo of a typed character: the cell under the cursor, and the cursor follows.
    Put(image, 10, 5, "a");
    image.cursorColumn = 6;
    // The pen is already on the cell, and writing it moves the pen to column 6, so no move is
    // needed before or after.
    EXPECT_EQ(renderer.Render(image), "a");

    image.cursorShape = CursorShape::kBlock;
    // The cursor is visible already, so the shape changes without another show sequence.
    EXPECT_EQ(renderer.Render(image), "\x1b[2 q");

    image.cursorColumn = 1;
    EXPECT_EQ(renderer.Render(image), "\r");

    image.cursorShape = CursorShape::kHidden;
    EXPECT_EQ(renderer.Render(image), kHide);
}

TEST(RendererTest, CellsAreWrittenOverOnlyOnThePensOwnRow) {
    Renderer renderer = AfterBlankScreen();
    ScreenImage image = BlankImage();
    Put(image, 24, 60, "15");
    EXPECT_EQ(renderer.Render(image), "\x1b[24;60H15");
    // The pen stands at row 24, column 62; the cursor goes up to row 21, column 64.
    image.cursorShape = CursorShape::kUnderline;
    image.cursorRow = 21;
    image.cursorColumn = 64;
    // Rewriting the blanks at columns 62 and 63 would take only two bytes but leave the cursor on
    // row 24. The relative move, ESC[3A and ESC[2C, ties with the absolute one at eight bytes, and
    // a tie keeps the absolute.
    EXPECT_EQ(renderer.Render(image), "\x1b[21;64H\x1b[4 q\x1b[?25h");
    Put(image, 21, 64, "1");
    image.cursorColumn = 65;
    // No move before the digit: the recorded pen agrees with where the cursor was put.
    EXPECT_EQ(renderer.Render(image), "1");
}

// Terminals are known by their family; a dumb terminal, a missing TERM and any other family
// are not, so that the program says so rather than drawing escape sequences as text.
TEST(RendererTest, TerminalKindsByTheirFamily) {
    // The family is compared whole, so "xtermish" and "linuxconsole" fail although they begin with
    // known names, and "-256color" fails with an empty family.
    const struct {
        const char* term;
        std::optional<TerminalKind> kind;
    } cases[] = {
        {"linux", TerminalKind::kLinuxConsole},
        {"linux-16color", TerminalKind::kLinuxConsole},
        {"xterm", TerminalKind::kXterm},
        {"xterm-256color", TerminalKind::kXterm},
        {"xterm-kitty", TerminalKind::kXterm},
        {"tmux-256color", TerminalKind::kXterm},
        {"screen", TerminalKind::kXterm},
        {"screen.xterm-256color", TerminalKind::kXterm},
        {"rxvt-unicode-256color", TerminalKind::kXterm},
        {"vte-256color", TerminalKind::kXterm},
        {"konsole", TerminalKind::kXterm},
        {"alacritty", TerminalKind::kXterm},
        {"foot", TerminalKind::kXterm},
        {"st-256color", TerminalKind::kXterm},
        {"dumb", std::nullopt},
        {"", std::nullopt},
        {"vt52", std::nullopt},
        {"emacs", std::nullopt},
        {"xtermish", std::nullopt},
        {"linuxconsole", std::nullopt},
        {"-256color", std::nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(TerminalKindOf(item.term), item.kind) << item.term;
    }
}

TEST(RendererTest, NoColourOnlyWhenNoColorIsSetAndNotEmpty) {
    EXPECT_EQ(ColourModeOf(nullptr), ColourMode::kColour);
    EXPECT_EQ(ColourModeOf(""), ColourMode::kColour);
    EXPECT_EQ(ColourModeOf("1"), ColourMode::kNoColour);
    // The value is not interpreted; "0" is not empty, so it turns colour off too.
    EXPECT_EQ(ColourModeOf("0"), ColourMode::kNoColour);
}

// Without colour the working screen is the terminal's own; red marks attention as bold (a red
// foreground) or reverse video (a red background), and changes between attributes that look
// alike write nothing.
TEST(RendererTest, WithoutColourAttentionIsBoldOrReverseVideo) {
    // Parameters come in the order bold, reverse, blink. From 0x1C to 0x4F the foreground stops
    // being red and the background becomes red, which gives 22;7.
    const struct {
        int from;
        unsigned char to;
        const char* sequence;
    } cases[] = {
        {-1, 0x1E, "\x1b[0m"},        // yellow on blue: the working screen
        {-1, 0x07, "\x1b[0m"},        // light grey on black: the closing notice
        {-1, 0x4F, "\x1b[0;7m"},      // white on red: an error line
        {-1, 0x1C, "\x1b[0;1m"},      // light red on blue: press any key
        {-1, 0x9E, "\x1b[0;5m"},      // blinking
        {-1, 0xCC, "\x1b[0;1;7;5m"},  // all three
        {0x1E, 0x07, ""},
        {0x1E, 0x4F, "\x1b[7m"},
        {0x4F, 0x1E, "\x1b[27m"},
        {0x1E, 0x1C, "\x1b[1m"},
        {0x1C, 0x4F, "\x1b[22;7m"},
        {0x9E, 0x1E, "\x1b[25m"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(AttributeChange(item.from, item.to, ColourMode::kNoColour), item.sequence)
            << item.from << " to " << static_cast<int>(item.to);
    }
    EXPECT_EQ(AttributeChange(-1, 0x1E, ColourMode::kColour), "\x1b[0;93;44m");
    // With colour the same pair names both parts: foreground 15 is 97 and background 4 is 41.
    EXPECT_EQ(AttributeChange(0x1E, 0x4F, ColourMode::kColour), "\x1b[97;41m");

    Renderer renderer(TerminalKind::kXterm, ColourMode::kNoColour);
    ScreenImage image = BlankImage();
    Put(image, 1, 1, "working", 0x1E);
    Put(image, 2, 1, "error", 0x4F);
    Put(image, 3, 1, "press", 0x1C);
    const std::string frame = renderer.Render(image);
    // A full frame reaches each new row by line feed and carriage return, so no row and column
    // pair such as 5;30 can put these patterns into it.
    EXPECT_EQ(frame.find(";3"), std::string::npos) << frame;  // no colour number at all
    EXPECT_EQ(frame.find(";4"), std::string::npos) << frame;
    EXPECT_EQ(frame.find(";9"), std::string::npos) << frame;
    EXPECT_NE(frame.find("\x1b[7merror"), std::string::npos) << frame;
    EXPECT_NE(frame.find("\x1b[1mpress"), std::string::npos) << frame;
    // The step from 0x1E to the blanks' 0x07 looks the same and writes nothing, so 73 spaces
    // follow "working" directly. After "error" the red background ends, so 27 comes before the 75
    // spaces.
    EXPECT_EQ(RenderRowsInline(image, 2, ColourMode::kNoColour),
              "\x1b[0mworking" + std::string(73, ' ') + "\x1b[0m\r\n" + "\x1b[0;7merror" +
                  "\x1b[27m" + std::string(75, ' ') + "\x1b[0m\r\n");
}

TEST(RendererTest, LinuxConsoleCursorShapesUseItsOwnSequence) {
    Renderer renderer(TerminalKind::kLinuxConsole);
    ScreenImage image = BlankImage();
    // Draws the blank frame first, which leaves the pen on row 25; a carriage return then suffices
    // to reach column 1.
    renderer.Render(image);
    image.cursorShape = CursorShape::kUnderline;
    image.cursorRow = 25;
    image.cursorColumn = 1;
    EXPECT_EQ(renderer.Render(image), "\r\x1b[?2c\x1b[?25h");
    image.cursorShape = CursorShape::kBlock;
    EXPECT_EQ(renderer.Render(image), "\x1b[?6c");
}

TEST(RendererTest, PcColoursInSgrNumbers) {
    const int foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(ForegroundSgr(colour), foreground[colour]) << colour;
        // Backgrounds have eight colours, each numbered ten above the matching foreground.
        EXPECT_EQ(BackgroundSgr(colour % 8), foreground[colour % 8] + 10) << colour;
    }
}

// A 0 in the starting place means unknown.
struct MoveCase {
    int fromRow, fromColumn, toRow, toColumn;
    std::string bytes;
};

TEST(RendererTest, ShortestCursorMoves) {
    // The unknown column in (3,0) to (3,9) rules out a relative move, so ESC[9G is used; from
    // (3,9) to (3,15) the column is known and ESC[6C is one byte shorter than ESC[15G.
    const MoveCase cases[] = {
        {0, 0, 1, 1, "\x1b[H"},   {0, 0, 7, 1, "\x1b[7H"},   {0, 0, 7, 33, "\x1b[7;33H"},
        {3, 5, 3, 1, "\r"},       {3, 5, 4, 5, "\n"},        {3, 5, 3, 4, "\b"},
        {3, 5, 3, 6, "\x1b[C"},   {3, 9, 3, 15, "\x1b[6C"},  {3, 0, 3, 9, "\x1b[9G"},
        {3, 0, 4, 1, "\n\r"},     {3, 50, 3, 48, "\x1b[2D"}, {3, 50, 3, 40, "\x1b[40G"},
        {10, 5, 2, 5, "\x1b[8A"}, {10, 5, 12, 5, "\x1b[2B"}, {20, 1, 3, 70, "\x1b[3;70H"},
    };
    for (const MoveCase& test : cases) {
        EXPECT_EQ(CursorMove(test.fromRow, test.fromColumn, test.toRow, test.toColumn), test.bytes)
            << test.fromRow << "," << test.fromColumn << " -> " << test.toRow << ","
            << test.toColumn;
    }
}

TEST(RendererTest, RowsLeftOnTheNormalScreenKeepTheirColours) {
    ScreenImage image = BlankImage();
    Put(image, 1, 1, "AB");
    Put(image, 2, 79, "C", 0x4F);  // bright white on red
    // Each row opens with a complete colour because the one before ended in a reset. In row 2 the
    // C at column 79 changes both colours, and the blank at column 80 changes both back.
    const std::string expected = "\x1b[0;37;40mAB" + std::string(78, ' ') + "\x1b[0m\r\n" +
                                 "\x1b[0;37;40m" + std::string(78, ' ') + "\x1b[97;41mC" +
                                 "\x1b[37;40m \x1b[0m\r\n";
    EXPECT_EQ(RenderRowsInline(image, 2), expected);
    // No rows means no bytes at all, not even a colour reset.
    EXPECT_EQ(RenderRowsInline(image, 0), "");
}

TEST(RendererTest, RowsToKeepEndAboveTheCursorAtColumnOne) {
    ScreenImage image = BlankImage();
    image.cursorRow = 17;
    image.cursorColumn = 1;
    EXPECT_EQ(RowsToKeep(image), 16);
    image.cursorColumn = 9;
    EXPECT_EQ(RowsToKeep(image), 17);
    image.cursorRow = 1;
    image.cursorColumn = 1;
    // Nothing lies above or left of the cursor, so the count is zero, which RenderRowsInline
    // accepts.
    EXPECT_EQ(RowsToKeep(image), 0);
}

}  // namespace
}  // namespace loopcalc
