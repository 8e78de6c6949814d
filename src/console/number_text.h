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

// The shortest text that reads back as the same value: "0.1", "145.9" for the single nearest
// to 145.9, "145.89999389648438" for that single as a double; "inf", "-inf" or "nan" for a value
// that is not finite.
std::string ShortestRoundTripText(double value);
std::string ShortestRoundTripText(float value);

// The value to 12 significant digits, as printf's "%.12g" writes it: a decimal as it was
// entered ("2", "2.5", "0.002", "1e+15"), where the sum of decimals has gathered error in
// the last binary places (1.1 + 3 x 0.1 is "1.4").
std::string TwelveDigitText(double value);

// The value in the exponent form of a NEC-2 card, its digits the shortest that read back as
// the value: "5.8E7", "1E-3", "2.5E0".
std::string CardExponentText(double value);

}  // namespace loopcalc
