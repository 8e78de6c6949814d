/*
 * Lays out a finished check as plain text for a terminal. CheckReportText runs the blocks in
 * reading order over one string stream; they take their figures from the check and the entered
 * values from the subject, and change neither. Rows and table cells are formatted by the report
 * helpers, while running sentences go through Wrapped, which breaks them at 80 columns. Whether
 * check.ground is set steers much of the wording: over ground the front-to-back figures drop out
 * and more elevations are listed. The functions after the unnamed namespace supply the words for
 * the hands and the conventions, for use outside the report as well.
 */
#include "simulation/check_report.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <sstream>

#include "console/number_text.h"
#include "simulation/build_text.h"
#include "simulation/figure_text.h"
#include "simulation/frequency_tuning.h"
#include "simulation/ground.h"
#include "simulation/radiation_figures.h"
#include "simulation/report_rows.h"

namespace loopcalc {
namespace {

// The terminal's width.
constexpr std::size_t kLineWidth = 80;

using report::AxialRatioText;
using report::CircularGainText;
using report::Column;
using report::GainRow;
using report::ImpedanceText;
using report::Padded;
using report::RightAligned;
using report::Row;

// The words in lines of at most 80 columns: the first line keeps the text's own leading
// blanks, the lines after it start with the indent.
std::string Wrapped(const std::string& text, const std::string& indent) {
    // Text without a word gives npos here; taking the smaller of it and the size turns that into
    // the end of the text, where substr is still valid. With npos itself substr would throw.
    const std::size_t firstWord = std::min(text.find_first_not_of(' '), text.size());
    std::istringstream words(text.substr(firstWord));
    std::string result;
    std::string line = text.substr(0, firstWord);
    bool lineHasWords = false;
    // Reading with >> splits at any white space, so runs of blanks and line breaks inside the text
    // come out as single blanks.
    for (std::string word; words >> word;) {
        // The 1 is the blank that joins the word to the line: 74 columns and a word of 5 make 80
        // and fit, a word of 6 makes 81 and starts a new line. A line without words takes the next
        // one whatever its length, so an overlong word stands unbroken and no line of indent alone
        // is written.
        if (lineHasWords && line.size() + 1 + word.size() > kLineWidth) {
            result += line + '\n';
            line = indent;
            lineHasWords = false;
        }
        line += (lineHasWords ? " " : "") + word;
        lineHasWords = true;
    }
    // The line being filled has not been stored yet and is added here. The result therefore always
    // ends in a newline, and empty text gives a lone newline, which is why Heading tests its
    // optional texts before wrapping them.
    return result + line + '\n';
}

std::string Mhz(double frequencyMHz) {
    return Fixed(frequencyMHz, 3) + " MHz";
}

// A mean over azimuth has no axial ratio (see MeanCircularGain): "-" in its column.
void GainRow(std::ostream& out, const std::string& label, const MeanCircularGain& gain) {
    // The five-argument GainRow writes the row; the dash goes in as a finished cell nine columns
    // wide.
    GainRow(out, label, gain.rhcpDbic, gain.lhcpDbic, RightAligned("-", 9));
}

void Heading(std::ostream& out, const DesignCheck& check, const CheckSubject& subject) {
    const DesignParameters& values = subject.parameters;
    out << "Check of the design: " << values.tubeSizeText << " mm tube, "
        << NumberWithoutSignPlace(values.elbowAllowanceMm) << " mm per elbow, "
        << NumberWithoutSignPlace(values.centreFrequencyMHz) << " MHz,\n"
        << "  aspect ratio " << NumberWithoutSignPlace(values.aspectRatio) << ", mean ratio "
        << NumberWithoutSignPlace(values.meanPerimeterRatio) << ", deviation "
        << NumberWithoutSignPlace(values.deviationPercent) << " %, " << SenseWords(check.sense)
        << '\n'
        << Wrapped("Twist: " + subject.twistWords, "  ")
        << (subject.feedWords.empty() ? "" : Wrapped("Feed: " + subject.feedWords, "  "));
    // An empty text means there is nothing to name, and the line is left out; otherwise a bare
    // "Built:" would be printed.
    if (const std::string built = BuildText(subject.build); !built.empty()) {
        out << Wrapped("Built: " + built + " (in the model)", "  ");
    }
    // The free-space sentence has its line breaks written in. The one over ground carries a soil's
    // words and a height of varying length, so it goes through Wrapped. Both end with a blank
    // line: here by the double newline, below by Wrapped's own newline and one more.
    if (!check.ground) {
        out << "Simulated by nec2c in free space, copper tube, " << subject.sweep.points
            << " frequencies\n"
            << "  from " << Mhz(subject.sweep.lowMHz) << " to " << Mhz(subject.sweep.highMHz)
            << ", on a " << Fixed(check.lineOhm, 1) << " ohm line.\n\n";
        return;
    }
    out << Wrapped("Simulated by nec2c over " + SoilText(check.ground->soil) +
                       ", the lowest tube centre " + TwelveDigitText(check.ground->heightMetres) +
                       " m above it, copper tube, " + std::to_string(subject.sweep.points) +
                       " frequencies from " + Mhz(subject.sweep.lowMHz) + " to " +
                       Mhz(subject.sweep.highMHz) + ", on a " + Fixed(check.lineOhm, 1) +
                       " ohm line.",
                   "  ")
        << '\n';
}

// The low elevations where a satellite spends most of a pass; the report's rows. Over ground,
// where the reflection shapes the pattern low in the sky, every elevation the check has.
constexpr int kReportedElevationsDeg[] = {10, 20, 30};

// The span only points at its array, so it must refer to one that outlives the call, as these
// constants do. CentreBlock looks up each elevation with GainsAtElevation, so 10, 20 and 30 have
// to be among those the check holds.
std::span<const int> ReportedElevations(const DesignCheck& check) {
    if (check.ground) {
        return kCheckElevationsDeg;
    }
    return kReportedElevationsDeg;
}

std::string LobeDirection(double thetaDeg) {
    // The two ends are matched exactly, as 0 and 180 are exact in a double. An angle between them
    // is rounded to whole degrees: 34.6 reads "theta 35 deg".
    if (thetaDeg == 0.0) {
        return "the zenith";
    }
    if (thetaDeg == 180.0) {
        return "the nadir (theta 180 deg)";
    }
    return "theta " + Fixed(thetaDeg, 0) + " deg";
}

void CentreBlock(std::ostream& out, const DesignCheck& check) {
    const std::string sense = SenseShortName(check.sense);
    out << "At the centre frequency, " << Mhz(check.centreMHz) << '\n';
    Row(out, "Feed impedance", ImpedanceText(check.impedanceOhm));
    Row(out, "SWR", Fixed(check.swr, 2));
    // The padding stands in for the label column, so that the headings fall over the gains.
    out << "  " << Padded("", 28) << "   RHCP          LHCP     axial ratio\n";
    GainRow(out, "Zenith", check.zenith);
    for (const int elevation : ReportedElevations(check)) {
        const MeanCircularGain& gain = GainsAtElevation(check, elevation);
        const std::string at = std::to_string(elevation) + " deg elevation, ";
        GainRow(out, at + "mean", gain);
        // The two hands may be weakest at different azimuths, so their lowest gains give no axial
        // ratio and the column gets a dash.
        GainRow(out, at + "lowest", gain.rhcpLowestDbic, gain.lhcpLowestDbic, RightAligned("-", 9));
    }
    // One line of words replaces the gains where neither hand has a usable field, because the
    // numbers would then be a marker or rounding noise.
    if (NoFieldAtHorizon(check)) {
        Row(out, "Horizon, mean over azimuth", "no field (the ground's reflection cancels it)");
    } else {
        GainRow(out, "Horizon, mean over azimuth", check.horizon);
    }
    // Over ground the pattern has no nadir and both front-to-back figures are not finite, so the
    // rows are omitted.
    if (!check.ground) {
        Row(out, "Front-to-back, total",
            Fixed(check.frontToBackDb, 2) + " dB (zenith against nadir)");
        Row(out, "Front-to-back, " + sense, Fixed(check.frontToBackCircularDb, 2) + " dB");
    }
    Row(out, "Strongest " + sense,
        Fixed(check.mainLobeDbic, 2) + " dBic at " + LobeDirection(check.mainLobeThetaDeg));
    out << '\n';
}

std::string MinimumWhere(const SweepMinimum& minimum) {
    // The order of the tests decides the words when several flags are set: a minimum at the end of
    // a coarse sweep reads "end of the sweep". With no flag set, the frequency stands alone.
    return Mhz(minimum.frequencyMHz) + (minimum.refined       ? " (between points)"
                                        : minimum.atSweepEdge ? " (end of the sweep)"
                                        : minimum.coarse      ? " (the best point)"
                                                              : "");
}

void SweepBlock(std::ostream& out, const DesignCheck& check) {
    out << "Over the sweep\n";
    Row(out, "Lowest SWR",
        Fixed(check.lowestSwr.value, 2) + " at " + MinimumWhere(check.lowestSwr));
    std::string band = "none";
    // No band means that the SWR does not fall below 2 in the sweep. Where either flag is set, the
    // band runs on past that end of the sweep, and the printed limits are only as far as the sweep
    // saw; the words do not tell which end.
    if (check.swrBelow2) {
        band = Fixed(check.swrBelow2->lowMHz, 3) + " to " + Mhz(check.swrBelow2->highMHz);
        if (check.swrBelow2->beyondLow || check.swrBelow2->beyondHigh) {
            band += " and beyond";
        }
    }
    Row(out, "SWR below 2", band);
    Row(out, "Best zenith axial ratio",
        Fixed(check.bestAxialRatio.value, 2) + " dB at " + MinimumWhere(check.bestAxialRatio));
    out << '\n';
}

void SweepTable(std::ostream& out, const DesignCheck& check) {
    out << "      MHz     R ohm     X ohm      SWR   RHCP dBic   LHCP dBic    AR dB\n";
    for (std::size_t index = 0; index < check.sweep.size(); ++index) {
        const SweepFigures& point = check.sweep[index];
        // The centre row is found by its index, not by comparing frequencies, so rounding cannot
        // miss it.
        const bool centre = index == static_cast<std::size_t>(check.centreIndex);
        // The star takes the place of one of the two leading blanks, so the columns stay put. The
        // widths 2 + 7 + 10 + 10 + 9 + 12 + 12 + 9 make 71 and match the heading line above;
        // change both together.
        out << (centre ? "* " : "  ") << RightAligned(Fixed(point.frequencyMHz, 3), 7)
            << RightAligned(Fixed(point.impedanceOhm.real(), 2), 10)
            << RightAligned(Fixed(point.impedanceOhm.imag(), 2), 10)
            << RightAligned(Fixed(point.swr, 2), 9)
            << Column(CircularGainText(point.zenith.rhcpDbic, point.zenith), 12)
            << Column(CircularGainText(point.zenith.lhcpDbic, point.zenith), 12)
            << Column(AxialRatioText(point.zenith), 9) << '\n';
    }
    out << "  (* the centre frequency; gains and axial ratio at the zenith)\n\n";
}

// Where a figure's frequency lies against the centre, in words.
std::string Offset(const DesignCheck& check, const SweepMinimum& minimum) {
    // The sign goes into the word and the sizes are printed without it: offsets of -3.3 MHz and
    // -2.4 % read "3.300 MHz (2.40 %) below the centre frequency". An offset of exactly zero reads
    // "above", followed by "on it" if the last test is reached.
    const double percent = OffsetPercent(check, minimum.frequencyMHz);
    std::string words = Fixed(std::abs(OffsetMHz(check, minimum.frequencyMHz)), 3) + " MHz (" +
                        Fixed(std::abs(percent), 2) + " %) " + (percent < 0.0 ? "below" : "above") +
                        " the centre frequency";
    // The doubtful cases come first. A minimum at the sweep's end or from too few points is not
    // called "on it" even if its frequency agrees with the centre, because the true minimum may
    // lie elsewhere.
    if (minimum.atSweepEdge) {
        words += ", at the end of the sweep: the minimum may lie further out (widen --span)";
    } else if (minimum.coarse) {
        words += ", the best point: with fewer than " + std::to_string(kFewestPointsToRefine) +
                 " points the sweep is too coarse to place the minimum (raise --points)";
    } else if (IsOnCentre(minimum, check.centreMHz)) {
        words += ": on it";
    }
    return words;
}

// What to change where the main lobe is not up: a negative deviation makes the small loop
// the large one, which swaps the loops' phases and sends the lobe down.
std::string LobeAdvice(const DesignParameters& values) {
    // The advice is the entered value with its sign turned: -3.27 gives "enter --deviation 3.27".
    // A deviation of zero falls through to the general advice.
    if (values.deviationPercent < 0.0F) {
        return "The deviation is negative, which swaps the loops: enter --deviation " +
               NumberWithoutSignPlace(-values.deviationPercent) + " to turn the lobe up.";
    }
    return "Check the deviation (it sets which loop leads) and the aspect ratio.";
}

// Over ground there is no back to compare the front with: the lobe's direction alone.
std::string FrontToBackWords(const DesignCheck& check) {
    return check.ground ? "" : ", front-to-back " + Fixed(check.frontToBackDb, 1) + " dB";
}

void MainLobeVerdict(std::ostream& out, const DesignCheck& check, const CheckSubject& subject) {
    const std::string wanted = SenseShortName(check.sense);
    if (check.mainLobeUp) {
        // The two leading blanks are part of the text and are kept by Wrapped; the lines after it
        // are indented by four, which sets each verdict off from the next.
        out << Wrapped("  Main lobe: up, " + wanted + " strongest at " +
                           LobeDirection(check.mainLobeThetaDeg) + FrontToBackWords(check) + ".",
                       "    ");
        return;
    }
    out << Wrapped("  Main lobe: NOT up. " + wanted + " is strongest at " +
                       LobeDirection(check.mainLobeThetaDeg) + " (" + Fixed(check.mainLobeDbic, 1) +
                       " dBic)" + FrontToBackWords(check) + ": this aerial does not work as a " +
                       "helix for the sky. " + LobeAdvice(subject.parameters),
                   "    ");
}

void Verdict(std::ostream& out, const DesignCheck& check, const CheckSubject& subject) {
    const std::string wanted = SenseShortName(check.sense);
    out << "Verdict\n";
    MainLobeVerdict(out, check, subject);
    out << Wrapped("  Lowest SWR " + Fixed(check.lowestSwr.value, 2) + ": " +
                       Offset(check, check.lowestSwr) + ".",
                   "    ")
        << Wrapped("  Best axial ratio " + Fixed(check.bestAxialRatio.value, 2) +
                       " dB: " + Offset(check, check.bestAxialRatio) + ".",
                   "    ");
    // Gains in dB subtract to a ratio, so the margin is positive where the hand asked for is the
    // stronger: 7.6 against -12.3 gives 19.9 dB. If the other hand lies below the floor, only a
    // bound is known: 7.6 over a floor of -40.2 is 47.8, rounded down to "more than 47", since 48
    // would claim too much.
    const double margin =
        WantedGainDbic(check.zenith, check.sense) - UnwantedGainDbic(check.zenith, check.sense);
    const TwistSense other =
        check.sense == TwistSense::kRightHand ? TwistSense::kLeftHand : TwistSense::kRightHand;
    // Below the floor of the printed digits the margin is a bound, not a figure.
    const std::string marginWords =
        Resolved(UnwantedGainDbic(check.zenith, check.sense), check.zenith)
            ? Fixed(margin, 1)
            : "more than " + Fixed(std::floor(WantedGainDbic(check.zenith, check.sense) -
                                              check.zenith.floorDbic),
                                   0);
    if (check.senseAsAsked) {
        out << Wrapped("  Polarisation at the zenith: " + std::string(SenseWords(check.sense)) +
                           ", as asked (" + SenseShortName(other) + " " + marginWords +
                           " dB below " + wanted + ").",
                       "    ");
    } else {
        // The hand asked for is now the weaker one, so the margin is negative and its sign is
        // turned: -5.2 reads "5.2 dB below".
        out << Wrapped("  Polarisation at the zenith: " + std::string(SenseWords(other)) +
                           ", NOT the " + SenseWords(check.sense) + " asked for (" + wanted + " " +
                           Fixed(-margin, 1) + " dB below " + SenseShortName(other) +
                           "): the twist is the wrong way round.",
                       "    ");
    }
    // Tuning moves a minimum, not the lobe: a design whose lobe is not up needs the change above.
    if (!subject.tuned && check.mainLobeUp &&
        (!IsOnCentre(check.bestAxialRatio, check.centreMHz) ||
         !IsOnCentre(check.lowestSwr, check.centreMHz))) {
        // The hint appears when at least one of the two minima is off the centre. It offers a
        // choice because tuning aims at one target, and the two minima need not share a frequency.
        out << "  To put one of them on the centre frequency, run the same check with --tune\n"
            << "  (best axial ratio) or --tune swr (lowest SWR).\n";
    }
    out << '\n';
}

void Conventions(std::ostream& out, const DesignCheck& check) {
    out << Wrapped(std::string("Conventions: ") + CheckConventions(check) +
                       " Gains are power gains, copper loss included; \"lowest\" is the "
                       "weakest direction over azimuth. \"Between points\": "
                       "from a parabola through the lowest sweep point and its two "
                       "neighbours, fitted to the reflected power |Gamma|^2 and to the weaker "
                       "hand's share of the power.",
                   "  ");
}

}  // namespace

bool NoFieldAtHorizon(const DesignCheck& check) {
    // The floor moves with the strongest gain: a lobe of 8 dBic and a resolved span of 60 dB, say,
    // would put it at -52 dBic.
    const double floorDbic = check.mainLobeDbic - ResolvedSpanDb();
    const auto none = [&](double gainDbic) {
        // A gain at or under kNoFieldDbi counts as no field in any surroundings. The floor applies
        // over lossy ground alone, where cancellation leaves rounding residue; in free space or
        // over a perfect ground a weak horizon gain stays a figure.
        return gainDbic <= kNoFieldDbi ||
               (check.ground && !check.ground->soil.perfect && gainDbic <= floorDbic);
    };
    // Both hands must be missing. If one of them still has a field, the horizon row is printed
    // with its gains.
    return none(check.horizon.rhcpDbic) && none(check.horizon.lhcpDbic);
}

// This and the other functions returning const char* hand out literals, which last for the whole
// run. Two such pointers cannot be joined with +, so callers turn one side into a std::string
// first.
const char* SenseWords(TwistSense sense) {
    return sense == TwistSense::kRightHand ? "right-hand circular" : "left-hand circular";
}

const char* SenseShortName(TwistSense sense) {
    return sense == TwistSense::kRightHand ? "RHCP" : "LHCP";
}

const char* CircularConvention() {
    return "RHCP and LHCP as IEEE defines them: the field of RHCP turns clockwise seen from "
           "behind the wave, looking the way it travels.";
}

const char* FrontToBackConvention() {
    return "Front-to-back \"total\" is the total power gain at the zenith over that at the "
           "nadir; the one named RHCP or LHCP compares that hand alone, the hand asked for by "
           "--sense (LHCP for --sense lhcp).";
}

const char* GroundConvention() {
    return "Over ground the gains include the ground's reflection and cover the sky above the "
           "horizon alone: there is no nadir and no front-to-back.";
}

std::string CheckConventions(const DesignCheck& check) {
    // The last sentence is one or the other, never both: the ground's says that there is no
    // front-to-back, which the other would go on to define.
    return std::string(CircularConvention()) + " " + TimeConvention() + " " +
           (check.ground ? GroundConvention() : FrontToBackConvention());
}

const char* TimeConvention() {
    // The sign of X hangs on this convention: under exp(-j omega t) the same inductive feed would
    // show X < 0.
    return "nec2c's time convention is exp(+j omega t): X > 0 is inductive.";
}

std::string CheckReportText(const DesignCheck& check, const CheckSubject& subject) {
    std::ostringstream out;
    // Each block but the last ends with its own blank line, so a block added between them has to
    // do the same to stay apart from the next.
    Heading(out, check, subject);
    CentreBlock(out, check);
    SweepBlock(out, check);
    SweepTable(out, check);
    Verdict(out, check, subject);
    Conventions(out, check);
    return out.str();
}

}  // namespace loopcalc
