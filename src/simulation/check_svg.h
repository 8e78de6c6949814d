// The check as a picture: SWR against frequency with the centre frequency marked, and the
// elevation pattern at the centre frequency, right- and left-hand gain, as a polar plot. A
// self-contained SVG 1.1 file that a browser shows as it is.
#pragma once

#include <string>

#include "simulation/check_report.h"
#include "simulation/design_check.h"

namespace loopcalc {

std::string CheckSvg(const DesignCheck& check, const CheckSubject& subject);

// The text with the characters that XML reserves written as entities.
std::string XmlEscaped(const std::string& text);

}  // namespace loopcalc
