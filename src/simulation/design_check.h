// The check of a designed aerial: the engine's numbers for the model turned into what a builder
// wants to know before cutting tube. Is it matched at the centre frequency, circularly polarised
// there and in the hand asked for, and how far off are the match and the polarisation?
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "simulation/nec_model.h"
#include "simulation/nec_output.h"
#include "simulation/radiation_figures.h"

namespace loopcalc {

struct SweepFigures {
    double frequencyMHz = 0.0;
    std::complex<double> impedanceOhm;
    double swr = 0.0;
    CircularGain zenith;
};

// A minimum over the sweep. Between sweep points, for the SWR, a rational function fitted to
// the impedances around the lowest point (FittedLowestReflection) gives the frequency and the
// value, and for the axial ratio a parabola through the lowest point and its two neighbours;
// at either end of the sweep the end point itself stands, and the true minimum may lie
// beyond it.
struct SweepMinimum {
    double frequencyMHz = 0.0;
    double value = 0.0;
    bool refined = false;      // from the fit or the parabola
    bool atSweepEdge = false;  // the lowest point is the first or the last
    bool coarse = false;       // fewer than kFewestPointsToRefine: the lowest point stands
};

// Below this many sweep points the points lie too far apart to place a minimum between them
// (and the SWR's fit needs kFittedPoints): at 3 points, 10 % apart, a parabola through them
// put the sample design's lowest SWR at 1.14 at +1.71 %, where 41 points give 1.32 at
// -0.27 %.
inline constexpr int kFewestPointsToRefine = 7;

struct FrequencyBand {
    double lowMHz = 0.0;
    double highMHz = 0.0;
    bool beyondLow = false;   // the band goes on below the sweep
    bool beyondHigh = false;  // and above it
};

// One direction of the elevation cut through phi 0 and 180: theta from 0 to 360, where
// theta above 180 stands for 360 - theta at phi 180.
struct CutPoint {
    double thetaDeg = 0.0;
    CircularGain gain;
};

// The elevations, in degrees above the horizon, at which the check gives the gains over
// azimuth: where a satellite spends most of a pass, and higher up.
inline constexpr int kCheckElevationsDeg[] = {5, 10, 20, 30, 60};

struct ElevationGains {
    int elevationDeg = 0;
    MeanCircularGain gain;  // at theta 90 - elevation, over azimuth
};

struct DesignCheck {
    TwistSense sense = TwistSense::kRightHand;
    double lineOhm = 50.0;
    double centreMHz = 0.0;
    std::vector<SweepFigures> sweep;
    int centreIndex = 0;

    // At the centre frequency.
    std::complex<double> impedanceOhm;
    double swr = 0.0;
    CircularGain zenith;                     // theta 0
    MeanCircularGain elevation30;            // theta 60, mean over azimuth
    std::vector<ElevationGains> elevations;  // at kCheckElevationsDeg, in that order
    MeanCircularGain horizon;                // theta 90, mean over azimuth
    CircularGain nadir;                      // theta 180
    double frontToBackDb = 0.0;              // total power gain, zenith against nadir
    double frontToBackCircularDb = 0.0;      // the hand asked for alone, zenith against nadir
    // Over ground: which and how high. The pattern and the cut stop at the horizon, and the
    // nadir's gains and both front-to-back figures are NaN.
    std::optional<GroundPlacement> ground;
    std::vector<CutPoint> elevationCut;
    // Where the hand asked for is strongest over the whole pattern.
    double mainLobeThetaDeg = 0.0;
    double mainLobeDbic = 0.0;

    // Over the sweep.
    SweepMinimum lowestSwr;
    std::optional<FrequencyBand> swrBelow2;  // interpolated edges; none where SWR never < 2
    SweepMinimum bestAxialRatio;             // zenith axial ratio, dB

    // The verdict.
    bool senseAsAsked = false;  // the asked-for hand is the stronger one at the zenith
    // The main lobe of the hand asked for is within kMainLobeUpMostThetaDeg of the zenith and
    // the zenith's total gain is above the nadir's.
    bool mainLobeUp = false;
};

// A half-turn helix with the loops the right way round has its main lobe on the zenith (the
// sample design: theta 0, 17 dB front-to-back); with them swapped (a deviation of the other
// sign) it is at theta 180, 9 dB more down than up. A lobe tilted by up to half of the upper
// half-space still serves a pass overhead.
inline constexpr double kMainLobeUpMostThetaDeg = 45.0;

struct CheckProblem {
    std::string reason;
    int interruptingSignal = 0;  // not 0: the engine was stopped by this signal from outside
};

// The check of the model over the sweep from the engine's output. The sweep has an odd
// number of points, centred: the centre frequency is its middle point, so that the centre's
// figures come from a pattern computed there, never interpolated. A sweep of one point gives
// the centre's figures alone (its minima are that point, at the sweep's edge). Refused: a free
// segment end, a sweep without a middle point, a frequency count or frequency that does not
// match the sweep, a feed source or a pattern direction that the output lacks, and an output
// with no radiation at some frequency (every gain at kNoFieldDbi): the engine failed there.
// Over ground (the model's) the pattern is the upper half-space's, down to the horizon. A
// series inductance at the feed (the leads of a built aerial's feed connection) adds its
// reactance to every feed impedance: the match changes, the pattern does not.
std::variant<DesignCheck, CheckProblem> CheckDesign(const NecModel& model,
                                                    const FrequencySweep& sweep,
                                                    const NecOutput& output, TwistSense sense,
                                                    double lineOhm,
                                                    double feedInductanceHenries = 0.0);

// The impedance at the feed terminals with a series inductance: Z + j 2 pi f L.
std::complex<double> WithFeedInductance(std::complex<double> impedanceOhm, double frequencyMHz,
                                        double inductanceHenries);

// The gains at one of kCheckElevationsDeg. Throws std::out_of_range for any other.
const MeanCircularGain& GainsAtElevation(const DesignCheck& check, int elevationDeg);

// The gain of the hand asked for and of the other one.
double WantedGainDbic(const CircularGain& gain, TwistSense sense);
double UnwantedGainDbic(const CircularGain& gain, TwistSense sense);

// The power of the weaker hand over the stronger for a wave of this axial ratio: smooth through
// a circular wave, where the axial ratio in dB has a sharp V, and rising with it everywhere; 1
// for an axial ratio that is not finite.
double CrossPowerRatio(double axialRatioDb);

// How far a frequency lies from the centre, in MHz (positive above) and per cent.
double OffsetMHz(const DesignCheck& check, double frequencyMHz);
double OffsetPercent(const DesignCheck& check, double frequencyMHz);

}  // namespace loopcalc
