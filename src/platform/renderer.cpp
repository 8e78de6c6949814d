/*
 * Turns successive screen images into the terminal bytes that lead from one to the next. Renderer
 * walks the cells row by row; for each cell to be written, MoveTo places the cursor, SetAttribute
 * sets the colour and AppendCell adds the glyph, while the free functions build the escape
 * sequences. The pen fields record where the terminal stands after the bytes made so far, so the
 * returned strings must reach it whole and in order, or Invalidate must be called.
 * RenderRowsInline shares the colour and glyph helpers but no Renderer state.
 */
#include "platform/renderer.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"

namespace loopcalc {

namespace {

constexpr std::string_view kCsi = "\x1b[";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kUnderlineCursor = "\x1b[4 q";  // DECSCUSR steady underline
constexpr std::string_view kBlockCursor = "\x1b[2 q";      // DECSCUSR steady block
constexpr std::string_view kLinuxUnderlineCursor = "\x1b[?2c";
constexpr std::string_view kLinuxBlockCursor = "\x1b[?6c";
constexpr std::string_view kResetColours = "\x1b[0m";
constexpr unsigned char kBlinkBit = 128;

// ANSI numbers its colours red, green, blue as bits 0, 1, 2; the PC as bits 2, 1, 0.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

int Foreground(unsigned char attribute) {
    return attribute & 15;
}
// Bit 7 is blink, not a bright background: 0x9E gives background 1 and blinks.
int Background(unsigned char attribute) {
    return (attribute >> 4) & 7;
}
bool Blinks(unsigned char attribute) {
    return (attribute & kBlinkBit) != 0;
}

// A control sequence with one number, the number left out where it is 1, the default.
std::string Sequence(int count, char final) {
    std::string text(kCsi);
    if (count != 1) {
        text += std::to_string(count);
    }
    text.push_back(final);
    return text;
}

// Trailing ones are left out as defaults, but the row stays when a column follows: (7,1) gives
// ESC[7H and (1,5) gives ESC[1;5H.
std::string AbsoluteMove(int row, int column) {
    std::string text(kCsi);
    if (row != 1 || column != 1) {
        text += std::to_string(row);
    }
    if (column != 1) {
        text += ';' + std::to_string(column);
    }
    text.push_back('H');
    return text;
}

std::string VerticalMove(int fromRow, int toRow) {
    if (toRow == fromRow) {
        return {};
    }
    if (toRow == fromRow + 1) {
        return "\n";  // output processing is off: a bare line feed, same column
    }
    return toRow > fromRow ? Sequence(toRow - fromRow, 'B') : Sequence(fromRow - toRow, 'A');
}

// The result refers to an argument that may be a temporary, so callers copy it within the same
// expression. A tie keeps the first.
const std::string& Shorter(const std::string& first, const std::string& second) {
    return second.size() < first.size() ? second : first;
}

// From column 0 only moves that ignore the start are possible: a carriage return or the absolute
// ESC[nG. Otherwise a relative move wins if shorter: 50 to 48 gives ESC[2D, but 50 to 40 keeps
// ESC[40G, since ESC[10D is just as long.
std::string HorizontalMove(int fromColumn, int toColumn) {
    if (toColumn == fromColumn) {
        return {};
    }
    if (toColumn == 1) {
        return "\r";
    }
    std::string best = Sequence(toColumn, 'G');
    if (fromColumn != 0) {
        if (toColumn > fromColumn) {
            best = Shorter(best, Sequence(toColumn - fromColumn, 'C'));
        } else if (toColumn == fromColumn - 1) {
            best = Shorter(best, "\b");
        } else {
            best = Shorter(best, Sequence(fromColumn - toColumn, 'D'));
        }
    }
    return best;
}

// The SGR sequence from one attribute to another; from -1 (colours unknown) it resets and
// sets everything, otherwise it names only what changes.
std::string ColourChange(int from, unsigned char to) {
    std::string parameters;
    auto add = [&parameters](int number) {
        if (!parameters.empty()) {
            parameters.push_back(';');
        }
        parameters += std::to_string(number);
    };
    if (from < 0) {
        // The reset also ends blinking, so after it blink is named only when it is on.
        add(0);
        if (Blinks(to)) {
            add(5);
        }
        add(ForegroundSgr(Foreground(to)));
        add(BackgroundSgr(Background(to)));
    } else {
        const auto pen = static_cast<unsigned char>(from);
        if (Blinks(to) != Blinks(pen)) {
            add(Blinks(to) ? 5 : 25);
        }
        if (Foreground(to) != Foreground(pen)) {
            add(ForegroundSgr(Foreground(to)));
        }
        if (Background(to) != Background(pen)) {
            add(BackgroundSgr(Background(to)));
        }
    }
    // The three comparisons cover all eight bits, so two different attributes yield at least one
    // parameter. SetAttribute and RenderRowsInline compare the attributes before asking for a
    // change.
    return std::string(kCsi) + parameters + 'm';
}

// Red in the PC's numbering, where ANSI has 1; it is compared with attributes before any
// translation.
constexpr int kPcRed = 4;

// How an attribute looks without colour.
struct Emphasis {
    bool bold = false;
    bool reverse = false;
    bool blink = false;
    bool operator==(const Emphasis&) const = default;
};

// The brightness bit is dropped from the foreground, so red and light red are both bold: 0x1C
// gives 12 % 8 = 4.
Emphasis EmphasisOf(unsigned char attribute) {
    return {Foreground(attribute) % 8 == kPcRed, Background(attribute) == kPcRed,
            Blinks(attribute)};
}

std::string EmphasisChange(int from, unsigned char to) {
    const Emphasis next = EmphasisOf(to);
    std::string parameters;
    auto add = [&parameters](int number) {
        if (!parameters.empty()) {
            parameters.push_back(';');
        }
        parameters += std::to_string(number);
    };
    // All off, which is also the state after a reset; from an unknown start the comparisons below
    // therefore add just what must be on.
    Emphasis pen;
    if (from < 0) {
        add(0);
    } else {
        pen = EmphasisOf(static_cast<unsigned char>(from));
        if (pen == next) {
            // Without this return the sequence would carry no parameter, and ESC[m is a reset.
            return "";
        }
    }
    if (next.bold != pen.bold) {
        add(next.bold ? 1 : 22);
    }
    if (next.reverse != pen.reverse) {
        add(next.reverse ? 7 : 27);
    }
    if (next.blink != pen.blink) {
        add(next.blink ? 5 : 25);
    }
    return std::string(kCsi) + parameters + 'm';
}

constexpr std::array<std::string_view, 14> kTerminalFamilies = {
    "xterm", "vte", "gnome", "konsole", "rxvt",   "alacritty", "foot",
    "kitty", "st",  "putty", "wezterm", "screen", "tmux",      "linux"};

// One cell can take several bytes in UTF-8, so the lengths that MoveTo compares are bytes, not
// cells.
void AppendCell(const Cell& cell, std::string& out) {
    out += Cp437Utf8(cell.character);
}

}  // namespace

// Colours 8 to 15 take the bright range: 14 gives 90 + kAnsiOfPc[6] = 93.
int ForegroundSgr(int pcColour) {
    const int base = pcColour >= 8 ? 90 : 30;
    return base + kAnsiOfPc[static_cast<std::size_t>(pcColour % 8)];
}

int BackgroundSgr(int pcColour) {
    return 40 + kAnsiOfPc[static_cast<std::size_t>(pcColour % 8)];
}

std::optional<TerminalKind> TerminalKindOf(std::string_view termName) {
    // With no separator the whole name is the family; a name that begins with one has an empty
    // family, which the list does not hold.
    const std::string_view family = termName.substr(0, termName.find_first_of("-."));
    if (std::find(kTerminalFamilies.begin(), kTerminalFamilies.end(), family) ==
        kTerminalFamilies.end()) {
        return std::nullopt;
    }
    return family == "linux" ? TerminalKind::kLinuxConsole : TerminalKind::kXterm;
}

ColourMode ColourModeOf(const char* noColour) {
    return noColour != nullptr && *noColour != '\0' ? ColourMode::kNoColour : ColourMode::kColour;
}

std::string AttributeChange(int from, unsigned char to, ColourMode mode) {
    if (mode == ColourMode::kNoColour) {
        return EmphasisChange(from, to);
    }
    return ColourChange(from, to);
}

// The vertical part keeps the column, so the two parts can be joined. From (20,1) to (3,70) they
// take ten bytes, ESC[17A and ESC[70G, against seven for ESC[3;70H.
std::string CursorMove(int fromRow, int fromColumn, int toRow, int toColumn) {
    const std::string absolute = AbsoluteMove(toRow, toColumn);
    if (fromRow == 0) {
        return absolute;
    }
    return Shorter(absolute, VerticalMove(fromRow, toRow) + HorizontalMove(fromColumn, toColumn));
}

std::string Renderer::Render(const ScreenImage& next) {
    std::string out;
    const bool everyCell = !shown_.has_value();
    if (next.cursorShape == CursorShape::kHidden) {
        // Hidden before the cells change, so that it is not seen jumping over them.
        SetCursorShape(CursorShape::kHidden, out);
    }
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = next.At(row, column);
            if (!everyCell && shown_->At(row, column) == cell) {
                continue;
            }
            // Moving before the colour is set lets a short gap be rewritten in the colour the pen
            // still has.
            MoveTo(row, column, next, out);
            SetAttribute(cell.attribute, out);
            AppendCell(cell, out);
            // Only the column is lost after the last cell; the row stays known, so the next row
            // can be reached by a line feed and a carriage return.
            penColumn_ = column == kScreenColumns ? 0 : column + 1;
        }
    }
    // Replaced only after the loop, which compares against the old image. In the MoveTo below each
    // gap cell thus counts as already shown, and only its colour can rule out rewriting.
    shown_ = next;
    if (next.cursorShape != CursorShape::kHidden) {
        // Placed before it is shown, so that the cursor appears at its destination and not behind
        // the last cell written.
        MoveTo(next.cursorRow, next.cursorColumn, next, out);
        SetCursorShape(next.cursorShape, out);
    }
    return out;
}

// All of these go together: row 0 forces an absolute move, attribute -1 a full colour sequence,
// and the empty shape makes the next shape be written even if it equals the old one.
void Renderer::Invalidate() {
    shown_.reset();
    penRow_ = 0;
    penColumn_ = 0;
    penAttribute_ = -1;
    cursorShape_.reset();
}

void Renderer::MoveTo(int row, int column, const ScreenImage& next, std::string& out) {
    if (row == penRow_ && column == penColumn_) {
        return;
    }
    const std::string move = CursorMove(penRow_, penColumn_, row, column);
    // Rewriting cells only moves the pen along its own row.
    const std::optional<std::string> rewrite =
        row == penRow_ ? Rewrite(column, next) : std::nullopt;
    // For blanks, a gap of three costs three bytes against four for ESC[3C and is rewritten; at
    // four the lengths tie and the move is taken.
    out += (rewrite && rewrite->size() < move.size()) ? *rewrite : move;
    penRow_ = row;
    penColumn_ = column;
}

// Writing only advances the pen, so this serves moves to the right from a known column. It stops
// before `column`, so a target up to 80 never makes it write the last column and risk a wrap.
std::optional<std::string> Renderer::Rewrite(int column, const ScreenImage& next) const {
    if (!shown_ || penColumn_ == 0 || column <= penColumn_) {
        return std::nullopt;
    }
    std::string cells;
    for (int between = penColumn_; between < column; ++between) {
        const Cell& cell = next.At(penRow_, between);
        // Only cells the terminal already shows, and in the colours already set.
        if (!(shown_->At(penRow_, between) == cell) || cell.attribute != penAttribute_) {
            return std::nullopt;
        }
        AppendCell(cell, cells);
    }
    return cells;
}

void Renderer::SetAttribute(unsigned char attribute, std::string& out) {
    if (attribute != penAttribute_) {
        out += AttributeChange(penAttribute_, attribute, colours_);
        // Without colour the change may be empty, yet the pen takes the new attribute, because
        // later comparisons use whole attributes.
        penAttribute_ = attribute;
    }
}

void Renderer::SetCursorShape(CursorShape shape, std::string& out) {
    if (cursorShape_ == shape) {
        return;
    }
    if (shape == CursorShape::kHidden) {
        out += kHideCursor;
    } else {
        const bool onLinuxConsole = kind_ == TerminalKind::kLinuxConsole;
        if (shape == CursorShape::kUnderline) {
            out += onLinuxConsole ? kLinuxUnderlineCursor : kUnderlineCursor;
        } else {
            out += onLinuxConsole ? kLinuxBlockCursor : kBlockCursor;
        }
        // Showing is needed only from the hidden or unknown state; between underline and block the
        // shape sequence is enough.
        if (cursorShape_ != CursorShape::kUnderline && cursorShape_ != CursorShape::kBlock) {
            out += kShowCursor;
        }
    }
    cursorShape_ = shape;
}

// Uses no cursor addressing, so it works from whatever row the terminal is on. Every cell of a row
// is written, trailing blanks included; `rowCount` is not clamped, and zero gives an empty string.
std::string RenderRowsInline(const ScreenImage& image, int rowCount, ColourMode colours) {
    std::string out;
    for (int row = 1; row <= rowCount; ++row) {
        // The normal screen's colours are not ours: each row starts from a complete colour.
        int attribute = -1;
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = image.At(row, column);
            if (cell.attribute != attribute) {
                out += AttributeChange(attribute, cell.attribute, colours);
                attribute = cell.attribute;
            }
            AppendCell(cell, out);
        }
        // Reset before the line end, so that a scroll of the normal screen fills the new
        // row with the terminal's own colours.
        out += kResetColours;
        out += "\r\n";
    }
    return out;
}

int RowsToKeep(const ScreenImage& image) {
    return image.cursorColumn == 1 ? image.cursorRow - 1 : image.cursorRow;
}

}  // namespace loopcalc
