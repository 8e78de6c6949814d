// The 80x25 colour text screen and the keyboard, as a pure model: cells, cursor, viewport
// and colours live here; a Display renders them and a KeySource supplies keys.
#pragma once

#include <string>
#include <string_view>

#include "console/screen_image.h"

namespace loopcalc {

class Console {
  public:
    Console(Display& display, KeySource& keys);

    // Operations of the screen; arguments out of range raise run-time error 5.
    void SetScreenSize(int columns, int rows);
    void SetViewport(int top, int bottom);
    void ClearScreen();
    void MoveCursor(int row, int column);
    void SetColours(int foreground, int background);
    int CursorRow() const;
    void Beep();

    // A waiting key in the PC's form, or the empty text at once.
    std::string KeyIfAny();
    // Waits for a key with a character code; keys without one are passed over.
    std::string WaitKey();
    // Waits for any key at all: what "call KeyIfAny until it gives a key" amounts to,
    // without spinning.
    std::string WaitAnyKey();
    void DiscardWaitingKeys();

    // A text item of a print statement: the fit check, then its characters; the cursor
    // stays behind it (a `;`).
    void PrintItem(std::string_view text);
    // A text item followed by an end of line.
    void PrintLine(std::string_view text);
    // Plain text output: the characters without any fit check.
    void WriteText(std::string_view text);
    void WriteCharacter(unsigned char character);
    void EndLine();

    void SetCursorShape(CursorShape shape);
    // Hands the current image to the display; done before every wait, beep and end.
    void Flush();

    int cursorColumn() const { return cursorColumn_; }  // 81 when pending
    int cursorRow() const { return cursorRow_; }
    int viewTop() const { return viewTop_; }
    int viewBottom() const { return viewBottom_; }
    unsigned char attribute() const { return attribute_; }
    const ScreenImage& image() const { return image_; }

  private:
    void ScrollViewportUp();
    void BlankRow(int row);

    Display& display_;
    KeySource& keys_;
    ScreenImage image_;
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    int viewTop_ = 1;
    int viewBottom_ = 24;
    unsigned char attribute_ = 7;
};

}  // namespace loopcalc
