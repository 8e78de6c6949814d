/*
 * Drives a DeckQueue from both sides: threads ask for decks through Run, while an engine or
 * hand-written consumers take and answer them. The first two tests let ReversingEngine serve the
 * queue through RunQueued, once until the queue is closed and once until a deck fails. The last
 * calls AwaitDeck and Answer directly from two threads. In each case the asking threads run beside
 * the consumer, because Run returns only when its deck has been answered.
 */
#include "simulation/deck_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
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
        // Counted before the failure check, so that a refused deck counts as a run too.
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
    // Sized before the threads start: each asker appends only to its own inner vector, so they
    // share the outer one without a lock.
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
    // Closing has to wait until all askers are joined, and needs a thread of its own because this
    // one is busy in RunQueued until the queue ends.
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
    const std::optional<EngineRun> failure = engine.RunQueued(queue, 1);
    asker.join();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "refused");
    EXPECT_EQ(failed.message, "refused");
    // Asked for after the engine has stopped: the stored failure answers it, which is why the run
    // count below stays at 1.
    const EngineRun later = queue.Run("ok");
    EXPECT_EQ(later.outcome, EngineRun::Outcome::kFailed);
    EXPECT_EQ(later.message, "refused");
    EXPECT_EQ(engine.runs, 1);
    EXPECT_TRUE(queue.Ended());
}

// Two engines take from one queue: neither is told that the decks have ended while the queue
// is still open, however their waits for the same deck fall.
TEST(DeckQueueTest, ASecondConsumerWaitsUntilTheQueueIsClosed) {
    constexpr int kRounds = 300;
    // Repeated because the outcome depends on how the threads happen to interleave.
    for (int round = 0; round < kRounds; ++round) {
        DeckQueue queue;
        std::atomic<bool> closing{false};
        std::atomic<int> endedOpen{0};
        std::atomic<int> taken{0};
        const auto consumer = [&] {
            while (const std::optional<DeckQueue::Deck> deck = queue.AwaitDeck()) {
                ++taken;
                queue.Answer(deck->ticket, {EngineRun::Outcome::kFinished, deck->text, {}});
            }
            // The flag is set before Close, so a consumer that leaves the loop and still reads
            // false was released while the queue was open.
            if (!closing) {
                ++endedOpen;
            }
        };
        std::thread first(consumer);
        std::thread second(consumer);
        std::thread asker([&] {
            // Each Run waits for its answer, so at most one deck waits at a time and both
            // consumers compete for it.
            for (int deck = 0; deck < 4; ++deck) {
                EXPECT_EQ(queue.Run("deck").output, "deck");
            }
        });
        asker.join();
        closing = true;
        queue.Close();
        first.join();
        second.join();
        ASSERT_EQ(endedOpen, 0) << "round " << round;
        ASSERT_EQ(taken, 4) << "round " << round;
    }
}

}  // namespace
}  // namespace loopcalc
