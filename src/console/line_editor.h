// Editing one typed line on the screen: what each key does to the line, the echo of the line
// through the console's character output, and the loop that joins them until Enter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace loopcalc {

inline constexpr std::size_t kMaxInputLength = 255;

struct InputLine {
    std::string text;              // 0 to kMaxInputLength characters
    std::size_t editPosition = 0;  // 0 to the length of the text
    bool insertMode = false;
};

enum class KeyEffect {
    kNone,    // the line may have changed; nothing else to do
    kBeep,    // the key (or part of what it typed) was refused
    kAccept,  // Enter: the line is complete
    kBreak,   // Ctrl+C or Ctrl+Break: the edit position has gone to the end
};

// Applies one key in the PC's form (see key_codes.h) to the line.
KeyEffect ApplyKey(InputLine& line, std::string_view key);

// Keeps the screen showing a line that is being edited. The line starts where the cursor
// stood when the echo was made; a pending cursor (column 81) starts it on the next row.
class LineEcho {
  public:
    explicit LineEcho(Console& console);

    // Redraws the line from its first changed character on, and blanks what a shorter text
    // no longer covers.
    void Show(std::string_view text);
    // Puts the console cursor at a position of the shown text. The end of a text that fills
    // its last row up to column 80 leaves the cursor pending there, as typing would have.
    void PlaceCursor(std::size_t editPosition);

  private:
    static constexpr int kGone = 0;  // the row of a stretch that has scrolled off the viewport

    struct Place {
        std::size_t stretch;  // which 80-column row of the line
        int column;
    };
    Place Locate(std::size_t position) const;
    void Put(std::size_t position, unsigned char character);
    void PendAfterStretch(std::size_t stretch);
    void NoteScrollIfLineEndScrolls();

    Console& console_;
    int startOffset_;               // column of the line's first character, less 1 (0 to 80)
    std::vector<int> stretchRows_;  // screen row of each stretch, kGone once scrolled away
    std::string shown_;
};

// Edits one line from the cursor until Enter and returns it; the cursor is then behind the
// text and hidden. Ctrl+C or Ctrl+Break writes "*Break*" and throws ProgramTermination.
std::string EditLine(Console& console);

}  // namespace loopcalc
