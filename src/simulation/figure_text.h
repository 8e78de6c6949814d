// Numbers as the check's reports show them: a fixed count of decimals, and the design values
// as the design sheet prints them.
#pragma once

#include <string>

namespace loopcalc {

// The value rounded to `decimals` places; "-" for a value that is not finite.
std::string Fixed(double value, int decimals);

// A single-precision value as the sheet prints it, without the sign position: 137.5, 1.45.
std::string SheetNumber(float value);

}  // namespace loopcalc
