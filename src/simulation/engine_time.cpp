#include "simulation/engine_time.h"

#include <algorithm>

namespace loopcalc {

namespace {

// nec2c 1.3, its seconds a frequency on the sample design with --mean raised (1.07, 3, 5, 7,
// 10, 20: 98, 269, 445, 621, 883 and 1763 segments): the slope of whole checks with --jobs 1
// (one run) between 3 and 9 to 41 frequencies, in free space and 2 m over average ground, on
// 15 processors at a load average of 4 to 12 (the largest model's three runs in free space
// took 2.4, 2.8 and 3.7 s a frequency, the median taken; over ground from an earlier session):
//   segments        98     269    445    621    883    1763
//   free space  0.0064   0.030  0.078  0.145  0.349   2.76 s
//   over ground 0.024    0.069  0.169  0.293  0.665   4.48 s
// fitted to a constant, a square and a cube term so that the worst ratio of estimate to run
// is least (1.15 in free space, 1.09 over ground).
struct Costs {
    double fixed;              // seconds a frequency
    double perSquaredSegment;  // the matrix fill
    double perCubedSegment;    // the solve
};
constexpr Costs kFreeSpace{0.0042, 2.2e-7, 3.2e-10};
constexpr Costs kSommerfeldGround{0.021, 4.6e-7, 4.9e-10};

// The rest of a check's wall time, from whole checks with --jobs 1 at 3 and at 41 frequencies
// (98 to 445 segments; the line through the two is 5 to 10 ms at no frequency) and with the
// default jobs, at a load average of 5 to 12 on 15 processors:
// - the program's own work, once: starting, building the models (a 15-height survey's 15 in
//   2 ms, as --estimate times it), reading and checking the figures;
constexpr double kProgramSeconds = 0.002;
// - each run's start: its private folder, the process, nec2c reading the deck, its output read;
constexpr double kRunStartSeconds = 0.004;
// - runs side by side share the processors' cache and memory and the machine's other work:
//   13 at once took 1.0 to 1.45 times as long as their largest part alone (1.0 to 1.3 times
//   the processor time), a 15-height survey's 15 up to 2 times, the more the busier the
//   machine; each run beside the first slows them all down by this share.
constexpr double kSlowdownAnotherRun = 0.02;

}  // namespace

double EstimatedNec2cSeconds(int segments, int frequencies,
                             const std::optional<GroundPlacement>& ground) {
    const Costs& costs = ground && !ground->soil.perfect ? kSommerfeldGround : kFreeSpace;
    const auto n = static_cast<double>(segments);
    return (costs.fixed + costs.perSquaredSegment * n * n + costs.perCubedSegment * n * n * n) *
           static_cast<double>(frequencies);
}

double EstimatedBatchSeconds(int segments, const EngineBatchShape& batch,
                             const std::optional<GroundPlacement>& ground) {
    const int sideBySide = std::max(1, batch.sideBySide);
    const int rounds = (batch.runs + sideBySide - 1) / sideBySide;
    const double aRun =
        kRunStartSeconds + EstimatedNec2cSeconds(segments, batch.frequenciesARun, ground);
    const double slowdown = 1.0 + kSlowdownAnotherRun * static_cast<double>(sideBySide - 1);
    return kProgramSeconds + static_cast<double>(rounds) * aRun * slowdown;
}

}  // namespace loopcalc
