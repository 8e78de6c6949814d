// The outcome of a design search as a builder reads it (text of at most 80 columns) and as a
// script reads it (one JSON object): the target, the design to type with the command lines
// of its sheet and its check, its figures at the design frequency from the full check, the
// trade-off over the SWR limits, and what the search cost.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design/design_parameters.h"
#include "optimise/design_search.h"
#include "optimise/engine_evaluation.h"
#include "simulation/design_check.h"

namespace loopcalc {

struct OptimiseResult {
    OptimiseTarget target;
    double maxSwr = 1.5;
    std::optional<std::pair<float, float>> aspectRange;  // when the aspect ratio was free
    bool met = false;  // false: no design meets the limit, and the design is the lowest SWR found
    DesignParameters design;            // the six values to type
    DesignCheck check;                  // of that design, over the full sweep
    std::vector<LimitChoice> tradeOff;  // at kTradeOffLimits, in that order
    int engineRuns = 0;
    double seconds = 0.0;
};

std::string OptimiseReportText(const OptimiseResult& result);

// format_version, design (the design chosen, see json::DesignObject), build, sense, line_ohm,
// target {frequency_mhz, aspect_ratio (a number, or [low, high] when free), max_swr}, met,
// at_design_frequency {impedance_ohm [R, X], swr, zenith_rhcp_dbic, zenith_lhcp_dbic,
// zenith_axial_ratio_db, front_to_back_db, front_to_back_rhcp_db (or _lhcp_db for --sense
// lhcp), the check's elevation figures (ElevationFields), swr_below_2_mhz [low, high] or null},
// tradeoff [{max_swr, met, mean_ratio, deviation_percent, aspect_ratio, swr,
// zenith_axial_ratio_db, front_to_back_db, the hand's front_to_back_*_db, elevation20_rhcp_dbic,
// elevation20_lhcp_dbic}] (null figures where not met), sheet_command, check_command,
// engine_runs, seconds: the check's names for the check's figures.
// doc/json/optimise.schema.json describes every key.
std::string OptimiseJson(const OptimiseResult& result);

// The `loopcalc check` command line that checks the design as the search did.
std::string CheckCommandLine(const DesignParameters& design, TwistSense sense, double lineOhm,
                             const AerialBuild& build = {});

}  // namespace loopcalc
