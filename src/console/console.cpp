/*
 * Turns print, cursor and colour operations into changes of an in-memory screen image, which
 * reaches the display only through Flush. Text goes down from PrintLine and PrintItem through
 * WriteText to WriteCharacter, which stores one cell and leaves a full row's wrap until the next
 * character. Line ends go through EndLine, which moves down or scrolls the viewport. Key reads and
 * beeps flush first, so the user sees the current screen before the program waits. Arguments are
 * checked before any state changes, so a refused call leaves the console as it was.
 */
#include "console/console.h"

#include "console/run_time_error.h"

namespace loopcalc {

namespace {
// One past the last column: the cursor rests here after column 80 is written. Because the wrap is
// put off, a full row followed by a line end advances one row, not two.
constexpr int kPendingColumn = kScreenColumns + 1;
}

// Both are kept as references, so they must outlive the console.
Console::Console(Display& display, KeySource& keys) : display_(display), keys_(keys) {}

void Console::SetScreenSize(int columns, int rows) {
    // The screen always has the one size the program needs; any other is refused.
    if (columns != kScreenColumns || rows != kScreenRows) {
        RaiseRunTimeError(error::kIllegalFunctionCall);
    }
}

void Console::SetViewport(int top, int bottom) {
    if (top < 1 || top > bottom || bottom > kScreenRows) {
        RaiseRunTimeError(error::kIllegalFunctionCall);
    }
    viewTop_ = top;
    viewBottom_ = bottom;
    // The old cursor row may lie outside the new viewport, so the cursor goes to its top left. The
    // cells stay as they were.
    cursorRow_ = top;
    cursorColumn_ = 1;
}

// Rows outside the viewport keep their text. The blanks take the current attribute, so a new
// background must be set before clearing.
void Console::ClearScreen() {
    for (int row = viewTop_; row <= viewBottom_; ++row) {
        BlankRow(row);
    }
    cursorRow_ = viewTop_;
    cursorColumn_ = 1;
}

void Console::MoveCursor(int row, int column) {
    // The last screen row is reachable even below the viewport: with a viewport of 1 to 10, row 25
    // is accepted but 11 to 24 are refused.
    const bool rowAllowed = (row >= viewTop_ && row <= viewBottom_) || row == kScreenRows;
    if (!rowAllowed || column < 1 || column > kScreenColumns) {
        RaiseRunTimeError(error::kIllegalFunctionCall);
    }
    cursorRow_ = row;
    cursorColumn_ = column;
}

void Console::SetColours(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
        RaiseRunTimeError(error::kIllegalFunctionCall);
    }
    // Foreground 16 to 31 is the same colour blinking; only background modulo 8 counts.
    const int blink = foreground >= 16 ? 128 : 0;
    // For example, foreground 30 on background 9 gives 1 x 16 + 14 + 128 = 158. Cells already
    // written keep their old attribute.
    attribute_ = static_cast<unsigned char>((background % 8) * 16 + foreground % 16 + blink);
}

int Console::CursorRow() const {
    if (cursorColumn_ != kPendingColumn) {
        return cursorRow_;
    }
    // Where EndLine would scroll instead of moving down, the row itself is reported.
    const bool atBottom = cursorRow_ == viewBottom_ || cursorRow_ == kScreenRows;
    return atBottom ? cursorRow_ : cursorRow_ + 1;
}

void Console::Beep() {
    Flush();
    display_.Beep();
}

std::string Console::KeyIfAny() {
    Flush();
    return keys_.TakeKeyIfAny();
}

std::string Console::WaitKey() {
    Flush();
    for (;;) {
        std::string key = keys_.WaitForKey();
        // Passes over empty results and keys starting with character 0, which carry a scan code
        // instead of a character.
        if (!key.empty() && key[0] != '\0') {
            return key;
        }
    }
}

std::string Console::WaitAnyKey() {
    Flush();
    return keys_.WaitForKey();
}

void Console::DiscardWaitingKeys() {
    keys_.DiscardWaitingKeys();
}

void Console::PrintItem(std::string_view text) {
    const int roomLeft = kPendingColumn - cursorColumn_;
    // At column 70 there is room for 81 - 70 = 11 characters, so 11 stay and 12 move to the next
    // row. In column 1 a move would gain nothing, so longer text starts there and wraps in
    // WriteCharacter.
    if (!text.empty() && cursorColumn_ != 1 && static_cast<int>(text.size()) > roomLeft) {
        EndLine();
    }
    WriteText(text);
}

void Console::PrintLine(std::string_view text) {
    PrintItem(text);
    EndLine();
}

void Console::WriteText(std::string_view text) {
    for (char character : text) {
        WriteCharacter(static_cast<unsigned char>(character));
    }
}

void Console::WriteCharacter(unsigned char character) {
    if (cursorColumn_ == kPendingColumn) {
        EndLine();
    }
    image_.At(cursorRow_, cursorColumn_) = Cell{character, attribute_};
    ++cursorColumn_;
}

void Console::EndLine() {
    cursorColumn_ = 1;
    if (cursorRow_ == viewBottom_ || cursorRow_ == kScreenRows) {
        ScrollViewportUp();
    } else {
        ++cursorRow_;
    }
}

void Console::SetCursorShape(CursorShape shape) {
    image_.cursorShape = shape;
}

void Console::Flush() {
    image_.cursorRow = cursorRow_;
    // The pending column has no cell, so the display gets column 80.
    image_.cursorColumn = cursorColumn_ == kPendingColumn ? kScreenColumns : cursorColumn_;
    display_.Show(image_);
}

void Console::ScrollViewportUp() {
    // Goes from the top down, so each row is copied before it is overwritten. In a one-row
    // viewport nothing is copied and the row is just blanked.
    for (int row = viewTop_; row < viewBottom_; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            image_.At(row, column) = image_.At(row + 1, column);
        }
    }
    BlankRow(viewBottom_);
    // Also brings a cursor on row 25 back into a viewport that ends above it.
    cursorRow_ = viewBottom_;
}

void Console::BlankRow(int row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
        image_.At(row, column) = Cell{' ', attribute_};
    }
}

}  // namespace loopcalc
