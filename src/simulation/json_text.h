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

// A value typed as the sheet's text gives it, up to 7 significant digits: 0.5 for the sheet's
// ".5", 1E+07 as it stands; null for a value that is not finite.
std::string TypedNumber(float value);

// A value as it was entered, to 12 significant digits: 2, 0.002, 1e+15; null for one that is
// not finite.
std::string TwelveDigitNumber(double value);

// A count.
std::string Integer(long long value);

// The version of the JSON's layout that every command's object carries as "format_version":
// raised when a key is renamed or removed, or its meaning changes.
inline constexpr int kFormatVersion = 1;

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

// The six values of a design as fields "tube" to "deviation", each the text to type (the
// sheet's own, ".5" as it stands), as the commands that give a design to type write them.
void DesignValueFields(ObjectWriter& object, const DesignParameters& design);

}  // namespace loopcalc::json
