// The Linux terminal as the PC's screen and keyboard: raw mode on standard input, the
// alternate screen, the 80x25 cells at the top left drawn by difference, and the keys
// decoded into the PC's form. The terminal is given back as it was on every way out, with
// the last screen left standing in the normal screen above the shell's prompt.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "console/screen_image.h"
#include "platform/key_decoder.h"
#include "platform/renderer.h"

namespace loopcalc {

// The exit status when the terminal goes away (hang-up, end of input, a read or write
// error): the shell's status for a hang-up, 128 + SIGHUP.
inline constexpr int kTerminalGoneExitStatus = 129;

// How long the bytes of one key may take to arrive: an Esc with nothing after it within
// this time is the Esc key, not the start of a sequence.
inline constexpr std::chrono::milliseconds kEscapeTimeout{40};

// How long to wait for the terminal to grow after asking it to take 80x25.
inline constexpr std::chrono::milliseconds kResizeAnswerTimeout{250};

class Terminal final : public Display, public KeySource {
  public:
    // The terminal on standard input and output, drawn in colour unless NO_COLOR is set and
    // not empty. Null, with the reason, when either is not a terminal, when TERM names none
    // the screens can be drawn on (nothing has been written then) or when it cannot be put
    // into raw mode.
    // One terminal at a time.
    static std::unique_ptr<Terminal> Open(std::string& whyNot);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Both throw ProgramExit when the terminal has gone or a signal ends the program.
    void Show(const ScreenImage& image) override;
    void Beep() override;

    // Typed characters that code page 437 lacks are refused with a beep. Ctrl+Z stops the
    // program where a job-control shell can continue it (job_control.h) and is refused
    // with a beep elsewhere; whenever a stop ends, the terminal is raw again and the whole
    // screen drawn again before the next key is read. Both throw ProgramExit{129} when the
    // terminal has gone, ProgramExit{128 + signal} after SIGTERM, SIGHUP, SIGINT or SIGQUIT.
    std::string TakeKeyIfAny() override;
    std::string WaitForKey() override;
    void DiscardWaitingKeys() override;

    // Leaves the alternate screen, writes the rows of the last image above its cursor into
    // the normal screen and gives the terminal back as it was. Only the first call acts.
    void Close();

  private:
    Terminal(int inputDescriptor, int outputDescriptor, bool jobControl, TerminalKind kind,
             ColourMode colours);

    // Waits up to `timeout` (negative: for ever) for typed bytes or a signal; false when the
    // time ran out with nothing.
    bool AwaitInput(int timeoutMs);
    void HandleSignals();
    void ReadTyped();
    // The next decoded key, or the empty text; refusals beep, Ctrl+Z stops or beeps.
    std::string NextKey();
    void CheckSize();
    void Redraw();
    void ShowNotice();
    void Write(const std::string& bytes);
    [[noreturn]] void EndProgram(int exitStatus);

    int input_;
    int output_;
    bool jobControl_;
    bool alternateScreen_;
    ColourMode colours_;
    bool closed_ = false;
    bool tooSmall_ = false;
    int columns_ = 0;
    int rows_ = 0;
    bool hasImage_ = false;
    ScreenImage last_;
    Renderer renderer_;
    KeyDecoder decoder_;
};

}  // namespace loopcalc
