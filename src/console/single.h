// Single precision is the only stored number format; extended precision (the x87 80-bit
// format) is what one computation step works in.
#pragma once

#include <limits>

#include "console/source_place.h"

namespace loopcalc {

static_assert(std::numeric_limits<long double>::digits == 64,
              "extended precision must be the x87 80-bit format");
static_assert(std::numeric_limits<float>::is_iec559, "single precision must be IEEE 754");

// Rounds an extended result to single precision, once. An infinite or undefined result
// raises run-time error 6 (overflow); underflow is not an error.
float RoundToSingle(long double value, SourcePlace where = SourcePlace::current());

}  // namespace loopcalc
