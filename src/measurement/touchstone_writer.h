// A modelled sweep written as a Touchstone 1.1 one-port, for the analyser's own software.
#pragma once

#include <complex>
#include <string>
#include <vector>

namespace loopcalc {

// "# MHz S RI R <referenceOhm>" and one line per frequency, S11 referred to referenceOhm, with
// digits enough that the file reads back to the same values; each comment becomes a "!" line
// before the option line.
std::string TouchstoneOnePortText(const std::vector<double>& frequencyMHz,
                                  const std::vector<std::complex<double>>& impedanceOhm,
                                  double referenceOhm, const std::vector<std::string>& comments);

}  // namespace loopcalc
