// The text with which a print item shows a single-precision number: a sign position ("-" or a
// space), then up to 7 significant digits in fixed form, or in exponent form when the fixed form
// would need more than 7 places on either side of the point.
#pragma once

#include <string>

namespace loopcalc {

// 2 to 13 characters; a print item adds one trailing space of its own.
using NumberText = std::string;

// The 8th significant digit of the value's exact decimal expansion decides the rounding to 7
// digits. An infinity shows as 1.#INF, the undefined value of invalid operations as 1.#IND and
// any other NaN as 1.#NAN, each behind its sign position.
NumberText FormatSingle(float value);

// The number text without the sign position of a value that is not negative, as a value is
// typed and named in texts: "137.5", "-3.27".
NumberText NumberWithoutSignPlace(float value);

}  // namespace loopcalc
