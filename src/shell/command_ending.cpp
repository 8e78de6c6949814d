#include "shell/command_ending.h"

#include <pthread.h>

#include <csignal>
#include <cstdlib>

namespace loopcalc {

[[noreturn]] void EndBySignal(int signal, std::ostream& out, std::ostream& errors) {
    out << std::flush;
    errors << std::flush;
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);  // not reached: the default action of these signals ends us
}

}  // namespace loopcalc
