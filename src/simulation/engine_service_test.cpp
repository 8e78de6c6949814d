// The serial engine service: tasks one after another in the calling thread, each deck run by
// the engine alone, and a failure the answer of every run after it.
#include "simulation/engine_service.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace loopcalc {
namespace {

// Answers each deck with itself; the deck "fail" fails.
class EchoEngine final : public NecEngine {
  public:
    void SetTimeLimit(std::chrono::milliseconds) override {}
    EngineRun Run(const std::string& deck) override {
        ++runs;
        if (deck == "fail") {
            return {EngineRun::Outcome::kFailed, {}, "it failed", 0};
        }
        return {EngineRun::Outcome::kFinished, deck, {}, 0};
    }
    int runs = 0;
};

TEST(SerialEngineServiceTest, RunsTheTasksInTurnInTheCallingThread) {
    EchoEngine engine;
    SerialEngineService service(engine);
    std::vector<std::string> order;
    int elsewhere = 0;
    int answered = 0;
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<EngineService::Task> tasks;
    for (const char* deck : {"a", "b", "c"}) {
        tasks.emplace_back([&, deck] {
            elsewhere += std::this_thread::get_id() == caller ? 0 : 1;
            order.push_back(service.Run(deck).output);
        });
    }
    EXPECT_FALSE(service.RunTasks(tasks, [&] { ++answered; }));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(service.Slots(), 1);
}

TEST(SerialEngineServiceTest, AFailedRunAnswersEveryRunAfterIt) {
    EchoEngine engine;
    SerialEngineService service(engine);
    std::vector<EngineService::Task> tasks = {
        [&] { service.Run("a"); }, [&] { service.Run("fail"); }, [&] { service.Run("b"); }};
    const auto failure = service.RunTasks(tasks);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "it failed");
    EXPECT_EQ(engine.runs, 2);
    EXPECT_EQ(service.Run("c").message, "it failed");
    EXPECT_EQ(engine.runs, 2);
}

}  // namespace
}  // namespace loopcalc
