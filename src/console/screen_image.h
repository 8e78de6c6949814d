// What the console shows: 25 rows of 80 cells, and the cursor. The console model keeps it;
// a Display (the terminal, or a test) is handed it whenever the program is about to wait.
#pragma once

#include <array>
#include <string>

namespace loopcalc {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct Cell {
    unsigned char character = ' ';
    unsigned char attribute = 7;  // background * 16 + foreground, + 128 for blink
    bool operator==(const Cell&) const = default;
};

enum class CursorShape { kHidden, kUnderline, kBlock };

struct ScreenImage {
    std::array<Cell, kScreenRows * kScreenColumns> cells{};
    int cursorRow = 1;     // 1 to 25
    int cursorColumn = 1;  // 1 to 80: where the terminal shows the cursor
    CursorShape cursorShape = CursorShape::kHidden;

    Cell& At(int row, int column) { return cells[Index(row, column)]; }
    const Cell& At(int row, int column) const { return cells[Index(row, column)]; }
    // The characters of one row, 80 of them.
    std::string RowText(int row) const;

    bool operator==(const ScreenImage&) const = default;

  private:
    static std::size_t Index(int row, int column) {
        return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
    }
};

class Display {
  public:
    virtual ~Display() = default;
    virtual void Show(const ScreenImage& image) = 0;
    virtual void Beep() = 0;
};

// Keys in the PC's form (see key_codes.h).
class KeySource {
  public:
    virtual ~KeySource() = default;
    // A waiting key, or the empty text at once when none is waiting.
    virtual std::string TakeKeyIfAny() = 0;
    // Blocks, without using the processor, until a key arrives.
    virtual std::string WaitForKey() = 0;
    virtual void DiscardWaitingKeys() = 0;
};

}  // namespace loopcalc
