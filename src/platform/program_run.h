// Running an outside program safely: no shell (an argument vector, never command text), the
// program looked up on PATH, stdin from /dev/null, its output captured up to a bound, a time
// limit after which it and everything it started are killed, and a private folder to work in
// that is removed whatever happens.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loopcalc {

// A folder of its own under TMPDIR (/tmp when TMPDIR is unset or empty), mode 0700, removed
// with everything in it when the object goes. Throws std::system_error when it cannot be made.
class PrivateFolder {
  public:
    explicit PrivateFolder(std::string_view namePrefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The folder that TMPDIR names, or /tmp.
std::filesystem::path TemporaryRoot();

// Where a program name leads, as execvp would find it: a name with a slash is taken as it
// is, any other is looked up in the colon-separated search path (empty entries are skipped,
// so the current folder never counts). Only executable regular files count.
std::optional<std::filesystem::path> FindProgram(std::string_view name,
                                                 std::string_view searchPath);

// Each captured stream keeps at most this much; the rest is read and dropped, so that a
// talkative program can neither block on a full pipe nor fill our memory.
inline constexpr std::size_t kCapturedBytes = 64 * 1024;

// Files the program writes are cut off at this size unless the request says otherwise (the
// program gets SIGXFSZ), so that a runaway cannot fill the disk.
inline constexpr std::uintmax_t kWrittenFileLimitBytes = std::uintmax_t{1} << 30;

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
        kNotFound,     // no such program on PATH
        kNotStarted,   // found, but it could not be started; problem says why
    };
    Ending ending = Ending::kNotStarted;
    int exitStatus = 0;
    int signalNumber = 0;
    std::string standardOutput;
    std::string standardError;
    std::string problem;
};

// Runs the program in its own process group, waits for it at most the time limit, and
// kills the group when the program ends or is stopped, so that nothing it started is left
// behind to write into the working folder. SIGINT, SIGTERM and SIGHUP are held off while
// it runs: one stops the program and ends the run as kInterrupted, and the caller, once it
// has cleaned up, ends as that signal says. The program is also killed should this process
// die some other way.
ProgramRun RunProgram(const ProgramRequest& request);

}  // namespace loopcalc
