#include "design/loop_clearance.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "console/number_reading.h"
#include "design/overflow_counting_runner.h"

namespace loopcalc {

namespace {

bool ClearAt(const DesignParameters& values, float mean, float deviation, float aspect,
             double tubeMm, const AerialBuild& build) {
    DesignParameters parameters = values;
    parameters.meanPerimeterRatio = mean;
    parameters.deviationPercent = deviation;
    parameters.aspectRatio = aspect;
    OverflowCountingRunner runner;  // an overflowing field stays as it was: no gap to see
    return BottomTubesClearance(ComputeHelixDesign(parameters, runner), tubeMm, build).clear;
}

}  // namespace

double OutsideDiameterMm(double tubeMm, const AerialBuild& build) {
    return build.insulationMm ? std::max(*build.insulationMm, tubeMm) : tubeMm;
}

BottomClearance BottomTubesClearance(const HelixDesign& design, double tubeMm,
                                     const AerialBuild& build, const LoopScale& scale) {
    const auto smallHeight = static_cast<double>(design.smallLoop.heightMm);
    const auto largeHeight = static_cast<double>(design.largeLoop.heightMm);
    BottomClearance clearance;
    clearance.gapMm = largeHeight * scale.large - smallHeight * scale.small;
    clearance.outsideMm = OutsideDiameterMm(tubeMm, build);
    clearance.clear = std::abs(clearance.gapMm) > clearance.outsideMm &&
                      (clearance.gapMm > 0.0) == (largeHeight > smallHeight);
    return clearance;
}

double TouchingDeviationPercent(const DesignParameters& values, double mean, double aspect,
                                const AerialBuild& build) {
    const auto tubeMm = static_cast<double>(ReadNumber(values.tubeSizeText).value);
    const auto typedMean = static_cast<float>(mean);
    const auto typedAspect = static_cast<float>(aspect);
    // The bottom tubes cross the axis AR x D apart for the deviation's share of the mean, each
    // loop's diameter its perimeter over 2 + sqrt(4 AR^2 + pi^2): a first guess, then the rule
    // itself, halving the range between a deviation that touches and one that clears.
    const double wavelengthMm =
        kWavelengthMmTimesMHz / static_cast<double>(values.centreFrequencyMHz);
    const double divisor =
        std::sqrt(4.0 * aspect * aspect + std::numbers::pi * std::numbers::pi) + 2.0;
    const double guess =
        100.0 * OutsideDiameterMm(tubeMm, build) * divisor / (2.0 * aspect * mean * wavelengthMm);
    float touching = 0.0F;
    auto clear = static_cast<float>(guess * 2.0 + 1e-6);
    for (int widen = 0;
         widen < 60 && !ClearAt(values, typedMean, clear, typedAspect, tubeMm, build); ++widen) {
        clear *= 2.0F;
    }
    while (std::nextafter(touching, std::numeric_limits<float>::infinity()) < clear) {
        const float middle = touching + (clear - touching) / 2.0F;
        if (middle <= touching || middle >= clear) {
            break;
        }
        (ClearAt(values, typedMean, middle, typedAspect, tubeMm, build) ? clear : touching) =
            middle;
    }
    return static_cast<double>(touching);
}

}  // namespace loopcalc
