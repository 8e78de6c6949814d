// The fit as a picture, in the check's style: the measured SWR, the fitted model's and the
// design's against frequency, the zenith axial ratio as built below them, and a Smith chart of
// the three reflection coefficients (the measured one where the file has its phase). No text
// is drawn over a curve or over other text.
#pragma once

#include <string>

#include "fit/fit_report.h"
#include "fit/sweep_fit.h"

namespace loopcalc {

std::string FitSvg(const FitFindings& findings, const FitSubject& subject,
                   const MeasuredReflections& measured);

}  // namespace loopcalc
