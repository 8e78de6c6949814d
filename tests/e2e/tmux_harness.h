// Drives the real program in a detached tmux session of exactly 80x25, on a tmux server of
// its own, so that end-to-end tests can run side by side: keys are typed into the session,
// and the screen, the colours of its cells, the cursor and the exit status are read back.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace loopcalc::e2e {

using namespace std::chrono_literals;

// The colours of one cell as PC colours (0-15 foreground, 0-7 background); -1 where the
// cell has the terminal's default colour. Bold and reverse video are what a screen drawn
// without colour has instead.
struct CellColours {
    int foreground = -1;
    int background = -1;
    bool blink = false;
    bool bold = false;
    bool reverse = false;
    bool operator==(const CellColours&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CellColours& colours) {
    return out << colours.foreground << " on " << colours.background
               << (colours.blink ? " blinking" : "") << (colours.bold ? " bold" : "")
               << (colours.reverse ? " reverse" : "");
}

// 1-based, as the program counts rows and columns.
struct ScreenPlace {
    int row = 0;
    int column = 0;
    bool operator==(const ScreenPlace&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ScreenPlace& place) {
    return out << "row " << place.row << ", column " << place.column;
}

// Polls the condition until it holds; false when the time ran out first.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 30s);

class TmuxSession {
  public:
    // The program, with these arguments, as the session's only process.
    explicit TmuxSession(const std::vector<std::string>& arguments = {});
    // A shell command line instead, run by sh -c in the temporary directory (which holds
    // the printer file and whatever the command writes). Use Program() for the binary.
    static TmuxSession ShellCommand(const std::string& commandLine);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // The built program, and a word quoted for sh.
    static std::string Program();
    static std::string Quoted(const std::string& word);

    // Text typed literally, character by character.
    void SendText(const std::string& text);
    // Keys by their tmux names: Enter, Escape, BSpace, Tab, Left, Home, DC, IC, F1, C-c,
    // C-Left, M-a ... Each key goes on its own, and an Escape is followed by a pause longer
    // than the program's wait for a sequence, so that Escape and what follows stay apart.
    void SendKeys(const std::vector<std::string>& names);

    // Polls the screen until some row contains the text (UTF-8); false when time ran out.
    bool WaitForText(const std::string& text, std::chrono::milliseconds timeout = 30s);
    // The 25 rows as shown, UTF-8, trailing spaces dropped.
    std::vector<std::string> Screen();
    std::string Row(int row);
    CellColours Colours(int row, int column);
    // The colours of every cell, row by row (25 rows; as many cells as tmux reports).
    std::vector<std::vector<CellColours>> AllColours();
    ScreenPlace Cursor();

    // Waits for the program (or the command) to end; its exit status (128 + the signal
    // for one ended by a signal), or nothing when it was still running when time ran out.
    // The screen stays as the program left it.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout = 30s);
    // The process id of the running program, also when a shell command started it; 0 when
    // it is not running.
    int ProgramProcessId();
    void Resize(int columns, int rows);
    // The settings of the pane's terminal as `stty -a` gives them, read from outside, so
    // that they can be seen while the program runs.
    std::string TerminalSettings();

    const std::filesystem::path& TempDir() const { return tempDir_; }
    // A file path for --printer, in the temporary directory.
    std::string PrinterPath() const;
    // The whole content of a file in the temporary directory (empty when there is none).
    std::string ReadFile(const std::string& name) const;

    // Runs tmux on this session's server; its standard output.
    std::string Tmux(const std::vector<std::string>& arguments);

  private:
    struct FromCommandLine {};
    TmuxSession(const std::string& commandLine, FromCommandLine);
    // Every row of the screen with its cells' colours.
    struct Capture;
    Capture CaptureScreen();

    std::string socket_;
    std::filesystem::path tempDir_;
};

// The tube selection pages, answered with tube 10 and allowance 8, up to the main menu.
void AnswerTubeSelection(TmuxSession& session);

// Menu option 1 with the requirements of the worked example, back to the main menu.
void EnterRequirements(TmuxSession& session);

}  // namespace loopcalc::e2e
