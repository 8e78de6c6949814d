#include "platform/printer_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>
#include <utility>

namespace loopcalc {

namespace {

using Clock = std::chrono::steady_clock;

// A device that says it is ready and then refuses with EAGAIN (the parallel port has no
// wait of its own) is asked again after this long, until the time-out is up.
constexpr std::chrono::milliseconds kBusyRetryPause{10};

std::chrono::milliseconds TimeLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return std::max(left, std::chrono::milliseconds{0});
}

// A missing path becomes a new file only when the user named it, and never below /dev.
bool MayCreateAt(std::string_view path, bool namedByUser) {
    return namedByUser && !path.starts_with("/dev/");
}

}  // namespace

PrinterFailure FailureOfErrno(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
            return PrinterFailure::kOutOfPaper;
        case EIO:
            return PrinterFailure::kWriteFault;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
        case EBUSY:
        case ETIMEDOUT:
            return PrinterFailure::kNotReady;
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case EACCES:
        case EISDIR:
        case ENOTDIR:
            return PrinterFailure::kNoUnit;
        default:
            return PrinterFailure::kOther;
    }
}

PrinterFailure FailureOfLpStatus(int status) {
    if ((status & LP_POUTPA) != 0) {
        return PrinterFailure::kOutOfPaper;
    }
    // Selected and error are active high and active low on the port: a printer that is off
    // line drops the first, one in fault pulls the second down.
    if ((status & LP_PSELECD) == 0 || (status & LP_PERRORP) == 0) {
        return PrinterFailure::kWriteFault;
    }
    return PrinterFailure::kNone;
}

PortWrite WriteWithin(int descriptor, std::span<const unsigned char> bytes,
                      std::chrono::milliseconds timeout) {
    PortWrite result;
    Clock::time_point deadline = Clock::now() + timeout;
    while (result.accepted < bytes.size()) {
        pollfd request{descriptor, POLLOUT, 0};
        const int ready = ::poll(&request, 1, static_cast<int>(TimeLeft(deadline).count()));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.failure = FailureOfErrno(errno);
            return result;
        }
        if (ready == 0) {
            result.failure = PrinterFailure::kNotReady;
            return result;
        }
        // Whatever poll reported (ready, error or hang-up), the write names the outcome; a
        // short count is exactly what reached the device.
        const std::span<const unsigned char> rest = bytes.subspan(result.accepted);
        const ssize_t written = ::write(descriptor, rest.data(), rest.size());
        if (written > 0) {
            result.accepted += static_cast<std::size_t>(written);
            deadline = Clock::now() + timeout;  // the time-out counts from the last progress
            continue;
        }
        if (written == 0) {
            result.failure = PrinterFailure::kSilent;
            return result;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            result.failure = FailureOfErrno(errno);
            return result;
        }
        const std::chrono::milliseconds left = TimeLeft(deadline);
        if (left.count() == 0) {
            result.failure = PrinterFailure::kNotReady;
            return result;
        }
        std::this_thread::sleep_for(std::min(left, kBusyRetryPause));
    }
    return result;
}

void IgnoreBrokenPipeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

std::string FirstLinePrinterDevice(const std::filesystem::path& devices) {
    for (const char* name : kLinePrinterDevices) {
        std::error_code ignored;
        if (std::filesystem::exists(devices / name, ignored)) {
            return (devices / name).string();
        }
    }
    return "";
}

std::string PrinterDeviceProblem(const std::string& path, bool namedByUser) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISFIFO(status.st_mode)) {
            return ::access(path.c_str(), W_OK) == 0 ? "" : std::strerror(errno);
        }
        const int descriptor =
            ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_APPEND | O_CLOEXEC);
        if (descriptor < 0) {
            return std::strerror(errno);
        }
        ::close(descriptor);
        return "";
    }
    const int missing = errno;
    if (missing != ENOENT || !MayCreateAt(path, namedByUser)) {
        return std::strerror(missing);
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const std::string folderPath = folder.empty() ? "." : folder.string();
    if (::stat(folderPath.c_str(), &status) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return std::strerror(ENOTDIR);
    }
    return ::access(folderPath.c_str(), W_OK | X_OK) == 0 ? "" : std::strerror(errno);
}

LinuxPrinterDevice::LinuxPrinterDevice(std::string path, bool namedByUser,
                                       std::chrono::milliseconds timeout)
    : path_(std::move(path)), namedByUser_(namedByUser), timeout_(timeout) {}

LinuxPrinterDevice::~LinuxPrinterDevice() {
    Close();
}

bool LinuxPrinterDevice::MayCreate() const {
    return MayCreateAt(path_, namedByUser_);
}

PrinterFailure LinuxPrinterDevice::Open() {
    IgnoreBrokenPipeSignal();
    // Non-blocking, so that neither a FIFO without a reader nor a busy printer can hold the
    // program: the time-out of WriteWithin decides. O_APPEND matters only for a regular
    // file, where an earlier sheet must never be overwritten.
    int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_APPEND | O_CLOEXEC;
    if (MayCreate()) {
        flags |= O_CREAT;
    }
    const int descriptor = ::open(path_.c_str(), flags, 0644);
    if (descriptor < 0) {
        return FailureOfErrno(errno);
    }
    descriptor_ = descriptor;
    struct stat status {};
    int lpStatus = 0;
    isLpDevice_ = ::fstat(descriptor, &status) == 0 && S_ISCHR(status.st_mode) &&
                  ::ioctl(descriptor, LPGETSTATUS, &lpStatus) == 0;
    if (isLpDevice_) {
        // Without it the parallel driver waits for ever on a printer that is off line.
        ::ioctl(descriptor, LPABORT, 1);
    }
    return PrinterFailure::kNone;
}

PortWrite LinuxPrinterDevice::Write(std::span<const unsigned char> bytes) {
    if (descriptor_ < 0) {
        return {0, PrinterFailure::kNoUnit};
    }
    PortWrite written = WriteWithin(descriptor_, bytes, timeout_);
    if (written.failure == PrinterFailure::kNone || !isLpDevice_) {
        return written;
    }
    // The driver's error number does not tell out of paper from off line on every printer;
    // its status byte does.
    int lpStatus = 0;
    if (::ioctl(descriptor_, LPGETSTATUS, &lpStatus) == 0) {
        const PrinterFailure reported = FailureOfLpStatus(lpStatus);
        if (reported != PrinterFailure::kNone) {
            written.failure = reported;
        }
    }
    return written;
}

void LinuxPrinterDevice::Close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

DescriptorPrinterDevice::DescriptorPrinterDevice(int descriptor, std::chrono::milliseconds timeout)
    : descriptor_(descriptor), timeout_(timeout) {}

PrinterFailure DescriptorPrinterDevice::Open() {
    IgnoreBrokenPipeSignal();
    if (::fcntl(descriptor_, F_GETFL) < 0) {
        return PrinterFailure::kNoUnit;
    }
    return PrinterFailure::kNone;
}

PortWrite DescriptorPrinterDevice::Write(std::span<const unsigned char> bytes) {
    return WriteWithin(descriptor_, bytes, timeout_);
}

}  // namespace loopcalc
