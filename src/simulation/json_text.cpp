#include "simulation/json_text.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "console/number_text.h"
#include "simulation/figure_text.h"
#include "simulation/ground.h"

namespace loopcalc::json {

std::string Number(double value, int decimals) {
    return std::isfinite(value) ? Fixed(value, decimals) : "null";
}

std::string TypedNumber(float value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    std::string text = NumberWithoutSignPlace(value);
    // The sheet writes fractions without the zero before the point; JSON requires it.
    const std::size_t point = text.front() == '-' ? 1 : 0;
    if (text[point] == '.') {
        text.insert(point, 1, '0');
    }
    return text;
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

ObjectWriter::ObjectWriter(std::ostream& out, std::string indent)
    : out_(out), indent_(std::move(indent)) {
    out_ << "{";
}

void ObjectWriter::Field(const std::string& key, const std::string& value) {
    out_ << (first_ ? "\n" : ",\n") << indent_ << "  " << Text(key) << ": " << value;
    first_ = false;
}

void ObjectWriter::Close() {
    out_ << "\n" << indent_ << "}";
}

void DesignValueFields(ObjectWriter& object, const DesignParameters& design) {
    object.Field("tube", Text(design.tubeSizeText));
    object.Field("allowance", Text(NumberWithoutSignPlace(design.elbowAllowanceMm)));
    object.Field("frequency", Text(NumberWithoutSignPlace(design.centreFrequencyMHz)));
    object.Field("aspect", Text(NumberWithoutSignPlace(design.aspectRatio)));
    object.Field("mean", Text(NumberWithoutSignPlace(design.meanPerimeterRatio)));
    object.Field("deviation", Text(NumberWithoutSignPlace(design.deviationPercent)));
}

}  // namespace loopcalc::json
