// The pieces of the JSON the reports write for scripts: numbers, quoted text, objects, pairs.
#pragma once

#include <ostream>
#include <string>

namespace loopcalc::json {

// The value to `decimals` places; null for a value that is not finite.
std::string Number(double value, int decimals);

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

}  // namespace loopcalc::json
