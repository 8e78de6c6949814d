/*
 * Takes signals by blocking them and reading them from a descriptor, so no handler runs.
 * SignalWatch does this for its lifetime, and Take sums up what has arrived; StopThisProcess
 * carries out a stop that was held back. InterruptionsHeldOff merely delays the interruptions. The
 * masks belong to the calling thread, so each object must be destroyed on the thread that made it.
 */
#include "platform/signal_watch.h"

#include <pthread.h>
#include <sys/signalfd.h>

#include <cerrno>
#include <system_error>

namespace loopcalc {

struct InterruptionsHeldOff::Mask {
    sigset_t set{};
};

namespace {

bool HasDefaultAction(int signal) {
    struct sigaction action {};
    return ::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_DFL;
}

}  // namespace

SignalWatch::SignalWatch() {
    sigset_t watched;
    sigemptyset(&watched);
    for (const int signal : kInterruptions) {
        struct sigaction action {};
        // An ignored signal stays out of the set and so is never reported.
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
            sigaddset(&watched, signal);
        }
    }
    sigaddset(&watched, SIGCONT);
    // A SIGTSTP that is ignored or has a handler is left as it is.
    if (HasDefaultAction(SIGTSTP)) {
        sigaddset(&watched, SIGTSTP);
    }
    ::pthread_sigmask(SIG_BLOCK, &watched, &old_);
    descriptor_.Reset(::signalfd(-1, &watched, SFD_NONBLOCK | SFD_CLOEXEC));
    if (descriptor_.Get() < 0) {
        // Saved before another call can change errno. The mask is restored here because no
        // destructor runs for an object whose constructor throws.
        const int error = errno;
        ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
        throw std::system_error(error, std::generic_category(), "cannot watch for signals");
    }
}

SignalWatch::~SignalWatch() {
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

Signals SignalWatch::Take() {
    signalfd_siginfo info{};
    Signals came;
    // One record per read; with nothing waiting, the read fails at once and ends the loop.
    while (::read(descriptor_.Get(), &info, sizeof info) == sizeof info) {
        const auto signal = static_cast<int>(info.ssi_signo);
        if (signal == SIGTSTP) {
            came.stopAsked = true;
        } else if (signal == SIGCONT) {
            came.continued = true;
        } else if (came.interruption == 0) {
            came.interruption = signal;
        }
    }
    return came;
}

// Raised while blocked, SIGTSTP stays pending until the unblocking lets it act. On return it is
// blocked in this thread, whatever the mask was before.
void StopThisProcess() {
    struct sigaction stopping {};
    stopping.sa_handler = SIG_DFL;
    sigemptyset(&stopping.sa_mask);
    struct sigaction previous {};
    ::sigaction(SIGTSTP, &stopping, &previous);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::raise(SIGTSTP);
    // The stop takes effect as the signal is let through; an orphaned process group, which
    // nothing could continue, is not stopped at all.
    ::pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    ::pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    ::sigaction(SIGTSTP, &previous, nullptr);
}
InterruptionsHeldOff::InterruptionsHeldOff() : old_(std::make_unique<Mask>()) {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kInterruptions) {
        sigaddset(&held, signal);
    }
    ::pthread_sigmask(SIG_BLOCK, &held, &old_->set);
}

// An interruption that came meanwhile is delivered here, unless the earlier mask blocked it
// already.
InterruptionsHeldOff::~InterruptionsHeldOff() {
    ::pthread_sigmask(SIG_SETMASK, &old_->set, nullptr);
}

}  // namespace loopcalc
