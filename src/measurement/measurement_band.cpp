/*
 * Limits a sweep to the stretch around a design's centre frequency: one test decides each
 * frequency, the count applies it to a whole sweep, and the problem text is built only when that
 * count is zero.
 */
#include "measurement/measurement_band.h"

#include <algorithm>

#include "measurement/measurement_text.h"

namespace loopcalc {

bool WithinMeasurementBand(double frequencyMHz, double centreMHz) {
    // Both comparisons include the limit itself.
    return frequencyMHz >= centreMHz * (1.0 - kMeasurementBandFraction) &&
           frequencyMHz <= centreMHz * (1.0 + kMeasurementBandFraction);
}

std::size_t PointsWithinBand(const MeasuredSweep& sweep, double centreMHz) {
    return static_cast<std::size_t>(
        std::count_if(sweep.frequencyMHz.begin(), sweep.frequencyMHz.end(),
                      [centreMHz](double f) { return WithinMeasurementBand(f, centreMHz); }));
}

std::string MeasurementBandProblem(const MeasuredSweep& sweep, double centreMHz) {
    if (PointsWithinBand(sweep, centreMHz) > 0) {
        return {};
    }
    std::string what = "no point lies within " +
                       MegahertzText(centreMHz * (1.0 - kMeasurementBandFraction)) + "-" +
                       MegahertzText(centreMHz * (1.0 + kMeasurementBandFraction)) + " MHz, " +
                       MegahertzText(centreMHz) + " MHz +/-15 %";
    // An empty sweep has no first or last point to name. The range taken from front and back is
    // right only for ascending frequencies.
    if (!sweep.frequencyMHz.empty()) {
        what += ": the sweep covers " + MegahertzText(sweep.frequencyMHz.front()) + "-" +
                MegahertzText(sweep.frequencyMHz.back()) + " MHz";
    }
    return ProblemInFile(sweep.file, what);
}

}  // namespace loopcalc
