/*
 * Builds JSON as text from the inside out. The number functions and Text each give one finished
 * value, and Pair and ObjectWriter join such values without looking into them. ObjectWriter writes
 * straight to its stream, so an object nested in another is first completed in a stream of its own
 * and then passed on as a field's value, as DesignObject does with "sheet_text".
 */
#include "simulation/json_text.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>

#include "console/number_text.h"
#include "simulation/figure_text.h"
#include "simulation/ground.h"

namespace loopcalc::json {

std::string Number(double value, int decimals) {
    return std::isfinite(value) ? Fixed(value, decimals) : "null";
}

std::string SheetTextNumber(std::string text) {
    // The sheet writes fractions without the zero before the point; JSON requires it.
    const std::size_t point = !text.empty() && text.front() == '-' ? 1 : 0;
    // "-.5" has its point at index 1 and becomes "-0.5"; "1.035" has a digit there and stays as it
    // is.
    if (point < text.size() && text[point] == '.') {
        text.insert(point, 1, '0');
    }
    return text;
}

std::string SingleNumber(float value) {
    return std::isfinite(value) ? ShortestRoundTripText(value) : "null";
}

std::string TwelveDigitNumber(double value) {
    return std::isfinite(value) ? TwelveDigitText(value) : "null";
}

std::string Integer(long long value) {
    return std::to_string(value);
}

std::string Text(const std::string& text) {
    std::string quoted = "\"";
    for (const char character : text) {
        // Without the cast, UTF-8 bytes from 0x80 up could be negative and be escaped as control
        // characters; as it is they pass unchanged.
        const auto code = static_cast<unsigned char>(character);
        if (character == '"' || character == '\\') {
            quoted += '\\';
            quoted += character;
        } else if (code < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", code);
            quoted += escape;
        } else {
            quoted += character;
        }
    }
    return quoted + "\"";
}

// Appended piece by piece: GCC 12 at -O3 takes "literal" + std::string for an overlapping copy
// (-Wrestrict), a known false alarm of its string inlining.
std::string Pair(const std::string& first, const std::string& second) {
    return std::string(1, '[').append(first).append(", ").append(second).append(1, ']');
}

// The stream is held by reference and must outlive the writer. The opening brace is not indented,
// as it may follow a key on the same line.
ObjectWriter::ObjectWriter(std::ostream& out, std::string indent)
    : out_(out), indent_(std::move(indent)) {
    out_ << "{";
}

// The key is quoted here but the value goes in as it is, so it must already be JSON. The comma is
// written before each field except the first, which leaves none trailing.
void ObjectWriter::Field(const std::string& key, const std::string& value) {
    out_ << (first_ ? "\n" : ",\n") << indent_ << "  " << Text(key) << ": " << value;
    first_ = false;
}

// No destructor does this, so an object without the call stays open.
void ObjectWriter::Close() {
    out_ << "\n" << indent_ << "}";
}

std::string DesignObject(const DesignParameters& design, const std::string& indent) {
    std::ostringstream out;
    ObjectWriter object(out, indent);
    object.Field(kTubeKey, Text(design.tubeSizeText));
    for (const DesignNumberKey& number : kDesignNumberKeys) {
        object.Field(number.key, SingleNumber(design.*number.field));
    }
    std::ostringstream sheetText;
    // Two more spaces put the inner closing brace under the "sheet_text" key that Field writes.
    ObjectWriter texts(sheetText, indent + "  ");
    const std::pair<const char*, float> shown[] = {
        {"allowance", design.elbowAllowanceMm}, {"frequency", design.centreFrequencyMHz},
        {"aspect", design.aspectRatio},         {"mean", design.meanPerimeterRatio},
        {"deviation", design.deviationPercent},
    };
    for (const auto& [key, value] : shown) {
        // Quoted, because the sheet's form, such as ".5", is no JSON number.
        texts.Field(key, Text(NumberWithoutSignPlace(value)));
    }
    texts.Close();
    object.Field("sheet_text", sheetText.str());
    object.Close();
    return out.str();
}

}  // namespace loopcalc::json
