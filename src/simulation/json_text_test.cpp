/*
 * Pins, character for character, the JSON fragments that the writers produce. The number writers
 * yield bare text, or null where JSON has no literal, while strings come back quoted and escaped.
 * Pairs and object fields then take such finished fragments and add only punctuation, names and
 * layout. One test also feeds its output through the prompt's number reader, so a change to either
 * side can break it.
 */
#include "simulation/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>

#include "console/number_reading.h"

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

// JSON's grammar demands a digit before the point but accepts a signed, zero-padded exponent, so
// "-.25" gains a zero after its sign while "1E+07" stays as it is.
TEST(JsonSheetTextNumber, IsTheSheetsTextWithTheZeroJsonNeedsBeforeThePoint) {
    const struct {
        const char* sheet;
        const char* json;
    } cases[] = {
        {".5", "0.5"},
        {"-.25", "-0.25"},
        {"137.5", "137.5"},
        {".1649298", "0.1649298"},
        {"0", "0"},
        {"1E+07", "1E+07"},
        {"9E-08", "9E-08"},
        {"-2.41492", "-2.41492"},
        {"1.035011", "1.035011"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(SheetTextNumber(each.sheet), each.json) << each.sheet;
    }
}

// The number written for a design value is read by a prompt as the same single: the design
// read back from JSON is the design typed.
TEST(JsonSingleNumber, ReadsBackAsTheSameSingleAtAPrompt) {
    EXPECT_EQ(SingleNumber(1.07F), "1.07");
    EXPECT_EQ(SingleNumber(0.5F), "0.5");
    EXPECT_EQ(SingleNumber(-0.79F), "-0.79");
    EXPECT_EQ(SingleNumber(std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(SingleNumber(std::numeric_limits<float>::quiet_NaN()), "null");
    int checked = 0;
    // Every 9973rd single from 1e-30 to 1e30, of both signs, and one a unit of the last place
    // either side of values as typed.
    const auto expectRoundTrip = [&](float value) {
        const std::string text = SingleNumber(value);
        const NumberReading reading = ReadNumber(text);
        // ASSERT_EQ leaves only this lambda, so after a rejected text the loops carry on and that
        // value goes uncounted.
        ASSERT_EQ(reading.outcome, NumberReading::Outcome::kAccepted) << text;
        EXPECT_EQ(reading.value, value) << text;
        ++checked;
    };
    for (float value = 1e-30F; value < 1e30F;) {
        expectRoundTrip(value);
        expectRoundTrip(-value);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        // Adding to the bits of a positive finite float moves it up by that many representable
        // values, so the steps grow with the value and every power of two gets about 841 samples.
        bits += 9973;
        std::memcpy(&value, &bits, sizeof bits);
    }
    for (const float typed : {137.5F, 1.0726F, 2.72F, 145.9F, 0.1F, 3.27F, 1.45F}) {
        expectRoundTrip(std::nextafter(typed, 0.0F));
        expectRoundTrip(typed);
        expectRoundTrip(std::nextafter(typed, 1e9F));
    }
    // Guards against a sweep that ends early: about 199 doublings at 841 steps, in both signs,
    // give roughly 335,000 checks.
    EXPECT_GT(checked, 200000);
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

// The indent is that of the closing brace; fields sit two spaces deeper, and the opening brace
// gets none, so it can follow a name on its line.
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
