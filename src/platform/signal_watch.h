// The signals a process that runs programs reacts to, read from a signal descriptor rather
// than handled: the interruptions that end a run from outside, Ctrl+Z and the continue after a
// stop. Nothing is done inside a signal handler; the runner acts on what the descriptor tells.
#pragma once

#include <signal.h>

#include <array>
#include <memory>

#include "platform/descriptor.h"

namespace loopcalc {

// The signals that end a run from outside (Ctrl+C, kill, a closed terminal). While programs
// run they are blocked and read from the signal descriptor instead, so that this process lives
// to kill the programs' groups (which the terminal's signal never reaches) and to remove their
// folders. One this process ignores (nohup) stays ignored.
inline constexpr std::array kInterruptions{SIGINT, SIGTERM, SIGHUP};

// What the signal descriptor had to tell since the last look.
struct Signals {
    int interruption = 0;    // the first of kInterruptions, or 0
    bool stopAsked = false;  // SIGTSTP (Ctrl+Z)
    bool continued = false;  // SIGCONT: this process was stopped and goes on
};

// The interruptions, a stop and the continue after it, blocked in the calling thread and read
// from one descriptor for as long as the object lives. Ctrl+Z is taken here only where it would
// stop the process as it is (a program that handles it itself, or a shell without job control
// that ignores it, keeps it). A program's end is not a signal here: the runner watches each
// program's own process descriptor.
class SignalWatch {
  public:
    SignalWatch();  // throws std::system_error when no signal descriptor can be made
    // Signals read here are spent; one that came after the last look acts once unblocked,
    // unless the caller holds them off too (InterruptionsHeldOff).
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Readable while a signal waits to be taken.
    int Descriptor() const { return descriptor_.Get(); }
    // What came since the last look, without waiting.
    Signals Take();

  private:
    loopcalc::Descriptor descriptor_;
    sigset_t old_{};
};

// Stops this process as the default action of SIGTSTP would (the shell sees its job stop),
// and returns once it is continued. For the thread of a SignalWatch that has taken a SIGTSTP:
// another is raised and let through.
void StopThisProcess();
// SIGINT, SIGTERM and SIGHUP (those not ignored) kept pending for as long as the object
// lives, so that work such as removing the folders of a batch is never cut short; a signal
// nobody took acts as it would have the moment the object goes. Nests.
class InterruptionsHeldOff {
  public:
    InterruptionsHeldOff();
    ~InterruptionsHeldOff();
    InterruptionsHeldOff(const InterruptionsHeldOff&) = delete;
    InterruptionsHeldOff& operator=(const InterruptionsHeldOff&) = delete;

  private:
    struct Mask;
    std::unique_ptr<Mask> old_;
};

}  // namespace loopcalc
