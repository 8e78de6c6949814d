/*
 * Tests the soil table, the texts made from it and the limits on how far down a ground is
 * modelled. The expected constants and sentences are written out again here rather than read from
 * the table, so a change to a row or to the wording has to be made in both places. Lookups go
 * through SoilNamed, as the name is the key a user gives.
 */
#include "simulation/ground.h"

#include "console/number_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace loopcalc {
namespace {

using ::testing::HasSubstr;

// The constants at VHF that --soil names, from ITU-R P.527's curves.
TEST(GroundTest, EachSoilHasItsConstants) {
    const struct {
        const char* name;
        double permittivity;
        double conductivity;
        bool perfect;
    } cases[] = {
        {"sea", 70.0, 5.0, false},   {"fresh", 80.0, 0.01, false},
        {"wet", 30.0, 0.01, false},  {"average", 15.0, 0.002, false},
        {"city", 5.0, 0.001, false}, {"very-dry", 3.0, 0.0001, false},
        {"perfect", 0.0, 0.0, true},
    };
    // Equal sizes make sure that a soil added to the table is given a case here too.
    ASSERT_EQ(SoilKinds().size(), std::size(cases));
    for (const auto& item : cases) {
        const std::optional<Soil> soil = SoilNamed(item.name);
        // Stops the test before the empty optional would be dereferenced.
        ASSERT_TRUE(soil) << item.name;
        EXPECT_EQ(soil->name, item.name);
        // Exact comparison holds because both sides come from the same decimal literals, with no
        // arithmetic between.
        EXPECT_EQ(soil->relativePermittivity, item.permittivity) << item.name;
        EXPECT_EQ(soil->conductivitySPerM, item.conductivity) << item.name;
        EXPECT_EQ(soil->perfect, item.perfect) << item.name;
        EXPECT_FALSE(soil->words.empty()) << item.name;
        EXPECT_THAT(SoilNameList(), HasSubstr(item.name));
    }
}

TEST(GroundTest, MediumDryGroundIsTheDefault) {
    // Checked by name, since the default is chosen by position and a reordered table would
    // silently change it.
    EXPECT_EQ(DefaultSoil().name, "average");
    EXPECT_EQ(DefaultSoil().words, "medium dry ground");
}

TEST(GroundTest, AnUnknownNameIsNoSoil) {
    // Near misses: nothing at all, a capital, a space for the hyphen of "very-dry" and a trailing
    // blank. Names are neither trimmed nor folded.
    for (const char* name : {"", "Average", "clay", "very dry", "average "}) {
        EXPECT_FALSE(SoilNamed(name)) << name;
    }
}

TEST(GroundTest, TheListReadsAsASentence) {
    EXPECT_EQ(SoilNameList(), "sea, fresh, wet, average, city, very-dry or perfect");
}

// What a report says of the ground: the words, the name to give --soil, the constants as
// the table has them.
TEST(GroundTest, TheSoilTextNamesTheSoilAndItsConstants) {
    // The perfect plane has no constants to show, so its text ends after the name.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"average",
         "medium dry ground (average: relative permittivity 15, conductivity 0.002 S/m)"},
        {"very-dry",
         "very dry ground (very-dry: relative permittivity 3, conductivity 0.0001 S/m)"},
        {"sea", "sea water (sea: relative permittivity 70, conductivity 5 S/m)"},
        {"perfect", "a perfectly conducting plane (perfect)"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(SoilText(*SoilNamed(item.name)), item.text);
    }
}

// The ground is modelled down to the lower of 1000 m and 100 wavelengths at the sweep's
// lowest frequency (218.03 m at 137.5 MHz, 29979.3 m at 1 MHz), and no further.
TEST(GroundTest, AGroundTooFarBelowTheAerialIsRefusedWithTheReason) {
    const std::string noise =
        ": that far below the aerial the ground only adds numerical noise to the figures";
    // At 1 MHz the wavelength limit is far beyond 1000 m, so only the fixed limit can refuse; 1000
    // m itself passes. At 137.5 MHz, 218.0 and 218.1 m straddle 218.03 m, which four significant
    // digits print as 218. An infinite height breaks both limits and reports the fixed one, tested
    // first.
    const struct {
        double metres;
        double lowestMHz;
        const char* reason;  // none within the bounds
    } cases[] = {
        {1000.0, 1.0, nullptr},
        {1000.001, 1.0, "above 1000 m"},
        {1e15, 1.0, "above 1000 m"},
        {std::numeric_limits<double>::infinity(), 137.5, "above 1000 m"},
        {218.0, 137.5, nullptr},
        {218.1, 137.5, "above 100 wavelengths at 137.5 MHz (218 m)"},
        {999.0, 137.5, "above 100 wavelengths at 137.5 MHz (218 m)"},
        {0.5, 137.5, nullptr},
    };
    for (const auto& item : cases) {
        const std::optional<std::string> reason = GroundTooFarBelow(item.metres, item.lowestMHz);
        if (item.reason == nullptr) {
            // The message reads `*reason` only when the expectation fails, which is just when a
            // reason is there.
            EXPECT_FALSE(reason) << item.metres << " m: " << *reason;
        } else {
            ASSERT_TRUE(reason) << item.metres << " m";
            EXPECT_EQ(*reason, item.reason + noise);
        }
    }
}

TEST(GroundTest, NumbersAreWrittenAsEntered) {
    EXPECT_EQ(TwelveDigitText(2.0), "2");
    EXPECT_EQ(TwelveDigitText(2.5), "2.5");
    // The sum carries a binary rounding error far beyond the twelfth digit, which the text must
    // not show.
    EXPECT_EQ(TwelveDigitText(1.1 + 3 * 0.1), "1.4");
    EXPECT_EQ(TwelveDigitText(0.0001), "0.0001");
}

}  // namespace
}  // namespace loopcalc
