/*
 * Passes decks from callers that wait for a result to engines that run them, first asked, first
 * taken. Ask files a deck under a ticket, an engine fetches it with Take or AwaitDeck and hands
 * its run to Answer, and Collect blocks until that ticket is answered. One mutex guards the shared
 * state.
 */
#include "simulation/deck_queue.h"

#include <utility>

namespace loopcalc {

EngineRun DeckQueue::Run(std::string deck) {
    return Collect(Ask(std::move(deck)));
}

std::size_t DeckQueue::Ask(std::string deck) {
    const std::lock_guard lock(mutex_);
    const std::size_t ticket = nextTicket_++;
    // The empty entry marks the ticket as open; Answer ignores tickets without one.
    std::optional<EngineRun>& answer = answers_[ticket];
    if (failure_) {
        answer = *failure_;
        return ticket;
    }
    waiting_.push_back({ticket, std::move(deck)});
    // Runs with the lock held, so it must not wait for a thread that needs the queue.
    if (wake_) {
        wake_();
    }
    changed_.notify_all();
    return ticket;
}

EngineRun DeckQueue::Collect(std::size_t ticket) {
    std::unique_lock lock(mutex_);
    std::optional<EngineRun>& answer = answers_[ticket];
    changed_.wait(lock, [&] { return answer.has_value(); });
    EngineRun run = std::move(*answer);
    // A ticket can be collected once; its entry is gone afterwards.
    answers_.erase(ticket);
    return run;
}

std::size_t DeckQueue::Asked() {
    const std::lock_guard lock(mutex_);
    return nextTicket_;
}

void DeckQueue::Close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    if (wake_) {
        wake_();
    }
    changed_.notify_all();
}

std::optional<DeckQueue::Deck> DeckQueue::TakeLocked() {
    if (waiting_.empty()) {
        return std::nullopt;
    }
    Deck deck = std::move(waiting_.front());
    waiting_.pop_front();
    return deck;
}

std::optional<DeckQueue::Deck> DeckQueue::Take() {
    const std::lock_guard lock(mutex_);
    return TakeLocked();
}

std::optional<DeckQueue::Deck> DeckQueue::AwaitDeck() {
    // Under the one lock, so that another engine cannot take the deck that ended the wait.
    std::unique_lock lock(mutex_);
    // Decks still waiting after Close are handed out first; only an empty queue then yields
    // nothing.
    changed_.wait(lock, [&] { return !waiting_.empty() || closed_ || failure_; });
    return TakeLocked();
}

bool DeckQueue::Ended() {
    const std::lock_guard lock(mutex_);
    return waiting_.empty() && (closed_ || failure_);
}

void DeckQueue::Answer(std::size_t ticket, EngineRun run) {
    std::function<void()> answered;
    {
        const std::lock_guard lock(mutex_);
        const auto asked = answers_.find(ticket);
        // Drops a late run, such as one arriving after Fail has answered the ticket.
        if (asked == answers_.end() || asked->second) {
            return;
        }
        asked->second = std::move(run);
        changed_.notify_all();
        // Copied to be called after the lock is released, so it may use the queue.
        answered = answered_;
    }
    if (answered) {
        answered();
    }
}

void DeckQueue::Fail(const EngineRun& failure) {
    const std::lock_guard lock(mutex_);
    // The first failure stays and also answers later asks.
    if (!failure_) {
        failure_ = failure;
    }
    waiting_.clear();
    for (auto& [ticket, answer] : answers_) {
        if (!answer) {
            answer = *failure_;
        }
    }
    changed_.notify_all();
}

void DeckQueue::SetWake(std::function<void()> wake) {
    const std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

void DeckQueue::SetAnswered(std::function<void()> answered) {
    const std::lock_guard lock(mutex_);
    answered_ = std::move(answered);
}

}  // namespace loopcalc
