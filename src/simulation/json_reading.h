// The reading of a JSON text, strict: RFC 8259's grammar and nothing else (no comments, no
// trailing comma, no NaN, no text after the value), no key twice in one object, at most 64
// levels of nesting. A UTF-8 byte-order mark before the value is skipped. A number keeps the
// text it was written with, so that a reader takes it as the same text typed would be.
//
// Usage:
//   const auto read = json::ReadJson(text);
//   if (const std::string* problem = std::get_if<std::string>(&read)) { ...not JSON }
//   const json::Value& root = std::get<json::Value>(read);
//   if (const json::Value* design = root.Member("design")) { ... }
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace loopcalc::json {

struct Value {
    struct Field;
    enum class Kind { kNull, kBoolean, kNumber, kString, kArray, kObject };
    Kind kind = Kind::kNull;
    bool boolean = false;
    std::string text;  // a string's text (UTF-8), or a number's text as it was written
    std::vector<Value> items;
    std::vector<Field> members;  // in the order written

    // The member named `key` of an object; nullptr when there is none or this is no object.
    const Value* Member(std::string_view key) const;
};

struct Value::Field {
    std::string key;
    Value value;
};

// The value the whole text holds, or why it is not JSON: "line 3, column 7: ...".
std::variant<Value, std::string> ReadJson(std::string_view text);

}  // namespace loopcalc::json
