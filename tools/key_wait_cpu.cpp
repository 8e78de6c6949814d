// Measures what a program costs while it waits for a key: it runs the program on a new
// 80x25 pseudo-terminal, lets it draw its first screen, then reads its CPU time (utime +
// stime from /proc/<pid>/stat) and its context switches (/proc/<pid>/status) before and
// after a wait in which nothing is typed. A program that blocks shows no CPU time and no
// wake-ups. The program is then ended with SIGTERM and its exit status reported.
//
//   key_wait_cpu [--seconds N] PROGRAM [ARGUMENTS...]
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kQuietBeforeWait = 300ms;  // no output for this long: the program waits
constexpr auto kStartTimeout = 10s;

struct Usage {
    long cpuTicks = 0;
    long contextSwitches = 0;
};

Usage ReadUsage(pid_t pid) {
    Usage usage;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    std::vector<std::string> values;
    while (fields >> field) {
        values.push_back(field);
    }
    constexpr std::size_t kUtime = 11;  // fields 14 and 15, counted from field 3
    if (values.size() > kUtime + 1) {
        usage.cpuTicks = std::stol(values[kUtime]) + std::stol(values[kUtime + 1]);
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        std::istringstream words(line);
        std::string name;
        long count = 0;
        if (words >> name >> count &&
            (name == "voluntary_ctxt_switches:" || name == "nonvoluntary_ctxt_switches:")) {
            usage.contextSwitches += count;
        }
    }
    return usage;
}

// Reads what the program writes until `until`, or until it has been quiet for `quiet`;
// the number of bytes read.
std::size_t Drain(int master, Clock::time_point until, std::chrono::milliseconds quiet) {
    std::size_t total = 0;
    auto lastOutput = Clock::now();
    char buffer[4096];
    while (Clock::now() < until) {
        if (quiet.count() > 0 && Clock::now() - lastOutput >= quiet) {
            break;
        }
        pollfd watched{master, POLLIN, 0};
        if (::poll(&watched, 1, 20) > 0) {
            const ssize_t count = ::read(master, buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            total += static_cast<std::size_t>(count);
            lastOutput = Clock::now();
        }
    }
    return total;
}

pid_t StartOnPseudoTerminal(int& master, char** argv) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("key_wait_cpu: pseudo-terminal");
        std::exit(2);
    }
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl(master, TIOCSWINSZ, &size);
    const std::string slaveName = ::ptsname(master);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int slave = ::open(slaveName.c_str(), O_RDWR);
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::close(master);
        ::setenv("TERM", "xterm", 0);
        ::execvp(argv[0], argv);
        std::perror("key_wait_cpu: exec");
        ::_exit(127);
    }
    return child;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 5;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--seconds") {
        seconds = std::atoi(argv[2]);
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: key_wait_cpu [--seconds N] PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    int master = -1;
    const pid_t child = StartOnPseudoTerminal(master, argv + first);
    const std::size_t startBytes =
        Drain(master, Clock::now() + kStartTimeout,
              std::chrono::duration_cast<std::chrono::milliseconds>(kQuietBeforeWait));
    const Usage before = ReadUsage(child);
    const std::size_t waitBytes =
        Drain(master, Clock::now() + std::chrono::seconds(seconds), std::chrono::milliseconds(0));
    const Usage after = ReadUsage(child);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);

    std::printf("bytes written before the wait: %zu\n", startBytes);
    std::printf(
        "wait of %d s for a key: CPU %ld ms (%ld ticks of %ld ms), context switches %ld, "
        "bytes written %zu\n",
        seconds, (after.cpuTicks - before.cpuTicks) * 1000 / ticksPerSecond,
        after.cpuTicks - before.cpuTicks, 1000 / ticksPerSecond,
        after.contextSwitches - before.contextSwitches, waitBytes);

    ::kill(child, SIGTERM);
    Drain(master, Clock::now() + 2s, 200ms);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) {
        std::printf("after SIGTERM: exit status %d\n", WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        std::printf("after SIGTERM: killed by signal %d\n", WTERMSIG(status));
    }
    return 0;
}
