/*
 * Runs a command inside a detached tmux session and lets tests type into it and read back what it
 * shows. Actions go through Run, which spawns a tmux client and collects its output, with the
 * socket name picking the session's own server. Screen reads share one path: capture-pane text is
 * split by CaptureScreen into cells with colours, from which rows, single cells and waits are
 * served. The temporary folder holds the tmux configuration, the recorded exit status and the
 * command's files. Construction must succeed before anything else, and destruction stops the
 * server before the folder goes.
 */
#include "tmux_harness.h"

#include "support/condition_wait.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// POSIX leaves this declaration to the program. Handing it to posix_spawnp gives children the
// current environment, including the removal of TMUX made by the constructor.
extern char** environ;

namespace loopcalc::e2e {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr auto kPollInterval = 20ms;
// Longer than the program's wait for the rest of an escape sequence.
constexpr auto kEscapeGap = 120ms;
// Written by the shell that runs the session's command, once the command has ended: tmux
// marks a pane dead as soon as its terminal closes but sometimes never learns the status
// (#{pane_dead_status} stays empty), so the status is taken from here.
constexpr const char* kExitStatusFile = ".exit-status";

// The tmux server keeps the pane when its process ends, without writing a notice into it,
// so that the last screen can be read.
constexpr const char* kTmuxConfig =
    "set -g remain-on-exit on\n"
    "set -g remain-on-exit-format ''\n"
    "set -g status off\n"
    "set -g history-limit 0\n";

// The status stays -1 unless the child exited by itself, so a child ended by a signal can't pass
// for success.
struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs a program with its arguments (no shell), standard output captured.
CommandResult Run(const std::vector<std::string>& arguments) {
    // The pointers borrow the strings of the arguments, which outlive the spawn. The list must end
    // with a null pointer, and its first entry is also the program looked up on PATH.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::array<int, 2> output{};
    if (::pipe(output.data()) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // These actions run in the child in the order added: standard output becomes the pipe first,
    // then both original pipe ends are closed.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    CommandResult result;
    // posix_spawnp returns its error number rather than setting errno, and on failure there is no
    // child to wait for.
    if (failed != 0) {
        ::close(output[0]);
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    std::array<char, 4096> buffer{};
    // End of file comes only once every write end is closed, which is why the parent has closed
    // its own above. Reading comes before waitpid because a child with more output than the pipe
    // holds would block until someone reads, and waiting for it first would never end.
    for (;;) {
        const ssize_t count = ::read(output[0], buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        result.output.append(buffer.data(), static_cast<std::size_t>(count));
    }
    ::close(output[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The process id keeps test processes running side by side apart, the counter the sessions within
// one process: process 4242 gets loopcalc-e2e-4242-0, then loopcalc-e2e-4242-1.
std::string UniqueSocketName() {
    static std::atomic<int> counter{0};
    return "loopcalc-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

std::filesystem::path MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "loopcalc-e2e-XXXXXX");
    // mkdtemp creates the folder and writes the chosen name over the X characters in place, so the
    // pattern returned below is the real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    return pattern;
}

// The PC colour of an ANSI colour number 0-7: the two orders differ in red and blue.
int PcColourOfAnsi(int ansi) {
    // For example, ANSI 1 (red) becomes 4 and ANSI 3 (yellow) becomes 6. The index must be 0 to 7.
    constexpr std::array<int, 8> kPcOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
    return kPcOfAnsi[static_cast<std::size_t>(ansi)];
}

// Applies one SGR parameter list, as tmux writes it in capture-pane -e output.
void ApplySgr(const std::string& parameterText, CellColours& pen) {
    std::vector<int> parameters;
    std::stringstream stream(parameterText);
    std::string part;
    // "1;31" gives 1 and 31: bold on, then foreground 4. An empty part counts as 0, and an empty
    // list is a reset too, so both "0" and "" restore the default pen.
    while (std::getline(stream, part, ';')) {
        parameters.push_back(part.empty() ? 0 : std::stoi(part));
    }
    if (parameters.empty()) {
        parameters.push_back(0);
    }
    for (std::size_t at = 0; at < parameters.size(); ++at) {
        const int value = parameters[at];
        if (value == 0) {
            pen = CellColours{};
        } else if (value == 1) {
            pen.bold = true;
        } else if (value == 22) {
            pen.bold = false;
        } else if (value == 7) {
            pen.reverse = true;
        } else if (value == 27) {
            pen.reverse = false;
        } else if (value == 5) {
            pen.blink = true;
        } else if (value == 25) {
            pen.blink = false;
        } else if (value >= 30 && value <= 37) {
            pen.foreground = PcColourOfAnsi(value - 30);
        } else if (value >= 90 && value <= 97) {
            // The bright colours take the upper half of the PC range: 91 gives 8 + 4 = 12.
            pen.foreground = 8 + PcColourOfAnsi(value - 90);
        } else if (value == 39) {
            pen.foreground = -1;
        } else if (value >= 40 && value <= 47) {
            pen.background = PcColourOfAnsi(value - 40);
        } else if (value >= 100 && value <= 107) {
            pen.background = 8 + PcColourOfAnsi(value - 100);
        } else if (value == 49) {
            pen.background = -1;
        } else if ((value == 38 || value == 48) && at + 2 < parameters.size() &&
                   parameters[at + 1] == 5) {
            // An indexed colour: the first 16 are the ANSI ones.
            const int index = parameters[at + 2];
            // Index 9 gives 8 + PcColourOfAnsi(1) = 12. From 16 on there is no PC equivalent, and
            // the result is -1, the same as the default colour.
            const int colour = index < 8 ? PcColourOfAnsi(index)
                                         : (index < 16 ? 8 + PcColourOfAnsi(index - 8) : -1);
            (value == 38 ? pen.foreground : pen.background) = colour;
            // Steps over the 5 and the index, which would otherwise be read as attributes of their
            // own: in 38;5;1 they would switch on blink and bold.
            at += 2;
        }
    }
}

// Tells from the first byte of a character how many bytes it takes: 0x41 gives 1, 0xE2 gives 3.
// The byte must be a lead byte, not one from the middle of a character.
std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    return (lead & 0xF0) == 0xE0 ? 3 : 4;
}

std::string DropTrailingSpaces(std::string text) {
    // For a text of spaces alone the search returns npos, and npos + 1 wraps to 0, so the whole
    // text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace

// Both members are filled in step, so the same row and cell index refers to the same place in
// each.
struct TmuxSession::Capture {
    std::vector<std::vector<std::string>> characters;  // per row, the UTF-8 of each cell
    std::vector<std::vector<CellColours>> colours;
};

// Builds a shell line and delegates to the private constructor. The exec lets the program take the
// place of the inner shell, and quoting each word keeps spaces and shell characters in arguments
// intact.
TmuxSession::TmuxSession(const std::vector<std::string>& arguments)
    : TmuxSession(
          [&arguments] {
              std::string line = "exec " + Quoted(Program());
              for (const std::string& argument : arguments) {
                  line += ' ' + Quoted(argument);
              }
              return line;
          }(),
          FromCommandLine{}) {}

TmuxSession TmuxSession::ShellCommand(const std::string& commandLine) {
    return TmuxSession(commandLine, FromCommandLine{});
}

// The empty tag type marks the string as a ready shell line, apart from the public constructor
// that takes separate arguments.
TmuxSession::TmuxSession(const std::string& commandLine, FromCommandLine)
    : socket_(UniqueSocketName()), tempDir_(MakeTempDir()) {
    const std::filesystem::path config = tempDir_ / "tmux.conf";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before tmux reads it.
    std::ofstream(config) << kTmuxConfig;
    ::unsetenv("TMUX");  // a test run from inside tmux still gets a server of its own
    // The command line runs in an inner sh, so an exec or exit in it ends only that shell and the
    // outer one still records the status. The relative file name lands in the temporary folder
    // because new-session gets that folder with -c.
    const std::string recordingStatus =
        "sh -c " + Quoted(commandLine) + "; echo $? > " + kExitStatusFile;
    const CommandResult started =
        Run({"tmux", "-u", "-L", socket_, "-f", config.string(), "new-session", "-d", "-x",
             std::to_string(kColumns), "-y", std::to_string(kRows), "-s", "e2e", "-c",
             tempDir_.string(), recordingStatus});
    if (started.status != 0) {
        throw std::runtime_error("tmux did not start a session");
    }
}

TmuxSession::~TmuxSession() {
    // The server goes first, since what runs in the pane could otherwise still write into the
    // folder being removed.
    Run({"tmux", "-L", socket_, "kill-server"});
    std::error_code ignored;
    std::filesystem::remove_all(tempDir_, ignored);
}

std::string TmuxSession::Program() {
    return LOOPCALC_BINARY;
}

// Within single quotes only the quote itself needs care: it closes the quoting, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'.
std::string TmuxSession::Quoted(const std::string& word) {
    std::string quoted = "'";
    for (char character : word) {
        quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    }
    return quoted + "'";
}

// The exit status of the client is dropped; callers see a failed command only through its output.
std::string TmuxSession::Tmux(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"tmux", "-u", "-L", socket_};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return Run(command).output;
}

void TmuxSession::SendText(const std::string& text) {
    // With -l tmux takes the text literally: "Enter" types five letters here, whereas SendKeys
    // presses the key.
    Tmux({"send-keys", "-t", "e2e", "-l", text});
}

void TmuxSession::SendKeys(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        Tmux({"send-keys", "-t", "e2e", name});
        if (name == "Escape") {
            std::this_thread::sleep_for(kEscapeGap);
        }
    }
}

// Turns the capture into cells by walking it byte by byte. -e adds colour sequences and -N keeps
// trailing spaces, so coloured blanks at the end of a row count as cells. The pen is not reset at
// a newline: a colour holds until a later sequence changes it.
TmuxSession::Capture TmuxSession::CaptureScreen() {
    const std::string text = Tmux({"capture-pane", "-p", "-e", "-N", "-t", "e2e"});
    Capture capture;
    CellColours pen;
    std::size_t at = 0;
    capture.characters.emplace_back();
    capture.colours.emplace_back();
    while (at < text.size()) {
        const char byte = text[at];
        if (byte == '\x1b' && at + 1 < text.size() && text[at + 1] == '[') {
            // A letter or @ ends the sequence, and the parameters lie between it and the bracket.
            // Only those ending in m change the pen; others are skipped without making a cell.
            const std::size_t final = text.find_first_of(
                "@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                "abcdefghijklmnopqrstuvwxyz",
                at + 2);
            if (final == std::string::npos) {
                break;
            }
            if (text[final] == 'm') {
                ApplySgr(text.substr(at + 2, final - at - 2), pen);
            }
            at = final + 1;
        } else if (byte == '\n') {
            capture.characters.emplace_back();
            capture.colours.emplace_back();
            ++at;
        } else {
            const std::size_t length = Utf8Length(static_cast<unsigned char>(byte));
            capture.characters.back().push_back(text.substr(at, length));
            capture.colours.back().push_back(pen);
            at += length;
        }
    }
    // The newline after the last row opens one row too many, so 25 lines give 26 entries, cut here
    // to 25. A short or empty capture is padded with empty rows, so rows 1 to 25 can be looked up
    // in any case.
    capture.characters.resize(kRows);
    capture.colours.resize(kRows);
    return capture;
}

std::vector<std::string> TmuxSession::Screen() {
    const Capture capture = CaptureScreen();
    std::vector<std::string> rows;
    for (const std::vector<std::string>& cells : capture.characters) {
        std::string row;
        for (const std::string& cell : cells) {
            row += cell;
        }
        rows.push_back(DropTrailingSpaces(row));
    }
    return rows;
}

// Rows count from 1; a row outside 1 to 25 makes at() throw, row 0 included, as its index wraps to
// a huge number.
std::string TmuxSession::Row(int row) {
    return Screen().at(static_cast<std::size_t>(row - 1));
}

CellColours TmuxSession::Colours(int row, int column) {
    const Capture capture = CaptureScreen();
    const std::vector<CellColours>& cells = capture.colours.at(static_cast<std::size_t>(row - 1));
    const auto index = static_cast<std::size_t>(column - 1);
    // A column past the cells tmux reported counts as a blank in default colours, while a bad row
    // throws.
    return index < cells.size() ? cells[index] : CellColours{};
}

std::vector<std::vector<CellColours>> TmuxSession::AllColours() {
    return CaptureScreen().colours;
}

ScreenPlace TmuxSession::Cursor() {
    // tmux counts from 0 and gives the column first, so "4 2" becomes row 3, column 5. An empty
    // answer leaves both at -1 and yields 0, 0, which is no place on the screen.
    std::istringstream place(Tmux({"display", "-p", "-t", "e2e", "#{cursor_x} #{cursor_y}"}));
    int x = -1;
    int y = -1;
    place >> x >> y;
    return {y + 1, x + 1};
}

// Looks at the screen before the clock, so even a zero timeout gets one look. The text must lie
// within one row, and since trailing spaces are dropped, it should not end in spaces.
bool TmuxSession::WaitForText(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (const std::string& row : Screen()) {
            if (row.find(text) != std::string::npos) {
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

std::optional<int> TmuxSession::WaitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The status line is complete, and the pane dead: nothing can change the screen.
        const std::string status = ReadFile(kExitStatusFile);
        // The shell creates the file before echo fills it, so an empty file means not yet; the
        // newline shows that the number is whole. stoi stops at that newline.
        if (!status.empty() && status.back() == '\n' &&
            Tmux({"display", "-p", "-t", "e2e", "#{pane_dead}"}) == "1\n") {
            return std::stoi(status);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

int TmuxSession::ProgramProcessId() {
    std::istringstream paneProcess(Tmux({"display", "-p", "-t", "e2e", "#{pane_pid}"}));
    int pid = 0;
    paneProcess >> pid;
    std::error_code ignored;
    // The exe link in /proc names the resolved file, so the program's path is resolved as well
    // before comparing.
    const std::filesystem::path program = std::filesystem::canonical(Program(), ignored);
    // Down the tree of the pane's processes to the one that runs the program.
    std::vector<int> waiting = {pid};
    while (!waiting.empty()) {
        const int candidate = waiting.back();
        waiting.pop_back();
        const std::string procDir = "/proc/" + std::to_string(candidate);
        // A process that has gone meanwhile gives an error and an empty path here instead of an
        // exception, and the search moves on.
        if (std::filesystem::read_symlink(procDir + "/exe", ignored) == program) {
            return candidate;
        }
        // Linux lists here the children started by the process's main thread, separated by spaces.
        std::ifstream children(procDir + "/task/" + std::to_string(candidate) + "/children");
        for (int child = 0; children >> child;) {
            waiting.push_back(child);
        }
    }
    return 0;
}

void TmuxSession::Resize(int columns, int rows) {
    Tmux({"resize-window", "-t", "e2e", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxSession::TerminalSettings() {
    std::string terminal = Tmux({"display", "-p", "-t", "e2e", "#{pane_tty}"});
    // tmux ends its answer with a newline, which would otherwise become part of the device name
    // given to stty.
    terminal.erase(terminal.find_last_not_of('\n') + 1);
    return Run({"stty", "-a", "-F", terminal}).output;
}

std::string TmuxSession::PrinterPath() const {
    return (tempDir_ / "printer.prn").string();
}

std::string TmuxSession::ReadFile(const std::string& name) const {
    std::ifstream file(tempDir_ / name, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    // Each look at the screen starts a tmux client: not too often.
    return test_support::HoldsWithin(condition, timeout, 20ms);
}

// Each prompt is awaited before its answer is typed. A failed ASSERT_TRUE returns from this
// function only, so the calling test carries on unless it checks for a fatal failure itself.
void AnswerTubeSelection(TmuxSession& session) {
    ASSERT_TRUE(session.WaitForText("ENTER YOUR CHOSEN COPPER TUBE DIAMETER IN mm:"));
    session.SendText("10");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("ENTER THE VALUE OF THE ALLOWANCE PER ELBOW IN mm:"));
    session.SendText("8");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("ESC = EXIT program"));
}

void EnterRequirements(TmuxSession& session) {
    // Sent without waiting, so the main menu must already be on the screen, as AnswerTubeSelection
    // leaves it.
    session.SendText("1");
    for (const char* value : {"137.5", "1.45", "1.07", "3.27"}) {
        ASSERT_TRUE(session.WaitForText("Enter"));
        session.SendText(value);
        session.SendKeys({"Enter"});
    }
    ASSERT_TRUE(session.WaitForText("ESC = EXIT program"));
}

}  // namespace loopcalc::e2e
