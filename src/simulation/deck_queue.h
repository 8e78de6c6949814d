// Decks handed to the engine one at a time from many threads while the engine runs in
// another: each thread waits for its own deck's run alone, so that the engine starts the
// next deck the moment it has room, whoever asked for it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "simulation/nec_engine.h"

namespace loopcalc {

class DeckQueue {
  public:
    // From any thread: the run of the deck once the engine has run it, or the failure that
    // stopped the engine (Collect of Ask).
    EngineRun Run(std::string deck);
    // Asks for the deck to be run without waiting for it: the ticket its run is collected by.
    std::size_t Ask(std::string deck);
    // Waits for the run of the deck asked for with this ticket (once only).
    EngineRun Collect(std::size_t ticket);
    // How many decks have been asked for so far.
    std::size_t Asked();
    // No deck will be asked for any more: the engine stops once those asked for have run.
    void Close();

    // For the engine.
    struct Deck {
        std::size_t ticket = 0;
        std::string text;
    };
    // The deck that has waited longest, if any waits.
    std::optional<Deck> Take();
    // As Take, but waits for a deck; nullopt once closed (or failed) with none waiting, never
    // while decks may still come, whichever of several engines takes them.
    std::optional<Deck> AwaitDeck();
    // Whether none waits and none will come (closed, or failed).
    bool Ended();
    void Answer(std::size_t ticket, EngineRun run);
    // The engine has stopped: every deck asked for and not yet answered, and every one asked
    // for from now on, gets this run.
    void Fail(const EngineRun& failure);
    // Called, in the asking thread, as each deck or the close comes.
    void SetWake(std::function<void()> wake);
    // Called, in the engine's thread, as each deck is answered.
    void SetAnswered(std::function<void()> answered);

  private:
    std::optional<Deck> TakeLocked();  // with mutex_ held

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Deck> waiting_;
    std::map<std::size_t, std::optional<EngineRun>> answers_;  // of the decks not yet collected
    std::size_t nextTicket_ = 0;
    bool closed_ = false;
    std::optional<EngineRun> failure_;
    std::function<void()> wake_;
    std::function<void()> answered_;
};

}  // namespace loopcalc
