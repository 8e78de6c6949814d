#include "simulation/engine_time.h"

namespace loopcalc {

namespace {

// nec2c 1.3, its processor time a frequency on the sample design with --mean raised (1.07, 3,
// 5, 7, 10, 20: 98, 269, 445, 621, 883 and 1763 segments), --points 3, in free space and 2 m
// over medium dry ground, on 15 processors shared with other work:
//   segments        98     269    445    621    883    1763
//   free space  0.0067   0.033  0.086  0.163  0.360   3.107 s
//   over ground 0.023    0.077  0.177  0.330  0.683   4.477 s
// fitted to a constant, a square and a cube term so that the worst ratio of estimate to run
// is least (1.19 in free space, 1.12 over ground; the largest model's runs took 3.1 to 3.4 s
// and 4.5 to 4.6 s a frequency from one run to the next on the shared machine).
struct Costs {
    double fixed;              // seconds a frequency
    double perSquaredSegment;  // the matrix fill
    double perCubedSegment;    // the solve
};
constexpr Costs kFreeSpace{0.0055, 2.1e-7, 3.7e-10};
constexpr Costs kSommerfeldGround{0.020, 5.6e-7, 4.3e-10};

}  // namespace

double EstimatedNec2cSeconds(int segments, int frequencies,
                             const std::optional<GroundPlacement>& ground) {
    const Costs& costs = ground && !ground->soil.perfect ? kSommerfeldGround : kFreeSpace;
    const auto n = static_cast<double>(segments);
    return (costs.fixed + costs.perSquaredSegment * n * n + costs.perCubedSegment * n * n * n) *
           static_cast<double>(frequencies);
}

}  // namespace loopcalc
