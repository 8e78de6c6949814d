/*
 * Checks the job control decision on made-up process tables and the /proc reader on the live
 * system. StopCanBeContinued takes its lookup as a parameter, so each table row can stand in for a
 * whole process tree without starting any process. ReadProcessPlace is compared with what the
 * kernel's own calls report for the test process.
 */
#include "platform/job_control.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <limits>
#include <map>
#include <vector>

namespace loopcalc {
namespace {

struct Process {
    pid_t id;
    // Filled in the order parent, group, session: {200, {100, 200, 50}} is a child of 100 in group
    // 200 of session 50.
    ProcessPlace place;
};

struct StopCase {
    const char* name;
    // An ancestor needs a row only if the walk reaches it: 90 has none, since the walk ends at
    // 100.
    std::vector<Process> table;
    pid_t foregroundGroup;
    bool canBeContinued;
};

// The program is process 200 in every case; 1 is init, 50 the login session.
const std::vector<StopCase> kStopCases = {
    {"a job of an interactive shell", {{100, {90, 100, 50}}, {200, {100, 200, 50}}}, 200, true},
    {"under a wrapper in a shell job (make, a script)",
     {{100, {90, 100, 50}}, {150, {100, 150, 50}}, {200, {150, 150, 50}}},
     150,
     true},
    {"a background job", {{100, {90, 100, 50}}, {200, {100, 200, 50}}}, 100, false},
    {"the command of a tmux pane", {{10, {1, 10, 10}}, {200, {10, 200, 200}}}, 200, false},
    {"a tmux pane whose plain sh runs it",
     {{10, {1, 10, 10}}, {190, {10, 190, 190}}, {200, {190, 190, 190}}},
     190,
     false},
    {"xterm -e from a shell",
     {{100, {90, 100, 50}}, {180, {100, 180, 50}}, {200, {180, 200, 200}}},
     200,
     false},
    {"ssh -t host command",
     {{1, {0, 1, 1}}, {170, {1, 170, 170}}, {180, {170, 170, 170}}, {200, {180, 200, 200}}},
     200,
     false},
    {"setsid: no controlling terminal",
     {{100, {90, 100, 50}}, {199, {100, 199, 50}}, {200, {199, 200, 200}}},
     -1,
     false},
    {"a group that reaches up to init",
     {{1, {0, 1, 1}}, {150, {1, 150, 150}}, {200, {150, 150, 150}}},
     150,
     false},
    {"a parent gone while it is looked at", {{200, {150, 200, 50}}}, 200, false},
};

TEST(JobControlTest, StopsOnlyWhereAShellOfTheSessionWaitsOutsideTheGroup) {
    for (const StopCase& test : kStopCases) {
        std::map<pid_t, ProcessPlace> table;
        for (const Process& process : test.table) {
            table[process.id] = process.place;
        }
        const ProcessPlaceLookup lookup = [&table](pid_t id) -> std::optional<ProcessPlace> {
            const auto found = table.find(id);
            // An id without a row reads as a process that is gone, which ends the walk with false.
            return found == table.end() ? std::nullopt : std::optional(found->second);
        };
        EXPECT_EQ(StopCanBeContinued(200, test.foregroundGroup, lookup), test.canBeContinued)
            << test.name;
    }
}

TEST(JobControlTest, ReadsTheOwnPlaceEvenWithParenthesesInTheName) {
    std::array<char, 17> name{};
    ASSERT_EQ(::prctl(PR_GET_NAME, name.data()), 0);
    // Cut at the first parenthesis, the fields would start "7 8 (b)", and the group would fail to
    // parse.
    ASSERT_EQ(::prctl(PR_SET_NAME, "a) 7 8 (b"), 0);
    // Read before the old name is put back, and checked only afterwards, so a mismatch cannot
    // leave the name changed.
    const std::optional<ProcessPlace> place = ReadProcessPlace(::getpid());
    ::prctl(PR_SET_NAME, name.data());
    EXPECT_EQ(place, (ProcessPlace{::getppid(), ::getpgrp(), ::getsid(0)}));
}

TEST(JobControlTest, NoPlaceForAProcessThatDoesNotExist) {
    EXPECT_EQ(ReadProcessPlace(std::numeric_limits<pid_t>::max()), std::nullopt);
}

}  // namespace
}  // namespace loopcalc
