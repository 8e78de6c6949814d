#include "simulation/engine_time.h"

namespace loopcalc {

namespace {

// nec2c 1.3 on an AMD EPYC, one run each, the sample design with --mean raised (1.07, 5, 10,
// 20) and --points 3 but for the first, which is the default sweep:
//    98 segments x 41 frequencies   0.68 s  (pattern output dominates)
//   445 segments x  3 frequencies   0.62 s
//   883 segments x  3 frequencies   2.54 s  (0.85 s a frequency)
//  1763 segments x  3 frequencies  23.1 s   (7.7 s a frequency)
// The cube law through the largest run gives 2.9 s for the 883-segment one: where the time
// matters, it is close, and it errs long.
constexpr double kSecondsPerCubedSegment = 7.7 / (1763.0 * 1763.0 * 1763.0);

}  // namespace

double EstimatedNec2cSeconds(int segments, int frequencies) {
    const auto n = static_cast<double>(segments);
    return kSecondsPerCubedSegment * n * n * n * static_cast<double>(frequencies);
}

double GroundSlowdown(const std::optional<GroundPlacement>& ground) {
    return ground && !ground->soil.perfect ? kSommerfeldGroundSlowdown : 1.0;
}

}  // namespace loopcalc
