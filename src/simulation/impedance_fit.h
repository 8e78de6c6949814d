// The lowest reflection between the points of a sweep, from the feed impedance itself: near
// the dip the impedance of the two loops in parallel is close to a ratio of polynomials in
// frequency, so a rational function through the points around the lowest one follows it far
// more closely than a parabola through three reflected powers, whose vertex moves with the
// spacing of the points.
#pragma once

#include <complex>
#include <optional>
#include <vector>

namespace loopcalc {

// The points the fit takes: every point within kFitWindowPercent of the lowest one's
// frequency, and never fewer than kFittedPoints (the nearest, growing towards the lower
// reflection), so that the fit does not depend on how closely the sweep samples the dip.
inline constexpr double kFitWindowPercent = 4.0;
inline constexpr int kFittedPoints = 6;

struct ReflectionMinimum {
    double frequencyMHz = 0.0;
    double reflectedPower = 0.0;  // |Gamma|^2 on the line
};

// Z(x) = (p0 + p1 x + p2 x^2) / (1 + q1 x + q2 x^2 + q3 x^3), x the offset from the lowest
// point in per cent of its frequency, fitted by least squares to the points around the
// `lowest`-th (an interior point) and searched between its neighbours for the lowest
// reflection on a line of lineOhm. None when the sweep has fewer than kFittedPoints points or
// the fit has no finite coefficients.
std::optional<ReflectionMinimum> FittedLowestReflection(
    const std::vector<double>& frequencyMHz, const std::vector<std::complex<double>>& impedanceOhm,
    double lineOhm, int lowest);

}  // namespace loopcalc
