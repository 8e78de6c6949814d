/*
 * Counts the sweep's points near the design's centre frequency and words the refusal when there
 * are too few to fit. Count and refusal go through the same inclusive band test, so they agree on
 * a point at an edge.
 */
#include "measurement/measurement_band.h"

#include <algorithm>

#include "measurement/measurement_text.h"

namespace loopcalc {

bool WithinMeasurementBand(double frequencyMHz, double centreMHz) {
    return frequencyMHz >= centreMHz * (1.0 - kMeasurementBandFraction) &&
           frequencyMHz <= centreMHz * (1.0 + kMeasurementBandFraction);
}

std::size_t PointsWithinBand(const MeasuredSweep& sweep, double centreMHz) {
    return static_cast<std::size_t>(
        std::count_if(sweep.frequencyMHz.begin(), sweep.frequencyMHz.end(),
                      [centreMHz](double f) { return WithinMeasurementBand(f, centreMHz); }));
}

std::string MeasurementBandProblem(const MeasuredSweep& sweep, double centreMHz) {
    const std::size_t within = PointsWithinBand(sweep, centreMHz);
    if (within >= kLeastPointsInBand) {
        return {};
    }
    // The 15 % here is literal text, while the limits come from kMeasurementBandFraction: change
    // both together.
    std::string what =
        (within == 0 ? std::string("no point lies")
                     : std::to_string(within) + (within == 1 ? " point lies" : " points lie")) +
        " within " + MegahertzText(centreMHz * (1.0 - kMeasurementBandFraction)) + "-" +
        MegahertzText(centreMHz * (1.0 + kMeasurementBandFraction)) + " MHz, " +
        MegahertzText(centreMHz) + " MHz +/-15 %";
    // Frequencies strictly increase, so front and back are the lowest and highest; on an empty
    // sweep neither may be called.
    if (!sweep.frequencyMHz.empty()) {
        what += ": the sweep covers " + MegahertzText(sweep.frequencyMHz.front()) + "-" +
                MegahertzText(sweep.frequencyMHz.back()) + " MHz";
    }
    if (within > 0) {
        what += "; the fit needs at least " + std::to_string(kLeastPointsInBand);
    }
    return ProblemInFile(sweep.file, what);
}

}  // namespace loopcalc
