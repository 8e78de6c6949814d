/*
 * Estimates where a sweep's reflection is lowest by fitting a curve to the complex impedance and
 * searching that curve. FittedLowestReflection divides the impedances by the line's, FittedRange
 * chooses a run of points around the lowest one, Fitted solves for the coefficients, and
 * LowestBetween searches between the lowest point's two neighbours. The solve and the search use
 * long double and a percentage offset x that is 0 at the lowest point. A solve that fails comes
 * back as an empty optional and ends the work.
 */
#include "simulation/impedance_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace loopcalc {
namespace {

using Complex = std::complex<long double>;

// The unknowns are kept in this order, p in places 0 to 2 and q in 3 to 5. The denominator's
// constant is fixed at 1, since scaling both polynomials alike would leave the ratio unchanged.
// Six unknowns match kFittedPoints, so the smallest run still gives one equation for each.
constexpr int kNumeratorTerms = 3;    // p0, p1, p2
constexpr int kDenominatorTerms = 3;  // q1, q2, q3
constexpr int kUnknowns = kNumeratorTerms + kDenominatorTerms;
// Below this share of the largest pivot an unknown is left at 0: the points are followed as
// closely without it (an impedance of lower order than the fit's, the rational function's
// numerator and denominator sharing a factor).
constexpr long double kVanishingPivot = 1e-13L;
// The search between the lowest point's neighbours: a scan, then a golden section around the
// scan's lowest sample.
constexpr int kScanSteps = 100;
// Each step keeps about 0.618 of the bracket, so 60 steps shrink it to some 3e-13 of its width.
constexpr int kGoldenSteps = 60;

struct Rational {
    std::array<Complex, kNumeratorTerms> p;
    std::array<Complex, kDenominatorTerms> q;

    // The impedance over the line's, at x.
    Complex At(long double x) const {
        // Nested multiplication avoids separate powers of x. At x = 0 the value is p0 alone, the
        // fit's impedance at the lowest point.
        const Complex numerator = p[0] + x * (p[1] + x * p[2]);
        const Complex denominator = 1.0L + x * (q[0] + x * (q[1] + x * q[2]));
        return numerator / denominator;
    }
};

// A normalised impedance of 1 gives 0 and one of 3 gives (2/4)^2 = 0.25. At a pole of the fit, or
// at -1, the result is not finite; it then counts as full reflection, so that no NaN enters the
// comparisons of the search.
long double ReflectedPower(Complex normalised) {
    const Complex gamma = (normalised - 1.0L) / (normalised + 1.0L);
    const long double power = std::norm(gamma);
    return std::isfinite(power) ? power : 1.0L;
}

// The contiguous run of points the fit takes around the lowest one.
std::pair<int, int> FittedRange(const std::vector<double>& frequencyMHz,
                                const std::vector<long double>& reflected, int lowest) {
    const int count = static_cast<int>(frequencyMHz.size());
    const double centre = frequencyMHz[static_cast<std::size_t>(lowest)];
    // The tiny margin keeps a point at exactly the window's edge from being dropped by rounding.
    // Around 137.5 MHz the reach is 5.5 MHz.
    const double reach = kFitWindowPercent / 100.0 * centre * (1.0 + 1e-9);
    const auto within = [&](int index) {
        return std::abs(frequencyMHz[static_cast<std::size_t>(index)] - centre) <= reach;
    };
    int first = lowest;
    int last = lowest;
    while (first > 0 && within(first - 1)) {
        --first;
    }
    while (last + 1 < count && within(last + 1)) {
        ++last;
    }
    // With widely spaced points the window may hold only the lowest one, and five more are then
    // added one at a time. The side with the lower reflection grows, the lower frequency on a tie.
    // The caller has made sure that the sweep has kFittedPoints points; without that, the last
    // branch would run past the end.
    while (last - first + 1 < kFittedPoints) {
        const bool lower = first > 0;
        const bool higher = last + 1 < count;
        if (lower && (!higher || reflected[static_cast<std::size_t>(first - 1)] <=
                                     reflected[static_cast<std::size_t>(last + 1)])) {
            --first;
        } else {
            ++last;
        }
    }
    return {first, last};
}

// Least squares of z (1 + q1 x + q2 x^2 + q3 x^3) = p0 + p1 x + p2 x^2, linear in the unknowns,
// through the normal equations of the column-scaled system, eliminated with partial pivoting.
std::optional<Rational> Fitted(const std::vector<long double>& x, const std::vector<Complex>& z) {
    const std::size_t rows = x.size();
    std::vector<std::array<Complex, kUnknowns>> design(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        Complex power = 1.0L;
        for (int term = 0; term < kNumeratorTerms; ++term) {
            design[row][static_cast<std::size_t>(term)] = power;
            power *= x[row];
        }
        // The denominator's powers start at x because its constant is fixed. Multiplying the ratio
        // out and moving the q terms across gives z = p0 + p1 x + p2 x^2 - q1 x z - ..., hence the
        // minus and the factor z in these columns.
        power = x[row];
        for (int term = 0; term < kDenominatorTerms; ++term) {
            design[row][static_cast<std::size_t>(kNumeratorTerms + term)] = -z[row] * power;
            power *= x[row];
        }
    }
    // Scaling each column to unit length puts the unknowns on one footing: at x = 4 the cubic
    // power is 64 against a constant of 1, which would distort both the pivot choice and the
    // vanishing test. A column of zeros, as when every impedance is 0, or one that is not finite
    // ends the fit.
    std::array<long double, kUnknowns> scale{};
    for (std::size_t column = 0; column < kUnknowns; ++column) {
        for (const auto& row : design) {
            scale[column] += std::norm(row[column]);
        }
        scale[column] = std::sqrt(scale[column]);
        if (!(scale[column] > 0.0L) || !std::isfinite(scale[column])) {
            return std::nullopt;
        }
        for (auto& row : design) {
            row[column] /= scale[column];
        }
    }
    // [A^H A | A^H z]
    std::array<std::array<Complex, kUnknowns + 1>, kUnknowns> normal{};
    for (std::size_t i = 0; i < kUnknowns; ++i) {
        for (std::size_t row = 0; row < rows; ++row) {
            // Complex least squares needs the conjugate here, so that it is the squared magnitudes
            // of the errors that are made smallest.
            const Complex left = std::conj(design[row][i]);
            for (std::size_t j = 0; j < kUnknowns; ++j) {
                normal[i][j] += left * design[row][j];
            }
            normal[i][kUnknowns] += left * z[row];
        }
    }
    long double largest = 0.0L;
    for (std::size_t i = 0; i < kUnknowns; ++i) {
        largest = std::max(largest, std::abs(normal[i][i]));
    }
    std::array<Complex, kUnknowns> unknown{};
    std::array<bool, kUnknowns> pivoted{};
    std::array<std::size_t, kUnknowns> pivotRow{};
    std::size_t next = 0;
    for (std::size_t column = 0; column < kUnknowns; ++column) {
        // The search starts at the next unused row, which falls behind the column once a column
        // has been skipped: the row that a vanishing pivot did not use stays available for the
        // following column.
        std::size_t best = next;
        for (std::size_t row = next; row < kUnknowns; ++row) {
            if (std::abs(normal[row][column]) > std::abs(normal[best][column])) {
                best = row;
            }
        }
        if (next >= kUnknowns || std::abs(normal[best][column]) <= kVanishingPivot * largest) {
            continue;  // left at 0
        }
        std::swap(normal[best], normal[next]);
        for (std::size_t row = next + 1; row < kUnknowns; ++row) {
            const Complex factor = normal[row][column] / normal[next][column];
            // The last j is the right-hand side, which has to follow every row operation. The
            // factor is computed before this loop because its first step overwrites the entry that
            // the factor comes from.
            for (std::size_t j = column; j <= kUnknowns; ++j) {
                normal[row][j] -= factor * normal[next][j];
            }
        }
        pivoted[column] = true;
        pivotRow[column] = next++;
    }
    // Back substitution from the last unknown to the first; testing before decrementing lets the
    // unsigned index reach 0 without wrapping. A skipped column keeps its 0 and so adds nothing to
    // the sums of the others.
    for (std::size_t column = kUnknowns; column-- > 0;) {
        if (!pivoted[column]) {
            continue;
        }
        const auto& row = normal[pivotRow[column]];
        Complex sum = row[kUnknowns];
        for (std::size_t j = column + 1; j < kUnknowns; ++j) {
            sum -= row[j] * unknown[j];
        }
        unknown[column] = sum / row[column];
    }
    Rational fit;
    for (std::size_t term = 0; term < kUnknowns; ++term) {
        // Undoes the column scaling: an unknown of 4 on a column whose length was 8 is a
        // coefficient of 0.5.
        const Complex value = unknown[term] / scale[term];
        if (!std::isfinite(value.real()) || !std::isfinite(value.imag())) {
            return std::nullopt;
        }
        if (term < kNumeratorTerms) {
            fit.p[term] = value;
        } else {
            fit.q[term - kNumeratorTerms] = value;
        }
    }
    return fit;
}

// The lowest reflection of the fit over [low, high].
std::pair<long double, long double> LowestBetween(const Rational& fit, long double low,
                                                  long double high) {
    // The coarse scan comes first because a golden section follows a single dip only and could
    // settle in the wrong one. From -1 to 1 per cent the samples lie 0.02 apart.
    const long double step = (high - low) / kScanSteps;
    long double bestX = low;
    long double bestPower = ReflectedPower(fit.At(low));
    for (int index = 1; index <= kScanSteps; ++index) {
        const long double x = low + index * step;
        const long double power = ReflectedPower(fit.At(x));
        if (power < bestPower) {
            bestX = x;
            bestPower = power;
        }
    }
    const long double ratio = (std::sqrt(5.0L) - 1.0L) / 2.0L;
    // The bracket is one scan step to each side of the best sample, cut off at the limits so that
    // the search stays between the neighbouring points.
    long double a = std::max(low, bestX - step);
    long double b = std::min(high, bestX + step);
    for (int index = 0; index < kGoldenSteps; ++index) {
        const long double c = b - ratio * (b - a);
        const long double d = a + ratio * (b - a);
        if (ReflectedPower(fit.At(c)) < ReflectedPower(fit.At(d))) {
            b = d;
        } else {
            a = c;
        }
    }
    const long double x = (a + b) / 2.0L;
    const long double power = ReflectedPower(fit.At(x));
    // The scan's sample is kept unless the section found something strictly lower, so the result
    // is never worse than the scan's.
    return power < bestPower ? std::pair{x, power} : std::pair{bestX, bestPower};
}

}  // namespace

std::optional<ReflectionMinimum> FittedLowestReflection(
    const std::vector<double>& frequencyMHz, const std::vector<std::complex<double>>& impedanceOhm,
    double lineOhm, int lowest) {
    const int count = static_cast<int>(frequencyMHz.size());
    // The lowest point must have a neighbour on each side, since their offsets bound the search; a
    // lowest point at either end of the sweep gives no result.
    if (count < kFittedPoints || lowest <= 0 || lowest + 1 >= count ||
        impedanceOhm.size() != frequencyMHz.size()) {
        return std::nullopt;
    }
    std::vector<Complex> normalised;
    std::vector<long double> reflected;
    // The whole sweep is converted, not just the fitted run, because FittedRange compares
    // reflections by sweep index before the run is known.
    for (const std::complex<double>& impedance : impedanceOhm) {
        normalised.emplace_back(Complex(impedance) / static_cast<long double>(lineOhm));
        reflected.push_back(ReflectedPower(normalised.back()));
    }
    const auto centre = static_cast<long double>(frequencyMHz[static_cast<std::size_t>(lowest)]);
    // Per cent of the centre keeps x and its powers moderate: with the centre at 137.5 MHz,
    // 138.875 MHz is x = 1.
    const auto offset = [&](int index) {
        return 100.0L *
               (static_cast<long double>(frequencyMHz[static_cast<std::size_t>(index)]) - centre) /
               centre;
    };
    const auto [first, last] = FittedRange(frequencyMHz, reflected, lowest);
    std::vector<long double> x;
    std::vector<Complex> z;
    for (int index = first; index <= last; ++index) {
        x.push_back(offset(index));
        z.push_back(normalised[static_cast<std::size_t>(index)]);
    }
    const std::optional<Rational> fit = Fitted(x, z);
    if (!fit) {
        return std::nullopt;
    }
    const auto [at, power] = LowestBetween(*fit, offset(lowest - 1), offset(lowest + 1));
    // Turns the offset back into a frequency, the inverse of the lambda above: 0.5 at a centre of
    // 137.5 MHz gives 138.1875 MHz. The power is the fitted curve's there, not a sweep point's.
    return ReflectionMinimum{static_cast<double>(centre * (1.0L + at / 100.0L)),
                             static_cast<double>(power)};
}

}  // namespace loopcalc
