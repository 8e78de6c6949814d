#include "platform/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <list>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/descriptor.h"

namespace loopcalc {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// How often a killed group is looked at until its members have died.
constexpr std::chrono::milliseconds kGroupEndPollInterval{1};
// How long the members of a killed process group may take to die.
constexpr std::chrono::milliseconds kGroupEndWait{1000};

// Both ends close on exec: the child keeps only the copies it moves to 0, 1 and 2.
struct Pipe {
    Pipe() {
        std::array<int, 2> ends{};
        if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
            throw std::system_error(errno, std::generic_category(), "cannot make a pipe");
        }
        reading.Reset(ends[0]);
        writing.Reset(ends[1]);
    }

    Descriptor reading;
    Descriptor writing;
};

void AppendBounded(std::string& into, const char* data, std::size_t size) {
    const std::size_t room = kCapturedBytes - std::min(into.size(), kCapturedBytes);
    into.append(data, std::min(size, room));
}

enum class ReadResult { kData, kEnd, kNothingNow };

// One read of what the pipe holds.
ReadResult ReadChunk(int descriptor, std::string& into) {
    std::array<char, 16 * 1024> buffer{};
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
        if (count > 0) {
            AppendBounded(into, buffer.data(), static_cast<std::size_t>(count));
            return ReadResult::kData;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return ReadResult::kNothingNow;
        }
        return ReadResult::kEnd;
    }
}

// What is left in a pipe after the program's group is gone, without waiting for a writer
// that escaped the group.
void DrainWithoutWaiting(int descriptor, std::string& into) {
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    while (ReadChunk(descriptor, into) == ReadResult::kData) {
    }
}

// True once the child has ended, without reaping it: a zombie keeps its process group
// alive, so the group can still be killed safely afterwards.
bool HasEnded(pid_t child) {
    siginfo_t info{};
    for (;;) {
        if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
            return info.si_pid == child;
        }
        if (errno != EINTR) {
            return true;
        }
    }
}

int Reap(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Whether a process of the group is still alive (not yet a zombie), from /proc.
bool GroupHasLiveMembers(pid_t group) {
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", failed)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream statFile(entry.path() / "stat");
        std::string line;
        std::getline(statFile, line);
        // pid (name) state ppid pgrp ...; the name may hold blanks and parentheses.
        const std::size_t nameEnd = line.rfind(')');
        if (nameEnd == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(nameEnd + 1));
        char state = 0;
        long parent = 0;
        long processGroup = 0;
        if (fields >> state >> parent >> processGroup && processGroup == group && state != 'Z') {
            return true;
        }
    }
    return false;
}

// SIGKILL takes effect a moment after kill() returns; what the program started must be gone
// before its working folder is removed. Bounded, in case a process cannot die at once.
void AwaitEndOfGroup(pid_t group) {
    const Clock::time_point giveUp = Clock::now() + kGroupEndWait;
    while (GroupHasLiveMembers(group) && Clock::now() < giveUp) {
        std::this_thread::sleep_for(kGroupEndPollInterval);
    }
}

// Rounded up, so that a wait until the deadline does not end just short of it.
std::chrono::milliseconds TimeLeft(Clock::time_point deadline) {
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()),
                    std::chrono::milliseconds{0});
}

// The child shares this process's memory until it execs (vfork: no copy of the page tables,
// which for a process with many threads and a large heap costs more than the program's own
// start), so between vfork and exec only system calls are made, and everything is prepared
// before.
struct ChildSetUp {
    const char* program;
    char* const* argv;
    const char* workingFolder;
    rlim_t fileSizeLimit;
    int standardInput;
    int standardOutput;
    int standardError;
    int startReport;
    pid_t parent;
};

[[noreturn]] void StartChild(const ChildSetUp& setUp) {
    ::setpgid(0, 0);
    // Should this process die without killing the group, the program goes with it; a parent
    // that died before this took effect has already left the child to init.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != setUp.parent) {
        ::_exit(127);
    }
    // Dispositions set to ignore and blocked signals survive exec; the program gets the
    // defaults it expects (a write to a closed pipe must end it, not return EPIPE forever, and
    // a write past its file-size limit too).
    // This process's handlers go too, before any signal is let through: one must not run
    // on the memory the child shares.
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) == 0 &&
            (action.sa_handler != SIG_IGN || signal == SIGPIPE || signal == SIGXFSZ ||
             std::find(kInterruptions.begin(), kInterruptions.end(), signal) !=
                 kInterruptions.end())) {
            ::signal(signal, SIG_DFL);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit fileSize{setUp.fileSizeLimit, setUp.fileSizeLimit};
    if (::dup2(setUp.standardInput, STDIN_FILENO) < 0 ||
        ::dup2(setUp.standardOutput, STDOUT_FILENO) < 0 ||
        ::dup2(setUp.standardError, STDERR_FILENO) < 0 || ::chdir(setUp.workingFolder) != 0 ||
        ::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(setUp.startReport, &error, sizeof error);
        ::_exit(127);
    }
    // Descriptors that the rest of this process opened without O_CLOEXEC stay out of the
    // program (an older kernel without close_range just keeps them).
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execv(setUp.program, setUp.argv);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(setUp.startReport, &error, sizeof error);
    ::_exit(127);
}

// The errno the child reported before exec, or 0 once exec closed the report pipe.
int StartError(int startReport) {
    int error = 0;
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&error);
    while (got < sizeof error) {
        const ssize_t count = ::read(startReport, bytes + got, sizeof error - got);
        if (count > 0) {
            got += static_cast<std::size_t>(count);
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    return got == sizeof error ? error : 0;
}

// What every start of a batch shares, made before any fork.
struct StartContext {
    std::string_view searchPath;
    int standardInput;
    pid_t parent;
    std::uintmax_t mostFileBytes;  // HardFileSizeLimit
};

// A program that has started, with the reading ends of its output (-1 once closed).
struct Running {
    std::size_t index = 0;
    pid_t child = -1;
    Descriptor output;
    Descriptor errors;
    Descriptor startReport;
    // Readable once the child has ended (pidfd_open): unlike SIGCHLD, which another thread of
    // this process could take, it is this runner's alone.
    Descriptor exitWatch;
    Clock::time_point deadline;
};

// The descriptor that becomes readable when the child ends, or -1 where the system has none.
int ExitWatchOf(pid_t child) {
    return static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
}

enum class Started {
    kYes,
    kNo,           // `run` says why
    kNoProcessNow  // fork found no room for another process (EAGAIN): nothing was done
};

// Starts the program and adds it to `running`, its deadline counted from now.
Started Start(const ProgramRequest& request, std::size_t index, const StartContext& context,
              std::list<Running>& running, ProgramRun& run) {
    const std::optional<fs::path> program = FindProgram(request.program, context.searchPath);
    if (!program) {
        run.ending = ProgramRun::Ending::kNotFound;
        run.problem = UnrunnableProgram(request.program, context.searchPath).value_or("");
        return Started::kNo;
    }
    std::vector<std::string> words{request.program};
    words.insert(words.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string programPath = program->string();
    const std::string workingFolder = request.workingFolder.string();
    Pipe output;
    Pipe errors;
    Pipe startReport;

    const Clock::time_point deadline = Clock::now() + request.timeLimit;
    // No handler of this process runs in the child before it has reset them all.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t child = ::vfork();
    if (child == 0) {
        StartChild(
            {programPath.c_str(), argv.data(), workingFolder.c_str(),
             static_cast<rlim_t>(std::min(request.fileSizeLimitBytes, context.mostFileBytes)),
             context.standardInput, output.writing.Get(), errors.writing.Get(),
             startReport.writing.Get(), context.parent});
    }
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = forkError;
    if (child < 0) {
        if (errno == EAGAIN) {
            return Started::kNoProcessNow;
        }
        run.ending = ProgramRun::Ending::kNotStarted;
        run.problem = std::strerror(errno);
        return Started::kNo;
    }
    // Set on both sides, so that the group exists whichever runs first.
    ::setpgid(child, child);
    output.writing.Close();
    errors.writing.Close();
    startReport.writing.Close();
    // Whether exec worked is read once the child has ended, so that the next can start at
    // once.
    Running& started = running.emplace_back();
    started.index = index;
    started.child = child;
    started.output.Reset(output.reading.Release());
    started.errors.Reset(errors.reading.Release());
    started.startReport.Reset(startReport.reading.Release());
    started.exitWatch.Reset(ExitWatchOf(child));
    started.deadline = deadline;
    return Started::kYes;
}

// Where a child's end has no descriptor to watch (a kernel without pidfd_open), how soon the
// runner looks again once the child has closed its outputs.
constexpr std::chrono::milliseconds kLookAgainWithoutExitWatch{10};

// Sleeps until a program writes something, closes its output or ends, a signal comes or the
// nearest deadline passes, and reads what came.
// A feed's `wake` that becomes readable ends the sleep too, and is read to clear it.
Signals Await(std::list<Running>& running, std::vector<ProgramRun>& runs, SignalWatch& signals,
              int feedWake) {
    std::vector<pollfd> polled{pollfd{signals.Descriptor(), POLLIN, 0},
                               pollfd{feedWake, POLLIN, 0}};
    std::vector<std::pair<Descriptor*, std::string*>> streams;
    Clock::time_point wake = Clock::time_point::max();
    std::vector<pollfd> exits;
    for (Running& program : running) {
        ProgramRun& run = runs[program.index];
        for (auto [descriptor, capture] : {std::pair{&program.output, &run.standardOutput},
                                           std::pair{&program.errors, &run.standardError}}) {
            if (descriptor->Get() >= 0) {
                polled.push_back(pollfd{descriptor->Get(), POLLIN, 0});
                streams.emplace_back(descriptor, capture);
            }
        }
        if (program.exitWatch.Get() >= 0) {
            exits.push_back(pollfd{program.exitWatch.Get(), POLLIN, 0});
        } else if (program.output.Get() < 0 && program.errors.Get() < 0) {
            // Nothing would tell of its end: look again soon.
            wake = std::min(wake, Clock::now() + kLookAgainWithoutExitWatch);
        }
        wake = std::min(wake, program.deadline);
    }
    // After the streams, so that their indexes stay those of `streams`; an ended child's
    // watch only wakes the caller, which then collects it.
    polled.insert(polled.end(), exits.begin(), exits.end());
    const int timeout = wake == Clock::time_point::max()
                            ? -1
                            : static_cast<int>(std::min<std::chrono::milliseconds::rep>(
                                  TimeLeft(wake).count(), std::numeric_limits<int>::max()));
    if (::poll(polled.data(), polled.size(), timeout) <= 0) {
        return {};
    }
    if (polled[1].revents != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(feedWake, &count, sizeof count);
    }
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (polled[i + 2].revents != 0 &&
            ReadChunk(streams[i].first->Get(), *streams[i].second) == ReadResult::kEnd) {
            streams[i].first->Close();
        }
    }
    return polled[0].revents != 0 ? signals.Take() : Signals{};
}

// Kills what is left of the program's group, reaps the program and reads the rest of its
// output; the program's wait status. A program that could not be started ends kNotStarted.
int Collect(Running& program, ProgramRun& run) {
    // While the program is not yet reaped, the group cannot be another's.
    ::kill(-program.child, SIGKILL);
    const int status = Reap(program.child);
    // Once reaped, a group that is gone has nobody left to wait for.
    if (::kill(-program.child, 0) == 0) {
        AwaitEndOfGroup(program.child);
    }
    if (program.output.Get() >= 0) {
        DrainWithoutWaiting(program.output.Get(), run.standardOutput);
    }
    if (program.errors.Get() >= 0) {
        DrainWithoutWaiting(program.errors.Get(), run.standardError);
    }
    // Its writing end went with the exec or with the child.
    if (const int error = StartError(program.startReport.Get()); error != 0) {
        run.ending = ProgramRun::Ending::kNotStarted;
        run.problem = std::strerror(error);
    }
    return status;
}

void SetEnding(int status, ProgramRun& run) {
    if (run.ending == ProgramRun::Ending::kNotStarted) {
        return;
    }
    if (WIFEXITED(status)) {
        run.ending = ProgramRun::Ending::kExited;
        run.exitStatus = WEXITSTATUS(status);
    } else {
        run.ending = ProgramRun::Ending::kSignalled;
        run.signalNumber = WTERMSIG(status);
    }
}

// Every running program's deadline moved on by the time this process was stopped.
void PutOffDeadlines(std::list<Running>& running, Clock::duration stopped) {
    for (Running& program : running) {
        program.deadline += stopped;
    }
}

// Ctrl+Z: the programs' groups, which the terminal's signal never reaches, stop first, then
// this process; once it is continued they go on, and no time spent stopped counts against
// their limits.
void StopWithPrograms(std::list<Running>& running) {
    const Clock::time_point stopped = Clock::now();
    for (const Running& program : running) {
        ::kill(-program.child, SIGSTOP);
    }
    StopThisProcess();
    for (const Running& program : running) {
        ::kill(-program.child, SIGCONT);
    }
    PutOffDeadlines(running, Clock::now() - stopped);
}

// Why not even one program could start: fork's reason and the limit it met.
std::string NoRoomForAProcess() {
    std::string problem = std::string("no process could be started: ") + std::strerror(EAGAIN);
    struct rlimit processes {};
    if (::getrlimit(RLIMIT_NPROC, &processes) == 0 && processes.rlim_cur != RLIM_INFINITY) {
        problem += " (the limit of processes for this user, ulimit -u, is " +
                   std::to_string(processes.rlim_cur) + ")";
    }
    return problem;
}

// One batch as RunFedPrograms runs it: started as the feed gives and there is room, waited
// for from this thread alone, and every program's group killed and collected at its end.
class FedBatch {
  public:
    FedBatch(const ProgramFeed& feed, int atOnce, const BatchGoesOn& goesOn)
        : feed_(feed),
          goesOn_(goesOn),
          nothing_(::open("/dev/null", O_RDONLY | O_CLOEXEC)),
          room_(static_cast<std::size_t>(std::max(atOnce, 1))) {
        if (nothing_.Get() < 0) {
            throw std::system_error(errno, std::generic_category(), "cannot open /dev/null");
        }
        const char* searchPath = std::getenv("PATH");
        context_ = {searchPath != nullptr ? searchPath : kDefaultSearchPath, nothing_.Get(),
                    ::getpid(), HardFileSizeLimit()};
    }

    // Starts the feed's next requests while there is room; false once the batch is over
    // (stopped, or the feed ended and every run with it).
    bool StartWhatThereIsRoomFor() {
        while (stop_ == Stop::kNot && running_.size() < room_) {
            if (!waiting_) {
                waiting_ = feed_.next();
                if (!waiting_) {
                    break;
                }
                batch_.runs.emplace_back().ending = ProgramRun::Ending::kCancelled;
            }
            const std::size_t index = batch_.runs.size() - 1;
            const Started started = Start(*waiting_, index, context_, running_, batch_.runs[index]);
            if (started == Started::kNoProcessNow && !running_.empty()) {
                // The rest go as those running end.
                room_ = running_.size();
                batch_.fewestAtOnce = room_;
                break;
            }
            waiting_.reset();
            if (started == Started::kNoProcessNow) {
                batch_.runs[index].ending = ProgramRun::Ending::kNotStarted;
                batch_.runs[index].problem = NoRoomForAProcess();
            }
            if (started != Started::kYes) {
                Ended(index);
            }
        }
        return stop_ == Stop::kNot && !(running_.empty() && !waiting_ && feed_.ended());
    }

    // Sleeps until something happens, acts on the signals that came, and collects the runs
    // that ended or passed their limits.
    void AwaitAndCollect() {
        const Clock::time_point looked = Clock::now();
        const Signals came = Await(running_, batch_.runs, signals_, feed_.wake);
        if (came.continued) {
            // Stopped by a signal that cannot be seen (SIGSTOP): the stop is taken to have
            // begun at the last look, since nothing was seen after it.
            PutOffDeadlines(running_, Clock::now() - looked);
        }
        if (came.interruption != 0) {
            stop_ = Stop::kInterrupted;
            batch_.interruption = came.interruption;
            batch_.stoppedBy = FirstRunning();
            return;
        }
        if (came.stopAsked) {
            StopWithPrograms(running_);
        }
        const Clock::time_point now = Clock::now();
        for (auto program = running_.begin(); program != running_.end() && stop_ == Stop::kNot;) {
            ProgramRun& run = batch_.runs[program->index];
            const bool finished = HasEnded(program->child);
            if (!finished && now < program->deadline) {
                ++program;
                continue;
            }
            const int status = Collect(*program, run);
            if (finished) {
                SetEnding(status, run);
            } else {
                run.ending = ProgramRun::Ending::kTimedOut;
            }
            const std::size_t index = program->index;
            program = running_.erase(program);
            Ended(index);
        }
    }

    // The batch, once every group still running has been killed and collected.
    ProgramBatch Finish() {
        // Every group is killed before any is waited for, so that they all stop at once.
        for (const Running& program : running_) {
            ::kill(-program.child, SIGKILL);
        }
        for (Running& program : running_) {
            ProgramRun& run = batch_.runs[program.index];
            Collect(program, run);
            run.ending = stop_ == Stop::kInterrupted ? ProgramRun::Ending::kInterrupted
                                                     : ProgramRun::Ending::kCancelled;
            run.signalNumber = stop_ == Stop::kInterrupted ? batch_.interruption : 0;
        }
        running_.clear();
        if (batch_.interruption == 0) {
            batch_.interruption = signals_.Take().interruption;
        }
        return std::move(batch_);
    }

  private:
    enum class Stop { kNot, kRefused, kInterrupted };

    // Asks whether the batch goes on after this run.
    void Ended(std::size_t index) {
        if (stop_ == Stop::kNot && goesOn_ && !goesOn_(index, batch_.runs[index])) {
            stop_ = Stop::kRefused;
            batch_.stoppedBy = index;
        }
    }

    std::size_t FirstRunning() const {
        std::size_t first = running_.front().index;
        for (const Running& program : running_) {
            first = std::min(first, program.index);
        }
        return first;
    }

    const ProgramFeed& feed_;
    const BatchGoesOn& goesOn_;
    Descriptor nothing_;
    StartContext context_{};
    SignalWatch signals_;
    std::size_t room_;
    ProgramBatch batch_;
    Stop stop_ = Stop::kNot;
    std::list<Running> running_;
    // Taken from the feed but not yet started: the system had no room for it.
    std::optional<ProgramRequest> waiting_;
};

}  // namespace

std::uintmax_t HardFileSizeLimit() {
    struct rlimit fileSize {};
    if (::getrlimit(RLIMIT_FSIZE, &fileSize) != 0 || fileSize.rlim_max == RLIM_INFINITY) {
        return std::numeric_limits<std::uintmax_t>::max();
    }
    return fileSize.rlim_max;
}

Wakeup::Wakeup() : descriptor_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (descriptor_ < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot make an eventfd");
    }
}

Wakeup::~Wakeup() {
    ::close(descriptor_);
}

void Wakeup::Signal() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(descriptor_, &one, sizeof one);
}

ProgramBatch RunFedPrograms(const ProgramFeed& feed, int atOnce, const BatchGoesOn& goesOn) {
    FedBatch batch(feed, atOnce, goesOn);
    while (batch.StartWhatThereIsRoomFor()) {
        batch.AwaitAndCollect();
    }
    return batch.Finish();
}

ProgramBatch RunPrograms(const std::vector<ProgramRequest>& requests, int atOnce,
                         const BatchGoesOn& goesOn) {
    std::size_t next = 0;
    const ProgramFeed all{[&]() -> std::optional<ProgramRequest> {
                              if (next == requests.size()) {
                                  return std::nullopt;
                              }
                              return requests[next++];
                          },
                          [] { return true; }, -1};
    ProgramBatch batch = RunFedPrograms(all, atOnce, goesOn);
    // Those never started are cancelled.
    ProgramRun cancelled;
    cancelled.ending = ProgramRun::Ending::kCancelled;
    batch.runs.resize(requests.size(), cancelled);
    return batch;
}

ProgramRun RunProgram(const ProgramRequest& request) {
    ProgramBatch batch = RunPrograms({request}, 1, nullptr);
    ProgramRun& run = batch.runs.front();
    // A signal that came as the program ended stops the caller all the same.
    if (batch.interruption != 0 && run.ending != ProgramRun::Ending::kNotFound) {
        run.ending = ProgramRun::Ending::kInterrupted;
        run.signalNumber = batch.interruption;
    }
    return std::move(run);
}

}  // namespace loopcalc
