#include "platform/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace loopcalc {
namespace {

// Writes all the bytes to an open descriptor and closes it; 0 or the errno of the failure.
int WriteAndClose(int descriptor, std::string_view bytes, bool durable) {
    int reason = 0;
    while (!bytes.empty() && reason == 0) {
        const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        if (count > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(count));
        } else if (count < 0 && errno != EINTR) {
            reason = errno;
        }
    }
    if (reason == 0 && durable && ::fsync(descriptor) != 0) {
        reason = errno;
    }
    if (::close(descriptor) != 0 && reason == 0) {
        reason = errno;
    }
    return reason;
}

bool Failed(int reason, std::string& whyNot) {
    whyNot = std::strerror(reason);
    return false;
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& whyNot) {
    std::error_code failed;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, failed);
    if (failed) {
        return Failed(failed.value(), whyNot);
    }
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return Failed(EISDIR, whyNot);
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        const int device = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (device < 0) {
            return Failed(errno, whyNot);
        }
        const int reason = WriteAndClose(device, bytes, false);
        return reason == 0 || Failed(reason, whyNot);
    }
    // Root may write anything: the write bits still say the file is not to be replaced.
    if (exists && ((existing.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        return Failed(EACCES, whyNot);
    }
    // Appended to a string of its own: GCC 12 at -O3 takes "literal" + std::string for an
    // overlapping copy (-Wrestrict).
    std::string temporary = target.string();
    temporary.append(".XXXXXX");
    const int file = ::mkstemp(temporary.data());
    if (file < 0) {
        return Failed(errno, whyNot);
    }
    // mkstemp makes the file 0600; it gets the mode a new file would get, or the old one's.
    mode_t mode = existing.st_mode & 07777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int reason = ::fchmod(file, mode) == 0 ? 0 : errno;
    if (const int written = WriteAndClose(file, bytes, true); reason == 0) {
        reason = written;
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

}  // namespace loopcalc
