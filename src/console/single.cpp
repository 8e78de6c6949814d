#include "console/single.h"

#include <cmath>

#include "console/run_time_error.h"

namespace loopcalc {

float RoundToSingle(long double value, SourcePlace where) {
    // IEEE conversion: a magnitude beyond the single range becomes an infinity.
    const auto single = static_cast<float>(value);
    if (!std::isfinite(single)) {
        RaiseRunTimeError(error::kOverflow, where);
    }
    return single;
}

}  // namespace loopcalc
