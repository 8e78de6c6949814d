/*
 * Works out the dimensions of a small and a large helix loop from the design parameters.
 * ComputeHelixDesign is a chain of steps in which later ones read the single-precision fields that
 * earlier ones stored, so both the order of the steps and the rounding between them shape the
 * figures. The caller's StatementRunner executes the steps and so decides whether the chain goes
 * on after an error. The functions after it derive ratios, inch values and cut lengths from
 * finished dimensions without a runner, so an error raised there goes straight to their caller.
 */
#include "design/helix_design.h"

#include <cmath>
#include <numbers>

#include "console/single.h"
#include "console/source_place.h"

namespace loopcalc {
namespace {

// Widening a float is exact, so this adds no rounding; it makes the arithmetic around it run in
// long double.
long double Extended(float value) {
    return static_cast<long double>(value);
}

// One step of the calculation: a statement that stores its expression, evaluated in extended
// precision, rounded once. RoundToSingle raises before the assignment, so an overflowing step
// leaves its target unchanged.
template <typename Expression>
void RunStep(StatementRunner& runner, float& target, const Expression& expression,
             SourcePlace where = SourcePlace::current()) {
    runner.Run([&] { target = RoundToSingle(expression(), where); }, where);
}

// A loop's perimeter is two diameters and two half-turn helix tubes of length
// sqrt(H^2 + (pi D / 2)^2) with H = AR D, so D = perimeter / (2 + sqrt(4 AR^2 + pi^2)).
long double LoopShapeDivisor(float aspectRatio, float piSingle) {
    // The aspect ratio is squared, so its sign has no effect, and the root is not negative, so the
    // divisor is at least 2. For 1.45: sqrt(8.41 + 9.8696) + 2 = 6.2755.
    const long double aspect = Extended(aspectRatio);
    const long double pi = Extended(piSingle);
    return std::sqrt(aspect * aspect * 4.0L + pi * pi) + 2.0L;
}

}  // namespace

HelixDesign ComputeHelixDesign(const DesignParameters& parameters, StatementRunner& runner) {
    const long double frequency = Extended(parameters.centreFrequencyMHz);
    const float aspectRatio = parameters.aspectRatio;
    const long double meanRatio = Extended(parameters.meanPerimeterRatio);
    const long double deviation = Extended(parameters.deviationPercent);
    HelixDesign design;
    LoopDimensions& small = design.smallLoop;
    LoopDimensions& large = design.largeLoop;
    float piSingle = 0.0F;

    // Pi is itself rounded to single, and must be stored before the diameter steps, whose divisor
    // reads it.
    RunStep(runner, piSingle, [] { return std::numbers::pi_v<long double>; });
    RunStep(runner, design.wavelengthMm,
            [&] { return static_cast<long double>(kWavelengthMmTimesMHz) / frequency; });
    // The deviation is a percentage of the mean ratio: with 1.07 and 3.27 the product over 100 is
    // 0.034989, giving 1.035011 here and 1.104989 for the large loop.
    RunStep(runner, small.perimeterRatio,
            [&] { return meanRatio - deviation * meanRatio / 100.0L; });
    RunStep(runner, large.perimeterRatio,
            [&] { return deviation * meanRatio / 100.0L + meanRatio; });
    RunStep(runner, small.perimeterMm,
            [&] { return Extended(small.perimeterRatio) * Extended(design.wavelengthMm); });
    RunStep(runner, large.perimeterMm,
            [&] { return Extended(large.perimeterRatio) * Extended(design.wavelengthMm); });
    // Starts from the ratio, not from perimeterMm, so the rounding of the perimeter does not
    // enter: 1.035011 / 6.2755 x 2180.3127 = 359.598.
    RunStep(runner, small.diameterMm, [&] {
        return Extended(small.perimeterRatio) / LoopShapeDivisor(aspectRatio, piSingle) *
               Extended(design.wavelengthMm);
    });
    RunStep(runner, large.diameterMm, [&] {
        return Extended(large.perimeterRatio) / LoopShapeDivisor(aspectRatio, piSingle) *
               Extended(design.wavelengthMm);
    });
    // Reads the stored perimeter and diameter, so it must follow both: (2256.648 - 2 x 359.5985) /
    // 2 = 768.725.
    RunStep(runner, small.helixLengthMm, [&] {
        return (Extended(small.perimeterMm) - Extended(small.diameterMm) * 2.0L) / 2.0L;
    });
    RunStep(runner, large.helixLengthMm, [&] {
        return (Extended(large.perimeterMm) - Extended(large.diameterMm) * 2.0L) / 2.0L;
    });
    RunStep(runner, small.heightMm,
            [&] { return Extended(aspectRatio) * Extended(small.diameterMm); });
    RunStep(runner, large.heightMm,
            [&] { return Extended(aspectRatio) * Extended(large.diameterMm); });
    RunStep(runner, small.formedRadiusMm,
            [&] { return Extended(small.diameterMm) * Extended(kFormedRadiusFactor); });
    RunStep(runner, large.formedRadiusMm,
            [&] { return Extended(large.diameterMm) * Extended(kFormedRadiusFactor); });
    RunStep(runner, small.endLiftMm,
            [&] { return Extended(small.diameterMm) * Extended(kEndLiftFactor); });
    RunStep(runner, large.endLiftMm,
            [&] { return Extended(large.diameterMm) * Extended(kEndLiftFactor); });
    return design;
}

float DiameterToWavelengthRatio(const HelixDesign& design, const LoopDimensions& loop) {
    return RoundToSingle(Extended(loop.diameterMm) / Extended(design.wavelengthMm));
}

float HeightToWavelengthRatio(const HelixDesign& design, const LoopDimensions& loop) {
    return RoundToSingle(Extended(loop.heightMm) / Extended(design.wavelengthMm));
}

float InchValue(float millimetres) {
    return RoundToSingle(Extended(millimetres) / Extended(kMmPerInch));
}

float JointAllowanceMm(float allowanceMm) {
    return RoundToSingle(Extended(allowanceMm) / 2.0L);
}

float DiameterCutMm(const LoopDimensions& loop, float allowanceMm) {
    return RoundToSingle(Extended(loop.diameterMm) - Extended(allowanceMm));
}

float HalfDiameterCutMm(const LoopDimensions& loop, float allowanceMm) {
    // The diameter is halved but the allowance is not: 359.598 / 2 - 8 = 171.799. Nothing clamps a
    // cut at zero, so a large allowance gives a negative length.
    return RoundToSingle(Extended(loop.diameterMm) / 2.0L - Extended(allowanceMm));
}

float HelixCutMm(const LoopDimensions& loop, float allowanceMm) {
    return RoundToSingle(Extended(loop.helixLengthMm) - Extended(allowanceMm));
}

float DiameterCutInches(const LoopDimensions& loop, float allowanceMm) {
    return RoundToSingle((Extended(loop.diameterMm) - Extended(allowanceMm)) /
                         Extended(kMmPerInch));
}

float HalfDiameterCutInches(const LoopDimensions& loop, float allowanceMm) {
    return RoundToSingle((Extended(loop.diameterMm) / 2.0L - Extended(allowanceMm)) /
                         Extended(kMmPerInch));
}

float HelixCutInches(const LoopDimensions& loop, float allowanceMm) {
    return RoundToSingle((Extended(loop.helixLengthMm) - Extended(allowanceMm)) /
                         Extended(kMmPerInch));
}

}  // namespace loopcalc
