// The rows of the reports a builder reads on a terminal: a label in a first column of 28, then
// its figures.
#pragma once

#include <complex>
#include <cstddef>
#include <ostream>
#include <string>

#include "simulation/radiation_figures.h"

namespace loopcalc::report {

// The text with blanks after it (Padded) or before it (RightAligned) to `width` columns; a
// longer text as it is.
std::string Padded(const std::string& text, std::size_t width);
std::string RightAligned(const std::string& text, std::size_t width);

// The text right-aligned to `width` columns, or after one blank where it fills them.
std::string Column(const std::string& text, std::size_t width);

// A hand's gain of that direction to two places, or "below -NN" (the floor rounded up) where
// nec2c's printed digits do not resolve it.
std::string CircularGainText(double gainDbic, const CircularGain& gain);
// The direction's axial ratio to two places, or "under 0.01" where a hand is not resolved.
std::string AxialRatioText(const CircularGain& gain);

// "R + jX ohm" to two places.
std::string ImpedanceText(std::complex<double> impedance);

// A label and its figures, on a line of their own.
void Row(std::ostream& out, const std::string& label, const std::string& figures);

// A label, the RHCP and LHCP gains in dBic to two places, then the axial ratio's column.
void GainRow(std::ostream& out, const std::string& label, double rhcpDbic, double lhcpDbic,
             const std::string& axialRatio);
// The same of texts already made, such as CircularGainText's.
void GainRow(std::ostream& out, const std::string& label, const std::string& rhcp,
             const std::string& lhcp, const std::string& axialRatio);
// One direction's gains and its axial ratio in dB.
void GainRow(std::ostream& out, const std::string& label, const CircularGain& gain);

}  // namespace loopcalc::report
