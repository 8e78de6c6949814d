// The pieces of the JSON the reports write for scripts: numbers, quoted text, objects, pairs.
// Every number of every command's JSON is written here, in JSON's own grammar: a digit before
// the point (0.5, never .5), and null where there is no finite number (never nan nor inf).
#pragma once

#include <ostream>
#include <string>

#include "design/design_parameters.h"

namespace loopcalc::json {

// The value to `decimals` places; null for a value that is not finite.
std::string Number(double value, int decimals);

// A number of the sheet as its text gives it ("1.035011", ".1649298", "-2.41492"), with the
// zero JSON needs before the point.
std::string SheetTextNumber(std::string sheetText);

// A single-precision value as the shortest text that reads back as it: 1.07, 0.5, -0.79, 1e+07
// (the value a prompt reads from that text is the same single); null for one that is not
// finite.
std::string SingleNumber(float value);

// A value as it was entered, to 12 significant digits: 2, 0.002, 1e+15; null for one that is
// not finite.
std::string TwelveDigitNumber(double value);

// A count.
std::string Integer(long long value);

// The version of the JSON's layout that every command's object carries as "format_version":
// raised when a key is renamed or removed, or its meaning changes.
inline constexpr int kFormatVersion = 2;

// The text in double quotes, with quotes, backslashes and control characters escaped.
std::string Text(const std::string& text);

// [first, second] of two values already in JSON.
std::string Pair(const std::string& first, const std::string& second);

// An object written field by field, one a line, indented under `indent`; Close() ends it.
class ObjectWriter {
  public:
    ObjectWriter(std::ostream& out, std::string indent);
    void Field(const std::string& key, const std::string& value);
    void Close();

  private:
    std::ostream& out_;
    std::string indent_;
    bool first_ = true;
};

// The keys of the design object: the tube's text, then the five numbers with their units.
inline constexpr const char* kTubeKey = "tube";
struct DesignNumberKey {
    const char* key;
    float DesignParameters::*field;
};
inline constexpr DesignNumberKey kDesignNumberKeys[] = {
    {"allowance_mm", &DesignParameters::elbowAllowanceMm},
    {"frequency_mhz", &DesignParameters::centreFrequencyMHz},
    {"aspect_ratio", &DesignParameters::aspectRatio},
    {"mean_ratio", &DesignParameters::meanPerimeterRatio},
    {"deviation_percent", &DesignParameters::deviationPercent},
};

// The six values of a design as every command's JSON writes them, indented as a field of an
// object at `indent`: the tube's text as typed, each number as the single it is
// (SingleNumber), and "sheet_text", each value as the sheet shows it (".5").
std::string DesignObject(const DesignParameters& design, const std::string& indent);

}  // namespace loopcalc::json
