/*
 * Turns a modelled sweep into the text of a one-port file: comment lines first, then the option
 * line, then one row per frequency. Each impedance becomes S11 through ReflectionOf, with the same
 * reference that the option line states, so a reader can undo the conversion. Nothing is written
 * to disk; the caller gets the string.
 */
#include "measurement/touchstone_writer.h"

#include <charconv>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "measurement/feed_line.h"

namespace loopcalc {

namespace {

// The shortest text that reads back as the same double.
std::string ExactText(double value) {
    char text[32];
    const std::to_chars_result written = std::to_chars(std::begin(text), std::end(text), value);
    return std::string(text, written.ptr);
}

}  // namespace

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
        // The body runs once even for an empty comment, which still gives its "! " line. "\r\n"
        // counts as one break, and a break at the very end adds no line.
        do {
            const std::size_t end = rest.find_first_of("\r\n");
            text += "! " + std::string(rest.substr(0, end)) + "\n";
            const bool crlf = end != std::string_view::npos && rest.substr(end, 2) == "\r\n";
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + (crlf ? 2 : 1));
        } while (!rest.empty());
    }
    text += "# MHz S RI R " + ExactText(referenceOhm) + "\n";
    for (std::size_t index = 0; index < frequencyMHz.size(); ++index) {
        const std::complex<double> s11 = ReflectionOf(impedanceOhm[index], referenceOhm);
        text += ExactText(frequencyMHz[index]) + " " + ExactText(s11.real()) + " " +
                ExactText(s11.imag()) + "\n";
    }
    return text;
}

}  // namespace loopcalc
