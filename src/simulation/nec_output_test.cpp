/*
 * Checks the reader of nec2c output against captured text: good fixtures must come back as the
 * numbers printed in them, and damaged ones must be refused with a reason that points at the
 * damage. The value tests go through ReadOrFail, which turns a refusal into a test failure, and
 * compare sampled rows with figures copied from the fixture. The refusal test takes the good
 * crossed-dipole text, edits one place with Replaced or WithoutLine, or cuts it short, and calls
 * ReadNecOutput directly. Expected line numbers and row indices are tied to the fixtures, so
 * capturing them anew means revising these tables too.
 */
#include "simulation/nec_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "simulation/nec_fixtures.h"

namespace loopcalc {
namespace {

// The fixtures are captured from nec2c 1.3 on the decks beside them: crossed dipoles in
// quadrature fed at one node (four sources, a four-wire junction, two frequencies, six
// pattern points), and a dipole along z (pattern rows without SENSE where the field is zero).
NecOutput ReadOrFail(const std::string& text) {
    // ADD_FAILURE records the reason without leaving the function; a fatal ASSERT cannot be used
    // here because it returns void. The caller then goes on with an empty output, which is why
    // sizes are asserted before elements are indexed.
    auto result = ReadNecOutput(text);
    if (const auto* problem = std::get_if<OutputProblem>(&result)) {
        ADD_FAILURE() << problem->reason;
        return {};
    }
    return std::get<NecOutput>(std::move(result));
}

// The phase is given in degrees so that tests can quote the printed column as it stands;
// std::polar takes radians.
std::complex<double> Polar(double magnitude, double phaseDeg) {
    return std::polar(magnitude, phaseDeg * std::numbers::pi / 180.0);
}

// The tolerance is absolute and leaves room only for floating-point error. A current such as
// 7.8205E-03 has its last printed digit at 1e-7, so one misread digit is far outside it.
void ExpectNear(std::complex<double> actual, std::complex<double> expected) {
    EXPECT_NEAR(actual.real(), expected.real(), 1e-12);
    EXPECT_NEAR(actual.imag(), expected.imag(), 1e-12);
}

TEST(NecOutputTest, ReadsTheSegmentsConnections) {
    const NecOutput output = ReadOrFail(ReadNecFixture("crossed_dipoles.out"));
    ASSERT_EQ(output.segments.size(), 20U);
    // The inner and outer segments of the arms, which have five segments each. The inner ends form
    // a ring through the junction: 1 names -6, 6 names -11, 11 names -16 and 16 names -1, so a
    // lost minus sign shows up here. Segments 5 and 20 end in 0, a free end.
    const struct {
        std::size_t index;
        int segment, tag, before, after;
    } rows[] = {
        {0, 1, 1, -6, 2},     {4, 5, 1, 4, 0},     {5, 6, 2, -11, 7},
        {10, 11, 3, -16, 12}, {15, 16, 4, -1, 17}, {19, 20, 4, 19, 0},
    };
    for (const auto& row : rows) {
        const SegmentEnds& read = output.segments[row.index];
        EXPECT_EQ(read.segment, row.segment);
        EXPECT_EQ(read.tag, row.tag) << row.segment;
        EXPECT_EQ(read.before, row.before) << row.segment;
        EXPECT_EQ(read.after, row.after) << row.segment;
    }
}

TEST(NecOutputTest, ReadsEachFrequencysFeedRowsInCardOrder) {
    const NecOutput output = ReadOrFail(ReadNecFixture("crossed_dipoles.out"));
    ASSERT_EQ(output.frequencies.size(), 2U);
    // Exact comparison works because 135 and 140 are whole numbers that a double holds without
    // rounding.
    EXPECT_EQ(output.frequencies[0].printedFrequencyMHz, 135.0);
    EXPECT_EQ(output.frequencies[1].printedFrequencyMHz, 140.0);
    const std::vector<InputRow>& first = output.frequencies[0].inputs;
    ASSERT_EQ(first.size(), 4U);
    // The segment numbers run through the whole structure and do not restart with each tag: with
    // five segments to an arm, tag 3 is fed at segment 11, its first.
    const int segments[] = {1, 6, 11, 16};
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].tag, static_cast<int>(i) + 1);
        EXPECT_EQ(first[i].segment, segments[i]);
    }
    ExpectNear(first[0].volts, {0.5, 0.0});
    ExpectNear(first[0].amps, {7.8205E-03, 7.9046E-03});
    // The second dipole's voltage is purely imaginary, the quadrature feed, so swapped real and
    // imaginary columns would be noticed.
    ExpectNear(first[2].volts, {0.0, -0.5});
    ExpectNear(first[3].amps, {-6.0312E-03, 2.1140E-03});
    // Taken from the second frequency, so that reading the first block twice does not pass.
    ExpectNear(output.frequencies[1].inputs[1].amps, {-1.2715E-02, -4.6900E-03});
}

TEST(NecOutputTest, ReadsThePatternAsGainAndComplexField) {
    const NecOutput output = ReadOrFail(ReadNecFixture("crossed_dipoles.out"));
    const std::vector<PatternPoint>& pattern = output.frequencies[1].pattern;
    ASSERT_EQ(pattern.size(), 6U);
    // Theta runs fastest and phi is the outer loop: index 4 is theta 90 in the second group, phi
    // 90.
    const double angles[][2] = {{0, 0}, {90, 0}, {180, 0}, {0, 90}, {90, 90}, {180, 90}};
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        EXPECT_EQ(pattern[i].thetaDeg, angles[i][0]);
        EXPECT_EQ(pattern[i].phiDeg, angles[i][1]);
    }
    EXPECT_EQ(pattern[0].totalGainDbi, 2.07);
    ExpectNear(pattern[0].eTheta, Polar(7.8484E-01, -71.37));
    ExpectNear(pattern[0].ePhi, Polar(4.1854E-01, -118.32));
    EXPECT_EQ(pattern[4].totalGainDbi, 0.98);
    ExpectNear(pattern[4].eTheta, Polar(1.7837E-12, 61.89));
    ExpectNear(pattern[4].ePhi, Polar(7.8484E-01, 108.63));
}

TEST(NecOutputTest, ReadsPatternRowsWithoutSenseWhereThereIsNoField) {
    const NecOutput output = ReadOrFail(ReadNecFixture("z_dipole.out"));
    ASSERT_EQ(output.frequencies.size(), 2U);
    const std::vector<PatternPoint>& pattern = output.frequencies[0].pattern;
    ASSERT_EQ(pattern.size(), 6U);
    // A row without SENSE has one word less, so the field columns after it must not be taken from
    // fixed word positions.
    EXPECT_EQ(pattern[0].totalGainDbi, -999.99);
    ExpectNear(pattern[0].eTheta, 0.0);
    ExpectNear(pattern[3].ePhi, 0.0);
    EXPECT_EQ(pattern[3].phiDeg, 90.0);
    EXPECT_EQ(pattern[1].totalGainDbi, -1.87);
    ExpectNear(pattern[1].eTheta, Polar(5.0082E-01, 109.56));
}

TEST(NecOutputTest, FindsTheFreeEnds) {
    const auto segmentsOf = [](const std::vector<SegmentEnds>& ends) {
        std::vector<int> numbers;
        for (const SegmentEnds& end : ends) {
            numbers.push_back(end.segment);
        }
        return numbers;
    };
    // The four outer tips only; the inner ends are joined at the junction.
    EXPECT_THAT(segmentsOf(SegmentsWithFreeEnds(ReadOrFail(ReadNecFixture("crossed_dipoles.out")))),
                ::testing::ElementsAre(5, 10, 15, 20));
    EXPECT_THAT(segmentsOf(SegmentsWithFreeEnds(ReadOrFail(ReadNecFixture("z_dipole.out")))),
                ::testing::ElementsAre(1, 7));
}

// The text with the first `from` after the first `after` replaced.
std::string Replaced(std::string text, std::string_view from, std::string_view to,
                     std::string_view after = {}) {
    // The search for `from` begins where `after` is found, or at the top when `after` is empty.
    // The checks come before the replacement because std::string::replace throws at npos, and the
    // message naming the missing text would be lost.
    const std::size_t start = after.empty() ? 0 : text.find(after);
    const std::size_t at = text.find(from, start);
    EXPECT_NE(start, std::string::npos) << after;
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// The text without the whole line holding `part`.
std::string WithoutLine(const std::string& text, std::string_view part) {
    const std::size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    // On the first line rfind gives npos, and adding 1 wraps it to 0, the start of the text. The
    // line removed has to end in a newline.
    const std::size_t start = text.rfind('\n', at) + 1;
    return text.substr(0, start) + text.substr(text.find('\n', at) + 1);
}

TEST(NecOutputTest, RefusesOutputItDoesNotUnderstandWithTheReason) {
    const std::string good = ReadNecFixture("crossed_dipoles.out");
    // The whole row is spelled out so that an edit inside it lands in this table, even if the same
    // digits also stand elsewhere in the text.
    const std::string firstInputRow =
        "    1     1  5.0000E-01  0.0000E+00  7.8205E-03  7.9046E-03  3.1625E+01 -3.1965E+01  "
        "1.5641E-02  1.5809E-02  1.9551E-03\n";
    const struct {
        const char* name;
        // A function, not a string, so each damaged text is built only when its case runs.
        std::function<std::string()> text;
        const char* reason;
    } cases[] = {
        {"empty", [] { return std::string(); }, "no SEGMENTATION DATA table"},
        {"no segmentation table",
         [&] { return Replaced(good, "SEGMENTATION DATA", "SEGMENT DATA"); },
         "no SEGMENTATION DATA table"},
        {"segmentation row short of a field",
         [&] { return Replaced(good, "   -6     1     2     1", "   -6     1     2"); },
         "line 44: a row of SEGMENTATION DATA that is not understood"},
        {"segments out of order",
         [&] { return Replaced(good, "     2    0.1500", "     3    0.1500"); },
         "line 45: a row of SEGMENTATION DATA"},
        {"no frequency",
         [&] {
             // Both frequency lines have to go, since one left over would still give the sweep a
             // frequency.
             return WithoutLine(WithoutLine(good, "FREQUENCY : 1.3500E+02"),
                                "FREQUENCY : 1.4000E+02");
         },
         "no frequency"},
        {"frequency without unit", [&] { return Replaced(good, "1.4000E+02 MHz", "1.4000E+02"); },
         "a frequency line that is not understood"},
        {"block without input table",
         [&] { return Replaced(good, "ANTENNA INPUT PARAMETERS", "ANTENNA PARAMETERS"); },
         "no ANTENNA INPUT PARAMETERS for 1.3500E+02 MHz"},
        {"block without input rows",
         [&] {
             // Removes the four data rows but leaves the heading, so the table is found and turns
             // out empty.
             std::string text = good;
             for (const char* row : {"1     1  5.0000E-01  0.0000E+00  7.8205E-03",
                                     "2     6 -5.0000E-01  0.0000E+00 -7.8205E-03",
                                     "3    11  0.0000E+00 -5.0000E-01  6.0312E-03",
                                     "4    16  0.0000E+00  5.0000E-01 -6.0312E-03"}) {
                 text = WithoutLine(text, row);
             }
             return text;
         },
         "the ANTENNA INPUT PARAMETERS table at line 98 has no rows"},
        {"input row with a letter in a number",
         [&] {
             // The letter O stands in for a zero. A parser that stops at the first bad character
             // would accept 7.82, so the whole field must be required to be a number.
             return Replaced(good, firstInputRow, Replaced(firstInputRow, "7.8205E", "7.82O5E"));
         },
         "line 101: a row of ANTENNA INPUT PARAMETERS"},
        {"block without pattern",
         [&] {
             // Starting from the second frequency leaves the first block's six points intact,
             // which gives the count of 0 something to disagree with.
             return Replaced(good, "RADIATION PATTERNS", "RADIATION", "FREQUENCY : 1.4000E+02");
         },
         "has 0 points, the first has 6"},
        {"unknown sense", [&] { return Replaced(good, "RIGHT", "RIGTH"); },
         "line 147: a row of RADIATION PATTERNS that is not understood"},
        {"field phase missing", [&] { return Replaced(good, "  3.1698E-01   -110.44", ""); },
         "line 147: a row of RADIATION PATTERNS"},
        {"not a number", [&] { return Replaced(good, "2.04", "-nan", "RADIATION PATTERNS"); },
         "line 147: a row of RADIATION PATTERNS"},
        {"pattern with a point less",
         [&] { return WithoutLine(good, "   90.00     90.00   -999.99     0.98"); },
         "has 5 points, the first has 6"},
        {"cut inside the last pattern", [&] { return good.substr(0, good.rfind("LEFT")); },
         "ends before its closing TOTAL RUN TIME line"},
        {"cut after the last pattern row",
         [&] { return good.substr(0, good.find("  DATA CARD No:   8 EN")); },
         "ends before its closing TOTAL RUN TIME line"},
    };
    for (const auto& item : cases) {
        const auto result = ReadNecOutput(item.text());
        // Fatal, because std::get below would throw on an accepted text; the first such case
        // therefore ends the loop.
        ASSERT_TRUE(std::holds_alternative<OutputProblem>(result)) << item.name;
        EXPECT_THAT(std::get<OutputProblem>(result).reason, ::testing::HasSubstr(item.reason))
            << item.name;
    }
}

}  // namespace
}  // namespace loopcalc
