/*
 * Turns figures already worked out into the lines of a terminal report. The helpers make texts of
 * a set width or wording, and the row writers join them and stream one line each. The GainRow
 * overloads all end in the one taking texts, which alone sets the column widths. Nothing is cut: a
 * text wider than its column pushes the rest of its line right.
 */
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

std::string Column(const std::string& text, std::size_t width) {
    return text.size() >= width ? " " + text : RightAligned(text, width);
}

std::string CircularGainText(double gainDbic, const CircularGain& gain) {
    if (Resolved(gainDbic, gain)) {
        return Fixed(gainDbic, 2);
    }
    // Rounding up keeps the statement true: a floor of -72.6 gives "below -72", where "below -73"
    // would claim more than the digits resolve.
    return "below " + Fixed(std::ceil(gain.floorDbic), 0);
}

std::string AxialRatioText(const CircularGain& gain) {
    // The ratio rests on both hands, so one unresolved hand is enough to withhold the figure.
    if (Resolved(gain.rhcpDbic, gain) && Resolved(gain.lhcpDbic, gain)) {
        return Fixed(gain.axialRatioDb, 2);
    }
    return "under " + Fixed(kUnresolvedAxialRatioDb, 2);
}

std::string ImpedanceText(std::complex<double> impedance) {
    const double reactance = impedance.imag();
    return Fixed(impedance.real(), 2) + (reactance < 0.0 ? " - j" : " + j") +
           Fixed(std::abs(reactance), 2) + " ohm";
}

void Row(std::ostream& out, const std::string& label, const std::string& figures) {
    out << "  " << Padded(label, 28) << figures << '\n';
}

// No floor comes with these gains, so they print as plain figures, resolved or not; `axialRatio`
// must bring its own leading blank and unit.
void GainRow(std::ostream& out, const std::string& label, double rhcpDbic, double lhcpDbic,
             const std::string& axialRatio) {
    GainRow(out, label, Fixed(rhcpDbic, 2), Fixed(lhcpDbic, 2), axialRatio);
}

void GainRow(std::ostream& out, const std::string& label, const std::string& rhcp,
             const std::string& lhcp, const std::string& axialRatio) {
    // The label's column leaves a blank before the first gain however wide it is.
    out << "  " << Padded(label, 28) << RightAligned(rhcp, 7) << " dBic" << Column(lhcp, 9)
        << " dBic" << axialRatio << '\n';
}

void GainRow(std::ostream& out, const std::string& label, const CircularGain& gain) {
    GainRow(out, label, CircularGainText(gain.rhcpDbic, gain),
            CircularGainText(gain.lhcpDbic, gain), Column(AxialRatioText(gain), 9) + " dB");
}

}  // namespace loopcalc::report
