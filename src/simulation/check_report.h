// The check as a builder reads it on a terminal: the design and its twist, the figures at the
// centre frequency and over the sweep, the sweep's table, a plain verdict and the conventions
// the figures follow. Lines of at most 80 columns.
#pragma once

#include <string>

#include "design/aerial_build.h"
#include "design/design_parameters.h"
#include "simulation/design_check.h"
#include "simulation/nec_model.h"

namespace loopcalc {

// What was checked: the values as entered, the model's twist words and the sweep; its feed
// words, and whether --tune chose the design frequency.
struct CheckSubject {
    DesignParameters parameters;
    std::string twistWords;
    FrequencySweep sweep;
    std::string feedWords;
    bool tuned = false;
    AerialBuild build = {};  // as built; the report names it where any of its values is given
};

std::string CheckReportText(const DesignCheck& check, const CheckSubject& subject);

// Over a lossy ground the reflection cancels the direct wave at grazing incidence: nec2c gives
// no field at the horizon, or only the rounding of that cancellation, further under the
// strongest field than its printed digits resolve (over sea water, -200 dBic).
bool NoFieldAtHorizon(const DesignCheck& check);

// "right-hand circular" or "left-hand circular".
const char* SenseWords(TwistSense sense);
// "RHCP" or "LHCP".
const char* SenseShortName(TwistSense sense);

// The conventions, in a sentence each, as the report and the JSON state them.
const char* CircularConvention();
const char* TimeConvention();
const char* FrontToBackConvention();
// Over ground, in place of the front-to-back's.
const char* GroundConvention();
// The conventions the check's figures follow: the circular, the time and the front-to-back's
// or, over ground, the ground's.
std::string CheckConventions(const DesignCheck& check);

}  // namespace loopcalc
