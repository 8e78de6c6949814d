/*
 * Runs a program as a child process, collects its output and error text through two pipes, and
 * returns both with its exit status, ending signal and peak memory. RunProgram and
 * RunIntoAClosedPipe share Run, which spawns, calls the caller's hook, reads until both pipes end
 * and then reaps the child. A failed start or a hang is recorded as a test failure, and an Outcome
 * still comes back.
 */
#include "program_run.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace loopcalc::e2e {

namespace {

// A program that runs longer than this has hung: it is killed and the test fails.
constexpr std::chrono::seconds kTimeLimit{60};

void CloseBoth(const int (&ends)[2]) {
    ::close(ends[0]);
    ::close(ends[1]);
}

Outcome Run(const std::vector<std::string>& words, const std::function<void(pid_t)>& whileRunning,
            bool outputReaderGone) {
    // argv needs writable, null-terminated strings, so it points into these copies, which must
    // stay unchanged until the last use of argv[0]. The list of words must not be empty.
    std::vector<std::string> copies = words;
    std::vector<char*> argv;
    for (std::string& word : copies) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    int outputPipe[2];
    int errorPipe[2];
    if (::pipe(outputPipe) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    if (::pipe(errorPipe) != 0) {
        CloseBoth(outputPipe);
        ADD_FAILURE() << "no pipe";
        return {};
    }
    if (outputReaderGone) {
        // Before the program starts, so that its first write already finds no reader.
        ::close(outputPipe[0]);
        // poll ignores a negative descriptor, and the closing code below skips it.
        outputPipe[0] = -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    if (!outputReaderGone) {
        posix_spawn_file_actions_addclose(&actions, outputPipe[0]);
    }
    posix_spawn_file_actions_addclose(&actions, errorPipe[0]);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent must close its write ends, or the reads below would never come to the end of the
    // streams.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outputPipe[1]);
    ::close(errorPipe[1]);
    Outcome outcome;
    if (spawned != 0) {
        if (outputPipe[0] >= 0) {
            ::close(outputPipe[0]);
        }
        ::close(errorPipe[0]);
        ADD_FAILURE() << "cannot start " << argv[0];
        return outcome;
    }
    // The hook runs before anything is read and before the time limit starts. The child is not
    // reaped yet, so its pid is still its own, but it can block on a full pipe if the hook waits
    // long.
    if (whileRunning) {
        whileRunning(child);
    }

    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    std::array<pollfd, 2> streams = {pollfd{outputPipe[0], POLLIN, 0},
                                     pollfd{errorPipe[0], POLLIN, 0}};
    std::array<std::string*, 2> targets = {&outcome.output, &outcome.errors};
    int open = outputReaderGone ? 1 : 2;
    bool hung = false;
    while (open > 0 && !hung) {
        // Taken afresh each round, so that steady output cannot extend the limit; with no time
        // left, ready becomes 0, which counts as hung.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int ready = left.count() > 0 ? ::poll(streams.data(), streams.size(),
                                                    static_cast<int>(left.count()))
                                           : 0;
        if (ready == 0) {
            hung = true;
        } else if (ready < 0 && errno != EINTR) {
            break;
        }
        for (std::size_t index = 0; index < streams.size() && ready > 0; ++index) {
            // Any event leads to a read, a hang-up without data too: that read returns 0 and
            // closes the stream.
            if (streams[index].fd < 0 || streams[index].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = ::read(streams[index].fd, buffer, sizeof buffer);
            if (got > 0) {
                targets[index]->append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(streams[index].fd);
                streams[index].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& stream : streams) {
        if (stream.fd >= 0) {
            ::close(stream.fd);
        }
    }
    // A program may close its output and still not end.
    int status = 0;
    rusage usage{};
    // Polled without blocking, so that the deadline holds here as well.
    while (!hung && ::wait4(child, &status, WNOHANG, &usage) == 0) {
        hung = std::chrono::steady_clock::now() >= deadline;
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
    }
    if (hung) {
        ::kill(child, SIGKILL);
        ::wait4(child, &status, 0, &usage);
        ADD_FAILURE() << argv[0] << " did not finish within " << kTimeLimit.count()
                      << " s and was killed";
    }
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.peakKilobytes = usage.ru_maxrss;
    // A child killed at the time limit reports signal 0 and exit status -1; one ended by SIGTERM
    // reports 15 and -1.
    outcome.signal = WIFSIGNALED(status) && !hung ? WTERMSIG(status) : 0;
    return outcome;
}

}  // namespace

Outcome RunProgram(const std::vector<std::string>& words,
                   const std::function<void(pid_t)>& whileRunning) {
    return Run(words, whileRunning, false);
}

Outcome RunIntoAClosedPipe(const std::vector<std::string>& words) {
    return Run(words, {}, true);
}

}  // namespace loopcalc::e2e
