// The optimiser's search on a schedule of engine slots where every run takes one round: how
// many rounds the search needs with P slots, against the least any schedule could take, its
// runs over P. The rounds do not depend on the machine's load, so that a change to the search
// can be judged on a shared machine; tools/optimise_floor.py gives the wall time's figure.
//
//   build/search_rounds --tube 10 --allowance 8 --frequency 137.5 --aspect 1.45 [--jobs 14]
//
// Takes the arguments of `loopcalc optimise`; with --jobs J the schedules of 2, 6 and J slots
// (14 by default). Each round runs, of the designs asked for, those asked for in the earliest
// round first (the first task's first), as many as there are slots; a task that asks for a
// design another task has asked for waits for its figures, as the search's own cache does.
// Every design is evaluated by nec2c once, side by side, its figures kept for every schedule.
// Prints, for each schedule, the rounds of each of the search's steps (each a RunTasks), the
// most designs one task of each step asked for (the longest local search's new designs), the
// runs, the ratio of the rounds to the runs over the slots, and the choices. The chosen
// design's check over the full sweep, which follows the search, is not counted. A task that
// asks for nothing for 0.2 s is taken to wait for another's design: on a machine so loaded
// that a task takes that long between two designs, a round may be counted late.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "optimise/design_search.h"
#include "optimise/engine_evaluation.h"
#include "platform/engine_executor.h"
#include "platform/nec2c_engine.h"
#include "shell/optimise_command.h"

namespace {

using namespace loopcalc;
using DesignKey = std::tuple<float, float, float>;

// How long the schedule waits for a task that asks for nothing: one waiting for another's
// design (which the schedule cannot see) asks for nothing until that design has run.
constexpr auto kQuiet = std::chrono::milliseconds(100);

thread_local int taskNumber = 0;

// Every design's figures from nec2c, each design once, a round's designs side by side.
class FiguresStore {
  public:
    FiguresStore(const OptimiseTarget& target, EngineService& service)
        : evaluator_(target, service) {}

    std::optional<std::vector<DesignFigures>> Of(const std::vector<TypedDesign>& designs) {
        std::vector<std::function<void()>> tasks;
        for (const TypedDesign& design : designs) {
            const DesignKey key{design.mean, design.deviation, design.aspect};
            if (!known_.contains(key)) {
                known_[key] = {};
                tasks.emplace_back([this, design, key] {
                    const std::optional<DesignFigures> figures = evaluator_.Evaluate(design);
                    const std::lock_guard lock(mutex_);
                    known_[key] = figures.value_or(DesignFigures{});
                });
            }
        }
        if (!tasks.empty() && !evaluator_.RunTasks(tasks, {})) {
            return std::nullopt;
        }
        std::vector<DesignFigures> figures;
        for (const TypedDesign& design : designs) {
            figures.push_back(known_.at({design.mean, design.deviation, design.aspect}));
        }
        return figures;
    }
    std::optional<CheckProblem> Failure() const { return evaluator_.Failure(); }

  private:
    EngineEvaluator evaluator_;
    std::mutex mutex_;
    std::map<DesignKey, DesignFigures> known_;
};

// The search's service on a schedule of `slots` runs a round.
class RoundsService final : public DesignService {
  public:
    RoundsService(FiguresStore& store, int slots) : store_(store), slots_(slots) {}

    std::optional<DesignFigures> Evaluate(const TypedDesign& design) override {
        std::unique_lock lock(mutex_);
        Request request{round_, taskNumber, design, false, {}};
        pending_.push_back(&request);
        ++asked_[taskNumber];
        changed_.notify_all();
        changed_.wait(lock, [&] { return request.answered || failed_; });
        if (failed_) {
            return std::nullopt;
        }
        return request.figures;
    }

    bool RunTasks(const std::vector<std::function<void()>>& tasks,
                  const std::function<void()>& answered) override {
        const int roundsBefore = round_;
        asked_.clear();
        std::vector<std::thread> threads;
        {
            const std::lock_guard lock(mutex_);
            live_ = static_cast<int>(tasks.size());
        }
        for (std::size_t index = 0; index < tasks.size(); ++index) {
            threads.emplace_back([this, &tasks, index] {
                taskNumber = static_cast<int>(index);
                tasks[index]();
                const std::lock_guard lock(mutex_);
                --live_;
                changed_.notify_all();
            });
        }
        Serve(answered);
        for (std::thread& thread : threads) {
            thread.join();
        }
        steps_.push_back(round_ - roundsBefore);
        int longest = 0;
        for (const auto& [task, count] : asked_) {
            longest = std::max(longest, count);
        }
        longestTask_.push_back(longest);
        return !failed_;
    }

    int Rounds() const { return round_; }
    int Runs() const { return runs_; }
    const std::vector<int>& Steps() const { return steps_; }
    const std::vector<int>& LongestTask() const { return longestTask_; }

  private:
    struct Request {
        int round;
        int task;
        TypedDesign design;
        bool answered = false;
        DesignFigures figures;
    };

    void Serve(const std::function<void()>& answered) {
        std::unique_lock lock(mutex_);
        while (live_ > 0) {
            const bool allAsked = changed_.wait_for(lock, kQuiet, [&] {
                return live_ == static_cast<int>(pending_.size()) || live_ == 0;
            });
            if (live_ == 0 || pending_.empty() || (!allAsked && !Quiet(lock))) {
                continue;
            }
            std::stable_sort(pending_.begin(), pending_.end(),
                             [](const Request* a, const Request* b) {
                                 return std::tie(a->round, a->task) < std::tie(b->round, b->task);
                             });
            const auto count = static_cast<std::ptrdiff_t>(
                std::min(pending_.size(), static_cast<std::size_t>(slots_)));
            std::vector<Request*> batch(pending_.begin(), pending_.begin() + count);
            pending_.erase(pending_.begin(), pending_.begin() + count);
            std::vector<TypedDesign> designs;
            for (const Request* request : batch) {
                designs.push_back(request->design);
            }
            lock.unlock();
            const std::optional<std::vector<DesignFigures>> figures = store_.Of(designs);
            lock.lock();
            if (!figures) {
                failed_ = true;
            } else {
                for (std::size_t index = 0; index < batch.size(); ++index) {
                    batch[index]->figures = (*figures)[index];
                    batch[index]->answered = true;
                }
            }
            ++round_;
            runs_ += static_cast<int>(count);
            changed_.notify_all();
            if (answered) {
                lock.unlock();
                answered();
                lock.lock();
            }
        }
    }

    // Whether nothing has been asked for a while: every task that asks for nothing waits.
    bool Quiet(std::unique_lock<std::mutex>& lock) {
        const std::size_t asked = pending_.size();
        const int live = live_;
        changed_.wait_for(lock, kQuiet);
        return pending_.size() == asked && live_ == live;
    }

    FiguresStore& store_;
    int slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Request*> pending_;
    std::map<int, int> asked_;
    int live_ = 0;
    int round_ = 0;
    int runs_ = 0;
    bool failed_ = false;
    std::vector<int> steps_;
    std::vector<int> longestTask_;
};

std::string Joined(const std::vector<int>& values, const char* between) {
    std::string text;
    for (const int value : values) {
        text += (text.empty() ? "" : between) + std::to_string(value);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const OptimiseRequest request =
        ParseOptimiseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!request.problem.empty() || request.help) {
        std::cerr << "search_rounds: " << (request.problem.empty() ? "usage" : request.problem)
                  << '\n';
        return 2;
    }
    const SearchBox box = BoxFor(request.target, request.aspectRange);
    std::vector<double> limits(std::begin(kTradeOffLimits), std::end(kTradeOffLimits));
    if (std::find(limits.begin(), limits.end(), request.maxSwr) == limits.end()) {
        limits.push_back(request.maxSwr);
    }
    Nec2cEngine engine;
    EngineExecutor executor(engine, 14);
    FiguresStore store(request.target, executor);
    for (const int slots : {2, 6, request.jobs > 0 ? request.jobs : 14}) {
        RoundsService service(store, slots);
        const SearchOutcome outcome = SearchDesigns(box, limits, service);
        if (outcome.failed) {
            const std::optional<CheckProblem> failure = store.Failure();
            std::cerr << "search_rounds: " << (failure ? failure->reason : "failed") << '\n';
            return 1;
        }
        const double floor = static_cast<double>(service.Runs()) / slots;
        std::printf(
            "%d slots: %d rounds (%s; longest task %s) for %d runs; runs over slots %.1f;"
            " ratio %.2f\n",
            slots, service.Rounds(), Joined(service.Steps(), " + ").c_str(),
            Joined(service.LongestTask(), ", ").c_str(), service.Runs(), floor,
            service.Rounds() / floor);
        for (const LimitChoice& choice : outcome.limits) {
            std::printf(
                "  SWR %.1f: %s mean %.4f deviation %.2f aspect %.2f: SWR %.4f, AR %.4f dB\n",
                choice.maxSwr, choice.met ? "met" : "not met",
                static_cast<double>(choice.design.mean),
                static_cast<double>(choice.design.deviation),
                static_cast<double>(choice.design.aspect), choice.figures.swr,
                choice.figures.axialRatioDb);
        }
    }
    return 0;
}
