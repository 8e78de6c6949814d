#include "simulation/segment_grading.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace loopcalc {

std::vector<double> GradedSegmentEnds(double length, double firstLength, double lastLength,
                                      double longest) {
    // The wanted local length grows linearly from each end up to the longest. Cutting at
    // equal steps of the count of wanted lengths passed, the integral of 1 / wanted length,
    // makes successive segments grow by exp(slope) at most, which the slope sets to
    // kMostSegmentGrowth. The count is worked out in closed form on the three stretches:
    // growing from the first end, the longest, shrinking to the last end.
    const double slope = std::log(kMostSegmentGrowth);
    const double first = std::min(firstLength, longest);
    const double last = std::min(lastLength, longest);
    const double meet = (last - first + slope * length) / (2.0 * slope);
    const double growthEnd = std::clamp(std::min((longest - first) / slope, meet), 0.0, length);
    const double shrinkStart =
        std::clamp(std::max(length - (longest - last) / slope, meet), growthEnd, length);
    const double countAtGrowthEnd = std::log1p(slope * growthEnd / first) / slope;
    const double countAtShrinkStart = countAtGrowthEnd + (shrinkStart - growthEnd) / longest;
    const double shrinkFrom = last + slope * (length - shrinkStart);
    const double total = countAtShrinkStart + std::log(shrinkFrom / last) / slope;

    const auto at = [&](double count) {
        if (count <= countAtGrowthEnd) {
            return first * std::expm1(slope * count) / slope;
        }
        if (count <= countAtShrinkStart) {
            return growthEnd + (count - countAtGrowthEnd) * longest;
        }
        return length -
               (shrinkFrom * std::exp(-slope * (count - countAtShrinkStart)) - last) / slope;
    };
    const auto cut = [&](int segments) {
        std::vector<double> ends = {0.0};
        for (int end = 1; end < segments; ++end) {
            ends.push_back(at(total * end / segments));
        }
        ends.push_back(length);
        return ends;
    };
    // On a wire not much longer than its end lengths, one segment fewer than the count may
    // still keep every rule, where the count's extra segment would be a short one.
    const auto gentle = [&](const std::vector<double>& ends) {
        double previous = first;
        for (std::size_t index = 1; index < ends.size(); ++index) {
            const double segment = ends[index] - ends[index - 1];
            if (segment > longest ||
                std::max(segment / previous, previous / segment) > kMostSegmentGrowth) {
                return false;
            }
            previous = segment;
        }
        return std::max(last / previous, previous / last) <= kMostSegmentGrowth;
    };
    const int enough = std::max(1, static_cast<int>(std::ceil(total * (1.0 - 1e-12))));
    if (enough > 1) {
        std::vector<double> fewer = cut(enough - 1);
        if (gentle(fewer)) {
            return fewer;
        }
    }
    return cut(enough);
}

}  // namespace loopcalc
