// Running outside programs safely, one or a batch: no shell (an argument vector, never command
// text), the program looked up on PATH (program_search.h), stdin from /dev/null, its output
// captured up to a bound, a time limit after which it and everything it started are killed,
// each program's end seen on its own process descriptor and the signals from outside on the
// signal descriptor (signal_watch.h). Its working folder is the caller's: a private folder
// (private_folder.h) is removed whatever happens.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/private_folder.h"
#include "platform/program_search.h"
#include "platform/signal_watch.h"

namespace loopcalc {

// Each captured stream keeps at most this much; the rest is read and dropped, so that a
// talkative program can neither block on a full pipe nor fill our memory.
inline constexpr std::size_t kCapturedBytes = 64 * 1024;

// Files the program writes are cut off at this size unless the request says otherwise (the
// program gets SIGXFSZ), so that a runaway cannot fill the disk.
inline constexpr std::uintmax_t kWrittenFileLimitBytes = std::uintmax_t{1} << 30;

// The most any program this process starts may write to a file: the hard file-size limit
// (ulimit -Hf), which a process without privilege cannot raise, or the largest size there is.
// A request's own limit above it is taken down to it.
std::uintmax_t HardFileSizeLimit();

struct ProgramRequest {
    std::string program;  // a name looked up on PATH, or a path with a slash
    std::vector<std::string> arguments;
    std::filesystem::path workingFolder;
    std::chrono::milliseconds timeLimit{0};
    std::uintmax_t fileSizeLimitBytes = kWrittenFileLimitBytes;
};

struct ProgramRun {
    enum class Ending {
        kExited,       // exitStatus holds the status
        kSignalled,    // signalNumber holds the signal that ended it
        kTimedOut,     // killed at the time limit
        kInterrupted,  // killed because this process got signalNumber (SIGINT, SIGTERM, SIGHUP)
        kNotFound,     // no program to run on PATH; problem names one there that cannot be run
        kNotStarted,   // found, but it could not be started; problem says why
        kCancelled,    // of a batch that another run stopped: killed, or never started
    };
    Ending ending = Ending::kNotStarted;
    int exitStatus = 0;
    int signalNumber = 0;
    std::string standardOutput;
    std::string standardError;
    std::string problem;
};

// Runs the program in its own process group, waits for it at most the time limit (time
// stopped by Ctrl+Z aside), and kills the group when the program ends or is stopped, so that
// nothing it started is left behind to write into the working folder. SIGINT, SIGTERM and SIGHUP
// are held off while it runs: one stops the program and ends the run as kInterrupted (so does one
// that comes as the program ends), and the caller, once it has cleaned up, ends as that signal
// says; a caller whose cleanup no signal may cut short holds them off around the call too
// (InterruptionsHeldOff). The program is also killed should this process die some other way.
ProgramRun RunProgram(const ProgramRequest& request);

struct ProgramBatch {
    std::vector<ProgramRun> runs;  // in the order of the requests
    // The run that ended the batch early: the one `goesOn` refused, or the first of those
    // running when a signal came.
    std::optional<std::size_t> stoppedBy;
    int interruption = 0;  // the signal that came while the batch ran, or 0
    // When the system had no room for another process (fork's EAGAIN, a process limit): the
    // fewest at once the batch went on with; 0 when it ran as many as it was asked to.
    std::size_t fewestAtOnce = 0;
};

// Asked as each run ends, in the order they end: whether the batch goes on.
using BatchGoesOn = std::function<bool(std::size_t index, const ProgramRun& run)>;

// Runs the programs as RunProgram runs one, at most `atOnce` at a time in the order given,
// all waited for from this one thread, which sleeps until one writes, ends or passes its
// time. Each request's limit counts from its own start, so a batch takes as long as its runs
// do. A signal, or a run that `goesOn` refuses, kills every running program's group at once;
// the runs still to start are not started. When the system refuses another process, the
// batch goes on with those it has (down to one at a time); a run that cannot start even
// alone ends kNotStarted.
// Ctrl+Z (SIGTSTP, where its action is to stop) stops the programs' groups, then this
// process; once continued, they continue too, and the time stopped does not count against
// their limits (nor does a stop by SIGSTOP, seen only as it ends).
ProgramBatch RunPrograms(const std::vector<ProgramRequest>& requests, int atOnce,
                         const BatchGoesOn& goesOn);

// Requests that come while a batch runs, from other threads.
struct ProgramFeed {
    // The next request waiting, if any: asked whenever there is room for another run.
    std::function<std::optional<ProgramRequest>()> next;
    // Whether, with none waiting, none will come any more.
    std::function<bool()> ended;
    // A descriptor (an eventfd, or -1 for none) that becomes readable once a request or the
    // end has come; the batch reads it to clear it.
    int wake = -1;
};

// What another thread signals to wake a fed batch: an eventfd, as ProgramFeed::wake takes it.
class Wakeup {
  public:
    Wakeup();  // throws std::system_error when no eventfd can be made
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    int Descriptor() const { return descriptor_; }
    void Signal() const;

  private:
    int descriptor_;
};

// Runs the feed's requests as RunPrograms runs its own, each as it comes, until the feed has
// ended and every run has; the runs are numbered in the order they were taken.
ProgramBatch RunFedPrograms(const ProgramFeed& feed, int atOnce, const BatchGoesOn& goesOn);

}  // namespace loopcalc
