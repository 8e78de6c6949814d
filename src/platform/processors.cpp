/*
 * Counts the affinity mask's CPUs, falling back to the standard library if the mask cannot be
 * read.
 */
#include "platform/processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace loopcalc {

int UsableProcessors() {
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (::sched_getaffinity(0, sizeof usable, &usable) == 0) {
        return std::max(CPU_COUNT(&usable), 1);
    }
    // hardware_concurrency() returns 0 when the count is unknown, which becomes 1 here.
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

}  // namespace loopcalc
