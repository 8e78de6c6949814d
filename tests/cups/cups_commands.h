// What the tests of the program's commands through the tests' own scheduler share: the
// fixture, the worked example's command line, and the spooler faults a command meets, each
// caused afresh.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "private_cups.h"

namespace loopcalc::cups_test {

// Runs a command that puts the scheduler into a state; a test cannot go on when it fails.
inline void MustRun(const std::vector<std::string>& words) {
    const CommandResult result = RunCommand(words);
    ASSERT_EQ(result.status, 0) << words.front() << ": " << result.output;
}

// `loopcalc COMMAND` with the worked example's six values, then `more`.
inline std::vector<std::string> SampleCommand(const char* command,
                                              const std::vector<std::string>& more) {
    std::vector<std::string> words = {
        LOOPCALC_BINARY, command, "--tube", "10",   "--allowance", "8",   "--frequency", "137.5",
        "--aspect",      "1.45",  "--mean", "1.07", "--deviation", "3.27"};
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// Every test starts with the scheduler as it was made and the clients pointed at it.
class PrivateCupsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cups_.PointClientsHere();
        cups_.Reset();
    }

    PrivateCups& cups_ = SharedCups();
};

struct CommandFault {
    const char* name;
    std::string printer;          // the --printer value
    std::function<void()> cause;  // after Reset, before the command runs
};

// The faults of `queue` (and of a queue the server does not have) that end a command
// printing to it.
inline std::vector<CommandFault> CommandFaults(PrivateCups& cups, const std::string& queue) {
    const std::string deadSocket = (cups.Folder() / "dead.sock").string();
    return {
        {"missing queue", "cups:nosuchqueue", [] {}},
        {"no scheduler at the socket", "cups:" + queue,
         [deadSocket] { ::setenv("CUPS_SERVER", deadSocket.c_str(), 1); }},
        {"rejecting jobs", "cups:" + queue,
         [queue] {
             MustRun({"cupsreject", "-r", "tray full", queue});
         }},
        {"disabled", "cups:" + queue,
         [queue] {
             MustRun({"cupsdisable", "-r", "lid open", queue});
         }},
        {"backend fails, abort-job", "cups:" + queue,
         [&cups, queue] {
             MustRun({"lpadmin", "-p", queue, "-o", "printer-error-policy=abort-job"});
             cups.FailBackend(queue, 1, "paper jam in tray 2");
         }},
        {"backend fails, stop-printer", "cups:" + queue,
         [&cups, queue] { cups.FailBackend(queue, 1, "out of toner"); }},
    };
}

}  // namespace loopcalc::cups_test
