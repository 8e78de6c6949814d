// `loopcalc sheet` as a script runs it: the program, its arguments, standard output, standard
// error and the exit status.
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "golden.h"

extern char** environ;

namespace {

using loopcalc::e2e::ReadGoldenSheet;

struct Outcome {
    int exitStatus = -1;
    std::string output;
    std::string errors;
};

// Runs the built program with the arguments and collects both of its output streams.
Outcome RunProgram(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {LOOPCALC_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    int outputPipe[2];
    int errorPipe[2];
    if (::pipe(outputPipe) != 0 || ::pipe(errorPipe) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, outputPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errorPipe[0]);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outputPipe[1]);
    ::close(errorPipe[1]);
    Outcome outcome;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return outcome;
    }

    std::array<pollfd, 2> streams = {pollfd{outputPipe[0], POLLIN, 0},
                                     pollfd{errorPipe[0], POLLIN, 0}};
    std::array<std::string*, 2> targets = {&outcome.output, &outcome.errors};
    int open = 2;
    while (open > 0 && ::poll(streams.data(), streams.size(), -1) > 0) {
        for (std::size_t index = 0; index < streams.size(); ++index) {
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
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::vector<std::string> SheetArguments(const char* frequency) {
    return {"sheet",    "--tube", "10",     "--allowance", "8",           "--frequency", frequency,
            "--aspect", "1.45",   "--mean", "1.07",        "--deviation", "3.27"};
}

TEST(SheetEndToEnd, TheSampleValuesWriteTheGoldenSheet) {
    const Outcome outcome = RunProgram(SheetArguments("137.5"));
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.output, ReadGoldenSheet("sample_sheet.prn"));
    EXPECT_EQ(outcome.errors, "");
}

TEST(SheetEndToEnd, AnOverflowWarnsAndTheSheetIsCompleted) {
    const Outcome outcome = RunProgram(SheetArguments("1E-34"));
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.output, ReadGoldenSheet("tiny_frequency_sheet.prn"));
    EXPECT_EQ(outcome.errors.find("Overflow - bad data - results not valid\n"), 0U);
}

TEST(SheetEndToEnd, BadValuesPrintNothingAndGiveStatus2) {
    const char* frequencies[] = {"0", "145.9MHz", "1E39"};
    for (const char* frequency : frequencies) {
        const Outcome outcome = RunProgram(SheetArguments(frequency));
        EXPECT_EQ(outcome.exitStatus, 2) << frequency;
        EXPECT_EQ(outcome.output, "") << frequency;
        EXPECT_NE(outcome.errors.find("--frequency"), std::string::npos) << frequency;
    }
    const Outcome missing = RunProgram({"sheet", "--tube", "10"});
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_EQ(missing.output, "");
}

}  // namespace
