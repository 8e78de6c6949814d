/*
 * Turns a finished fit into what the user gets: a report in plain text and a JSON object.
 * FindingsOf comes first: it joins the fit to the as-built check and, where the fit is explained,
 * works out the tube changes and the rebuild. The engine runs and the seconds stay at zero until
 * the caller sets them. FitReportText and FitJson then read the findings together with the
 * FitSubject, and build their output from a helper for each block or nested object. Whether the
 * changes and the rebuild are set decides if the text says what to do or what to check. The
 * helpers share no state, so either output can be made first.
 */
#include "fit/fit_report.h"

#include <cmath>
#include <sstream>

#include "console/number_text.h"
#include "simulation/build_text.h"
#include "simulation/check_json.h"
#include "simulation/check_report.h"
#include "simulation/figure_text.h"
#include "simulation/json_text.h"
#include "simulation/report_rows.h"
#include "simulation/terminal_command_line.h"

namespace loopcalc {
namespace {

using json::ObjectWriter;
using json::Pair;
using json::Text;
using report::ImpedanceText;
using report::Row;

// Inductance is carried in henries and scaled only on output: 7.94e-9 H becomes 7.9 nH in the text
// and 7.94 in the JSON.
constexpr double kNanohenriesPerHenry = 1e9;

// Three decimals whatever the value, so 137.5 prints as 137.500 MHz and the frequencies of a
// report can be compared digit by digit.
std::string Mhz(double frequencyMHz) {
    return Fixed(frequencyMHz, 3) + " MHz";
}

// Four decimals keep a narrow range readable: 1.0040 to 1.0044 would shrink to 1.004 to 1.004 with
// three.
std::string RangeText(const FactorRange& range) {
    return Fixed(range.low, 4) + " to " + Fixed(range.high, 4);
}

// The factor and its bounds share the same decimals, as in 1.0123 (1.0101 to 1.0145), so the
// factor can be placed within its range at sight.
std::string FactorRow(double factor, const FactorRange& range) {
    return Fixed(factor, 4) + " (" + RangeText(range) + ")";
}

// The words carry their own line break, because on one line they would pass 80 columns. The four
// spaces after it continue the two-space indent that MeasurementBlock prints before them.
std::string LineWords(const FeedLine& line) {
    return Fixed(line.metres, 2) + " m of coax,\n    velocity factor " +
           Fixed(line.velocityFactor, 2) + ", " + Fixed(line.impedanceOhm, 1) + " ohm, loss " +
           Fixed(line.lossDbPer100mAt100MHz, 1) + " dB per 100 m at 100 MHz";
}

// The tube size is printed from its text and the other values from their numbers. The line breaks
// are set by hand to stay within 80 columns, so a longer wording here needs its breaks moved.
void Heading(std::ostream& out, const FitSubject& subject) {
    const DesignParameters& values = subject.parameters;
    out << "Fit of a measured sweep to the design: " << values.tubeSizeText << " mm tube, "
        << NumberWithoutSignPlace(values.elbowAllowanceMm) << " mm per elbow,\n  "
        << NumberWithoutSignPlace(values.centreFrequencyMHz) << " MHz, aspect ratio "
        << NumberWithoutSignPlace(values.aspectRatio) << ", mean ratio "
        << NumberWithoutSignPlace(values.meanPerimeterRatio) << ", deviation "
        << NumberWithoutSignPlace(values.deviationPercent) << " %,\n  " << SenseWords(subject.sense)
        << "\n\n";
}

// Points are counted twice: the subject's count is for the whole file, the fit's for the points it
// used.
void MeasurementBlock(std::ostream& out, const FitFindings& findings, const FitSubject& subject) {
    out << "Measurement\n";
    Row(out, "File", subject.file);
    Row(out, "Format", MeasurementKindText(subject.kind));
    Row(out, "Points",
        std::to_string(subject.points) + ", " + Fixed(subject.lowMHz, 3) + " to " +
            Mhz(subject.highMHz));
    // The 15 % is part of the wording and is not read from the fit, so it has to be changed here
    // if the fit's band changes.
    Row(out, "Fitted",
        std::to_string(findings.fit.points) + " points within " + Fixed(subject.centreMHz, 3) +
            " MHz +/- 15 %");
    if (subject.line) {
        out << "  Moved to the feed through " << LineWords(*subject.line) << "\n";
    } else {
        out << "  Taken at the feed (no coax given to move it through)\n";
    }
    out << "  Reflection coefficients on a " << Fixed(subject.lineOhm, 1) << " ohm line\n\n";
}

// Printed for every fit, explained or not, so a reader told to check the build still sees the
// factors and the residual behind that advice.
void AsBuiltBlock(std::ostream& out, const SweepFit& fit, const FitSubject& subject) {
    out << "The aerial as built\n";
    Row(out, "Small loop size factor", FactorRow(fit.factors.small, fit.smallRange));
    Row(out, "Large loop size factor", FactorRow(fit.factors.large, fit.largeRange));
    Row(out, "Feed inductance", Fixed(fit.inductanceH * kNanohenriesPerHenry, 1) + " nH");
    Row(out, "Residual",
        Fixed(fit.residualRms, 4) + " rms (the sweep's spread " + Fixed(fit.spreadRms, 4) + ")");
    // One loop's words a line.
    const std::string words = FactorWords(fit.factors);
    // FactorWords must join its two loops with a comma and a space, the small loop first. The text
    // is cut at the first such comma: "the small loop behaves 1.2 % larger than designed" stays on
    // this line, "the large loop 0.4 % smaller" goes to the next, and the separator itself is
    // dropped and written anew.
    const std::size_t comma = words.find(", ");
    out << "  In words: " << words.substr(0, comma) << ",\n    " << words.substr(comma + 2)
        << ".\n";
    // The two standard errors are fixed wording as well; the ranges arrive ready in the fit and
    // are not widened here.
    out << "  (a factor's range: two standard errors of the sweep's noise, widened by the\n"
           "    model's interpolation)\n";
    // An SWR table holds magnitudes only, so the separate factors above deserve less trust than
    // their mean. The mean and its range are added for this kind alone in the text, while FitJson
    // writes them for every fit.
    if (subject.kind == MeasurementKind::kSwrTable) {
        out << "  From SWR alone, without the phase, the sweep tells the loops' mean size\n"
               "    well (factor "
            << FactorRow(fit.meanFactor, fit.meanRange)
            << "), their split\n"
               "    poorly: it rests on the curve's shape alone.\n";
    }
    out << '\n';
}

// A paragraph broken between words into lines of at most 80 columns: its first line after
// `first`, the others after `then`.
void Paragraph(std::ostream& out, const std::string& text, const std::string& first = "  ",
               const std::string& then = "    ") {
    // The prefix counts towards the 80 columns, since each line starts out holding it. Widths are
    // counted in bytes, which equal columns only for plain ASCII text.
    constexpr std::size_t kColumns = 80;
    std::istringstream words(text);
    std::string line = first;
    // Tells whether the line holds a word yet, apart from its prefix. It keeps a space from being
    // put before the first word, and it lets a word too long for any line go out whole instead of
    // leaving a line with the prefix alone.
    bool empty = true;
    std::string word;
    while (words >> word) {
        // The 1 is the space before the word, so a line of exactly 80 columns is still kept. At 75
        // columns a word of 4 letters fits and one of 5 starts a new line.
        if (!empty && line.size() + 1 + word.size() > kColumns) {
            out << line << '\n';
            line = then;
            empty = true;
        }
        line += (empty ? "" : " ") + word;
        empty = false;
    }
    out << line << '\n';
}

// What to check, one doubt a paragraph.
void WhatToCheckBlock(std::ostream& out, const FitDoubts& doubts) {
    // The doubts are independent: several may be set, and each adds its own paragraph under the
    // general sentence. With none set, that sentence stands alone.
    out << "What to check\n";
    Paragraph(out, "The model does not explain this sweep: the fit gives no cuts and no rebuild.");
    // A passive load cannot send back more than it receives, hence the advice to look at the
    // calibration and the cable. A reflection that is not finite has no figure to print, so the
    // words "1 or more" replace both the value and its frequency.
    if (doubts.implausibleAtFeed) {
        Paragraph(out,
                  "At the feed the reflection reaches " +
                      (std::isfinite(doubts.largestReflection)
                           ? Fixed(doubts.largestReflection, 3) + " at " +
                                 Mhz(doubts.largestReflectionMHz)
                           : std::string("1 or more")) +
                      ", which no aerial gives: check the analyser's calibration and the "
                      "cable's values (its length, velocity factor and loss).",
                  "  - ");
    }
    if (doubts.loopsTouch) {
        Paragraph(out,
                  "The loops as fitted would touch: their bottom tubes come within the "
                  "clearance. Check that the bottom tubes clear each other, and the design "
                  "values given.",
                  "  - ");
    }
    // One paragraph for each bound, as more than one parameter can end on its limit. The bound's
    // words are put into the sentence as they are, so they must read on after a comma, like "the
    // feed inductance at 50 nH".
    for (const std::string& bound : doubts.pinned) {
        Paragraph(out,
                  "The fit rests on a bound of its search, " + bound +
                      ": check the design values given and the calibration plane.",
                  "  - ");
    }
    // The fifth is wording only; the comparison was made when the flag was set and is not repeated
    // here.
    if (doubts.residualTooLarge) {
        Paragraph(out,
                  "The residual is more than a fifth of the sweep's spread: check the "
                  "calibration plane, the cable values or the build.",
                  "  - ");
    }
    out << '\n';
}

// A band that runs past either end of the sweep gets "and beyond", because the printed limit is
// then where the sweep stopped and not where the SWR reached 2. No band at all gives "none".
std::string BandText(const DesignCheck& check) {
    if (!check.swrBelow2) {
        return "none";
    }
    std::string band = Fixed(check.swrBelow2->lowMHz, 3) + " to " + Mhz(check.swrBelow2->highMHz);
    if (check.swrBelow2->beyondLow || check.swrBelow2->beyondHigh) {
        band += " and beyond";
    }
    return band;
}

// The gain and the main lobe are given for the sense asked for, so the same label and the same
// choice of gain follow check.sense. A lowest SWR or best axial ratio found at the sweep's edge is
// marked, as a better value may lie outside.
void CheckBlock(std::ostream& out, const DesignCheck& check) {
    const std::string wanted = SenseShortName(check.sense);
    out << "As built, simulated with the fitted factors and feed inductance\n";
    Row(out, "Feed impedance at " + Fixed(check.centreMHz, 3), ImpedanceText(check.impedanceOhm));
    Row(out, "SWR at " + Fixed(check.centreMHz, 3) + " MHz", Fixed(check.swr, 2));
    Row(out, "Lowest SWR",
        Fixed(check.lowestSwr.value, 2) + " at " + Mhz(check.lowestSwr.frequencyMHz) +
            (check.lowestSwr.atSweepEdge ? " (end of the sweep)" : ""));
    Row(out, "SWR below 2", BandText(check));
    Row(out, "Zenith axial ratio",
        Fixed(check.zenith.axialRatioDb, 2) + " dB at " + Mhz(check.centreMHz));
    Row(out, "Best zenith axial ratio",
        Fixed(check.bestAxialRatio.value, 2) + " dB at " + Mhz(check.bestAxialRatio.frequencyMHz) +
            (check.bestAxialRatio.atSweepEdge ? " (end of the sweep)" : ""));
    Row(out, "Zenith " + wanted,
        Fixed(WantedGainDbic(check.zenith, check.sense), 2) + " dBic at " + Mhz(check.centreMHz));
    Row(out, "Main lobe",
        std::string(check.mainLobeUp ? "up" : "NOT up") + ", " + wanted + " strongest at theta " +
            Fixed(check.mainLobeThetaDeg, 0) + " deg");
    out << '\n';
}

std::string ChangeWords(double mm) {
    // The test is on the rounded text, not on the number, so a change of 0.04 mm reads "none"
    // instead of "lengthen by 0.0 mm".
    if (Fixed(std::abs(mm), 1) == "0.0") {
        return "none";
    }
    return (mm < 0.0 ? "shorten by " : "lengthen by ") + Fixed(std::abs(mm), 1) + " mm";
}

// The total covers the whole conductor, while the rows below give the share of a single tube. The
// two extra spaces in their labels set them under the total.
void LoopChangeRows(std::ostream& out, const char* name, const LoopChange& change) {
    Row(out, std::string(name) + " loop conductor", ChangeWords(change.totalMm) + " in all:");
    Row(out, "  each helix tube", ChangeWords(change.eachHelixTubeMm));
    Row(out, "  the bottom tube", ChangeWords(change.bottomTubeMm));
    Row(out, "  each top half", ChangeWords(change.eachTopHalfMm));
}

// Three cases: no rebuild can be built, the exact one can, or only the nearest can. The first must
// be handled before the parameters are used, since they are then no values to offer; it returns
// without a sheet command.
void RebuildLines(std::ostream& out, const Rebuild& rebuild) {
    if (!rebuild.buildable) {
        Paragraph(out,
                  "No rebuild can be built at this aspect ratio: the values that would "
                  "bring the loops to the design's sizes are refused (" +
                      rebuild.exactRefusal + "), and so is every deviation with their mean ratio.");
        out << '\n';
        return;
    }
    const DesignParameters& values = rebuild.parameters;
    const std::string named = "mean ratio " + NumberWithoutSignPlace(values.meanPerimeterRatio) +
                              " and deviation " + NumberWithoutSignPlace(values.deviationPercent) +
                              " %";
    // An empty refusal means that the exact rebuild is accepted. Otherwise the refusal gives the
    // reason, and the outcome words say how far each loop still ends up from the design.
    if (rebuild.exactRefusal.empty()) {
        Paragraph(out, "Or rebuild with " + named +
                           ": built with the same errors, its loops come out at the sizes the "
                           "design asked for. Its sheet:");
    } else {
        Paragraph(out, "The rebuild that restores both loops cannot be built (" +
                           rebuild.exactRefusal + "). The nearest that can: rebuild with " + named +
                           ". Built with the same errors, it cannot restore the "
                           "loops' split: " +
                           OutcomeWords(rebuild.outcome) + ". Its sheet:");
    }
    // The command does not go through Paragraph: it must stay fit to paste into a shell, so its
    // line breaks need the backslash that TerminalCommandLine writes.
    out << TerminalCommandLine(rebuild.sheetCommand, "  ") << "\n\n";
}

// Both optionals are dereferenced unchecked, so the caller must have found changes and rebuild
// set, as FitReportText does. The loop changes are printed even where no rebuild can be built.
void WhatToDoBlock(std::ostream& out, const FitFindings& findings) {
    out << "What to do\n";
    out << "  To bring each loop to the design's electrical size (every tube scaled alike):\n";
    LoopChangeRows(out, "Small", findings.changes->small);
    LoopChangeRows(out, "Large", findings.changes->large);
    RebuildLines(out, *findings.rebuild);
}

// Factors, their ranges and the rebuild's outcomes share these four decimals, the same as in the
// text report.
std::string Number4(double value) {
    return json::Number(value, 4);
}

std::string RangeJson(const FactorRange& range) {
    return Pair(Number4(range.low), Number4(range.high));
}

// Gives null for a sweep taken at the feed, so a script can tell that from a cable of no length.
// The indent is that of the line the object opens on: it sits inside measurement, two levels down.
std::string CableJson(const std::optional<FeedLine>& line) {
    if (!line) {
        return "null";
    }
    std::ostringstream out;
    ObjectWriter object(out, "    ");
    object.Field("length_m", json::Number(line->metres, 3));
    object.Field("velocity_factor", json::Number(line->velocityFactor, 3));
    object.Field("impedance_ohm", json::Number(line->impedanceOhm, 2));
    object.Field("loss_db_per_100m", json::Number(line->lossDbPer100mAt100MHz, 2));
    object.Close();
    return out.str();
}

// Field takes JSON that is already written: strings have to go through Text for their quotes,
// while numbers, booleans and nested objects are passed as they stand. Close must come before the
// stream is read, or the object lacks its end.
std::string MeasurementJson(const FitFindings& findings, const FitSubject& subject) {
    std::ostringstream out;
    ObjectWriter object(out, "  ");
    object.Field("file", Text(subject.file));
    object.Field("points", std::to_string(subject.points));
    object.Field("points_in_band", std::to_string(findings.fit.points));
    object.Field("low_mhz", json::Number(subject.lowMHz, 4));
    object.Field("high_mhz", json::Number(subject.highMHz, 4));
    object.Field("kind", Text(MeasurementKindText(subject.kind)));
    object.Field("phase_known", subject.kind == MeasurementKind::kSwrTable ? "false" : "true");
    object.Field("cable", CableJson(subject.line));
    object.Close();
    return out.str();
}

// The check's figures under the check's own keys and decimals.
std::string AsBuiltJson(const DesignCheck& check) {
    std::ostringstream out;
    ObjectWriter object(out, "  ");
    object.Field("centre_frequency_mhz", json::Number(check.centreMHz, 4));
    object.Field("impedance_ohm", Pair(json::Number(check.impedanceOhm.real(), 3),
                                       json::Number(check.impedanceOhm.imag(), 3)));
    object.Field("swr", json::Number(check.swr, 4));
    object.Field("min_swr", json::Number(check.lowestSwr.value, 4));
    object.Field("min_swr_frequency_mhz", json::Number(check.lowestSwr.frequencyMHz, 4));
    // Without a band below 2 the key stays and its value is null, so scripts can count on finding
    // it.
    object.Field("swr_below_2_mhz", check.swrBelow2
                                        ? Pair(json::Number(check.swrBelow2->lowMHz, 4),
                                               json::Number(check.swrBelow2->highMHz, 4))
                                        : std::string("null"));
    object.Field("zenith_axial_ratio_db", json::Number(check.zenith.axialRatioDb, 3));
    object.Field("best_axial_ratio_db", json::Number(check.bestAxialRatio.value, 3));
    object.Field("best_axial_ratio_frequency_mhz",
                 json::Number(check.bestAxialRatio.frequencyMHz, 4));
    object.Field("zenith_rhcp_dbic", CircularGainJson(check.zenith.rhcpDbic, check.zenith));
    object.Field("zenith_lhcp_dbic", CircularGainJson(check.zenith.lhcpDbic, check.zenith));
    ElevationFields(object, check);
    object.Field("sense_as_asked", check.senseAsAsked ? "true" : "false");
    object.Field("main_lobe_up", check.mainLobeUp ? "true" : "false");
    object.Field("main_lobe_theta_deg", json::Number(check.mainLobeThetaDeg, 1));
    object.Field("main_lobe_dbic", json::Number(check.mainLobeDbic, 3));
    object.Close();
    return out.str();
}

// Lengths are signed here, negative to shorten, where the text report uses words. One decimal
// matches the tenth of a millimetre printed there.
std::string TubesJson(const LoopChange& change) {
    std::ostringstream out;
    ObjectWriter object(out, "    ");
    object.Field("each_helix_tube", json::Number(change.eachHelixTubeMm, 1));
    object.Field("bottom_tube", json::Number(change.bottomTubeMm, 1));
    object.Field("each_top_half", json::Number(change.eachTopHalfMm, 1));
    object.Close();
    return out.str();
}

std::string ChangesJson(const LoopChanges& changes) {
    std::ostringstream out;
    ObjectWriter object(out, "  ");
    object.Field("small_loop", json::Number(changes.small.totalMm, 1));
    object.Field("large_loop", json::Number(changes.large.totalMm, 1));
    object.Field("small_loop_tubes", TubesJson(changes.small));
    object.Field("large_loop_tubes", TubesJson(changes.large));
    object.Close();
    return out.str();
}

// Called only for a rebuild that can be built. The build written is the subject's, so it has to be
// the same one FindingsOf was given, or the object would pair the values with another build.
std::string RebuildJson(const Rebuild& rebuild, const AerialBuild& build) {
    std::ostringstream out;
    ObjectWriter object(out, "  ");
    object.Field("design", json::DesignObject(rebuild.parameters, "    "));
    object.Field("build", BuildJson(build, "    "));
    object.Field("sheet_command", Text(rebuild.sheetCommand));
    object.Field("exact", rebuild.exactRefusal.empty() ? "true" : "false");
    // Null stands for no refusal, and goes with exact being true; both come from the same empty
    // string and cannot disagree.
    object.Field("exact_refusal",
                 rebuild.exactRefusal.empty() ? "null" : Text(rebuild.exactRefusal));
    object.Field("small_loop_outcome", Number4(rebuild.outcome.small));
    object.Field("large_loop_outcome", Number4(rebuild.outcome.large));
    object.Close();
    return out.str();
}

std::string DoubtsJson(const FitDoubts& doubts) {
    std::ostringstream out;
    ObjectWriter object(out, "  ");
    object.Field("residual_too_large", doubts.residualTooLarge ? "true" : "false");
    std::string pinned = "[";
    for (const std::string& bound : doubts.pinned) {
        // The text already holds the opening bracket, so a size above 1 means that an entry
        // precedes this one and a comma is due. With no bounds the result is an empty list.
        pinned += (pinned.size() > 1 ? ", " : "") + Text(bound);
    }
    object.Field("pinned", pinned + "]");
    object.Field("loops_touch", doubts.loopsTouch ? "true" : "false");
    // JSON has no way to write infinity or NaN, so such a reflection becomes null;
    // implausible_at_feed still carries the verdict.
    object.Field("largest_reflection_at_feed", std::isfinite(doubts.largestReflection)
                                                   ? json::Number(doubts.largestReflection, 4)
                                                   : std::string("null"));
    object.Field("implausible_at_feed", doubts.implausibleAtFeed ? "true" : "false");
    object.Close();
    return out.str();
}

}  // namespace

// Changes and rebuild are worked out from the same factors and are set together or not at all. The
// check is taken as given, so the caller must have run it with this fit's factors and inductance
// for the two to describe one aerial.
FitFindings FindingsOf(const SweepFit& fit, const DesignCheck& asBuilt,
                       const DesignParameters& parameters, TwistSense sense,
                       const FrequencySweep& checkSweep, const AerialBuild& build) {
    FitFindings findings;
    findings.fit = fit;
    findings.asBuilt = asBuilt;
    if (fit.explained) {
        findings.changes = ChangesFor(parameters, fit.factors);
        findings.rebuild = RebuildFor(parameters, fit.factors, {sense, checkSweep, build});
    }
    return findings;
}

// The order is from what was read to what to do about it. Changes and rebuild are both required
// for the advice; lacking either, the doubts are printed in its place.
std::string FitReportText(const FitFindings& findings, const FitSubject& subject) {
    std::ostringstream out;
    Heading(out, subject);
    MeasurementBlock(out, findings, subject);
    AsBuiltBlock(out, findings.fit, subject);
    CheckBlock(out, findings.asBuilt);
    if (findings.changes && findings.rebuild) {
        WhatToDoBlock(out, findings);
    } else {
        WhatToCheckBlock(out, findings.fit.doubts);
    }
    out << "Fitted in " << Fixed(findings.seconds, 1) << " s: " << findings.fit.modelsRun
        << " models, " << findings.engineRuns << " nec2c runs\n";
    return out.str();
}

// Every top-level key is written in every case, with null where there is no value. The rebuild is
// null both for a fit not explained and for one where nothing can be built; explained tells the
// two apart.
std::string FitJson(const FitFindings& findings, const FitSubject& subject) {
    const SweepFit& fit = findings.fit;
    std::ostringstream out;
    ObjectWriter object(out, "");
    object.Field("format_version", json::Integer(json::kFormatVersion));
    object.Field("design", json::DesignObject(subject.parameters, "  "));
    object.Field("build", BuildJson(subject.build, "  "));
    object.Field("sense", Text(subject.sense == TwistSense::kRightHand ? "rhcp" : "lhcp"));
    object.Field("line_ohm", json::Number(subject.lineOhm, 3));
    object.Field("measurement", MeasurementJson(findings, subject));
    object.Field("small_loop_factor", Number4(fit.factors.small));
    object.Field("small_loop_factor_range", RangeJson(fit.smallRange));
    object.Field("large_loop_factor", Number4(fit.factors.large));
    object.Field("large_loop_factor_range", RangeJson(fit.largeRange));
    object.Field("mean_loop_factor", Number4(fit.meanFactor));
    object.Field("mean_loop_factor_range", RangeJson(fit.meanRange));
    object.Field("feed_inductance_nh", json::Number(fit.inductanceH * kNanohenriesPerHenry, 2));
    object.Field("residual_rms", json::Number(fit.residualRms, 5));
    object.Field("spread_rms", json::Number(fit.spreadRms, 5));
    object.Field("explained", fit.explained ? "true" : "false");
    object.Field("doubts", DoubtsJson(fit.doubts));
    object.Field("as_built", AsBuiltJson(findings.asBuilt));
    object.Field("changes_mm", findings.changes ? ChangesJson(*findings.changes) : "null");
    object.Field("rebuild", findings.rebuild && findings.rebuild->buildable
                                ? RebuildJson(*findings.rebuild, subject.build)
                                : "null");
    object.Field("engine_runs", std::to_string(findings.engineRuns));
    object.Field("models", std::to_string(fit.modelsRun));
    object.Field("seconds", json::Number(findings.seconds, 2));
    object.Close();
    out << '\n';
    return out.str();
}

}  // namespace loopcalc
