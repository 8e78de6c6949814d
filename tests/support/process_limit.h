// Test support: a child process that runs as a user of its own under a process limit, so that
// fork fails with EAGAIN as it does on a machine out of processes. Each test takes a user id
// no other test takes (none needs an account), since the limit counts all of the user's
// processes and the tests run side by side.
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

// The user ids of the tests, one each.
inline constexpr uid_t kRunnerTestUser = 65531;
inline constexpr uid_t kEngineTestUser = 65532;
inline constexpr uid_t kCheckTestUser = 65533;
inline constexpr uid_t kSearchTestUser = 65530;
inline constexpr uid_t kOptimiseTestUser = 65529;
inline constexpr uid_t kFileSizeTestUser = 65528;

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

// What `body` says, run in a child process as `user` with room for `room` processes more
// than the child itself (a process limit binds no root).
inline std::string AsUserWithRoomFor(uid_t user, rlim_t room,
                                     const std::function<std::string()>& body) {
    int ends[2];
    if (::pipe(ends) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const rlim_t most = ProcessesOf(user) + 1 + room;
        const rlimit limit{most, most};
        std::string said = "cannot become user " + std::to_string(user);
        if (::setrlimit(RLIMIT_NPROC, &limit) == 0 && ::setgroups(0, nullptr) == 0 &&
            ::setgid(user) == 0 && ::setuid(user) == 0) {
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

// A copy of `program` in `folder` (which the user must be able to enter) that any user may
// run: a test that runs the program as a user of its own cannot count on reaching the build,
// which may sit in a folder only its owner can enter (a home folder of mode 0700, /root).
inline std::string CopyForAnyUser(const std::filesystem::path& program,
                                  const std::filesystem::path& folder) {
    const std::filesystem::path copy = folder / program.filename();
    if (!std::filesystem::exists(copy)) {
        // Made whole beside it and renamed, so that no one ever runs half a copy.
        const std::filesystem::path part = folder / (program.filename().string() + ".part");
        std::filesystem::copy_file(program, part,
                                   std::filesystem::copy_options::overwrite_existing);
        using std::filesystem::perms;
        std::filesystem::permissions(part, perms::owner_all | perms::group_read |
                                               perms::group_exec | perms::others_read |
                                               perms::others_exec);
        std::filesystem::rename(part, copy);
    }
    return copy.string();
}

}  // namespace test_support
