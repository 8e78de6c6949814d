/*
 * Checks ReadJson from both sides: one text holding each kind of value is read and looked through,
 * and a table of bad texts is matched against the full messages. Since those are compared whole, a
 * change of wording or of reported position in the reader shows here as a failure. Read keeps its
 * latest result in a static, so a reference it gave is good until the next call.
 */
#include "simulation/json_reading.h"

#include <gtest/gtest.h>

#include <string>

namespace loopcalc::json {
namespace {

const Value& Read(const std::string& text) {
    static std::variant<Value, std::string> kept;
    kept = ReadJson(text);
    // The message after << is evaluated only when the check fails, so std::get does not throw for
    // a text that was read.
    EXPECT_TRUE(std::holds_alternative<Value>(kept)) << text << ": " << std::get<std::string>(kept);
    // A failed read gives this null value, so the caller's own check on the kind fails too and no
    // exception is thrown.
    static const Value kNone;
    return std::holds_alternative<Value>(kept) ? std::get<Value>(kept) : kNone;
}

TEST(JsonReading, KeepsEachNumbersTextAndEachKindOfValue) {
    // The text also covers the byte-order mark, blanks on both sides of the value, and a surrogate
    // pair that must come out as the single four-byte character F0 9F 98 80.
    const Value& root = Read(
        "\xEF\xBB\xBF { \"a\": -0.79, \"b\": 1e+07, \"c\": [true, false, null], "
        "\"d\": {\"e\": \"x\\u00e9\\ud83d\\ude00\\n\"} }\r\n");
    // Has to end the test on failure: Member gives nullptr for anything but an object, and the
    // lines below dereference its result.
    ASSERT_EQ(root.kind, Value::Kind::kObject);
    EXPECT_EQ(root.Member("a")->kind, Value::Kind::kNumber);
    EXPECT_EQ(root.Member("a")->text, "-0.79");
    EXPECT_EQ(root.Member("b")->text, "1e+07");
    const Value& c = *root.Member("c");
    ASSERT_EQ(c.items.size(), 3U);
    EXPECT_TRUE(c.items[0].boolean);
    EXPECT_EQ(c.items[1].kind, Value::Kind::kBoolean);
    EXPECT_FALSE(c.items[1].boolean);
    EXPECT_EQ(c.items[2].kind, Value::Kind::kNull);
    EXPECT_EQ(root.Member("d")->Member("e")->text, "x\xC3\xA9\xF0\x9F\x98\x80\n");
    EXPECT_EQ(root.Member("z"), nullptr);
    EXPECT_EQ(c.Member("a"), nullptr);
}

TEST(JsonReading, RefusesWhatIsNotStrictJsonSayingWhere) {
    // Columns start at 1 and point at the first character that cannot stand: in "[1.]" the ']' is
    // at offset 3, so column 4.
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"", "line 1, column 1: the text ends where a value should be"},
        {"{\"a\": 1,}", "line 1, column 9: a key in double quotes expected"},
        {"{\"a\": 1}\nx", "line 2, column 1: text after the value"},
        {"{\"a\": 1, \"a\": 2}", "line 1, column 10: the key \"a\" twice in one object"},
        {"[NaN]", "line 1, column 2: not a value"},
        {"[.5]", "line 1, column 2: not a value"},
        {"[01]", "line 1, column 3: ',' or ']' expected"},
        {"[1.]", "line 1, column 4: a digit expected"},
        {"[1e]", "line 1, column 4: a digit expected"},
        {"[\"a\tb\"]", "line 1, column 4: a control character in a string"},
        {"[\"\\x\"]", "line 1, column 4: an unknown escape in a string"},
        {"[\"\\ud800\"]", "line 1, column 9: a high surrogate without its low one"},
        {"[\"ab", "line 1, column 5: a string does not end"},
        {"[\"e\xff\"]", "line 1, column 4: a byte that is not UTF-8 in a string"},
        {"[\"\xc3\"]", "line 1, column 3: a byte that is not UTF-8 in a string"},
        {"[\"\xed\xa0\x80\"]", "line 1, column 3: a byte that is not UTF-8 in a string"},
        {"[\"\xc0\xaf\"]", "line 1, column 3: a byte that is not UTF-8 in a string"},
        {"// note\n{}", "line 1, column 1: not a value"},
        {"{\"a\" 1}", "line 1, column 6: ':' expected after a key"},
        {std::string(65, '[') + std::string(65, ']'),
         "line 1, column 65: nested more than 64 deep"},
    };
    for (const auto& each : cases) {
        const auto read = ReadJson(each.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << each.text;
        EXPECT_EQ(std::get<std::string>(read), each.problem) << each.text;
    }
    // The other side of the table's last case: 64 levels are read, and the 65th '[' is refused.
    EXPECT_TRUE(
        std::holds_alternative<Value>(ReadJson(std::string(64, '[') + std::string(64, ']'))));
    const auto accented = ReadJson("[\"caf\xc3\xa9 \xf0\x9f\x93\xa1\"]");
    ASSERT_TRUE(std::holds_alternative<Value>(accented));
    EXPECT_EQ(std::get<Value>(accented).items.at(0).text, "caf\xc3\xa9 \xf0\x9f\x93\xa1");
}

}  // namespace
}  // namespace loopcalc::json
