/*
 * Formats a double as fixed-decimal text, giving a dash for NaN or infinity and never a minus sign
 * on zero.
 */
#include "simulation/figure_text.h"

#include <cmath>
#include <cstdio>

namespace loopcalc {

std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) {
        return "-";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // -0.00 says nothing that 0.00 does not.
    std::string result = text;
    // Tested after rounding: "-0.00" loses its sign, "-0.01" keeps it.
    if (result.find_first_not_of("-0.") == std::string::npos && result.front() == '-') {
        result.erase(0, 1);
    }
    return result;
}

}  // namespace loopcalc
