// Test support: a child process that runs as the user nobody under a process limit, so that
// fork fails with EAGAIN as it does on a machine out of processes.
#pragma once

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace test_support {

inline constexpr uid_t kNobody = 65534;

// How many processes the user has now.
inline rlim_t ProcessesOf(uid_t user) {
    rlim_t count = 0;
    std::error_code failed;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator("/proc", failed)) {
        struct stat status {};
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            ::stat(entry.path().c_str(), &status) == 0 && status.st_uid == user) {
            ++count;
        }
    }
    return count;
}

// What `body` says, run in a child process as the user nobody with room for `room`
// processes more than the child itself (a process limit binds no root).
inline std::string AsNobodyWithRoomFor(rlim_t room, const std::function<std::string()>& body) {
    int ends[2];
    if (::pipe(ends) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const rlim_t most = ProcessesOf(kNobody) + 1 + room;
        const rlimit limit{most, most};
        std::string said = "cannot become nobody";
        if (::setrlimit(RLIMIT_NPROC, &limit) == 0 && ::setgroups(0, nullptr) == 0 &&
            ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) {
            said = body();
        }
        [[maybe_unused]] const ssize_t written = ::write(ends[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    ::waitpid(child, nullptr, 0);
    return said;
}

}  // namespace test_support
