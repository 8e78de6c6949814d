// The engine service of the searches with the real nec2c: tasks side by side with every
// signal blocked, tasks of tasks beside them, one failure for every run after it, and the
// same runs with room for few threads or none.
#include "platform/engine_executor.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/nec2c_engine.h"
#include "support/process_limit.h"

namespace loopcalc {
namespace {

using std::chrono::seconds;

// A dipole at one frequency, its length in the comment so that each deck is its own.
std::string Dipole(int index) {
    return "CM dipole " + std::to_string(index) +
           "\nCE\nGW 1 7 0 0 -0.5 0 0 0.5 0.001\nGE 0\nFR 0 1 0 0 " + std::to_string(140 + index) +
           " 0\nEX 0 1 4 0 1 0\nRP 0 1 1 1000 0 0 5 15\nEN\n";
}

bool RanDeck(const EngineRun& run, int index) {
    return run.outcome == EngineRun::Outcome::kFinished &&
           run.output.find("dipole " + std::to_string(index)) != std::string::npos;
}

// Waits, with a generous deadline, until `count` threads are in it at once.
class Meeting {
  public:
    explicit Meeting(int count) : count_(count) {}
    bool AllCame() {
        std::unique_lock lock(mutex_);
        ++came_;
        changed_.notify_all();
        return changed_.wait_for(lock, seconds{60}, [&] { return came_ >= count_; });
    }

  private:
    int count_;
    int came_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
};

bool SignalsBlocked() {
    sigset_t mask;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1 &&
           sigismember(&mask, SIGTSTP) == 1;
}

// Every task at once, each in a thread that takes no signal, each run its own deck's, and each
// answered in the calling thread.
TEST(EngineExecutorTest, RunsTheTasksSideBySideWithEverySignalBlocked) {
    Nec2cEngine engine;
    EngineExecutor executor(engine, 2);
    constexpr int kTasks = 6;
    Meeting meeting(kTasks);
    std::atomic<int> met = 0;
    std::atomic<int> blocked = 0;
    std::atomic<int> ran = 0;
    std::vector<EngineService::Task> tasks;
    for (int index = 0; index < kTasks; ++index) {
        tasks.emplace_back([&, index] {
            met += meeting.AllCame() ? 1 : 0;
            blocked += SignalsBlocked() ? 1 : 0;
            ran += RanDeck(executor.Run(Dipole(index)), index) ? 1 : 0;
        });
    }
    const std::thread::id caller = std::this_thread::get_id();
    int answered = 0;
    int answeredElsewhere = 0;
    const auto failure = executor.RunTasks(tasks, [&] {
        ++answered;
        answeredElsewhere += std::this_thread::get_id() == caller ? 0 : 1;
    });
    EXPECT_FALSE(failure) << failure->message;
    EXPECT_EQ(met, kTasks);
    EXPECT_EQ(blocked, kTasks);
    EXPECT_EQ(ran, kTasks);
    EXPECT_EQ(answered, kTasks);
    EXPECT_EQ(answeredElsewhere, 0);
    EXPECT_FALSE(SignalsBlocked());
    EXPECT_EQ(executor.Slots(), 2);
}

// A task's own tasks run beside each other and beside the other tasks, on the same engine.
TEST(EngineExecutorTest, ATasksOwnTasksRunSideBySideToo) {
    Nec2cEngine engine;
    EngineExecutor executor(engine, 4);
    constexpr int kOuter = 2;
    constexpr int kInner = 3;
    Meeting meeting(kOuter * kInner);
    std::atomic<int> met = 0;
    std::atomic<int> ran = 0;
    std::vector<EngineService::Task> tasks;
    for (int outer = 0; outer < kOuter; ++outer) {
        tasks.emplace_back([&, outer] {
            std::vector<EngineService::Task> inner;
            for (int index = 0; index < kInner; ++index) {
                inner.emplace_back([&, deck = outer * kInner + index] {
                    met += meeting.AllCame() ? 1 : 0;
                    ran += RanDeck(executor.Run(Dipole(deck)), deck) ? 1 : 0;
                });
            }
            executor.RunTasks(inner);
        });
    }
    int answered = 0;
    EXPECT_FALSE(executor.RunTasks(tasks, [&] { ++answered; }));
    EXPECT_EQ(met, kOuter * kInner);
    EXPECT_EQ(ran, kOuter * kInner);
    EXPECT_EQ(answered, kOuter * kInner);
}

// The first run that did not finish is every later run's answer, in the tasks and after them.
TEST(EngineExecutorTest, AFailedRunAnswersEveryRunAfterIt) {
    Nec2cEngine engine(kNec2cTimeLimit, "loopcalc-test-no-such-nec2c");
    EngineExecutor executor(engine, 2);
    std::atomic<int> notInstalled = 0;
    std::vector<EngineService::Task> tasks;
    for (int index = 0; index < 4; ++index) {
        tasks.emplace_back([&, index] {
            notInstalled +=
                executor.Run(Dipole(index)).outcome == EngineRun::Outcome::kNotInstalled ? 1 : 0;
        });
    }
    const auto failure = executor.RunTasks(tasks);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->outcome, EngineRun::Outcome::kNotInstalled);
    EXPECT_EQ(failure->message, kNec2cInstallHint);
    EXPECT_EQ(notInstalled, 4);
    EXPECT_EQ(executor.Run(Dipole(9)).message, kNec2cInstallHint);
}

// Threads and nec2c's processes count against the same limit: with room for a few, or for
// none, the tasks all run (half the threads there was room for, or the calling thread alone),
// and nec2c still has room.
TEST(EngineExecutorTest, WithRoomForFewThreadsOrNoneEveryTaskRuns) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can run as another user with a process limit";
    }
    const auto runAll = [] {
        Nec2cEngine engine;
        EngineExecutor executor(engine, 2);
        std::atomic<int> ran = 0;
        std::vector<EngineService::Task> tasks;
        for (int index = 0; index < 8; ++index) {
            tasks.emplace_back(
                [&, index] { ran += RanDeck(executor.Run(Dipole(index)), index) ? 1 : 0; });
        }
        const auto failure = executor.RunTasks(tasks);
        return failure ? failure->message : std::to_string(ran) + " ran";
    };
    for (const rlim_t room : {rlim_t{1}, rlim_t{2}, rlim_t{5}}) {
        EXPECT_EQ(test_support::AsUserWithRoomFor(test_support::kSearchTestUser, room, runAll),
                  "8 ran")
            << "room for " << room;
    }
}

}  // namespace
}  // namespace loopcalc
