// The check's figures for scripts: one JSON object with fixed key names (see CheckJson).
#pragma once

#include <string>

#include "simulation/check_report.h"
#include "simulation/design_check.h"
#include "simulation/frequency_tuning.h"
#include "simulation/json_text.h"

namespace loopcalc {

// format_version, design and build (the design checked, see json::DesignObject and BuildJson),
// centre_frequency_mhz, sense, line_ohm,
// impedance_ohm [R, X], swr, min_swr, min_swr_frequency_mhz, swr_below_2_mhz [low, high] or null,
// best_axial_ratio_db, best_axial_ratio_frequency_mhz, the zenith and horizon gains
// (*_rhcp_dbic, *_lhcp_dbic; null where nec2c finds no field or its digits do not resolve the
// hand), zenith_axial_ratio_db; at N = 5, 10, 20, 30 and 60 degrees elevation
// elevationN_rhcp_dbic and elevationN_lhcp_dbic (means over azimuth) and elevationN_rhcp_min_dbic
// and elevationN_lhcp_min_dbic (the weakest azimuth); front_to_back_db (total power gain, zenith
// over nadir), front_to_back_rhcp_db or, for --sense lhcp, front_to_back_lhcp_db (the hand asked
// for alone), sweep [{frequency_mhz, r_ohm, x_ohm, swr, zenith_rhcp_dbic, zenith_lhcp_dbic}],
// sense_as_asked, main_lobe_up (the hand asked for strongest within 45 degrees of the zenith,
// more total gain up than down), main_lobe_theta_deg and main_lobe_dbic (the hand asked for),
// over ground "ground" {height_m, soil, relative_permittivity, conductivity_s_per_m} (the
// constants null for a perfect ground), twist, feed, conventions, and with a tuning its outcome
// under "tune". A figure that is not finite is null: over ground both front-to-back figures.
// doc/json/check.schema.json describes every key.
// At N = 5, 10, 20, 30 and 60 degrees elevation, elevationN_rhcp_dbic, elevationN_rhcp_min_dbic,
// elevationN_lhcp_dbic and elevationN_lhcp_min_dbic: the elevations every command's JSON gives
// for a check, under the check's keys and decimals.
void ElevationFields(json::ObjectWriter& object, const DesignCheck& check);

std::string CheckJson(const DesignCheck& check, const CheckSubject& subject,
                      const TuneOutcome* tune = nullptr);

// A hand's gain of one direction in dBic; null where nec2c finds no field or its printed digits
// do not resolve the hand.
std::string CircularGainJson(double dbic, const CircularGain& gain);

}  // namespace loopcalc
