#include "simulation/json_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace loopcalc::json {
namespace {

TEST(JsonNumber, RoundsToTheDecimalsAndWritesNullForWhatIsNotFinite) {
    EXPECT_EQ(Number(7.12346, 4), "7.1235");
    EXPECT_EQ(Number(-12.345, 1), "-12.3");
    EXPECT_EQ(Number(2.0, 3), "2.000");
    EXPECT_EQ(Number(std::numeric_limits<double>::infinity(), 3), "null");
    EXPECT_EQ(Number(-std::numeric_limits<double>::infinity(), 3), "null");
    EXPECT_EQ(Number(std::numeric_limits<double>::quiet_NaN(), 3), "null");
}

TEST(JsonTypedNumber, IsTheSheetsTextWithTheZeroJsonNeedsBeforeThePoint) {
    const struct {
        float value;
        const char* json;
    } cases[] = {
        {0.5F, "0.5"}, {-0.25F, "-0.25"},      {137.5F, "137.5"},      {1.45F, "1.45"},
        {0.0F, "0"},   {10000000.0F, "1E+07"}, {0.00000009F, "9E-08"}, {0.0000012F, "0.0000012"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(TypedNumber(each.value), each.json) << each.value;
    }
    EXPECT_EQ(TypedNumber(std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(TypedNumber(std::numeric_limits<float>::quiet_NaN()), "null");
}

TEST(JsonShortestNumber, IsTheValueAsEnteredOrNull) {
    EXPECT_EQ(TwelveDigitNumber(2.0), "2");
    EXPECT_EQ(TwelveDigitNumber(0.002), "0.002");
    EXPECT_EQ(TwelveDigitNumber(1e15), "1e+15");
    EXPECT_EQ(TwelveDigitNumber(-std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(TwelveDigitNumber(std::numeric_limits<double>::quiet_NaN()), "null");
}

TEST(JsonText, QuotesAndEscapesWhatJsonCannotHoldAsItStands) {
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"", "\"\""},
        {"22 mm", "\"22 mm\""},
        {"a \"b\" c", "\"a \\\"b\\\" c\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"tab\there", "\"tab\\u0009here\""},
        {"line\n", "\"line\\u000a\""},
        {std::string(1, '\x1f'), "\"\\u001f\""},
        {"deg \xc2\xb0", "\"deg \xc2\xb0\""},  // UTF-8 passes through
    };
    for (const auto& each : cases) {
        EXPECT_EQ(Text(each.text), each.json) << each.text;
    }
}

TEST(JsonPair, IsATwoValueList) {
    EXPECT_EQ(Pair("1.5", "null"), "[1.5, null]");
}

TEST(JsonObjectWriter, WritesOneFieldALineUnderItsIndent) {
    std::ostringstream out;
    ObjectWriter object(out, "  ");
    object.Field("swr", "1.2000");
    object.Field("say \"x\"", Text("y"));
    object.Close();
    EXPECT_EQ(out.str(), "{\n    \"swr\": 1.2000,\n    \"say \\\"x\\\"\": \"y\"\n  }");
}

TEST(JsonObjectWriter, AnEmptyObjectStillCloses) {
    std::ostringstream out;
    ObjectWriter object(out, "");
    object.Close();
    EXPECT_EQ(out.str(), "{\n}");
}

}  // namespace
}  // namespace loopcalc::json
