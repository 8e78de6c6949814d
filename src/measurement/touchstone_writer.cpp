/*
 * Writes impedances as a version 1 one-port Touchstone text in MHz, with S11 as real and imaginary
 * parts. Comments come first, then the option line, then one row for each frequency, so a reader
 * knows the unit and reference before the data.
 */
#include "measurement/touchstone_writer.h"

#include <stdexcept>
#include <string_view>

#include "console/number_text.h"
#include "measurement/feed_line.h"

namespace loopcalc {

std::string TouchstoneOnePortText(const std::vector<double>& frequencyMHz,
                                  const std::vector<std::complex<double>>& impedanceOhm,
                                  double referenceOhm, const std::vector<std::string>& comments) {
    if (frequencyMHz.size() != impedanceOhm.size()) {
        throw std::invalid_argument("a frequency for each impedance");
    }
    std::string text;
    for (const std::string& comment : comments) {
        // A line break in a comment would start a line the reader takes for data.
        std::string_view rest = comment;
        // The body runs once even for an empty comment, which gives a bare "!" line.
        do {
            const std::size_t end = rest.find_first_of("\r\n");
            text += "! " + std::string(rest.substr(0, end)) + "\n";
            // CRLF is skipped as one break, or "a\r\nb" would gain an empty comment line between
            // its two.
            const bool crlf = end != std::string_view::npos && rest.substr(end, 2) == "\r\n";
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + (crlf ? 2 : 1));
        } while (!rest.empty());
    }
    text += "# MHz S RI R " + ShortestRoundTripText(referenceOhm) + "\n";
    for (std::size_t index = 0; index < frequencyMHz.size(); ++index) {
        const std::complex<double> s11 = ReflectionOf(impedanceOhm[index], referenceOhm);
        text += ShortestRoundTripText(frequencyMHz[index]) + " " +
                ShortestRoundTripText(s11.real()) + " " + ShortestRoundTripText(s11.imag()) + "\n";
    }
    return text;
}

}  // namespace loopcalc
