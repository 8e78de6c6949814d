// How many processors this process may run on.
#pragma once

namespace loopcalc {

// The CPUs of this process's affinity mask (taskset, cgroup cpusets), at least 1.
int UsableProcessors();

}  // namespace loopcalc
