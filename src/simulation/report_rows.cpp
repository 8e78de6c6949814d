#include "simulation/report_rows.h"

#include <cmath>

#include "simulation/figure_text.h"

namespace loopcalc::report {

std::string Padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string RightAligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string ImpedanceText(std::complex<double> impedance) {
    const double reactance = impedance.imag();
    return Fixed(impedance.real(), 2) + (reactance < 0.0 ? " - j" : " + j") +
           Fixed(std::abs(reactance), 2) + " ohm";
}

void Row(std::ostream& out, const std::string& label, const std::string& figures) {
    out << "  " << Padded(label, 28) << figures << '\n';
}

void GainRow(std::ostream& out, const std::string& label, double rhcpDbic, double lhcpDbic,
             const std::string& axialRatio) {
    out << "  " << Padded(label, 28) << RightAligned(Fixed(rhcpDbic, 2), 7) << " dBic"
        << RightAligned(Fixed(lhcpDbic, 2), 9) << " dBic" << axialRatio << '\n';
}

}  // namespace loopcalc::report
