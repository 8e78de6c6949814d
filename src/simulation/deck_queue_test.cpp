/*
 * Runs DeckQueue with real threads against a fake engine: askers block in Run while the test's own
 * thread serves the queue through RunQueued, which ReversingEngine inherits. One test ends the
 * queue by Close, the other by a failed run. The reversed text shows whose answer came back, and
 * the run counts show how many decks reached the engine.
 */
#include "simulation/deck_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace loopcalc {
namespace {

// Runs a deck by answering with its text reversed; a deck that reads "fail" fails.
class ReversingEngine final : public NecEngine {
  public:
    void SetTimeLimit(std::chrono::milliseconds) override {}
    EngineRun Run(const std::string& deck) override {
        ++runs;
        if (deck == "fail") {
            return {EngineRun::Outcome::kFailed, {}, "refused"};
        }
        return {EngineRun::Outcome::kFinished, std::string(deck.rbegin(), deck.rend()), {}};
    }
    int runs = 0;
};

TEST(DeckQueueTest, EachAskerGetsItsOwnDecksRunAndTheEngineStopsOnceClosed) {
    ReversingEngine engine;
    DeckQueue queue;
    int answered = 0;
    queue.SetAnswered([&] { ++answered; });
    constexpr int kAskers = 4;
    constexpr int kDecksEach = 25;
    // One list per asker, sized before the threads start, so no two threads write to the same
    // list.
    std::vector<std::vector<std::string>> outputs(kAskers);
    std::vector<std::thread> askers;
    for (int asker = 0; asker < kAskers; ++asker) {
        askers.emplace_back([&, asker] {
            for (int deck = 0; deck < kDecksEach; ++deck) {
                outputs[static_cast<std::size_t>(asker)].push_back(
                    queue.Run(std::to_string(asker) + "-" + std::to_string(deck)).output);
            }
        });
    }
    // RunQueued holds this thread until the queue ends, so another has to join the askers and
    // close it. Closing only after the joins means that no deck is asked for too late.
    std::thread closer([&] {
        for (std::thread& asker : askers) {
            asker.join();
        }
        queue.Close();
    });
    const std::optional<EngineRun> failure = engine.RunQueued(queue, 2);
    closer.join();
    EXPECT_FALSE(failure);
    EXPECT_EQ(engine.runs, kAskers * kDecksEach);
    EXPECT_EQ(answered, kAskers * kDecksEach);
    for (int asker = 0; asker < kAskers; ++asker) {
        for (int deck = 0; deck < kDecksEach; ++deck) {
            const std::string text = std::to_string(asker) + "-" + std::to_string(deck);
            // Deck 17 of asker 3 sends 3-17 and must get 71-3 back.
            EXPECT_EQ(outputs[static_cast<std::size_t>(asker)][static_cast<std::size_t>(deck)],
                      std::string(text.rbegin(), text.rend()));
        }
    }
    EXPECT_TRUE(queue.Ended());
}

TEST(DeckQueueTest, AFailedRunAnswersTheDecksWaitingAndThoseAskedForAfter) {
    ReversingEngine engine;
    DeckQueue queue;
    EngineRun failed;
    std::thread asker([&] { failed = queue.Run("fail"); });
    // Nothing closes the queue here: the failure alone makes this return.
    const std::optional<EngineRun> failure = engine.RunQueued(queue, 1);
    asker.join();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "refused");
    EXPECT_EQ(failed.message, "refused");
    const EngineRun later = queue.Run("ok");
    EXPECT_EQ(later.outcome, EngineRun::Outcome::kFailed);
    EXPECT_EQ(later.message, "refused");
    // Still 1: the later deck got the stored failure without reaching the engine.
    EXPECT_EQ(engine.runs, 1);
    EXPECT_TRUE(queue.Ended());
}

}  // namespace
}  // namespace loopcalc
