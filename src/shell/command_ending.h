// How a command that ran an outside engine ends when a signal interrupted it.
#pragma once

#include <ostream>

namespace loopcalc {

// Ends this process as the signal would have, now that the engine's folders are gone, so that
// the caller sees 128+N as after any other signal: both streams flushed first, the signal's
// default action restored and the signal unblocked for this thread.
[[noreturn]] void EndBySignal(int signal, std::ostream& out, std::ostream& errors);

}  // namespace loopcalc
