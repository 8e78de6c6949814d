// The tests' own scheduler: what a test process that dies leaves behind, and two schedulers
// offered the same port.
#include "private_cups.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace loopcalc::cups_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Ended, or a zombie that its new parent has not reaped yet.
bool HasEnded(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("State:")) {
            return line.find('Z') != std::string::npos;
        }
    }
    return true;
}

bool EndsWithin(pid_t process, std::chrono::milliseconds wait) {
    return HoldsWithin([process] { return HasEnded(process); }, wait);
}

TEST(PrivateCupsTest, AKilledTestProcessLeavesNoSchedulerAndTheNextOneRemovesItsFolder) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        ::close(report[0]);
        try {
            // Never destroyed: the process is killed while it runs.
            const PrivateCups* cups = new PrivateCups;
            const std::string line =
                std::to_string(cups->SchedulerProcess()) + " " + cups->Folder().string() + "\n";
            if (::write(report[1], line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
                for (;;) {
                    ::pause();
                }
            }
        } catch (...) {
        }
        ::_exit(1);
    }
    ::close(report[1]);
    std::string line;
    char buffer[256];
    for (ssize_t got; line.find('\n') == std::string::npos &&
                      (got = ::read(report[0], buffer, sizeof buffer)) > 0;) {
        line.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(report[0]);
    ::kill(test, SIGKILL);
    ::waitpid(test, nullptr, 0);
    std::istringstream words(line);
    pid_t scheduler = 0;
    std::string folder;
    words >> scheduler >> folder;
    ASSERT_GT(scheduler, 0) << line;
    ASSERT_TRUE(fs::exists(folder)) << folder;

    const bool ended = EndsWithin(scheduler, kPatientWait);
    if (!ended) {
        ::kill(scheduler, SIGKILL);
    }
    EXPECT_TRUE(ended) << "cupsd " << scheduler << " outlived its test process";
    const PrivateCups next;
    EXPECT_FALSE(fs::exists(folder)) << folder;
}

TEST(PrivateCupsTest, ASecondSchedulerOfferedATakenPortListensOnAnotherOfItsOwn) {
    const PrivateCups first;
    // The first scheduler still holds this port, so the first attempt in Start fails and a later
    // one picks another.
    const PrivateCups second({.preferredPort = first.Port()});
    EXPECT_NE(second.Port(), first.Port());
    // Over TCP each answers for itself: the second one's folder holds its queues' jobs.
    for (const PrivateCups* cups : {&first, &second}) {
        // Named explicitly, since CUPS_SERVER points at the second scheduler by now.
        const std::string server = "127.0.0.1:" + std::to_string(cups->Port());
        const CommandResult queue =
            RunCommand({"lpstat", "-h", server, "-v", PrivateCups::kRawQueue});
        EXPECT_NE(queue.output.find(cups->Folder().string()), std::string::npos) << queue.output;
    }
}

TEST(PrivateCupsTest, ACommandOverItsTimeIsKilledWithWhatItStartedAndFailsLoudly) {
    // The time limit leaves the shell room to say both process ids on a loaded machine; the
    // sleep is far longer than the limit and the bound, so that only the kill ends it in time.
    const auto start = std::chrono::steady_clock::now();
    std::string message;
    try {
        RunCommand({"sh", "-c", "echo $$; sleep 300 & echo $!; wait"}, 5s);
    } catch (const std::runtime_error& error) {
        message = error.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPatientWait);
    EXPECT_NE(message.find("took longer than 5000 ms and was killed"), std::string::npos)
        << message;
    std::istringstream words(message.substr(message.find("output: ") + 8));
    pid_t shell = 0;
    pid_t sleeper = 0;
    words >> shell >> sleeper;
    ASSERT_GT(sleeper, 0) << message;
    EXPECT_TRUE(EndsWithin(shell, kPatientWait));
    EXPECT_TRUE(EndsWithin(sleeper, kPatientWait));
}

}  // namespace
}  // namespace loopcalc::cups_test
