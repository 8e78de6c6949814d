#include "simulation/segment_grading.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace loopcalc {

namespace {

// Samples of the wanted local length on which the segment count is integrated.
constexpr int kSamples = 4096;

}  // namespace

std::vector<double> GradedSegmentEnds(double length, double firstLength, double lastLength,
                                      double longest) {
    // The wanted length grows linearly with the distance from each end; cutting at equal steps
    // of the integral of 1 / wanted length makes successive lengths grow by exp(slope) at
    // most, which the slope sets to kMostSegmentGrowth.
    const double slope = std::log(kMostSegmentGrowth);
    const auto wanted = [&](double at) {
        return std::min({longest, firstLength + slope * at, lastLength + slope * (length - at)});
    };
    std::vector<double> count(kSamples + 1, 0.0);  // segments wanted up to each sample
    const double step = length / kSamples;
    for (int sample = 1; sample <= kSamples; ++sample) {
        const double before = step * (sample - 1);
        const double after = sample == kSamples ? length : step * sample;
        count[static_cast<std::size_t>(sample)] =
            count[static_cast<std::size_t>(sample - 1)] +
            (after - before) * (0.5 / wanted(before) + 0.5 / wanted(after));
    }
    const int segments = std::max(1, static_cast<int>(std::ceil(count.back() - 1e-9)));
    std::vector<double> ends = {0.0};
    std::size_t sample = 1;
    for (int end = 1; end < segments; ++end) {
        const double target = count.back() * end / segments;
        while (count[sample] < target) {
            ++sample;
        }
        const double fraction = (target - count[sample - 1]) / (count[sample] - count[sample - 1]);
        ends.push_back(step * (static_cast<double>(sample - 1) + fraction));
    }
    ends.push_back(length);
    return ends;
}

}  // namespace loopcalc
