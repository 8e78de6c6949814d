/*
 * Turns the engine's output for a model into matching, polarisation and pattern figures, or into a
 * reason for refusing it. CheckDesign first rules out free segment ends, a sweep without a middle
 * point and incomplete output; the later steps index and dereference without further tests because
 * of that. It then works out the figures of each sweep point, reads the pattern figures from the
 * centre frequency's block, and last searches the sweep for its minima and for the band of low
 * SWR. The minima are sought in power ratios and converted back to SWR and decibels afterwards.
 */
#include "simulation/design_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include "simulation/figure_text.h"

namespace loopcalc {
namespace {

// nec2c prints frequencies to 5 significant digits: half a unit of the 5th is 5E-5 of it.
constexpr double kPrintedFrequencyTolerance = 1e-4;
// Compared strictly: a point at exactly 2.0 lies outside the band.
constexpr double kSwrBandLimit = 2.0;

// Null when the pattern lacks the direction. The pointer refers into the vector passed in, so it
// holds only as long as that vector is left unchanged.
const PatternPoint* FindPoint(const std::vector<PatternPoint>& pattern, double thetaDeg,
                              double phiDeg) {
    for (const PatternPoint& point : pattern) {
        if (SameAngle(point.thetaDeg, thetaDeg) && SameAngle(point.phiDeg, phiDeg)) {
            return &point;
        }
    }
    return nullptr;
}

std::string FrequencyText(double frequencyMHz) {
    return Fixed(frequencyMHz, 4) + " MHz";
}

// Names at most five segments, to keep the message short: seven free ones give five and "and 2
// more". A zero in before or after marks the end that is joined to nothing.
std::string FreeEndsReason(const std::vector<SegmentEnds>& freeEnds) {
    std::string reason = "the model has segment ends joined to nothing (";
    const std::size_t shown = std::min<std::size_t>(freeEnds.size(), 5);
    for (std::size_t index = 0; index < shown; ++index) {
        const SegmentEnds& ends = freeEnds[index];
        reason += (index == 0 ? "" : ", ") + std::string("segment ") +
                  std::to_string(ends.segment) + " of tag " + std::to_string(ends.tag) + " at " +
                  (ends.before == 0 && ends.after == 0 ? "both ends"
                   : ends.before == 0                  ? "end 1"
                                                       : "end 2");
    }
    if (freeEnds.size() > shown) {
        reason += " and " + std::to_string(freeEnds.size() - shown) + " more";
    }
    return reason + "): its results would not describe the aerial";
}

// What the engine must have printed for the check to mean anything; empty when all is there.
std::string MissingFromOutput(const NecModel& model, const FrequencySweep& sweep,
                              const NecOutput& output) {
    // Checked first, since the loop below takes one block for each sweep point by index.
    if (output.frequencies.size() != static_cast<std::size_t>(sweep.points)) {
        return "the engine's output has " + std::to_string(output.frequencies.size()) +
               " frequencies, the sweep " + std::to_string(sweep.points);
    }
    for (int index = 0; index < sweep.points; ++index) {
        const FrequencyOutput& block = output.frequencies[static_cast<std::size_t>(index)];
        const double expected = sweep.FrequencyMHz(index);
        // The tolerance is relative: at 137.5 MHz the printed figure may differ by 0.01375 MHz.
        if (std::abs(block.printedFrequencyMHz - expected) >
            kPrintedFrequencyTolerance * std::abs(expected)) {
            return "the engine's frequency " + FrequencyText(block.printedFrequencyMHz) +
                   " is not the sweep's " + FrequencyText(expected);
        }
        for (const FeedSource& source : model.feed) {
            const bool found =
                std::any_of(block.inputs.begin(), block.inputs.end(),
                            [&](const InputRow& row) { return row.segment == source.segment; });
            if (!found) {
                return "the engine's output has no input row for the feed segment " +
                       std::to_string(source.segment) + " at " + FrequencyText(expected);
            }
        }
        // The zenith is needed at every frequency, for the axial ratio over the sweep; the other
        // directions are needed at the centre alone.
        if (FindPoint(block.pattern, 0.0, 0.0) == nullptr) {
            return "the engine's output has no zenith pattern point at " + FrequencyText(expected);
        }
        if (std::all_of(block.pattern.begin(), block.pattern.end(), [](const PatternPoint& point) {
                return point.totalGainDbi <= kNoFieldDbi;
            })) {
            return "the engine's output has no radiation at " + FrequencyText(expected) +
                   " (every gain at " + Fixed(kNoFieldDbi, 2) + " dBi): nec2c failed on this model";
        }
    }
    // The caller has already made sure that the number of points is odd, so the halved count is
    // the middle index: 5 of 11 points.
    const auto& centre = output.frequencies[static_cast<std::size_t>(sweep.points / 2)].pattern;
    // These are the directions ElevationCut looks up without testing for null. Over ground the
    // steps end at the horizon, so nothing below it is demanded.
    for (int step = 0; step < FullPattern(model.ground.has_value()).thetaCount; ++step) {
        const double theta = step * kPatternThetaStepDeg;
        if (FindPoint(centre, theta, 0.0) == nullptr ||
            FindPoint(centre, theta, 180.0) == nullptr) {
            return "the engine's output lacks the pattern at theta " + Fixed(theta, 0) +
                   " degrees, phi 0 or 180, at the centre frequency";
        }
    }
    return {};
}

// Quantities that vary smoothly through a minimum where the figure itself has a V-shaped
// one (a perfect match, a perfectly circular wave), so that a parabola fits them: the
// reflected power |Gamma|^2 for the SWR, and the power ratio of the weaker hand to the
// stronger, (|E_weak| / |E_strong|)^2, for the axial ratio.
double ReflectedPower(double swr) {
    // An infinite SWR means that all power is reflected; the formula would give infinity over
    // infinity, which is NaN.
    if (!std::isfinite(swr)) {
        return 1.0;
    }
    // An SWR of 2 gives a gamma of 1/3 and a reflected power of 1/9.
    const double gamma = (swr - 1.0) / (swr + 1.0);
    return gamma * gamma;
}

// The inverse of ReflectedPower: 1/9 gives 2 again. The clamp is needed because a fitted parabola
// can dip slightly below zero, where the square root would be NaN.
double SwrOfReflectedPower(double reflected) {
    const double gamma = std::sqrt(std::clamp(reflected, 0.0, 1.0));
    return gamma >= 1.0 ? std::numeric_limits<double>::infinity() : (1.0 + gamma) / (1.0 - gamma);
}

// The inverse of CrossPowerRatio, clamped for the same reason as the SWR. A ratio of 0.25 means a
// weaker hand of half the amplitude, so 1.5 / 0.5 = 3, or about 9.5 dB; equal hands give infinity.
double AxialRatioDbOfCrossPowerRatio(double crossPowerRatio) {
    const double weakOverStrong = std::sqrt(std::clamp(crossPowerRatio, 0.0, 1.0));
    return weakOverStrong >= 1.0
               ? std::numeric_limits<double>::infinity()
               : 20.0 * std::log10((1.0 + weakOverStrong) / (1.0 - weakOverStrong));
}

// The lowest of equally spaced values, refined by the parabola through it and its
// neighbours where it has two and the sweep is fine enough.
SweepMinimum LowestOf(const FrequencySweep& sweep, const std::vector<double>& values) {
    // Needs at least one value, as the result is dereferenced. Of equal values the first is taken.
    const auto lowest = std::min_element(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(lowest - values.begin());
    SweepMinimum minimum;
    minimum.frequencyMHz = sweep.FrequencyMHz(static_cast<int>(at));
    minimum.value = *lowest;
    // An end point lacks a neighbour on one side, so no parabola can be laid through it. A single
    // point counts as an edge as well.
    minimum.atSweepEdge = at == 0 || at + 1 == values.size();
    if (minimum.atSweepEdge) {
        return minimum;
    }
    if (values.size() < static_cast<std::size_t>(kFewestPointsToRefine)) {
        minimum.coarse = true;
        return minimum;
    }
    const double before = values[at - 1];
    const double after = values[at + 1];
    const double curvature = before - 2.0 * minimum.value + after;
    if (curvature <= 0.0) {  // three equal values: no vertex to find
        return minimum;
    }
    // The vertex lies at most half a step from the lowest point. With 0.05, 0.02 and 0.03 the
    // curvature is 0.04, the offset a quarter step upwards, and the value falls by 0.00125 to
    // 0.01875.
    const double offsetSteps = 0.5 * (before - after) / curvature;
    minimum.frequencyMHz += offsetSteps * sweep.StepMHz();
    minimum.value -= (before - after) * (before - after) / (8.0 * curvature);
    minimum.refined = true;
    return minimum;
}

// The frequency between two sweep points where the SWR crosses the limit, linearly.
double Crossing(const SweepFigures& inside, const SweepFigures& outside) {
    // With an infinite SWR the fraction would come out as 0 and put the edge on the inside point;
    // the outside point's frequency is used instead.
    if (!std::isfinite(outside.swr)) {
        return outside.frequencyMHz;
    }
    // The inside point is below the limit and the outside one is not, so the divisor is positive.
    // SWRs of 1.5 and 2.5 put the edge halfway. The signed frequency difference makes this work
    // for both the lower and the upper edge.
    const double fraction = (kSwrBandLimit - inside.swr) / (outside.swr - inside.swr);
    return inside.frequencyMHz + fraction * (outside.frequencyMHz - inside.frequencyMHz);
}

// The run of sweep points with SWR below 2 that holds the lowest point.
std::optional<FrequencyBand> BandBelow2(const std::vector<SweepFigures>& sweep) {
    const auto lowest = std::min_element(
        sweep.begin(), sweep.end(),
        [](const SweepFigures& a, const SweepFigures& b) { return a.swr < b.swr; });
    if (lowest->swr >= kSwrBandLimit) {
        return std::nullopt;
    }
    // Widens from the lowest point one neighbour at a time and stops at the first that reaches the
    // limit, so a separate dip further off is not joined to this band.
    auto first = lowest;
    while (first != sweep.begin() && std::prev(first)->swr < kSwrBandLimit) {
        --first;
    }
    auto last = lowest;
    while (std::next(last) != sweep.end() && std::next(last)->swr < kSwrBandLimit) {
        ++last;
    }
    FrequencyBand band;
    band.beyondLow = first == sweep.begin();
    band.beyondHigh = std::next(last) == sweep.end();
    // Where the run reaches the end of the sweep there is no outside point to interpolate towards,
    // so the end point's own frequency stands.
    band.lowMHz = band.beyondLow ? first->frequencyMHz : Crossing(*first, *std::prev(first));
    band.highMHz = band.beyondHigh ? last->frequencyMHz : Crossing(*last, *std::next(last));
    return band;
}

std::vector<CutPoint> ElevationCut(const std::vector<PatternPoint>& pattern, int thetaCount) {
    std::vector<CutPoint> cut;
    for (int step = 0; step < thetaCount; ++step) {
        const double theta = step * kPatternThetaStepDeg;
        cut.push_back({theta, CircularGainOf(*FindPoint(pattern, theta, 0.0))});
    }
    // Back up the other side; the nadir, where the pattern reaches it, is there already.
    const bool toNadir = (thetaCount - 1) * kPatternThetaStepDeg >= 180.0;
    // Stops before step 0, so the zenith is not entered twice. Over ground, 19 steps of 5 degrees
    // go out from 0 to 90 and 18 come back from 270 to 355.
    for (int step = toNadir ? thetaCount - 2 : thetaCount - 1; step > 0; --step) {
        const double theta = step * kPatternThetaStepDeg;
        cut.push_back({360.0 - theta, CircularGainOf(*FindPoint(pattern, theta, 180.0))});
    }
    return cut;
}

// Over ground there is no nadir to look at, nor a back to compare the front with.
void MarkBelowGroundAbsent(DesignCheck& check) {
    // NaN rather than 0, which would read as a real gain of 0 dB. Every ordering comparison with
    // it is false, so code using these fields must look at the ground first.
    constexpr double kAbsent = std::numeric_limits<double>::quiet_NaN();
    check.nadir = {kAbsent, kAbsent, kAbsent};
    check.frontToBackDb = kAbsent;
    check.frontToBackCircularDb = kAbsent;
}

// Reads check.sense, which must be set beforehand. Only a strictly greater gain replaces the best
// so far, so among equal ones the first in the pattern's order gives the direction.
void FindMainLobe(const std::vector<PatternPoint>& pattern, DesignCheck& check) {
    check.mainLobeDbic = -std::numeric_limits<double>::infinity();
    for (const PatternPoint& point : pattern) {
        const double gain = WantedGainDbic(CircularGainOf(point), check.sense);
        if (gain > check.mainLobeDbic) {
            check.mainLobeDbic = gain;
            check.mainLobeThetaDeg = point.thetaDeg;
        }
    }
}

}  // namespace

double CrossPowerRatio(double axialRatioDb) {
    if (!std::isfinite(axialRatioDb)) {
        return 1.0;
    }
    // The ratio is one of amplitudes, hence the 20. An axial ratio of 0 dB gives 1 and a cross
    // power of 0; 20 dB gives 10, then 9/11, and about 0.67 squared.
    const double ratio = std::pow(10.0, axialRatioDb / 20.0);
    const double weakOverStrong = (ratio - 1.0) / (ratio + 1.0);
    return weakOverStrong * weakOverStrong;
}

double WantedGainDbic(const CircularGain& gain, TwistSense sense) {
    return sense == TwistSense::kRightHand ? gain.rhcpDbic : gain.lhcpDbic;
}

double UnwantedGainDbic(const CircularGain& gain, TwistSense sense) {
    return sense == TwistSense::kRightHand ? gain.lhcpDbic : gain.rhcpDbic;
}

std::complex<double> WithFeedInductance(std::complex<double> impedanceOhm, double frequencyMHz,
                                        double inductanceHenries) {
    // The 1e6 takes MHz to Hz: 10 nH at 137.5 MHz adds about 8.6 ohm.
    const double reactanceOhm = 2.0 * std::numbers::pi * frequencyMHz * 1e6 * inductanceHenries;
    return impedanceOhm + std::complex<double>(0.0, reactanceOhm);
}

// Returns a reference into the check, which must outlive it.
const MeanCircularGain& GainsAtElevation(const DesignCheck& check, int elevationDeg) {
    for (const ElevationGains& at : check.elevations) {
        if (at.elevationDeg == elevationDeg) {
            return at.gain;
        }
    }
    throw std::out_of_range("the check has no gains at " + std::to_string(elevationDeg) +
                            " degrees elevation");
}

double OffsetMHz(const DesignCheck& check, double frequencyMHz) {
    return frequencyMHz - check.centreMHz;
}

// Relative to the centre, which must not be zero: 1.375 MHz above 137.5 MHz is 1 per cent.
double OffsetPercent(const DesignCheck& check, double frequencyMHz) {
    return 100.0 * OffsetMHz(check, frequencyMHz) / check.centreMHz;
}

std::variant<DesignCheck, CheckProblem> CheckDesign(const NecModel& model,
                                                    const FrequencySweep& sweep,
                                                    const NecOutput& output, TwistSense sense,
                                                    double lineOhm, double feedInductanceHenries) {
    const std::vector<SegmentEnds> freeEnds = SegmentsWithFreeEnds(output);
    if (!freeEnds.empty()) {
        return CheckProblem{FreeEndsReason(freeEnds)};
    }
    // Comes before the output is examined, because that step already uses the middle index.
    if (sweep.points < 1 || sweep.points % 2 == 0) {
        return CheckProblem{
            "the sweep needs an odd number of points, so that the centre frequency is one of "
            "them"};
    }
    if (std::string missing = MissingFromOutput(model, sweep, output); !missing.empty()) {
        return CheckProblem{missing};
    }

    DesignCheck check;
    check.sense = sense;
    check.lineOhm = lineOhm;
    check.centreIndex = sweep.points / 2;
    check.centreMHz = sweep.FrequencyMHz(check.centreIndex);
    // Filled in step with check.sweep, so that an index in either list means the same frequency
    // there.
    std::vector<double> reflected;
    std::vector<double> crossPower;
    for (int index = 0; index < sweep.points; ++index) {
        const FrequencyOutput& block = output.frequencies[static_cast<std::size_t>(index)];
        SweepFigures figures;
        figures.frequencyMHz = sweep.FrequencyMHz(index);
        figures.impedanceOhm = WithFeedInductance(FeedImpedance(model, block), figures.frequencyMHz,
                                                  feedInductanceHenries);
        figures.swr = StandingWaveRatio(figures.impedanceOhm, lineOhm);
        figures.zenith = CircularGainOf(*FindPoint(block.pattern, 0.0, 0.0));
        reflected.push_back(ReflectedPower(figures.swr));
        crossPower.push_back(CrossPowerRatio(figures.zenith.axialRatioDb));
        check.sweep.push_back(figures);
    }

    // Refers into check.sweep, which must not grow from here on, or the reference would dangle.
    const SweepFigures& centre = check.sweep[static_cast<std::size_t>(check.centreIndex)];
    const auto& pattern = output.frequencies[static_cast<std::size_t>(check.centreIndex)].pattern;
    check.impedanceOhm = centre.impedanceOhm;
    check.swr = centre.swr;
    check.zenith = centre.zenith;
    check.elevation30 = MeanOverAzimuth(pattern, 60.0);
    for (const int elevation : kCheckElevationsDeg) {
        // Elevation counts up from the horizon and theta down from the zenith: 30 degrees of
        // elevation is theta 60.
        check.elevations.push_back({elevation, MeanOverAzimuth(pattern, 90.0 - elevation)});
    }
    check.horizon = MeanOverAzimuth(pattern, 90.0);
    check.ground = model.ground;
    if (check.ground) {
        MarkBelowGroundAbsent(check);
    } else {
        check.nadir = CircularGainOf(*FindPoint(pattern, 180.0, 0.0));
        const double zenithTotalDbi = FindPoint(pattern, 0.0, 0.0)->totalGainDbi;
        const double nadirTotalDbi = FindPoint(pattern, 180.0, 0.0)->totalGainDbi;
        check.frontToBackDb = zenithTotalDbi - nadirTotalDbi;
        check.frontToBackCircularDb =
            WantedGainDbic(check.zenith, sense) - WantedGainDbic(check.nadir, sense);
    }
    check.elevationCut = ElevationCut(pattern, FullPattern(model.ground.has_value()).thetaCount);
    FindMainLobe(pattern, check);
    // Over ground nothing radiates below the horizon: the lobe's direction alone tells. In free
    // space the zenith's total gain must also be above the nadir's.
    check.mainLobeUp = check.mainLobeThetaDeg <= kMainLobeUpMostThetaDeg &&
                       (check.ground.has_value() || check.frontToBackDb > 0.0);

    // The minimum is found in reflected power and only its value converted; the frequency stands,
    // since SWR rises with reflected power.
    check.lowestSwr = LowestOf(sweep, reflected);
    check.lowestSwr.value = SwrOfReflectedPower(check.lowestSwr.value);
    // Works on the SWRs at the sweep points, not on the refined minimum: a dip below 2 that lies
    // wholly between points gives no band.
    check.swrBelow2 = BandBelow2(check.sweep);
    check.bestAxialRatio = LowestOf(sweep, crossPower);
    check.bestAxialRatio.value = AxialRatioDbOfCrossPowerRatio(check.bestAxialRatio.value);
    // Strict, so equal hands, as in a linearly polarised wave, do not count as the sense asked
    // for.
    check.senseAsAsked =
        WantedGainDbic(check.zenith, sense) > UnwantedGainDbic(check.zenith, sense);
    return check;
}

}  // namespace loopcalc
