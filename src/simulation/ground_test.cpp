#include "simulation/ground.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
    ASSERT_EQ(SoilKinds().size(), std::size(cases));
    for (const auto& item : cases) {
        const std::optional<Soil> soil = SoilNamed(item.name);
        ASSERT_TRUE(soil) << item.name;
        EXPECT_EQ(soil->name, item.name);
        EXPECT_EQ(soil->relativePermittivity, item.permittivity) << item.name;
        EXPECT_EQ(soil->conductivitySPerM, item.conductivity) << item.name;
        EXPECT_EQ(soil->perfect, item.perfect) << item.name;
        EXPECT_FALSE(soil->words.empty()) << item.name;
        EXPECT_THAT(SoilNameList(), HasSubstr(item.name));
    }
}

TEST(GroundTest, MediumDryGroundIsTheDefault) {
    EXPECT_EQ(DefaultSoil().name, "average");
    EXPECT_EQ(DefaultSoil().words, "medium dry ground");
}

TEST(GroundTest, AnUnknownNameIsNoSoil) {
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

TEST(GroundTest, NumbersAreWrittenAsEntered) {
    EXPECT_EQ(ShortestNumberText(2.0), "2");
    EXPECT_EQ(ShortestNumberText(2.5), "2.5");
    EXPECT_EQ(ShortestNumberText(1.1 + 3 * 0.1), "1.4");
    EXPECT_EQ(ShortestNumberText(0.0001), "0.0001");
}

}  // namespace
}  // namespace loopcalc
