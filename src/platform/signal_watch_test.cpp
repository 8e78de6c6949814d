// The signals the runner reacts to are only recorded: read from the descriptor when the runner
// looks, never acted on where they land.
#include "platform/signal_watch.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/scratch_folder.h"

namespace loopcalc {
namespace {

namespace fs = std::filesystem;
using test_support::ScratchFolder;

// What `body` exits with in a child process: the watch's effects stay out of the test's own.
int InChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Readable within a minute.
bool Readable(int descriptor) {
    pollfd watched{descriptor, POLLIN, 0};
    return ::poll(&watched, 1, 60'000) == 1;
}

// Each interruption that comes while the watch lives leaves the process running and is told,
// the first of them, when the runner looks; the continue after a stop is told as such.
TEST(SignalWatchTest, AnInterruptionIsRecordedAndToldWhenTheRunnerLooks) {
    for (const int signal : kInterruptions) {
        EXPECT_EQ(InChild([signal] {
                      SignalWatch watch;
                      ::kill(::getpid(), signal);
                      ::kill(::getpid(), SIGCONT);
                      if (!Readable(watch.Descriptor())) {
                          return 10;
                      }
                      const Signals came = watch.Take();
                      if (came.interruption != signal || !came.continued || came.stopAsked) {
                          return 11;
                      }
                      // Spent once taken.
                      const Signals again = watch.Take();
                      return again.interruption == 0 && !again.continued ? 0 : 12;
                  }),
                  0)
            << signal;
    }
}

// Ctrl+Z is recorded only where its action is to stop: a shell without job control ignores it
// for the program, and then it stays ignored.
TEST(SignalWatchTest, AStopIsRecordedOnlyWhereItWouldStop) {
    EXPECT_EQ(InChild([] {
                  std::signal(SIGTSTP, SIG_DFL);
                  SignalWatch watch;
                  ::kill(::getpid(), SIGTSTP);
                  return Readable(watch.Descriptor()) && watch.Take().stopAsked ? 0 : 1;
              }),
              0);
    EXPECT_EQ(InChild([] {
                  std::signal(SIGTSTP, SIG_IGN);
                  SignalWatch watch;
                  ::kill(::getpid(), SIGTSTP);
                  return watch.Take().stopAsked ? 1 : 0;
              }),
              0);
}

// An interruption this process ignores (nohup) is not watched: it stays ignored.
TEST(SignalWatchTest, AnIgnoredInterruptionStaysIgnored) {
    EXPECT_EQ(InChild([] {
                  std::signal(SIGHUP, SIG_IGN);
                  SignalWatch watch;
                  ::kill(::getpid(), SIGHUP);
                  return watch.Take().interruption == 0 ? 0 : 1;
              }),
              0);
}

// An interruption that came after the last look acts as it would have once the watch goes.
TEST(SignalWatchTest, AnInterruptionNotTakenActsOnceTheWatchGoes) {
    EXPECT_EQ(InChild([] {
                  {
                      SignalWatch watch;
                      ::kill(::getpid(), SIGTERM);
                  }
                  return 0;
              }),
              128 + SIGTERM);
}

// A signal held off while the folders go acts once they are gone.
TEST(SignalWatchTest, ASignalHeldOffActsWhenTheHoldEnds) {
    const ScratchFolder scratch;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            const InterruptionsHeldOff heldOff;
            std::raise(SIGTERM);
            std::ofstream(scratch.Path() / "still-here") << "x";
        }
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(fs::exists(scratch.Path() / "still-here"));
}

}  // namespace
}  // namespace loopcalc
