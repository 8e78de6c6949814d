// ECMA-48 (xterm) output for the PC screen: what to write so that a terminal that shows one
// screen image comes to show the next. Only the cells that changed are written, a colour
// only when it changes, and the cursor is moved the shortest way. No I/O here: the terminal
// writes the bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/screen_image.h"

namespace loopcalc {

// The SGR colour number of a PC colour (0-7 in the PC's order: black, blue, green, cyan,
// red, magenta, brown, light grey) for the foreground (30-37, bright 90-97) or background.
int ForegroundSgr(int pcColour);
int BackgroundSgr(int pcColour);

// The shortest bytes that move the cursor from one place to another. A row or column of 0
// is unknown: after a write into column 80 the terminal may wait to wrap, or may stand in
// column 81 when it is wider.
std::string CursorMove(int fromRow, int fromColumn, int toRow, int toColumn);

// The Linux console speaks the same sequences as xterm, except for the cursor's shape,
// which it sets with its own private sequence; DECSCUSR would leave a stray letter there.
enum class TerminalKind { kXterm, kLinuxConsole };

// The kind of terminal that a TERM value names; nothing for "dumb", an empty name and any
// terminal whose family (the name up to its first '-' or '.') is not one that takes these
// sequences: xterm and its kin (VTE, konsole, rxvt, alacritty, foot, kitty, st, PuTTY,
// WezTerm), tmux, screen and the Linux console.
std::optional<TerminalKind> TerminalKindOf(std::string_view termName);

// Whether the screens are drawn in their colours. Without colour (NO_COLOR set and not
// empty: no-color.org) red marks what asks for attention, as on the colour screens: a red
// background (the error lines) becomes reverse video, a red foreground (the prompts to press
// a key, the missing-data heading) bold, and every other colour the terminal's own.
enum class ColourMode { kColour, kNoColour };
ColourMode ColourModeOf(const char* noColour);

// The SGR sequence from one attribute (-1: not known) to another; empty when the two look
// the same.
std::string AttributeChange(int from, unsigned char to, ColourMode mode);

class Renderer {
  public:
    explicit Renderer(TerminalKind kind = TerminalKind::kXterm,
                      ColourMode colours = ColourMode::kColour)
        : kind_(kind), colours_(colours) {}

    // The bytes that bring the terminal to show `next`: every cell after the first call or
    // after Invalidate(), otherwise only the differences (nothing when nothing changed).
    std::string Render(const ScreenImage& next);
    // The terminal's cells, colours, cursor position and shape are no longer known (it was
    // cleared, resized or given back to the shell for a while).
    void Invalidate();

  private:
    void MoveTo(int row, int column, const ScreenImage& next, std::string& out);
    void SetAttribute(unsigned char attribute, std::string& out);
    void SetCursorShape(CursorShape shape, std::string& out);
    // The cells from the pen to `column` of the pen's row written again, when that is
    // shorter than a move.
    std::optional<std::string> Rewrite(int column, const ScreenImage& next) const;

    TerminalKind kind_;
    ColourMode colours_;
    std::optional<ScreenImage> shown_;
    int penRow_ = 0;  // 0: unknown
    int penColumn_ = 0;
    int penAttribute_ = -1;  // -1: unknown
    std::optional<CursorShape> cursorShape_;
};

// What stays on the normal screen when the program ends: rows 1 to `rowCount` of the
// image, written from the terminal's cursor in their colours, each row followed by a reset
// of the colours and a line end.
std::string RenderRowsInline(const ScreenImage& image, int rowCount,
                             ColourMode colours = ColourMode::kColour);

// How many rows of the last image to leave: those above the cursor, and the cursor's row
// too when something stands left of the cursor.
int RowsToKeep(const ScreenImage& image);

}  // namespace loopcalc
