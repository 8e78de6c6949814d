/*
 * Condenses design checks at rising heights over one ground into a survey, then prints it as
 * terminal text or as JSON. SurveyOfHeights tests the checks as it goes, has RowOf reduce each to
 * a row, and keeps the index of the best row so far. Both printers work from the finished survey
 * and look up the best row by that index, so they need a survey with at least one row. Rows carry
 * the gains of both hands; the survey's sense picks the one that the table shows, while the JSON
 * gives both.
 */
#include "simulation/height_survey.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "console/number_text.h"
#include "simulation/build_text.h"
#include "simulation/check_json.h"
#include "simulation/figure_text.h"
#include "simulation/json_text.h"

namespace loopcalc {
namespace {

// The elevations the table shows: where a pass spends its time.
constexpr int kTableElevationsDeg[] = {5, 10, 20, 30};

// The judging rests on this figure and not on the mean, because a mean over azimuth can hide one
// direction in which the gain is poor.
double WantedLowestDbic(const MeanCircularGain& gain, TwistSense sense) {
    return sense == TwistSense::kRightHand ? gain.rhcpLowestDbic : gain.lhcpLowestDbic;
}

double WantedMeanDbic(const MeanCircularGain& gain, TwistSense sense) {
    return sense == TwistSense::kRightHand ? gain.rhcpDbic : gain.lhcpDbic;
}

// The check must have its ground: it is read here without a test, which SurveyOfHeights makes
// before the call.
SurveyRow RowOf(const DesignCheck& check) {
    SurveyRow row;
    row.heightMetres = check.ground->heightMetres;
    row.swr = check.swr;
    row.zenithAxialRatioDb = check.zenith.axialRatioDb;
    row.elevations = check.elevations;
    // Infinity lets the first judged elevation replace the start value. Lowest gains of -4, -1 and
    // 2 dBic at 10, 20 and 30 degrees leave -4, so one poor elevation decides the row.
    row.worstWantedDbic = std::numeric_limits<double>::infinity();
    for (const int elevation : kSurveyJudgedElevationsDeg) {
        row.worstWantedDbic = std::min(
            row.worstWantedDbic, WantedLowestDbic(GainsAtElevation(check, elevation), check.sense));
    }
    // The comparison is strict: a worst gain of exactly -3 dBic is not a null.
    row.null = row.worstWantedDbic < kSurveyNullDbic;
    return row;
}

// The reference points into the row's own vector, so it holds only while the row lives unchanged.
// An elevation the row lacks throws, so kTableElevationsDeg may list only elevations that the
// checks carry.
const MeanCircularGain& GainsOf(const SurveyRow& row, int elevationDeg) {
    for (const ElevationGains& at : row.elevations) {
        if (at.elevationDeg == elevationDeg) {
            return at.gain;
        }
    }
    throw std::out_of_range("the survey has no gains at " + std::to_string(elevationDeg) +
                            " degrees elevation");
}

// As few decimals as show every height as it is, from 1 to 4.
int HeightDecimals(const HeightSurvey& survey) {
    // Heights of 1.5 and 2 need one decimal; adding 1.25 makes 12.5 at the first scale and 125 at
    // the second, so all are shown with two. A survey without rows would get one.
    for (int decimals = 1; decimals < 4; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        const bool exact =
            std::all_of(survey.rows.begin(), survey.rows.end(), [&](const auto& row) {
                const double scaled = row.heightMetres * scale;
                // The tolerance absorbs binary rounding: 0.07 times 100 is not exactly 7 in a
                // double, and an exact test would ask for more decimals than the height needs.
                return std::abs(scaled - std::round(scaled)) < 1e-6;
            });
        if (exact) {
            return decimals;
        }
    }
    // Four is the ceiling and is not tested, so a finer height appears rounded in the text.
    return 4;
}

// Pads on the left so that figures line up at their right edge. Text already as wide as the cell
// is kept whole, which shifts the row but loses no digit; testing the size first also keeps the
// unsigned subtraction from wrapping round.
std::string Cell(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The words in lines of at most 80 columns.
std::string Wrapped(const std::string& text) {
    std::istringstream words(text);
    std::string result;
    std::string line;
    for (std::string word; words >> word;) {
        // The 1 is the space before the word: 74 columns and a word of 5 make exactly 80 and stay,
        // a word of 6 starts a new line. A word longer than 80 gets a line of its own, unbroken,
        // and the test for an empty line stops a blank one being written before it.
        if (!line.empty() && line.size() + 1 + word.size() > 80) {
            result += line + '\n';
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return result + line + '\n';
}

using json::Number;
using json::TwelveDigitNumber;

const char* SenseKey(TwistSense sense) {
    return sense == TwistSense::kRightHand ? "rhcp" : "lhcp";
}

}  // namespace

HeightSurvey SurveyOfHeights(const std::vector<DesignCheck>& checks) {
    if (checks.empty()) {
        throw std::invalid_argument("a survey of heights needs at least one check");
    }
    HeightSurvey survey;
    const DesignCheck& first = checks.front();
    // This test has to come before the soil is read from the first check; the loop below tests the
    // ground of the others.
    if (!first.ground) {
        throw std::invalid_argument("a survey of heights needs checks over ground");
    }
    survey.sense = first.sense;
    survey.centreMHz = first.centreMHz;
    survey.lineOhm = first.lineOhm;
    survey.soil = first.ground->soil;
    for (const DesignCheck& check : checks) {
        // The ground is tested first because the later terms read through it. Negating "greater
        // than" refuses an equal height, and also a NaN that follows an earlier row: heights 1,
        // 1.5, 1.5 throw at the third.
        if (!check.ground || check.ground->soil.name != survey.soil.name ||
            (!survey.rows.empty() &&
             !(check.ground->heightMetres > survey.rows.back().heightMetres))) {
            throw std::invalid_argument("a survey of heights needs one ground at rising heights");
        }
        survey.rows.push_back(RowOf(check));
        // The new row is already in place, so the first one is compared with itself and the index
        // stays 0. Only a strictly higher figure moves it: worst gains of -4, -1 and -1 give index
        // 1, the lower height of the tie.
        if (survey.rows.back().worstWantedDbic > survey.rows[survey.bestIndex].worstWantedDbic) {
            survey.bestIndex = survey.rows.size() - 1;
        }
    }
    return survey;
}

std::string HeightSurveyText(const HeightSurvey& survey, const CheckSubject& subject) {
    const DesignParameters& values = subject.parameters;
    const std::string hand = SenseShortName(survey.sense);
    const int decimals = HeightDecimals(survey);
    std::ostringstream out;
    out << "Mounting heights for the design: " << values.tubeSizeText << " mm tube, "
        << NumberWithoutSignPlace(values.elbowAllowanceMm) << " mm per elbow, "
        << NumberWithoutSignPlace(values.centreFrequencyMHz) << " MHz,\n"
        << "  aspect ratio " << NumberWithoutSignPlace(values.aspectRatio) << ", mean ratio "
        << NumberWithoutSignPlace(values.meanPerimeterRatio) << ", deviation "
        << NumberWithoutSignPlace(values.deviationPercent) << " %, " << SenseWords(survey.sense)
        << '\n'
        << Wrapped("Simulated by nec2c over " + SoilText(survey.soil) + " at " +
                   Fixed(survey.centreMHz, 3) + " MHz, on a " + Fixed(survey.lineOhm, 1) +
                   " ohm line; the height is the lowest tube centre's above the ground.")
        << '\n'
        << Wrapped(hand +
                   " in dBic at each elevation: the mean over azimuth and the lowest. A "
                   "null: the lowest " +
                   hand + " from 10 to 30 degrees below " + Fixed(kSurveyNullDbic, 0) + " dBic.")
        << '\n';
    out << "Height";
    // Each elevation takes 14 columns, 10 and 4 here, to match the 14 of "   mean lowest" and the
    // two cells of 7 in the rows. Four elevations, the height, the two zenith and SWR cells and a
    // mark come to 79 columns, so a fifth elevation would break the limit of 80.
    for (const int elevation : kTableElevationsDeg) {
        out << Cell(std::to_string(elevation) + " deg", 10) << "    ";
    }
    out << "Zenith\n";
    out << "     m";
    for (std::size_t column = 0; column < std::size(kTableElevationsDeg); ++column) {
        out << "   mean lowest";
    }
    out << " AR dB   SWR\n";
    for (std::size_t index = 0; index < survey.rows.size(); ++index) {
        const SurveyRow& row = survey.rows[index];
        out << Cell(Fixed(row.heightMetres, decimals), 6);
        for (const int elevation : kTableElevationsDeg) {
            const MeanCircularGain& gain = GainsOf(row, elevation);
            out << Cell(Fixed(WantedMeanDbic(gain, survey.sense), 2), 7)
                << Cell(Fixed(WantedLowestDbic(gain, survey.sense), 2), 7);
        }
        // The best mark wins over the null mark, so a best row that is itself a null shows only
        // "best"; the sentence under the table then tells of the null.
        out << Cell(Fixed(row.zenithAxialRatioDb, 2), 6) << Cell(Fixed(row.swr, 2), 6)
            << (index == survey.bestIndex ? " best"
                : row.null                ? " null"
                                          : "")
            << '\n';
    }
    const SurveyRow& best = survey.rows[survey.bestIndex];
    const auto nulls = std::count_if(survey.rows.begin(), survey.rows.end(),
                                     [](const SurveyRow& row) { return row.null; });
    // The best row has the highest worst gain, so if even that lies below the limit, every other
    // row does too. That is why its flag alone is enough to say that every height has a null.
    out << '\n'
        << Wrapped("Best height: " + Fixed(best.heightMetres, decimals) + " m, where the lowest " +
                   hand + " from 10 to 30 degrees is highest, " + Fixed(best.worstWantedDbic, 2) +
                   " dBic" + (best.null ? "; every height has a null." : "."))
        << Wrapped(nulls == 0
                       ? std::string("No height has a null.")
                       : std::to_string(nulls) + " of the " + std::to_string(survey.rows.size()) +
                             " heights have a null (marked).");
    return out.str();
}

std::string HeightSurveyJson(const HeightSurvey& survey, const CheckSubject& subject) {
    std::ostringstream out;
    out << "{\n"
        << "  \"format_version\": " << json::Integer(json::kFormatVersion) << ",\n"
        << "  \"design\": " << json::DesignObject(subject.parameters, "  ") << ",\n"
        << "  \"build\": " << BuildJson(subject.build, "  ") << ",\n"
        << "  \"centre_frequency_mhz\": " << Number(survey.centreMHz, 4) << ",\n"
        << "  \"sense\": \"" << SenseKey(survey.sense) << "\",\n"
        << "  \"line_ohm\": " << Number(survey.lineOhm, 3) << ",\n"
        << "  \"ground\": {\"soil\": " << json::Text(std::string(survey.soil.name))
        << ", \"relative_permittivity\": "
        << (survey.soil.perfect ? "null" : TwelveDigitNumber(survey.soil.relativePermittivity))
        << ", \"conductivity_s_per_m\": "
        << (survey.soil.perfect ? "null" : TwelveDigitNumber(survey.soil.conductivitySPerM))
        << "},\n"
        << "  \"height_survey\": [";
    for (std::size_t index = 0; index < survey.rows.size(); ++index) {
        const SurveyRow& row = survey.rows[index];
        // The separator goes before each row, with no comma before the first, so the list never
        // ends in a comma.
        out << (index == 0 ? "\n" : ",\n")
            << "    {\"height_m\": " << TwelveDigitNumber(row.heightMetres)
            << ", \"swr\": " << Number(row.swr, 4)
            << ", \"zenith_axial_ratio_db\": " << Number(row.zenithAxialRatioDb, 3);
        for (const ElevationGains& at : row.elevations) {
            // The key holds the opening quote only; each suffix below brings the closing one, as
            // in "elevation10_rhcp_dbic".
            const std::string key = "\"elevation" + std::to_string(at.elevationDeg);
            out << ", " << key << "_rhcp_dbic\": " << Number(at.gain.rhcpDbic, 3) << ", " << key
                << "_rhcp_min_dbic\": " << Number(at.gain.rhcpLowestDbic, 3) << ", " << key
                << "_lhcp_dbic\": " << Number(at.gain.lhcpDbic, 3) << ", " << key
                << "_lhcp_min_dbic\": " << Number(at.gain.lhcpLowestDbic, 3);
        }
        out << ", \"low_elevation_null\": " << (row.null ? "true" : "false") << "}";
    }
    // Written by the same function as height_m, so the text equals that of the best row and a
    // reader can find the row by matching it.
    out << "\n  ],\n"
        << "  \"best_height_m\": " << TwelveDigitNumber(survey.rows[survey.bestIndex].heightMetres)
        << "\n}\n";
    return out.str();
}

}  // namespace loopcalc
