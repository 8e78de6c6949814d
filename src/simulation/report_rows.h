// The rows of the reports a builder reads on a terminal: a label in a first column of 28, then
// its figures.
#pragma once

#include <complex>
#include <cstddef>
#include <ostream>
#include <string>

namespace loopcalc::report {

// The text with blanks after it (Padded) or before it (RightAligned) to `width` columns; a
// longer text as it is.
std::string Padded(const std::string& text, std::size_t width);
std::string RightAligned(const std::string& text, std::size_t width);

// "R + jX ohm" to two places.
std::string ImpedanceText(std::complex<double> impedance);

// A label and its figures, on a line of their own.
void Row(std::ostream& out, const std::string& label, const std::string& figures);

// A label, the RHCP and LHCP gains in dBic to two places, then the axial ratio's column.
void GainRow(std::ostream& out, const std::string& label, double rhcpDbic, double lhcpDbic,
             const std::string& axialRatio);

}  // namespace loopcalc::report
