#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "console/key_codes.h"
#include "console/program_exit.h"
#include "platform/job_control.h"
#include "platform/program_run.h"
#include "platform/signal_record.h"

namespace loopcalc {

namespace {

// Alternate screen (with the cursor saved), cursor hidden, colours reset, screen cleared.
constexpr std::string_view kEnterScreen = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
// Colours reset, cursor shape as the terminal's default, cursor shown, normal screen.
constexpr std::string_view kLeaveScreen = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";
// The Linux console has no alternate screen: the program's screen is drawn over the
// console's, and stays there.
constexpr std::string_view kEnterLinuxConsole = "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
constexpr std::string_view kLeaveLinuxConsole = "\x1b[0m\x1b[?0c\x1b[?25h";
constexpr std::string_view kClear = "\x1b[0m\x1b[H\x1b[2J";
constexpr std::string_view kAskForFullSize = "\x1b[8;25;80t";
constexpr std::string_view kBell = "\a";
constexpr unsigned char kCtrlZ = 26;

constexpr std::array kEndingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array kNoticeSignals = {SIGWINCH, SIGCONT};

// The terminal's settings and descriptors, set up before any signal is recorded.
struct TerminalState {
    int input = -1;
    int output = -1;
    // To the program's own thread: a signal for it to act on (an ending one) or to redraw for.
    int wakeRead = -1;
    int wakeWrite = -1;
    termios cooked{};
    termios raw{};
    bool jobControl = false;
    std::string_view enterScreen = kEnterScreen;
    std::string_view leaveScreen = kLeaveScreen;
};
TerminalState gState;

// Held while the terminal is written to or its mode changed, so that the signal thread's
// restore and stop never fall in the middle of the program's writing, nor the reverse.
std::mutex gTerminalMutex;
// Set while the program waits in poll(): an ending signal then only wakes it, so that it ends
// through main. Outside a wait the signal thread restores the terminal and ends the program.
std::atomic<bool> gWaiting{false};

void WriteRaw(int descriptor, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(descriptor, bytes, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Tells the program's thread of a signal.
void Wake(int signalNumber) {
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t ignored = ::write(gState.wakeWrite, &byte, 1);
}

// The terminal as the shell had it (gTerminalMutex held).
void RestoreTerminal() {
    WriteRaw(gState.output, gState.leaveScreen.data(), gState.leaveScreen.size());
    ::tcsetattr(gState.input, TCSADRAIN, &gState.cooked);
}

bool InForeground() {
    return ::tcgetpgrp(gState.input) == ::getpgrp();
}

// Raw again and the program's screen entered again (empty: a redraw fills it), unless the
// program goes on in the background, where it may not touch the terminal's settings; it
// takes the terminal when it is brought to the foreground, by SIGCONT again (gTerminalMutex
// held).
void TakeTerminal() {
    if (InForeground()) {
        ::tcsetattr(gState.input, TCSANOW, &gState.raw);
        WriteRaw(gState.output, gState.enterScreen.data(), gState.enterScreen.size());
    }
}

// Ctrl+Z, or SIGTSTP from outside: the terminal back to the shell, then the stop itself, in
// the calling thread, which must not be in a signal handler. Returns once continued.
void StopForTheShell() {
    const std::lock_guard lock(gTerminalMutex);
    RestoreTerminal();
    struct sigaction stopping {};
    stopping.sa_handler = SIG_DFL;
    sigemptyset(&stopping.sa_mask);
    struct sigaction recording {};
    ::sigaction(SIGTSTP, &stopping, &recording);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigset_t old;
    ::pthread_sigmask(SIG_UNBLOCK, &stop, &old);
    // The whole process group stops, as for a Ctrl+Z the terminal itself turned into
    // SIGTSTP, so that a wrapper between the program and the shell (a script, make) stops
    // too and the shell sees the job stopped; and only now, with the terminal given back,
    // so that the shell cannot continue the job before the program has stopped. Unblocked in
    // this thread, the signal stops the process before kill returns.
    ::kill(0, SIGTSTP);
    // Here when continued, and also at once when the kernel discarded the stop because
    // nothing could continue it (an orphaned process group): either way the program goes
    // on, so the terminal is taken back and the whole screen drawn again.
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::sigaction(SIGTSTP, &recording, nullptr);
    TakeTerminal();
    Wake(SIGCONT);
}

// What the signal thread does with a recorded signal: every reaction happens here, never in
// a handler.
void ActOn(int signalNumber) {
    if (signalNumber == SIGTSTP) {
        StopForTheShell();
        return;
    }
    if (signalNumber == SIGCONT) {
        // Continued after a stop the program did not see coming (SIGSTOP), or brought to
        // the foreground after going on in the background: raw again at once.
        {
            const std::lock_guard lock(gTerminalMutex);
            TakeTerminal();
        }
        Wake(SIGCONT);
        return;
    }
    if (signalNumber == SIGWINCH) {
        Wake(SIGWINCH);
        return;
    }
    // An ending signal: through main while the program waits, else at once.
    const std::lock_guard lock(gTerminalMutex);
    if (gWaiting) {
        Wake(signalNumber);
        return;
    }
    RestoreTerminal();
    ::_exit(128 + signalNumber);
}

// The handlers that record, and the thread that acts on what they record until told to stop.
class SignalActor {
  public:
    explicit SignalActor(bool jobControl) {
        for (const int signalNumber : kEndingSignals) {
            record_.Record(signalNumber);  // one ignored by whoever started us stays ignored
        }
        for (const int signalNumber : kNoticeSignals) {
            record_.Record(signalNumber, true);
        }
        if (jobControl) {
            record_.Record(SIGTSTP);
        }
        // The thread takes no signal itself, so that each handler runs in the program's thread
        // and interrupts its wait there, as a signal did before the thread.
        sigset_t all;
        sigset_t old;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &old);
        thread_ = std::thread([this] { Run(); });
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
    // The handlers go first, so that a signal from now on acts as it did before the terminal
    // was opened; what was recorded until then is still acted on.
    ~SignalActor() {
        record_.PutBack();
        quit_.Signal();
        thread_.join();
    }
    SignalActor(const SignalActor&) = delete;
    SignalActor& operator=(const SignalActor&) = delete;

  private:
    void Run() {
        for (;;) {
            std::array<pollfd, 2> watched{pollfd{record_.Descriptor(), POLLIN, 0},
                                          pollfd{quit_.Descriptor(), POLLIN, 0}};
            if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) {
                return;
            }
            for (const int signalNumber : record_.Take()) {
                ActOn(signalNumber);
            }
            if (watched[1].revents != 0) {
                return;
            }
        }
    }

    SignalRecord record_;
    Wakeup quit_;
    std::thread thread_;
};

std::unique_ptr<SignalActor> gActor;

termios RawMode(termios mode) {
    // Keys as they are typed: no line editing, no echo, no signals from Ctrl+C, Ctrl+Z or
    // Ctrl+\, no flow control from Ctrl+S and Ctrl+Q, CR not turned into LF; and output
    // without processing, so that a line feed only moves down.
    mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                           ICRNL | IXON | IXOFF);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    mode.c_cflag |= CS8;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return mode;
}

bool ShellHasJobControl() {
    // A shell without job control starts its commands with SIGTSTP ignored.
    struct sigaction current {};
    ::sigaction(SIGTSTP, nullptr, &current);
    return current.sa_handler != SIG_IGN;
}

// Asked at each Ctrl+Z: the shell that could continue the program may have gone since.
bool StopCanBeContinuedNow(int terminal) {
    return StopCanBeContinued(::getpid(), ::tcgetpgrp(terminal), ReadProcessPlace);
}

int Milliseconds(std::chrono::milliseconds duration) {
    return static_cast<int>(duration.count());
}

}  // namespace

std::unique_ptr<Terminal> Terminal::Open(std::string& whyNot) {
    if (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1) {
        whyNot = "an interactive terminal is needed on standard input and output";
        return nullptr;
    }
    if (gState.wakeRead >= 0) {
        whyNot = "the terminal is already in use";
        return nullptr;
    }
    const char* termName = std::getenv("TERM");
    const std::optional<TerminalKind> kind = TerminalKindOf(termName != nullptr ? termName : "");
    if (!kind) {
        whyNot = (termName != nullptr && *termName != '\0' ? "TERM=" + std::string(termName)
                                                           : std::string("TERM is not set")) +
                 ": the screens cannot be drawn on this terminal; they need one that takes "
                 "xterm's control sequences (TERM xterm, xterm-256color, screen, tmux, linux)";
        return nullptr;
    }
    termios cooked{};
    if (::tcgetattr(STDIN_FILENO, &cooked) != 0) {
        whyNot = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
        return nullptr;
    }
    std::array<int, 2> wake{};
    if (::pipe2(wake.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
        whyNot = std::string("cannot make a pipe: ") + std::strerror(errno);
        return nullptr;
    }
    gState.input = STDIN_FILENO;
    gState.output = STDOUT_FILENO;
    gState.wakeRead = wake[0];
    gState.wakeWrite = wake[1];
    gState.cooked = cooked;
    gState.raw = RawMode(cooked);
    gState.jobControl = ShellHasJobControl();
    if (kind == TerminalKind::kLinuxConsole) {
        gState.enterScreen = kEnterLinuxConsole;
        gState.leaveScreen = kLeaveLinuxConsole;
    }
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &gState.raw) != 0) {
        whyNot = std::string("cannot put the terminal into raw mode: ") + std::strerror(errno);
        ::close(wake[0]);
        ::close(wake[1]);
        gState = TerminalState{};
        return nullptr;
    }
    gActor = std::make_unique<SignalActor>(gState.jobControl);
    std::unique_ptr<Terminal> terminal(new Terminal(STDIN_FILENO, STDOUT_FILENO, gState.jobControl,
                                                    *kind, ColourModeOf(std::getenv("NO_COLOR"))));
    terminal->Write(std::string(gState.enterScreen));
    terminal->CheckSize();
    if (terminal->tooSmall_) {
        terminal->Write(std::string(kAskForFullSize));
        terminal->AwaitInput(Milliseconds(kResizeAnswerTimeout));
        terminal->CheckSize();
        if (terminal->tooSmall_) {
            terminal->ShowNotice();
        }
    }
    return terminal;
}

Terminal::Terminal(int inputDescriptor, int outputDescriptor, bool jobControl, TerminalKind kind,
                   ColourMode colours)
    : input_(inputDescriptor),
      output_(outputDescriptor),
      jobControl_(jobControl),
      alternateScreen_(kind != TerminalKind::kLinuxConsole),
      colours_(colours),
      renderer_(kind, colours) {}

Terminal::~Terminal() {
    Close();
}

void Terminal::Close() {
    if (closed_) {
        return;
    }
    closed_ = true;
    // The handlers go before the thread that acts on them, and both before the terminal is
    // given back, so that nothing else touches it after.
    gActor.reset();
    std::string bytes(gState.leaveScreen);
    const int rowsKept = hasImage_ ? RowsToKeep(last_) : 0;
    if (alternateScreen_) {
        bytes += RenderRowsInline(last_, rowsKept, colours_);
    } else if (rowsKept < kScreenRows) {
        bytes += CursorMove(0, 0, rowsKept + 1, 1);  // the rows are still there
    } else {
        bytes += CursorMove(0, 0, kScreenRows, 1) + "\n";
    }
    // Written as it comes: the terminal may already be gone.
    WriteRaw(output_, bytes.data(), bytes.size());
    ::tcsetattr(input_, TCSADRAIN, &gState.cooked);
    ::close(gState.wakeRead);
    ::close(gState.wakeWrite);
    gState = TerminalState{};
}

void Terminal::Show(const ScreenImage& image) {
    if (closed_) {
        return;
    }
    HandleSignals();
    last_ = image;
    hasImage_ = true;
    if (!tooSmall_) {
        Write(renderer_.Render(image));
    }
}

void Terminal::Beep() {
    if (!closed_) {
        Write(std::string(kBell));
    }
}

std::string Terminal::TakeKeyIfAny() {
    HandleSignals();
    if (std::string key = NextKey(); !key.empty()) {
        return key;
    }
    if (AwaitInput(0)) {
        // Once a sequence has begun, its other bytes are on their way.
        while (decoder_.HasUnfinished()) {
            if (!AwaitInput(Milliseconds(kEscapeTimeout))) {
                decoder_.Expire();
            }
        }
    }
    return NextKey();
}

std::string Terminal::WaitForKey() {
    for (;;) {
        HandleSignals();
        if (std::string key = NextKey(); !key.empty()) {
            return key;
        }
        const int timeoutMs = decoder_.HasUnfinished() ? Milliseconds(kEscapeTimeout) : -1;
        if (!AwaitInput(timeoutMs)) {
            decoder_.Expire();
        }
    }
}

void Terminal::DiscardWaitingKeys() {
    ::tcflush(input_, TCIFLUSH);
    decoder_.Clear();
}

bool Terminal::AwaitInput(int timeoutMs) {
    std::array<pollfd, 2> watched = {pollfd{input_, POLLIN, 0}, pollfd{gState.wakeRead, POLLIN, 0}};
    gWaiting = true;
    const int ready = ::poll(watched.data(), watched.size(), timeoutMs);
    gWaiting = false;
    if (ready < 0) {
        if (errno != EINTR) {
            EndProgram(kTerminalGoneExitStatus);
        }
        HandleSignals();
        return true;  // a signal came: not a time-out
    }
    if (ready == 0) {
        return false;
    }
    HandleSignals();
    const short typed = watched[0].revents;
    if ((typed & (POLLERR | POLLNVAL)) != 0) {
        EndProgram(kTerminalGoneExitStatus);
    }
    if ((typed & (POLLIN | POLLHUP)) != 0) {
        ReadTyped();
    }
    return true;
}

void Terminal::HandleSignals() {
    std::array<unsigned char, 64> signals{};
    ssize_t count = 0;
    bool redraw = false;
    while ((count = ::read(gState.wakeRead, signals.data(), signals.size())) > 0) {
        for (ssize_t at = 0; at < count; ++at) {
            const int signalNumber = signals[static_cast<std::size_t>(at)];
            if (signalNumber == SIGWINCH || signalNumber == SIGCONT) {
                redraw = true;
            } else {
                EndProgram(128 + signalNumber);
            }
        }
    }
    if (redraw) {
        CheckSize();
        Redraw();
    }
}

void Terminal::ReadTyped() {
    std::array<char, 256> bytes{};
    const ssize_t count = ::read(input_, bytes.data(), bytes.size());
    if (count > 0) {
        decoder_.Feed(std::string_view(bytes.data(), static_cast<std::size_t>(count)));
        return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    EndProgram(kTerminalGoneExitStatus);  // end of input, or a read error such as EIO
}

std::string Terminal::NextKey() {
    while (std::optional<DecodedInput> input = decoder_.Take()) {
        if (input->refused || tooSmall_) {
            // Nothing typed counts while the screen cannot be seen.
            Beep();
            continue;
        }
        if (input->key == CharacterKey(kCtrlZ)) {
            if (jobControl_ && StopCanBeContinuedNow(input_)) {
                StopForTheShell();
                HandleSignals();
            } else {
                Beep();  // a stop that nothing could continue
            }
            continue;
        }
        return input->key;
    }
    return {};
}

void Terminal::CheckSize() {
    winsize size{};
    if (::ioctl(output_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        tooSmall_ = false;  // a terminal that does not tell is taken to be large enough
        return;
    }
    columns_ = size.ws_col;
    rows_ = size.ws_row;
    tooSmall_ = columns_ < kScreenColumns || rows_ < kScreenRows;
}

void Terminal::Redraw() {
    renderer_.Invalidate();
    if (tooSmall_) {
        ShowNotice();
    } else {
        Write(std::string(kClear) + (hasImage_ ? renderer_.Render(last_) : std::string()));
    }
}

void Terminal::ShowNotice() {
    renderer_.Invalidate();
    Write(std::string(kClear) + "\x1b[?25l" + "Please make this window at least " +
          std::to_string(kScreenColumns) + " columns wide and " + std::to_string(kScreenRows) +
          " rows high (it is " + std::to_string(columns_) + " by " + std::to_string(rows_) +
          " now).");
}

void Terminal::Write(const std::string& bytes) {
    bool gone = false;
    {
        const std::lock_guard lock(gTerminalMutex);
        std::size_t done = 0;
        while (done < bytes.size() && !gone) {
            const ssize_t written = ::write(output_, bytes.data() + done, bytes.size() - done);
            if (written > 0) {
                done += static_cast<std::size_t>(written);
            } else if (written < 0 && errno == EINTR) {
                continue;
            } else if (written < 0 && errno == EAGAIN) {
                pollfd writable{output_, POLLOUT, 0};
                ::poll(&writable, 1, -1);
            } else {
                gone = true;
            }
        }
    }
    if (gone) {
        EndProgram(kTerminalGoneExitStatus);
    }
}

void Terminal::EndProgram(int exitStatus) {
    Close();
    throw ProgramExit{exitStatus};
}

}  // namespace loopcalc
