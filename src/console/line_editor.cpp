/*
 * Turns keys into edits of one line and mirrors the result on the console. A key is first mapped
 * to a command, which changes only the line's text, edit position and insert mode, so the editing
 * rules work without a screen. The echo then compares the new text with what it last showed,
 * rewrites the difference and places the cursor. It records the screen row of each 80-column piece
 * of the line and shifts these rows when a wrap scrolls. The text must be shown before the cursor
 * is placed, because placement relies on the shown text and its recorded rows.
 */
#include "console/line_editor.h"

#include <algorithm>

#include "console/key_codes.h"
#include "console/program_exit.h"

namespace loopcalc {

namespace {

// What a key asks for; the Ctrl+letter keys and the extended keys share these.
enum class Command {
    kType,
    kAccept,
    kBackspace,
    kDelete,
    kLeft,
    kRight,
    kHome,
    kEnd,
    kWordLeft,
    kWordRight,
    kEraseToEnd,
    kEraseLine,
    kToggleInsert,
    kTab,
    kBreak,
    kBeep,
    kIgnore,
};

constexpr unsigned char kDeleteCharacter = 127;
constexpr int kBreakExitStatus = 130;  // the shell's status for an interrupted program

// Gives the control character of an upper-case letter: 'A' becomes 1, 'J' 10 and 'Z' 26. It is
// constexpr so that its results can serve as case labels.
constexpr unsigned char Ctrl(char letter) {
    return static_cast<unsigned char>(letter - 'A' + 1);
}

// Bytes from 128 up fall to the default and are typed, because the comparison with ' ' is made on
// unsigned values.
Command CommandOfCharacter(unsigned char character) {
    switch (character) {
        case key::kCtrlC:
            return Command::kBreak;
        case Ctrl('B'):
            return Command::kWordLeft;
        case Ctrl('E'):
            return Command::kEraseToEnd;
        case Ctrl('F'):
            return Command::kWordRight;
        case key::kBackspace:
            return Command::kBackspace;
        case key::kTab:
            return Command::kTab;
        case Ctrl('J'):
            return Command::kIgnore;
        case Ctrl('K'):
            return Command::kHome;
        case key::kEnter:
            return Command::kAccept;
        case Ctrl('N'):
            return Command::kEnd;
        case Ctrl('R'):
            return Command::kToggleInsert;
        case Ctrl('U'):
        case key::kEscape:
            return Command::kEraseLine;
        default:
            // Other control characters never enter the line, so none can reach the screen
            // or the printer through a typed value.
            return (character < ' ' || character == kDeleteCharacter) ? Command::kBeep
                                                                      : Command::kType;
    }
}

// Four cursor keys without an editing function beep, as Alt+letter does, while unlisted keys stay
// silent.
Command CommandOfScanCode(unsigned char scanCode) {
    switch (scanCode) {
        case scan::kCtrlBreak:
            return Command::kBreak;
        case scan::kLeft:
            return Command::kLeft;
        case scan::kRight:
            return Command::kRight;
        case scan::kHome:
            return Command::kHome;
        case scan::kEnd:
            return Command::kEnd;
        case scan::kCtrlLeft:
            return Command::kWordLeft;
        case scan::kCtrlRight:
            return Command::kWordRight;
        case scan::kCtrlEnd:
            return Command::kEraseToEnd;
        case scan::kInsert:
            return Command::kToggleInsert;
        case scan::kDelete:
            return Command::kDelete;
        case scan::kUp:
        case scan::kDown:
        case scan::kCtrlHome:
        case scan::kCtrlPageDown:
            return Command::kBeep;
        default:
            // Function keys and the other keys without a character do nothing.
            return IsAltLetterScanCode(scanCode) ? Command::kBeep : Command::kIgnore;
    }
}

// A first byte other than 0 is the character itself; a first byte of 0 announces a scan code in
// the second. An empty key, or a 0 with nothing after it, is ignored, so no byte outside the key
// is read.
Command CommandOfKey(std::string_view key) {
    if (key.empty()) {
        return Command::kIgnore;
    }
    const auto first = static_cast<unsigned char>(key[0]);
    if (first != 0) {
        return CommandOfCharacter(first);
    }
    return key.size() < 2 ? Command::kIgnore
                          : CommandOfScanCode(static_cast<unsigned char>(key[1]));
}

// Commands that move the position or erase by range end insert mode; typing, Tab, Backspace and
// Delete keep it.
bool SwitchesInsertOff(Command command) {
    switch (command) {
        case Command::kLeft:
        case Command::kRight:
        case Command::kHome:
        case Command::kEnd:
        case Command::kWordLeft:
        case Command::kWordRight:
        case Command::kEraseToEnd:
        case Command::kEraseLine:
            return true;
        default:
            return false;
    }
}

// Tests ASCII ranges directly, so the result does not depend on the locale and bytes above 127
// separate words.
bool IsWordCharacter(char character) {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           (character >= '0' && character <= '9');
}

// Types one character at the edit position; false when the line has no room for it.
bool TypeCharacter(InputLine& line, char character) {
    // Overwriting needs no free room, so a full line of 255 characters can still be changed in
    // place. At the end of the text there is nothing to overwrite, and both modes add a character.
    if (!line.insertMode && line.editPosition < line.text.size()) {
        line.text[line.editPosition] = character;
    } else {
        if (line.text.size() >= kMaxInputLength) {
            return false;
        }
        line.text.insert(line.editPosition, 1, character);
    }
    ++line.editPosition;
    return true;
}

KeyEffect TypeOrBeep(InputLine& line, char character) {
    return TypeCharacter(line, character) ? KeyEffect::kNone : KeyEffect::kBeep;
}

// Fills up to the next multiple of 8, counted from the start of the line and not from the screen's
// left edge: position 2 takes 6 spaces, position 8 takes 8. When the line fills midway, the spaces
// already typed stay and the key beeps.
KeyEffect TypeTab(InputLine& line) {
    const std::size_t spaces = 8 - line.editPosition % 8;
    for (std::size_t typed = 0; typed < spaces; ++typed) {
        if (!TypeCharacter(line, ' ')) {
            return KeyEffect::kBeep;
        }
    }
    return KeyEffect::kNone;
}

// At position 0 there is nothing to the left, so the character at the position goes instead. On an
// empty line the second test prevents an erase.
void Backspace(InputLine& line) {
    if (line.editPosition > 0) {
        --line.editPosition;
    }
    if (line.editPosition < line.text.size()) {
        line.text.erase(line.editPosition, 1);
    }
}

// Skips separators first, then the word before them, so a start inside a word stops at that word's
// own beginning. In "one, two3 four" position 14 leads to 10 and then to 5.
std::size_t StartOfPreviousWord(const std::string& text, std::size_t position) {
    while (position > 0 && !IsWordCharacter(text[position - 1])) {
        --position;
    }
    while (position > 0 && IsWordCharacter(text[position - 1])) {
        --position;
    }
    return position;
}

// Leaves the current word, then the separators behind it. Without a further word it stops at the
// end of the text.
std::size_t StartOfNextWord(const std::string& text, std::size_t position) {
    while (position < text.size() && IsWordCharacter(text[position])) {
        ++position;
    }
    while (position < text.size() && !IsWordCharacter(text[position])) {
        ++position;
    }
    return position;
}

}  // namespace

KeyEffect ApplyKey(InputLine& line, std::string_view key) {
    const Command command = CommandOfKey(key);
    // Insert mode ends before the command runs, even when the command then moves or erases
    // nothing.
    if (SwitchesInsertOff(command)) {
        line.insertMode = false;
    }
    switch (command) {
        case Command::kType:
            return TypeOrBeep(line, key[0]);
        case Command::kAccept:
            return KeyEffect::kAccept;
        case Command::kBackspace:
            Backspace(line);
            break;
        case Command::kDelete:
            if (line.editPosition < line.text.size()) {
                line.text.erase(line.editPosition, 1);
            }
            break;
        case Command::kLeft:
            line.editPosition -= line.editPosition > 0 ? 1 : 0;
            break;
        case Command::kRight:
            // At the end, Right types a space to make room for the move, so it beeps when the line
            // is full.
            if (line.editPosition == line.text.size()) {
                return TypeOrBeep(line, ' ');
            }
            ++line.editPosition;
            break;
        case Command::kHome:
            line.editPosition = 0;
            break;
        case Command::kEnd:
            line.editPosition = line.text.size();
            break;
        case Command::kWordLeft:
            line.editPosition = StartOfPreviousWord(line.text, line.editPosition);
            break;
        case Command::kWordRight:
            line.editPosition = StartOfNextWord(line.text, line.editPosition);
            break;
        case Command::kEraseToEnd:
            line.text.erase(line.editPosition);
            break;
        case Command::kEraseLine:
            line.text.clear();
            line.editPosition = 0;
            break;
        case Command::kToggleInsert:
            line.insertMode = !line.insertMode;
            break;
        case Command::kTab:
            return TypeTab(line);
        case Command::kBreak:
            // The caller writes its break message at the edit position, which must therefore lie
            // behind the text.
            line.editPosition = line.text.size();
            return KeyEffect::kBreak;
        case Command::kBeep:
            return KeyEffect::kBeep;
        case Command::kIgnore:
            break;
    }
    return KeyEffect::kNone;
}

// The first stretch is the row the cursor stands on. A pending cursor in column 81 gives an offset
// of 80, which puts the first character into stretch 1, a row not yet recorded.
LineEcho::LineEcho(Console& console)
    : console_(console),
      startOffset_(console.cursorColumn() - 1),
      stretchRows_{console.cursorRow()} {}

// From start column 75 the offset is 74: position 5 falls on column 80 of stretch 0, position 6 on
// column 1 of stretch 1.
LineEcho::Place LineEcho::Locate(std::size_t position) const {
    const std::size_t offset = static_cast<std::size_t>(startOffset_) + position;
    return {offset / kScreenColumns, static_cast<int>(offset % kScreenColumns) + 1};
}

// Positions are written in ascending order, because a new stretch can only be added directly after
// the last recorded one. Going from "hello" to "llo" rewrites everything from position 0 and
// blanks positions 3 and 4.
void LineEcho::Show(std::string_view text) {
    const auto firstChange = static_cast<std::size_t>(
        std::mismatch(text.begin(), text.end(), shown_.begin(), shown_.end()).first - text.begin());
    const std::size_t end = std::max(text.size(), shown_.size());
    for (std::size_t position = firstChange; position < end; ++position) {
        Put(position, position < text.size() ? static_cast<unsigned char>(text[position]) : ' ');
    }
    shown_ = text;
}

void LineEcho::PlaceCursor(std::size_t editPosition) {
    const Place place = Locate(editPosition);
    // Here the text ends exactly in column 80, and the stretch after it may have no recorded row
    // yet. Returning early keeps the lookup below within the vector.
    if (editPosition == shown_.size() && place.column == 1 && place.stretch > 0) {
        PendAfterStretch(place.stretch - 1);
        return;
    }
    const int row = stretchRows_[place.stretch];
    // A stretch scrolled off a viewport smaller than the line cannot show the cursor.
    console_.MoveCursor(row == kGone ? console_.viewTop() : row, place.column);
}

// A stretch with a recorded row is written in place; a stretch that is gone is skipped, though its
// text stays part of the line.
void LineEcho::Put(std::size_t position, unsigned char character) {
    const Place place = Locate(position);
    if (place.stretch < stretchRows_.size()) {
        const int row = stretchRows_[place.stretch];
        if (row != kGone) {
            console_.MoveCursor(row, place.column);
            console_.WriteCharacter(character);
        }
        return;
    }
    // The line grows onto a new row: the character output wraps (and scrolls) as it would
    // for any text written past column 80.
    PendAfterStretch(place.stretch - 1);
    // Must come before the write, while the cursor row still tells whether the wrap will scroll.
    NoteScrollIfLineEndScrolls();
    console_.WriteCharacter(character);
    // Read after the write, when the cursor stands on the row that the wrap reached.
    stretchRows_.push_back(console_.cursorRow());
}

void LineEcho::PendAfterStretch(std::size_t stretch) {
    const int row = stretchRows_[stretch];
    if (row == kGone) {
        console_.MoveCursor(console_.viewTop(), kScreenColumns);
        return;
    }
    // Typing into column 80 has already left the cursor pending, so nothing needs rewriting.
    if (console_.cursorRow() == row && console_.cursorColumn() == kScreenColumns + 1) {
        return;
    }
    // The console has no way to set a pending cursor but to write column 80; writing the
    // character that stands there again leaves the screen as it was, since the line and its
    // prompt are written in the colours in force.
    console_.MoveCursor(row, kScreenColumns);
    console_.WriteCharacter(console_.image().At(row, kScreenColumns).character);
}

// A wrap from the viewport's bottom row or the screen's last row moves the rows inside the
// viewport up by one. With a viewport of 1 to 25, a stretch on row 25 is then on 24, and one on
// row 1 is gone.
void LineEcho::NoteScrollIfLineEndScrolls() {
    const int row = console_.cursorRow();
    if (row != console_.viewBottom() && row != kScreenRows) {
        return;
    }
    for (int& stretchRow : stretchRows_) {
        if (stretchRow >= console_.viewTop() && stretchRow <= console_.viewBottom()) {
            stretchRow = stretchRow == console_.viewTop() ? kGone : stretchRow - 1;
        }
    }
}

// Each pass sets the cursor shape before waiting, so that the wait shows the current mode, then
// applies one key and updates the echo. Even a refused key is echoed, since a Tab that beeps may
// have typed some spaces.
std::string EditLine(Console& console) {
    InputLine line;
    LineEcho echo(console);
    for (;;) {
        console.SetCursorShape(line.insertMode ? CursorShape::kBlock : CursorShape::kUnderline);
        const KeyEffect effect = ApplyKey(line, console.WaitAnyKey());
        echo.Show(line.text);
        // Enter takes the whole line: the cursor goes behind it, so that a line end leaves
        // the row below the line's last row.
        echo.PlaceCursor(effect == KeyEffect::kAccept ? line.text.size() : line.editPosition);
        switch (effect) {
            case KeyEffect::kNone:
                break;
            case KeyEffect::kBeep:
                console.Beep();
                break;
            case KeyEffect::kAccept:
                console.SetCursorShape(CursorShape::kHidden);
                return line.text;
            case KeyEffect::kBreak:
                // Keys typed ahead are dropped before the program ends.
                console.DiscardWaitingKeys();
                console.WriteText("*Break*");
                console.SetCursorShape(CursorShape::kHidden);
                throw ProgramTermination{kBreakExitStatus};
        }
    }
}

}  // namespace loopcalc
