#include "platform/file_replacement.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace loopcalc {
namespace {

// Linux follows at most 40 links in one name; a longer chain is a loop.
constexpr int kMostLinks = 40;

// The signals that end the program from outside (Ctrl+C, kill, a closed terminal), and the
// one the kernel sends when a write passes the file size limit (ulimit -f).
constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

// Holds off the ending signals that this process does not ignore while the temporary file
// exists, so that none can end the program before the file is removed; on release, one that
// came in the meantime acts as it would have. The file is written by the program's only
// thread (the engines' and the search's threads have ended by then), whose mask this is.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld() {
        sigemptyset(&held_);
        for (const int signal : kEndingSignals) {
            struct sigaction action {};
            if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
                sigaddset(&held_, signal);
            }
        }
        ::pthread_sigmask(SIG_BLOCK, &held_, &previous_);
    }
    ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

    // Whether one of them has come since.
    bool OneCame() const {
        sigset_t pending;
        sigemptyset(&pending);
        ::sigpending(&pending);
        for (const int signal : kEndingSignals) {
            if (sigismember(&held_, signal) == 1 && sigismember(&pending, signal) == 1) {
                return true;
            }
        }
        return false;
    }

  private:
    sigset_t held_{};
    sigset_t previous_{};
};

// Writes all the bytes to an open descriptor; 0 or the errno of the failure.
int WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        if (count > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(count));
        } else if (count < 0 && errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// Closes the descriptor; `reason` or, when there was none, the errno of the close.
int Closed(int descriptor, int reason) {
    if (::close(descriptor) != 0 && reason == 0) {
        return errno;
    }
    return reason;
}

bool Failed(int reason, std::string& whyNot) {
    whyNot = std::strerror(reason);
    return false;
}

// The name a write to `path` creates when nothing is there: the path itself, or where a
// dangling link (or a chain of links) points, as for a live one. 0 in `reason` when found.
std::string NameToCreate(const std::string& path, int& reason) {
    std::filesystem::path name = path;
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat entry {};
        if (::lstat(name.c_str(), &entry) != 0) {
            reason = errno == ENOENT ? 0 : errno;
            return name.string();
        }
        if (!S_ISLNK(entry.st_mode)) {
            return name.string();  // made meanwhile: replaced as a new file would be
        }
        std::error_code failed;
        const std::filesystem::path target = std::filesystem::read_symlink(name, failed);
        if (failed) {
            reason = failed.value();
            return name.string();
        }
        name = target.is_absolute() ? target : name.parent_path() / target;
    }
    reason = ELOOP;
    return name.string();
}

// A FIFO with no program reading it would hold the write for ever: it is opened without
// waiting and refused then; with a reader it is written as any device.
bool WriteToDevice(const std::string& path, bool fifo, std::string_view bytes,
                   std::string& whyNot) {
    const int device = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
    if (device < 0) {
        if (fifo && errno == ENXIO) {
            whyNot = "no program is reading the pipe";
            return false;
        }
        return Failed(errno, whyNot);
    }
    if (fifo) {
        const int flags = ::fcntl(device, F_GETFL);
        if (flags < 0 || ::fcntl(device, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            return Failed(Closed(device, errno), whyNot);
        }
    }
    const int reason = Closed(device, WriteAll(device, bytes));
    return reason == 0 || Failed(reason, whyNot);
}

// The bytes in a new file beside `target`, which then takes its name. `existing` is the file
// replaced, or null for a new one.
bool WriteBeside(const std::string& target, const struct stat* existing, std::string_view bytes,
                 std::string& whyNot) {
    // mkstemp makes the file 0600; it gets the mode a new file would get, or the old one's.
    mode_t mode = 0;
    if (existing != nullptr) {
        mode = existing->st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // Appended to a string of its own: GCC 12 at -O3 takes "literal" + std::string for an
    // overlapping copy (-Wrestrict).
    std::string temporary = target;
    temporary.append(".XXXXXX");
    const EndingSignalsHeld held;
    const int file = ::mkstemp(temporary.data());
    if (file < 0) {
        return Failed(errno, whyNot);
    }
    int reason = ::fchmod(file, mode) == 0 ? 0 : errno;
    if (reason == 0) {
        reason = WriteAll(file, bytes);
    }
    // A signal to end the program ends it before the sync, which can take a while.
    if (reason == 0 && !held.OneCame() && ::fsync(file) != 0) {
        reason = errno;
    }
    reason = Closed(file, reason);
    if (reason == 0 && held.OneCame()) {
        reason = EINTR;
    }
    if (reason == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) {
        reason = errno;
    }
    if (reason != 0) {
        ::unlink(temporary.c_str());
        return Failed(reason, whyNot);
    }
    return true;
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& whyNot) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) != 0) {
        if (errno != ENOENT) {
            return Failed(errno, whyNot);
        }
        int reason = 0;
        const std::string name = NameToCreate(path, reason);
        if (reason != 0) {
            return Failed(reason, whyNot);
        }
        return WriteBeside(name, nullptr, bytes, whyNot);
    }
    if (S_ISDIR(existing.st_mode)) {
        return Failed(EISDIR, whyNot);
    }
    if (!S_ISREG(existing.st_mode)) {
        return WriteToDevice(path, S_ISFIFO(existing.st_mode), bytes, whyNot);
    }
    // Root may write anything: the write bits still say the file is not to be replaced.
    if ((existing.st_mode & 0222) == 0) {
        return Failed(EACCES, whyNot);
    }
    // Why not, as the system says it: a file on a read-only file system is EROFS.
    if (::access(path.c_str(), W_OK) != 0) {
        return Failed(errno, whyNot);
    }
    // The file itself is replaced, not a link to it.
    std::error_code failed;
    const std::filesystem::path target = std::filesystem::canonical(path, failed);
    if (failed) {
        return Failed(failed.value(), whyNot);
    }
    return WriteBeside(target.string(), &existing, bytes, whyNot);
}

}  // namespace loopcalc
