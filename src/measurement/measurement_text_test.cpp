/*
 * Pins down the text helpers that the sweep readers share: which words count as numbers, how lines
 * keep their place in the file once comments and blanks are gone, and how frequencies and problem
 * lines are spelled. Each test calls the free functions directly and keeps no state.
 */
#include "measurement/measurement_text.h"

#include <gtest/gtest.h>

namespace loopcalc {
namespace {

TEST(MeasurementTextTest, ANumberIsReadOnlyWhenTheWholeWordIsAFiniteNumber) {
    struct Case {
        const char* word;
        bool read;
        double value;
    };
    // "1e999" is refused because it overflows a double, and "1,5" because a decimal comma is the
    // caller's to replace beforehand.
    const Case cases[] = {
        {"1.5", true, 1.5},       {"-2e+03", true, -2000.0}, {"+7", true, 7.0},
        {"1.3E+08", true, 1.3e8}, {".5", true, 0.5},         {"5.", true, 5.0},
        {"", false, 0.0},         {"+", false, 0.0},         {"+-1", false, 0.0},
        {"1.5x", false, 0.0},     {"0x10", false, 0.0},      {"nan", false, 0.0},
        {"inf", false, 0.0},      {"-infinity", false, 0.0}, {"1e999", false, 0.0},
        {"1,5", false, 0.0},      {"abc", false, 0.0},
    };
    for (const Case& c : cases) {
        double value = 0.0;
        EXPECT_EQ(ReadFiniteNumber(c.word, value), c.read) << c.word;
        if (c.read) {
            EXPECT_EQ(value, c.value) << c.word;
        }
    }
}

TEST(MeasurementTextTest, LinesAreNumberedFromOneWithoutLineEndsCommentsOrBlanks) {
    const std::vector<MeasurementLine> lines =
        MeaningfulLines("! only a comment\r\n\r\n  # MHz ! its comment\r\n\t1 2 3 \n   \nlast");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number, 3u);
    EXPECT_EQ(lines[0].text, "# MHz");
    EXPECT_EQ(lines[1].number, 4u);
    EXPECT_EQ(lines[1].text, "1 2 3");
    EXPECT_EQ(lines[2].number, 6u);
    EXPECT_EQ(lines[2].text, "last");
}

TEST(MeasurementTextTest, AFrequencyIsShownToTheHertzWithoutTrailingZeros) {
    EXPECT_EQ(MegahertzText(137.5), "137.5");
    EXPECT_EQ(MegahertzText(116.87499999999999), "116.875");
    EXPECT_EQ(MegahertzText(130.0), "130");
    EXPECT_EQ(MegahertzText(0.000001), "0.000001");
    // A tenth of a hertz below zero rounds to nothing and must not appear as "-0".
    EXPECT_EQ(MegahertzText(-0.0000001), "0");
}

TEST(MeasurementTextTest, AProblemNamesFileAndLineAndShowsNoControlCharacter) {
    EXPECT_EQ(ProblemAtLine("a.s1p", 7, "'x' is not a number"), "a.s1p:7: 'x' is not a number");
    EXPECT_EQ(ProblemInFile("a.s1p", "no data"), "a.s1p: no data");
    // Only the escape, carriage return and delete bytes turn into "?"; the two bytes of a UTF-8
    // letter pass through.
    EXPECT_EQ(ProblemAtLine("a\x1b[2J.s1p", 1, "'\r\x7f\xc3\xa9'"), "a?[2J.s1p:1: '??\xc3\xa9'");
}

}  // namespace
}  // namespace loopcalc
