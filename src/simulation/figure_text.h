// Numbers as the check's reports show them: a fixed count of decimals.
#pragma once

#include <string>

namespace loopcalc {

// The value rounded to `decimals` places; "-" for a value that is not finite.
std::string Fixed(double value, int decimals);

}  // namespace loopcalc
