// The check's figures for scripts: one JSON object with fixed key names (see CheckJson).
#pragma once

#include <string>

#include "simulation/check_report.h"
#include "simulation/design_check.h"
#include "simulation/frequency_tuning.h"

namespace loopcalc {

// design_frequency_mhz (as entered), centre_frequency_mhz, sense, line_ohm, impedance_ohm
// [R, X], swr, min_swr, min_swr_frequency_mhz, swr_below_2_mhz [low, high] or null,
// best_axial_ratio_db, best_axial_ratio_frequency_mhz, the zenith, 30 degree elevation and
// horizon gains (*_rhcp_dbic, *_lhcp_dbic), zenith_axial_ratio_db, front_to_back_db, sweep
// [{frequency_mhz, r_ohm, x_ohm, swr, zenith_rhcp_dbic, zenith_lhcp_dbic}], sense_as_asked,
// main_lobe_theta_deg and main_lobe_dbic (the hand asked for), twist, conventions, and
// with a tuning its outcome under "tune". A figure that is not finite is null.
std::string CheckJson(const DesignCheck& check, const CheckSubject& subject,
                      const TuneOutcome* tune = nullptr);

}  // namespace loopcalc
