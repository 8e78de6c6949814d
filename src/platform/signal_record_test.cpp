// A handled signal is only recorded: the process goes on as if nothing had happened until the
// record is read, whatever the signal (an ending one, a stop, a resize).
#include "platform/signal_record.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <vector>

namespace loopcalc {
namespace {

// What `body` exits with in a child process, or 128 + the signal that ended it.
int InChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SignalRecordTest, AHandledSignalIsOnlyRecordedInTheOrderItCame) {
    EXPECT_EQ(InChild([] {
                  SignalRecord record;
                  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGWINCH}) {
                      record.Record(signal);
                  }
                  for (const int signal : {SIGTERM, SIGTSTP, SIGWINCH, SIGINT}) {
                      ::raise(signal);  // handled before raise returns
                  }
                  const std::vector<int> came = record.Take();
                  const std::vector<int> expected{SIGTERM, SIGTSTP, SIGWINCH, SIGINT};
                  return came == expected && record.Take().empty() ? 0 : 1;
              }),
              0);
}

TEST(SignalRecordTest, TheRecordWakesAPollAndTheOldHandlersComeBack) {
    EXPECT_EQ(
        InChild([] {
            {
                SignalRecord record;
                record.Record(SIGTERM);
                ::kill(::getpid(), SIGTERM);
                pollfd watched{record.Descriptor(), POLLIN, 0};
                if (::poll(&watched, 1, 60'000) != 1 || record.Take() != std::vector{SIGTERM}) {
                    return 1;
                }
            }
            ::raise(SIGTERM);  // the default action again: the process ends by it
            return 2;
        }),
        128 + SIGTERM);
}

TEST(SignalRecordTest, PutBackTheHandlersActAgainAndTheRecordStays) {
    EXPECT_EQ(InChild([] {
                  SignalRecord record;
                  record.Record(SIGWINCH);
                  record.Record(SIGTERM);
                  ::raise(SIGWINCH);
                  record.PutBack();
                  if (record.Take() != std::vector{SIGWINCH}) {
                      return 1;
                  }
                  ::raise(SIGTERM);
                  return 2;
              }),
              128 + SIGTERM);
}

TEST(SignalRecordTest, AnIgnoredSignalStaysIgnoredUnlessAskedOtherwise) {
    EXPECT_EQ(InChild([] {
                  std::signal(SIGHUP, SIG_IGN);
                  std::signal(SIGINT, SIG_IGN);
                  SignalRecord record;
                  record.Record(SIGHUP);
                  record.Record(SIGINT, true);
                  ::raise(SIGHUP);
                  ::raise(SIGINT);
                  return record.Take() == std::vector{SIGINT} ? 0 : 1;
              }),
              0);
}

}  // namespace
}  // namespace loopcalc
