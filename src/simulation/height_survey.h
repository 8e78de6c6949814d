// Which height to mount the aerial at over its ground: the check at the centre frequency at a
// row of heights, each height's gains low in the sky, where a satellite spends most of a pass,
// the heights where the ground's reflection leaves a null there, and the best of them.
#pragma once

#include <string>
#include <vector>

#include "simulation/check_report.h"
#include "simulation/design_check.h"
#include "simulation/ground.h"

namespace loopcalc {

// A height is a null where the hand asked for falls below this, at its lowest over azimuth,
// anywhere from 10 to 30 degrees elevation.
inline constexpr double kSurveyNullDbic = -3.0;
// The elevations, of kCheckElevationsDeg, that the nulls and the best height are judged on.
inline constexpr int kSurveyJudgedElevationsDeg[] = {10, 20, 30};

struct SurveyRow {
    double heightMetres = 0.0;
    double swr = 0.0;
    double zenithAxialRatioDb = 0.0;
    std::vector<ElevationGains> elevations;  // at kCheckElevationsDeg, in that order
    double worstWantedDbic = 0.0;  // the hand asked for, lowest over azimuth and the judged
    bool null = false;             // worstWantedDbic below kSurveyNullDbic
};

struct HeightSurvey {
    TwistSense sense = TwistSense::kRightHand;
    double centreMHz = 0.0;
    double lineOhm = 50.0;
    Soil soil;
    std::vector<SurveyRow> rows;  // from the lowest height up
    std::size_t bestIndex = 0;    // the highest worstWantedDbic; the lowest height of a tie
};

// The survey of the checks over one ground at rising heights. Throws std::invalid_argument
// when there is no check, one is in free space, or their grounds or heights do not rise.
HeightSurvey SurveyOfHeights(const std::vector<DesignCheck>& checks);

// The survey as a builder reads it on a terminal: the table, the nulls and the best height;
// lines of at most 80 columns.
std::string HeightSurveyText(const HeightSurvey& survey, const CheckSubject& subject);

// One JSON object: format_version, design, build, centre_frequency_mhz, sense, line_ohm, ground
// {soil, relative_permittivity, conductivity_s_per_m} (null for a perfect ground),
// height_survey [{height_m, swr, zenith_axial_ratio_db, elevationN_rhcp_dbic,
// elevationN_rhcp_min_dbic, elevationN_lhcp_dbic, elevationN_lhcp_min_dbic for N of
// kCheckElevationsDeg, low_elevation_null}], best_height_m. A figure that is not finite is null.
std::string HeightSurveyJson(const HeightSurvey& survey, const CheckSubject& subject);

}  // namespace loopcalc
