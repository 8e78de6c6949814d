/*
 * Runs tasks in a team of threads while the calling thread runs the engine over a DeckQueue. Run
 * passes a deck to that queue while one is set, and straight to the engine otherwise. The last
 * worker to end closes the queue; the caller then joins the team, puts the outer queue back and
 * records a failure, which answers each later Run. mutex_ guards the queue pointer and the
 * failure.
 */
#include "platform/engine_executor.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <system_error>
#include <thread>
#include <utility>

namespace loopcalc {
namespace {

// Whether this thread is one of a team's: a RunTasks from it runs beside its own.
thread_local bool inTask = false;

// Threads that take the tasks in turn. Each starts with every signal blocked and waits until
// the team is made; where the system had no room for one more, half of them go at once, so
// that the engine has room for its processes. The last of those kept to end calls `ended`.
class Team {
  public:
    Team(const std::vector<EngineService::Task>& tasks, std::function<void()> ended)
        : tasks_(tasks), ended_(std::move(ended)) {}
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;
    // Destroying a std::thread that is still joinable ends the program; RunNested also relies on
    // this to wait for its tasks.
    ~Team() { Join(); }

    // How many threads are kept: none where there was room for none (or one).
    std::size_t Start(std::size_t most) {
        sigset_t all;
        sigset_t previous;
        // A new thread inherits its creator's mask, so the signals are blocked before the first
        // starts and restored after the last.
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &previous);
        bool noRoom = false;
        while (threads_.size() < most) {
            try {
                threads_.emplace_back([this, own = threads_.size()] { Take(own); });
            } catch (const std::system_error&) {
                noRoom = true;
                break;
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        {
            const std::lock_guard lock(mutex_);
            // Asked for 8 with room for 5, it keeps 5 / 2 = 2 and lets 3 go; with room for 1 it
            // keeps none.
            kept_ = noRoom ? threads_.size() / 2 : threads_.size();
            working_ = kept_;
            made_ = true;
        }
        made_changed_.notify_all();
        // Joined before returning, so that their places are free when the engine starts.
        for (std::size_t own = kept_; own < threads_.size(); ++own) {
            threads_[own].join();
        }
        threads_.resize(kept_);
        return kept_;
    }

    void Join() {
        for (std::thread& thread : threads_) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }

  private:
    void Take(std::size_t own) {
        std::unique_lock lock(mutex_);
        made_changed_.wait(lock, [&] { return made_; });
        if (own >= kept_) {
            return;
        }
        inTask = true;
        while (next_ < tasks_.size()) {
            const std::size_t at = next_++;
            // The mutex covers taking an index, not the task, so that tasks overlap.
            lock.unlock();
            tasks_[at]();
            lock.lock();
        }
        if (--working_ == 0 && ended_) {
            lock.unlock();
            ended_();
        }
    }

    const std::vector<EngineService::Task>& tasks_;
    std::function<void()> ended_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable made_changed_;
    bool made_ = false;
    std::size_t kept_ = 0;
    std::size_t working_ = 0;
    std::size_t next_ = 0;
};

}  // namespace

EngineRun EngineExecutor::Run(const std::string& deck) {
    DeckQueue* queue = nullptr;
    {
        const std::lock_guard lock(mutex_);
        if (failure_) {
            return *failure_;
        }
        queue = queue_;
    }
    // Called without the lock, so that several tasks can have decks in the queue at once.
    if (queue != nullptr) {
        return queue->Run(deck);
    }
    EngineRun run = engine_.Run(deck);
    if (run.outcome != EngineRun::Outcome::kFinished) {
        Fail(run);
    }
    if (answered_) {
        answered_();
    }
    return run;
}

std::optional<EngineRun> EngineExecutor::RunTasks(const std::vector<Task>& tasks,
                                                  const std::function<void()>& answered) {
    // Nested tasks leave queue_ and answered_ alone: their decks join the queue already served,
    // and `answered` is not used.
    if (inTask) {
        RunNested(tasks);
        return Failure();
    }
    std::function<void()> outer = answered ? std::exchange(answered_, answered) : answered_;
    DeckQueue queue;
    queue.SetAnswered([this] {
        if (answered_) {
            answered_();
        }
    });
    DeckQueue* const outerQueue = queue_;
    {
        const std::lock_guard lock(mutex_);
        // Set before the team starts, as a task may call Run at once.
        queue_ = &queue;
    }
    Team team(tasks, [&queue] { queue.Close(); });
    if (team.Start(MostThreads(tasks.size())) == 0) {
        {
            const std::lock_guard lock(mutex_);
            // Put back before the tasks run here, since this thread would not be serving the queue
            // they call into.
            queue_ = outerQueue;
        }
        for (const Task& task : tasks) {
            task();
        }
    } else {
        const std::optional<EngineRun> failure = engine_.RunQueued(queue, jobs_);
        // No task may still hold the queue pointer when `queue` goes out of scope.
        team.Join();
        {
            const std::lock_guard lock(mutex_);
            queue_ = outerQueue;
        }
        if (failure) {
            Fail(*failure);
        }
    }
    answered_ = std::move(outer);
    return Failure();
}

std::size_t EngineExecutor::MostThreads(std::size_t tasks) const {
    // With 2 jobs, 100 tasks get 64 threads and 6 tasks get 6; the inner max keeps a negative
    // jobs_ from becoming a huge size.
    return std::min(tasks, std::max(kMostThreads, static_cast<std::size_t>(std::max(jobs_, 1))));
}

void EngineExecutor::RunNested(const std::vector<Task>& tasks) {
    Team team(tasks, nullptr);
    if (team.Start(MostThreads(tasks.size())) == 0) {
        for (const Task& task : tasks) {
            task();
        }
    }
}

std::optional<EngineRun> EngineExecutor::Failure() {
    const std::lock_guard lock(mutex_);
    return failure_;
}

void EngineExecutor::Fail(const EngineRun& run) {
    const std::lock_guard lock(mutex_);
    if (!failure_) {
        failure_ = run;
    }
}

}  // namespace loopcalc
