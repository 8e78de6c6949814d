// The program on a real terminal: what it does when it has none, how it redraws after a
// resize, and that it gives the terminal back in cooked mode however it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tmux_harness.h"

namespace loopcalc::e2e {
namespace {

// Waits until the program has drawn its first screen and stopped changing it, which is
// when it waits for a key.
bool WaitForSettledScreen(TmuxSession& session, std::chrono::milliseconds timeout = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> previous;
    int sameCount = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<std::string> screen = session.Screen();
        bool blank = true;
        for (const std::string& row : screen) {
            blank = blank && row.empty();
        }
        sameCount = (!blank && screen == previous) ? sameCount + 1 : 0;
        if (sameCount >= 5) {
            return true;
        }
        previous = std::move(screen);
        std::this_thread::sleep_for(40ms);
    }
    return false;
}

// Waits until the screen shows these rows (tmux may hold a resize back for a while before
// the program hears of it).
bool WaitForRows(TmuxSession& session, const std::vector<std::string>& rows,
                 std::chrono::milliseconds timeout = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (session.Screen() != rows) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(40ms);
    }
    return true;
}

// The first cell whose colours differ, as "row,column", or empty when all agree.
std::string FirstColourDifference(const std::vector<std::vector<CellColours>>& expected,
                                  const std::vector<std::vector<CellColours>>& actual) {
    for (std::size_t row = 0; row < expected.size() && row < actual.size(); ++row) {
        if (expected[row].size() != actual[row].size()) {
            return std::to_string(row + 1) + ": row length";
        }
        for (std::size_t column = 0; column < expected[row].size(); ++column) {
            if (!(expected[row][column] == actual[row][column])) {
                return std::to_string(row + 1) + "," + std::to_string(column + 1);
            }
        }
    }
    return expected.size() == actual.size() ? "" : "row count";
}

bool WaitForFile(const TmuxSession& session, const std::string& name,
                 std::chrono::milliseconds timeout = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (session.ReadFile(name).empty()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(40ms);
    }
    return true;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) {
        while (!word.empty() && word.back() == ';') {
            word.pop_back();
        }
        words.push_back(word);
    }
    return words;
}

bool HasWord(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

const std::string kDiameterPrompt = "             ENTER YOUR CHOSEN COPPER TUBE DIAMETER IN mm: ";

// Raw as the program sets it: no line editing, no echo, no signals from the keyboard.
bool InRawMode(TmuxSession& session) {
    const std::vector<std::string> modes = Words(session.TerminalSettings());
    return HasWord(modes, "-icanon") && HasWord(modes, "-echo") && HasWord(modes, "-isig");
}

bool OnAlternateScreen(TmuxSession& session) {
    return session.Tmux({"display", "-p", "-t", "e2e", "#{alternate_on}"}) == "1\n";
}

// Types into the first line input and waits until the program has echoed it.
bool TypeIntoDiameter(TmuxSession& session, const std::string& text, const std::string& line) {
    session.SendText(text);
    return Eventually([&] { return session.Row(21) == kDiameterPrompt + line; }) &&
           WaitForSettledScreen(session);
}

struct NoTerminalCase {
    const char* name;
    const char* redirection;
};

TEST(TerminalE2eTest, WithoutATerminalSaysSoInOneLineAndEndsWithStatus2) {
    const NoTerminalCase cases[] = {
        {"output to a file", "> out.txt 2> err.txt"},
        {"input and output not a terminal", "< /dev/null > out.txt 2> err.txt"},
    };
    for (const NoTerminalCase& test : cases) {
        TmuxSession session = TmuxSession::ShellCommand(
            TmuxSession::Quoted(TmuxSession::Program()) + " --printer printer.prn " +
            test.redirection + "; echo $? > status.txt");
        ASSERT_EQ(session.WaitForExit(), 0) << test.name;
        EXPECT_EQ(session.ReadFile("status.txt"), "2\n") << test.name;
        EXPECT_EQ(session.ReadFile("out.txt"), "") << test.name;
        const std::string message = session.ReadFile("err.txt");
        ASSERT_FALSE(message.empty()) << test.name;
        EXPECT_EQ(message.find('\n'), message.size() - 1) << test.name << ": " << message;
        EXPECT_NE(message.find("terminal"), std::string::npos) << test.name << ": " << message;
        EXPECT_EQ(message.find('\x1b'), std::string::npos) << test.name;
    }
}

TEST(TerminalE2eTest, TooSmallAWindowShowsANoticeAndTheScreenComesBackExactly) {
    TmuxSession session({"--printer", "printer.prn"});
    ASSERT_TRUE(WaitForSettledScreen(session));
    const std::vector<std::string> rows = session.Screen();
    const std::vector<std::vector<CellColours>> colours = session.AllColours();
    const ScreenPlace cursor = session.Cursor();

    session.Resize(60, 20);
    ASSERT_TRUE(session.WaitForText("Please make this window at least 80 columns wide"));
    session.Resize(80, 25);
    ASSERT_TRUE(WaitForRows(session, rows)) << session.Row(1);
    EXPECT_EQ(FirstColourDifference(colours, session.AllColours()), "");
    EXPECT_EQ(session.Cursor(), cursor);
}

struct SignalCase {
    const char* name;
    int signalNumber;
};

TEST(TerminalE2eTest, EndedBySignalTheTerminalIsBackInCookedMode) {
    const SignalCase cases[] = {
        {"SIGTERM", SIGTERM},
        {"SIGINT from outside", SIGINT},
        {"SIGHUP", SIGHUP},
    };
    for (const SignalCase& test : cases) {
        TmuxSession session = TmuxSession::ShellCommand(
            TmuxSession::Quoted(TmuxSession::Program()) +
            " --printer printer.prn; echo $? > status.txt; stty -a > stty.txt; exec sleep 60");
        ASSERT_TRUE(WaitForSettledScreen(session)) << test.name;
        const int pid = session.ProgramProcessId();
        ASSERT_GT(pid, 0) << test.name;
        ASSERT_EQ(::kill(pid, test.signalNumber), 0) << test.name;
        ASSERT_TRUE(WaitForFile(session, "stty.txt")) << test.name;

        EXPECT_EQ(session.ReadFile("status.txt"), std::to_string(128 + test.signalNumber) + "\n")
            << test.name;
        const std::vector<std::string> modes = Words(session.ReadFile("stty.txt"));
        for (const char* mode : {"icanon", "echo", "isig", "icrnl", "ixon", "opost"}) {
            EXPECT_TRUE(HasWord(modes, mode)) << test.name << ": " << mode;
        }
        // Main screen again, cursor shown (asked while the shell's last command still runs:
        // tmux hides the cursor of a pane whose process has ended).
        EXPECT_EQ(session.Tmux({"display", "-p", "-t", "e2e", "#{alternate_on} #{cursor_flag}"}),
                  "0 1\n")
            << test.name;
    }
}

// Whether the program has rung the terminal's bell since the session started.
bool BellRang(TmuxSession& session) {
    return session.Tmux({"display-message", "-p", "#{window_bell_flag}"}) == "1\n";
}

struct UncontinuableStopCase {
    const char* name;
    bool signalFromOutside;  // SIGTSTP sent by kill, not Ctrl+Z typed
};

// The program as the pane's own command leads a session of its own: no shell could continue
// it, and the kernel discards a stop of its process group.
TEST(TerminalE2eTest, AStopNothingCanContinueLeavesTheProgramOnItsScreenTakingKeys) {
    const UncontinuableStopCase cases[] = {
        {"Ctrl+Z typed", false},
        {"SIGTSTP from outside", true},
    };
    for (const UncontinuableStopCase& test : cases) {
        TmuxSession session({"--printer", "printer.prn"});
        ASSERT_TRUE(session.WaitForText("DIAMETER IN mm")) << test.name;
        ASSERT_TRUE(TypeIntoDiameter(session, "15", "15")) << test.name;
        std::vector<std::string> rows = session.Screen();
        ScreenPlace cursor = session.Cursor();

        ASSERT_FALSE(BellRang(session)) << test.name;
        if (test.signalFromOutside) {
            const int pid = session.ProgramProcessId();
            ASSERT_GT(pid, 0) << test.name;
            ASSERT_EQ(::kill(pid, SIGTSTP), 0) << test.name;
        } else {
            session.SendKeys({"C-z"});
            // Refused like any key the screen does not take.
            EXPECT_TRUE(Eventually([&] { return BellRang(session); })) << test.name;
        }
        // Echoed by the program's line input (the terminal's own echo would put it
        // elsewhere), and Ctrl+\ is a key the line input refuses, not SIGQUIT.
        ASSERT_TRUE(TypeIntoDiameter(session, "8", "158")) << test.name;
        session.SendKeys({"C-\\"});
        ASSERT_TRUE(TypeIntoDiameter(session, "9", "1589")) << test.name;

        rows[20] = kDiameterPrompt + "1589";
        cursor.column += 2;
        EXPECT_EQ(session.Screen(), rows) << test.name;
        EXPECT_EQ(session.Cursor(), cursor) << test.name;
        EXPECT_TRUE(InRawMode(session)) << test.name << "\n" << session.TerminalSettings();
        EXPECT_TRUE(OnAlternateScreen(session)) << test.name;
        EXPECT_GT(session.ProgramProcessId(), 0) << test.name;
    }
}

struct ShellJobCase {
    const char* name;
    std::string commandLine;  // typed at the shell's prompt
};

TEST(TerminalE2eTest, CtrlZUnderAJobControlShellStopsAndFgBringsTheWholeScreenBack) {
    const std::string program = TmuxSession::Quoted(TmuxSession::Program()) + " --printer p.prn";
    const ShellJobCase cases[] = {
        {"the program as the job", program},
        // The shell waits for the wrapper, which stops only because the whole group does.
        {"under a wrapper", "sh -c " + TmuxSession::Quoted(program + "; :")},
    };
    for (const ShellJobCase& test : cases) {
        TmuxSession session =
            TmuxSession::ShellCommand("PS1='shell> ' exec bash --norc --noprofile -i");
        ASSERT_TRUE(session.WaitForText("shell>")) << test.name;
        session.SendText(test.commandLine);
        session.SendKeys({"Enter"});
        ASSERT_TRUE(session.WaitForText("DIAMETER IN mm")) << test.name;
        ASSERT_TRUE(TypeIntoDiameter(session, "15", "15")) << test.name;
        const std::vector<std::string> rows = session.Screen();
        const std::vector<std::vector<CellColours>> colours = session.AllColours();
        const ScreenPlace cursor = session.Cursor();

        session.SendKeys({"C-z"});
        ASSERT_TRUE(session.WaitForText("Stopped")) << test.name;
        EXPECT_FALSE(OnAlternateScreen(session)) << test.name;

        session.SendText("fg");
        session.SendKeys({"Enter"});
        EXPECT_TRUE(WaitForRows(session, rows)) << test.name << "\n" << session.Row(1);
        EXPECT_EQ(FirstColourDifference(colours, session.AllColours()), "") << test.name;
        EXPECT_EQ(session.Cursor(), cursor) << test.name;
        EXPECT_TRUE(InRawMode(session)) << test.name << "\n" << session.TerminalSettings();
        EXPECT_TRUE(TypeIntoDiameter(session, "8", "158")) << test.name;
    }
}

// A shell without job control starts its commands with SIGTSTP ignored: whatever the process
// groups say, nothing would continue a stop.
TEST(TerminalE2eTest, CtrlZStartedWithStopsIgnoredBeepsAndTheProgramGoesOn) {
    TmuxSession session =
        TmuxSession::ShellCommand("PS1='shell> ' exec bash --norc --noprofile -i");
    ASSERT_TRUE(session.WaitForText("shell>"));
    session.SendText("sh -c " + TmuxSession::Quoted("trap '' TSTP; exec " +
                                                    TmuxSession::Quoted(TmuxSession::Program()) +
                                                    " --printer p.prn"));
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("DIAMETER IN mm"));
    ASSERT_TRUE(TypeIntoDiameter(session, "15", "15"));
    ASSERT_FALSE(BellRang(session));

    session.SendKeys({"C-z"});
    EXPECT_TRUE(Eventually([&] { return BellRang(session); }));
    EXPECT_TRUE(TypeIntoDiameter(session, "8", "158"));
    EXPECT_TRUE(OnAlternateScreen(session));
    EXPECT_TRUE(InRawMode(session));
}

// A terminal that cannot take the screens' control sequences is refused before anything is
// written to it, in one line, with status 2.
TEST(TerminalE2eTest, ADumbOrUnknownTerminalIsRefusedAtTheStart) {
    const struct {
        const char* environment;
        const char* named;
    } cases[] = {
        {"TERM=dumb", "TERM=dumb"},
        {"TERM=vt52", "TERM=vt52"},
        {"TERM=", "TERM is not set"},
        {"env -u TERM", "TERM is not set"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.environment);
        TmuxSession session = TmuxSession::ShellCommand(
            std::string(item.environment) + " " + TmuxSession::Quoted(TmuxSession::Program()) +
            " --printer printer.prn 2> err.txt; echo $? > status.txt");
        ASSERT_TRUE(session.WaitForExit().has_value());
        EXPECT_EQ(session.ReadFile("status.txt"), "2\n");
        EXPECT_EQ(session.ReadFile("err.txt"),
                  "loopcalc: " + std::string(item.named) +
                      ": the screens cannot be drawn on this terminal; they need one that takes "
                      "xterm's control sequences (TERM xterm, xterm-256color, screen, tmux, "
                      "linux)\n");
        for (const std::string& row : session.Screen()) {
            ASSERT_EQ(row, "");
        }
    }
}

// Every cell of the screen, each in the terminal's own colours.
void ExpectNoColourAnywhere(TmuxSession& session) {
    const std::vector<std::vector<CellColours>> cells = session.AllColours();
    for (std::size_t row = 0; row < cells.size(); ++row) {
        for (std::size_t column = 0; column < cells[row].size(); ++column) {
            const CellColours& cell = cells[row][column];
            ASSERT_EQ(cell.foreground, -1) << "row " << row + 1 << ", column " << column + 1;
            ASSERT_EQ(cell.background, -1) << "row " << row + 1 << ", column " << column + 1;
        }
    }
}

// NO_COLOR: the screens in the terminal's own colours, the lines that ask for attention in
// bold (press a key) and reverse video (an error); an empty NO_COLOR is not set.
TEST(TerminalE2eTest, NoColorDrawsWithoutColourAndMarksAttentionByBoldAndReverseVideo) {
    const CellColours plain{};
    const CellColours bold{-1, -1, false, true, false};
    const CellColours reverse{-1, -1, false, false, true};
    TmuxSession session = TmuxSession::ShellCommand("mkdir gone && NO_COLOR=1 " +
                                                    TmuxSession::Quoted(TmuxSession::Program()) +
                                                    " --printer gone/sheet.prn");
    AnswerTubeSelection(session);
    session.SendText("2");
    ASSERT_TRUE(session.WaitForText("INSUFFICIENT DATA HAS BEEN ENTERED"));
    ExpectNoColourAnywhere(session);
    EXPECT_EQ(session.Colours(4, 7), bold);
    EXPECT_EQ(session.Colours(16, 6), bold);
    EXPECT_EQ(session.Colours(2, 26), plain);
    EXPECT_EQ(session.Colours(14, 7), plain);
    session.SendText("x");
    ASSERT_TRUE(session.WaitForText("ESC = EXIT program"));
    EnterRequirements(session);
    std::filesystem::remove_all(session.TempDir() / "gone");
    session.SendText("2");
    ASSERT_TRUE(session.WaitForText("Undetermined error - program terminated"));
    ExpectNoColourAnywhere(session);
    const std::vector<std::string> screen = session.Screen();
    int errorRow = 0;
    for (std::size_t row = 0; row < screen.size(); ++row) {
        if (screen[row] == "Undetermined error - program terminated") {
            errorRow = static_cast<int>(row) + 1;
        }
    }
    ASSERT_NE(errorRow, 0);
    EXPECT_EQ(session.Colours(errorRow, 1), reverse);
    EXPECT_EQ(session.Colours(errorRow + 2, 1), plain);  // the report under it

    TmuxSession coloured = TmuxSession::ShellCommand(
        "NO_COLOR= exec " + TmuxSession::Quoted(TmuxSession::Program()) + " --printer p.prn");
    ASSERT_TRUE(coloured.WaitForText("DIAMETER IN mm"));
    EXPECT_EQ(coloured.Colours(1, 1), (CellColours{14, 1}));
}

}  // namespace
}  // namespace loopcalc::e2e
