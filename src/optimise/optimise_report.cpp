/*
 * Turns a finished OptimiseResult into a text report or one JSON object, and builds the check
 * command line that both print. OptimiseReportText passes a single stream through heading, design,
 * figures and trade-off, so the order of those calls is the order on the page. OptimiseJson
 * instead has helpers return finished JSON strings, which it sets as field values of the outer
 * object. Both read the result without changing it. The hand of polarisation is read from
 * target.sense in some places and from check.sense in others, so the two must agree for the labels
 * to match.
 */
#include "optimise/optimise_report.h"

#include <sstream>

#include "console/number_text.h"
#include "simulation/build_text.h"
#include "simulation/check_json.h"
#include "simulation/check_report.h"
#include "simulation/figure_text.h"
#include "simulation/frequency_tuning.h"
#include "simulation/json_text.h"
#include "simulation/report_rows.h"
#include "simulation/terminal_command_line.h"

namespace loopcalc {
namespace {

// Only the text report is limited to these elevations; the JSON takes its set from
// ElevationFields, which also gives 5 and 60 degrees, for example.
constexpr int kReportedElevations[] = {10, 20, 30};

using report::GainRow;
using report::ImpedanceText;
using report::Padded;
using report::RightAligned;
using report::Row;

// For values as a person types them. The JSON's numbers go through json::SingleNumber or Number
// instead, because the sheet's style may drop the zero before a decimal point.
std::string Typed(float value) {
    return NumberWithoutSignPlace(value);
}

std::string BandText(const std::optional<FrequencyBand>& band) {
    if (!band) {
        return "none in the sweep";
    }
    return Fixed(band->lowMHz, 3) + (band->beyondLow ? " and below" : "") + " to " +
           Fixed(band->highMHz, 3) + " MHz" + (band->beyondHigh ? " and beyond" : "");
}

// A set aspectRange means the search could vary the aspect, so the target's own aspectRatio is not
// shown then; the value chosen appears with the design.
std::string AspectText(const OptimiseResult& result) {
    if (result.aspectRange) {
        return "aspect ratio free from " + Typed(result.aspectRange->first) + " to " +
               Typed(result.aspectRange->second);
    }
    return "aspect ratio " + Typed(result.target.values.aspectRatio);
}

void Heading(std::ostream& out, const OptimiseResult& result) {
    const DesignParameters& values = result.target.values;
    out << "Optimisation for " << values.tubeSizeText << " mm tube, "
        << Typed(values.elbowAllowanceMm) << " mm per elbow, " << Typed(values.centreFrequencyMHz)
        << " MHz,\n  " << AspectText(result) << ", " << SenseWords(result.target.sense)
        << ", SWR at most " << Fixed(result.maxSwr, 2) << "\n  on a "
        << Fixed(result.target.lineOhm, 1) << " ohm line\n";
    // An empty text from BuildText means no "Built:" line at all, rather than a label with nothing
    // after it.
    if (const std::string built = BuildText(result.target.build); !built.empty()) {
        out << "Built: " << built << "\n";
    }
    // The limits are printed from kSearchBounds itself, so the report follows if the bounds are
    // altered.
    out << "Searched: mean ratio " << TwelveDigitText(kSearchBounds.leastMean) << " to "
        << TwelveDigitText(kSearchBounds.mostMean)
        << ", deviation from where the loops' bottom\n  tubes would touch to "
        << TwelveDigitText(kSearchBounds.mostDeviation)
        << " %, for the lowest zenith axial ratio at " << Fixed(result.check.centreMHz, 3)
        << " MHz\n  with the main lobe at the zenith\n\n";
}

// result.design is printed whether or not the limit was met; only the words before it differ. The
// lines after the if therefore have to read on from either opening.
void DesignLines(std::ostream& out, const OptimiseResult& result) {
    const DesignParameters& design = result.design;
    if (result.met) {
        out << "Design to type:";
    } else {
        out << "No design in the box meets SWR " << Fixed(result.maxSwr, 2) << " at "
            << Fixed(result.check.centreMHz, 3) << " MHz with the main lobe at the zenith.\n"
            << "The design with the lowest SWR found:";
    }
    out << " tube " << design.tubeSizeText << ", allowance " << Typed(design.elbowAllowanceMm)
        << ", frequency " << Typed(design.centreFrequencyMHz) << ",\n  aspect "
        << Typed(design.aspectRatio) << ", mean " << Typed(design.meanPerimeterRatio)
        << ", deviation " << Typed(design.deviationPercent) << '\n';
    // The sheet command comes first, then the check command, each indented by two blanks.
    // TerminalCommandLine breaks a long command with a backslash, so it can still be pasted into a
    // shell.
    out << TerminalCommandLine(SheetCommandLine(design, result.target.build), "  ") << '\n'
        << TerminalCommandLine(CheckCommandLine(design, result.target.sense, result.target.lineOhm,
                                                result.target.build),
                               "  ")
        << "\n\n";
}

// Everything here comes from the full check of the chosen design, not from the search's figures in
// the trade-off rows, so the two may differ slightly for the same design.
void Figures(std::ostream& out, const OptimiseResult& result) {
    const DesignCheck& check = result.check;
    out << "At " << Fixed(check.centreMHz, 3) << " MHz, as loopcalc check checks it over "
        << check.sweep.size() << " frequencies\n";
    Row(out, "Feed impedance", ImpedanceText(check.impedanceOhm));
    Row(out, "SWR", Fixed(check.swr, 2));
    // The blanks place these titles over the columns that GainRow fills; a change to its widths
    // needs a change here.
    out << "                                 RHCP          LHCP     axial ratio\n";
    GainRow(out, "Zenith", check.zenith);
    for (const int elevation : kReportedElevations) {
        const MeanCircularGain& gain = GainsAtElevation(check, elevation);
        const std::string at = std::to_string(elevation) + " deg elevation, ";
        // A mean or a lowest gain has no axial ratio here, so a dash, right-aligned in 9 places,
        // keeps that column filled.
        GainRow(out, at + "mean", gain.rhcpDbic, gain.lhcpDbic, RightAligned("-", 9));
        GainRow(out, at + "lowest", gain.rhcpLowestDbic, gain.lhcpLowestDbic, RightAligned("-", 9));
    }
    Row(out, "Front-to-back, total", Fixed(check.frontToBackDb, 2) + " dB (zenith against nadir)");
    Row(out, std::string("Front-to-back, ") + SenseShortName(check.sense),
        Fixed(check.frontToBackCircularDb, 2) + " dB");
    Row(out, "SWR below 2", BandText(check.swrBelow2));
    out << '\n';
}

// Both front-to-back figures, as the check names them, and the wanted hand's mean at 20 degrees
// elevation; with the aspect ratio free, the aspect of each row too: 80 columns at most.
void TradeOff(std::ostream& out, const OptimiseResult& result) {
    // The short names RHCP and LHCP are both four letters long, so the headings and the 10-wide
    // column fit either hand.
    const std::string hand = SenseShortName(result.target.sense);
    out << "Trade-off: the best design for each SWR limit, at " << Fixed(result.check.centreMHz, 3)
        << " MHz\n"
        << "  F/B: front-to-back, dB, total and " << hand << " alone; 20 deg: mean " << hand
        << " there, dBic\n"
        << "  SWR limit    mean  deviation    SWR  AR dB  F/B total  F/B " << hand << "  20 deg"
        << (result.aspectRange ? "  aspect" : "") << '\n';
    // Each width below equals its heading with the blanks before it: "  deviation" is 2 + 9 = 11
    // characters, and "    mean" is 4 + 4 = 8. Change a heading and its width together.
    for (const LimitChoice& row : result.tradeOff) {
        out << "  " << RightAligned(Fixed(row.maxSwr, 1), 9);
        // A row not met has no design behind it, so its remaining values must not be printed; the
        // limit alone is shown and the loop moves on.
        if (!row.met) {
            out << "   no design in the box meets it\n";
            continue;
        }
        // The row holds the gains of both hands; the column shows the one asked for, as its
        // heading says.
        const double at20 = result.target.sense == TwistSense::kRightHand
                                ? row.figures.elevation20RhcpDbic
                                : row.figures.elevation20LhcpDbic;
        out << RightAligned(Typed(row.design.mean), 8)
            << RightAligned(Typed(row.design.deviation), 11)
            << RightAligned(Fixed(row.figures.swr, 2), 7)
            << RightAligned(Fixed(row.figures.axialRatioDb, 2), 7)
            << RightAligned(Fixed(row.figures.frontToBackDb, 2), 11)
            << RightAligned(Fixed(row.figures.frontToBackCircularDb, 2), 10)
            << RightAligned(Fixed(at20, 2), 8);
        // Tested by the same condition as the heading, so the column and its title appear
        // together. With a free aspect each limit may have settled on a different value.
        if (result.aspectRange) {
            out << RightAligned(Typed(row.design.aspect), 8);
        }
        out << '\n';
    }
    out << '\n';
}

using json::Integer;
using json::Number;
using json::ObjectWriter;
using json::Pair;
using json::Text;

// The key of the front-to-back of the hand asked for: front_to_back_rhcp_db or _lhcp_db.
std::string CircularFrontToBackKey(TwistSense sense) {
    return sense == TwistSense::kRightHand ? "front_to_back_rhcp_db" : "front_to_back_lhcp_db";
}

// The aspect_ratio field changes type: a single number when it was fixed, a two-number array when
// it was free. A script reading it has to accept both.
std::string TargetJson(const OptimiseResult& result) {
    std::ostringstream out;
    ObjectWriter target(out, "  ");
    target.Field("frequency_mhz", json::SingleNumber(result.target.values.centreFrequencyMHz));
    target.Field("aspect_ratio", result.aspectRange
                                     ? Pair(json::SingleNumber(result.aspectRange->first),
                                            json::SingleNumber(result.aspectRange->second))
                                     : json::SingleNumber(result.target.values.aspectRatio));
    target.Field("max_swr", Number(result.maxSwr, 4));
    target.Close();
    return out.str();
}

// The nested object is built in a stream of its own, and Close comes before the text is taken, so
// the caller receives a complete value.
std::string FiguresJson(const DesignCheck& check) {
    std::ostringstream out;
    ObjectWriter figures(out, "  ");
    figures.Field("impedance_ohm",
                  Pair(Number(check.impedanceOhm.real(), 3), Number(check.impedanceOhm.imag(), 3)));
    figures.Field("swr", Number(check.swr, 4));
    figures.Field("zenith_rhcp_dbic", CircularGainJson(check.zenith.rhcpDbic, check.zenith));
    figures.Field("zenith_lhcp_dbic", CircularGainJson(check.zenith.lhcpDbic, check.zenith));
    figures.Field("zenith_axial_ratio_db", Number(check.zenith.axialRatioDb, 3));
    figures.Field("front_to_back_db", Number(check.frontToBackDb, 3));
    // The key depends on check.sense, whereas the trade-off's key depends on the target's sense.
    figures.Field(CircularFrontToBackKey(check.sense), Number(check.frontToBackCircularDb, 3));
    ElevationFields(figures, check);
    // Without a band the field stays, as null. The beyondLow and beyondHigh flags are not carried
    // over; only the text report tells that a band runs off the sweep.
    figures.Field("swr_below_2_mhz", check.swrBelow2 ? Pair(Number(check.swrBelow2->lowMHz, 4),
                                                            Number(check.swrBelow2->highMHz, 4))
                                                     : "null");
    figures.Close();
    return out.str();
}

// Rows not met keep every key, with null for the design and figures, so that all rows have the
// same shape. No rows at all gives an empty array, which is still valid JSON.
std::string TradeOffJson(const std::vector<LimitChoice>& rows, TwistSense sense) {
    std::ostringstream out;
    out << "[";
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const LimitChoice& row = rows[index];
        // The comma goes before every row but the first, so none is left trailing, which JSON
        // forbids.
        out << (index == 0 ? "\n    " : ",\n    ");
        ObjectWriter item(out, "    ");
        item.Field("max_swr", Number(row.maxSwr, 4));
        item.Field("met", row.met ? "true" : "false");
        const auto figure = [&](double value, int decimals) {
            return row.met ? Number(value, decimals) : "null";
        };
        // The design's values are floats and go through SingleNumber, so 1.0595F is written
        // 1.0595, without padding to a fixed number of decimals.
        item.Field("mean_ratio", row.met ? json::SingleNumber(row.design.mean) : "null");
        item.Field("deviation_percent",
                   row.met ? json::SingleNumber(row.design.deviation) : "null");
        item.Field("aspect_ratio", row.met ? json::SingleNumber(row.design.aspect) : "null");
        item.Field("swr", figure(row.figures.swr, 4));
        item.Field("zenith_axial_ratio_db", figure(row.figures.axialRatioDb, 3));
        item.Field("front_to_back_db", figure(row.figures.frontToBackDb, 3));
        item.Field(CircularFrontToBackKey(sense), figure(row.figures.frontToBackCircularDb, 3));
        item.Field("elevation20_rhcp_dbic", figure(row.figures.elevation20RhcpDbic, 3));
        item.Field("elevation20_lhcp_dbic", figure(row.figures.elevation20LhcpDbic, 3));
        item.Close();
    }
    out << "\n  ]";
    return out.str();
}

}  // namespace

std::string CheckCommandLine(const DesignParameters& design, TwistSense sense, double lineOhm,
                             const AerialBuild& build) {
    const std::string sheet = SheetCommandLine(design, build);
    const std::string word = "loopcalc sheet";
    // The check takes the same design options as the sheet, so only the leading words are
    // exchanged. This needs SheetCommandLine to begin with exactly "loopcalc sheet": its 14
    // characters are cut off unchecked, and the rest, from the blank before the first option, is
    // kept.
    std::string line = "loopcalc check" + sheet.substr(word.size());
    if (sense == TwistSense::kLeftHand) {
        line += " --sense lhcp";
    }
    // Right hand and 50 ohm add no option, so the line relies on the command assuming both. At 75
    // ohm it gains " --impedance 75". The cast is there because Typed takes a float.
    if (lineOhm != 50.0) {
        line += " --impedance " + Typed(static_cast<float>(lineOhm));
    }
    return line;
}

std::string OptimiseReportText(const OptimiseResult& result) {
    std::ostringstream out;
    Heading(out, result);
    DesignLines(out, result);
    Figures(out, result);
    TradeOff(out, result);
    out << "Engine runs: " << result.engineRuns << " of nec2c, in " << Fixed(result.seconds, 1)
        << " s\n";
    return out.str();
}

std::string OptimiseJson(const OptimiseResult& result) {
    std::ostringstream out;
    ObjectWriter object(out, "");
    // Field takes its value as ready JSON: strings must pass through Text to be quoted, while
    // numbers, true, false, null and nested objects go in bare.
    object.Field("format_version", Integer(json::kFormatVersion));
    object.Field("design", json::DesignObject(result.design, "  "));
    object.Field("build", BuildJson(result.target.build, "  "));
    object.Field("sense", Text(result.target.sense == TwistSense::kRightHand ? "rhcp" : "lhcp"));
    object.Field("line_ohm", Number(result.target.lineOhm, 3));
    object.Field("target", TargetJson(result));
    object.Field("met", result.met ? "true" : "false");
    object.Field("at_design_frequency", FiguresJson(result.check));
    object.Field("tradeoff", TradeOffJson(result.tradeOff, result.target.sense));
    object.Field("sheet_command", Text(SheetCommandLine(result.design, result.target.build)));
    object.Field("check_command",
                 Text(CheckCommandLine(result.design, result.target.sense, result.target.lineOhm,
                                       result.target.build)));
    object.Field("engine_runs", Integer(result.engineRuns));
    object.Field("seconds", Number(result.seconds, 2));
    object.Close();
    // Ends the document with a line break, after the outer object has been closed.
    out << '\n';
    return out.str();
}

}  // namespace loopcalc
