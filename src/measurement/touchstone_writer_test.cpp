/*
 * Checks the writer against the project's own reader: a sweep is written at three references, its
 * header lines are compared as text, and the whole is read back and compared with the input. A
 * last test covers lists of unequal length.
 */
#include "measurement/touchstone_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <stdexcept>

#include "measurement/measurement_reader.h"
#include "support/text_lines.h"

namespace loopcalc {
namespace {

using Complex = std::complex<double>;

TEST(TouchstoneWriterTest, TheOnePortReadsBackToTheSameFrequenciesAndImpedances) {
    std::vector<double> frequencies;
    std::vector<Complex> impedances;
    for (int index = 0; index < 61; ++index) {
        // Steps that no short decimal holds, impedances from near a short to far off match.
        frequencies.push_back(116.875 + index * (41.25 / 60.0) + 1e-7 / 3.0);
        impedances.emplace_back(0.37 + std::exp(0.11 * index), 300.0 * std::sin(0.2 * index));
    }
    for (const double reference : {50.0, 75.0, 12.5}) {
        const std::string text = TouchstoneOnePortText(frequencies, impedances, reference,
                                                       {"loopcalc check: the model", "two\nlines"});
        const std::vector<std::string> lines = test_support::Lines(text);
        // Three comment lines, since the break in "two\nlines" splits that comment, then the
        // option line and 61 rows.
        ASSERT_EQ(lines.size(), 3u + 1u + 61u);
        EXPECT_EQ(lines[0], "! loopcalc check: the model");
        EXPECT_EQ(lines[1], "! two");
        EXPECT_EQ(lines[2], "! lines");
        char option[40];
        // For 50, 75 and 12.5, %g gives the same short text as the writer.
        std::snprintf(option, sizeof option, "# MHz S RI R %g", reference);
        EXPECT_EQ(lines[3], option);

        std::string problem;
        const std::optional<MeasuredSweep> sweep = ReadMeasurementText(text, "model.s1p", problem);
        ASSERT_TRUE(sweep.has_value()) << problem;
        EXPECT_EQ(sweep->kind, MeasurementKind::kTouchstone1);
        EXPECT_EQ(sweep->referenceOhm, reference);
        // Frequencies stay in MHz and must match exactly; impedances go through S11 and back, so
        // they are allowed a relative rounding error.
        EXPECT_EQ(sweep->frequencyMHz, frequencies);
        ASSERT_EQ(sweep->impedanceOhm.size(), impedances.size());
        for (std::size_t index = 0; index < impedances.size(); ++index) {
            EXPECT_LE(std::abs(sweep->impedanceOhm[index] - impedances[index]),
                      1e-9 * std::abs(impedances[index]))
                << index;
        }
    }
}

TEST(TouchstoneWriterTest, AFrequencyForEachImpedanceIsRequired) {
    // Two frequencies against one impedance must throw, not give a shortened file.
    EXPECT_THROW(TouchstoneOnePortText({1.0, 2.0}, {Complex(50.0, 0.0)}, 50.0, {}),
                 std::invalid_argument);
}

}  // namespace
}  // namespace loopcalc
