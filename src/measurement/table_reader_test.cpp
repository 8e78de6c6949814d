// Analyser tables in the layouts their exports use: the header's names and separators, SWR
// alone or R and X.
#include "measurement/table_reader.h"

#include <gtest/gtest.h>

#include <complex>
#include <string>

#include "measurement/measurement_reader.h"

namespace loopcalc {
namespace {

// One table layout under test; unitsPerMHz scales the frequency into the header's unit, such as
// 1e3 for kHz.
struct TableCase {
    const char* header;
    const char* row;  // {f} the frequency in the header's unit, {swr}, {r}, {x}
    double unitsPerMHz;
    bool decimalComma;
    MeasurementKind kind;
};

// Replaces the first occurrence only and leaves a text without the mark as it is, so RowOf can
// apply all four marks to any row template.
std::string Replaced(std::string text, const std::string& mark, const std::string& value) {
    const std::size_t at = text.find(mark);
    return at == std::string::npos ? text : text.replace(at, mark.size(), value);
}

std::string RowOf(const TableCase& table, int index) {
    // Row i: 130 + i MHz, SWR 1.0i, R 40 + i and X i - 5 ohm.
    const std::string swr = std::string(table.decimalComma ? "1," : "1.") + "0" +
                            std::to_string(index % 10) + (index == 10 ? "0" : "");
    // The product is a whole number for the units used here, at most 140000000 for Hz, so the cast
    // to long loses nothing.
    std::string row = Replaced(
        table.row, "{f}", std::to_string(static_cast<long>((130 + index) * table.unitsPerMHz)));
    // A single digit after "1.0" serves rows 0 to 9; row 10 needs 1.1 written out.
    row = Replaced(row, "{swr}", index == 10 ? (table.decimalComma ? "1,1" : "1.1") : swr);
    row = Replaced(row, "{r}", std::to_string(40 + index));
    return Replaced(row, "{x}", std::to_string(index - 5)) + "\r\n";
}

TEST(TableReaderTest, HeaderNamesSeparatorsAndUnitsOfAnalyserExportsAreRead) {
    // The table with all of SWR, R and X expects the impedance kind, which shows that R and X win,
    // and its |Z| column of zeros must be ignored. The last case puts the frequency at the end, as
    // column order is free.
    const TableCase cases[] = {
        {"Frequency (MHz),SWR", "{f},{swr}", 1.0, false, MeasurementKind::kSwrTable},
        {"freq;swr", "{f};{swr}", 1.0, true, MeasurementKind::kSwrTable},
        {"Freq (MHz)  VSWR", "{f}   {swr}", 1.0, false, MeasurementKind::kSwrTable},
        {"Frequency [kHz]\tSWR", "{f}\t{swr}", 1e3, false, MeasurementKind::kSwrTable},
        {"Hz SWR", "{f} {swr}", 1e6, false, MeasurementKind::kSwrTable},
        {"MHz,R,X", "{f},{r},{x}", 1.0, false, MeasurementKind::kImpedanceTable},
        {"Freq(MHz),SWR,R(Ohm),X(Ohm),|Z|", "{f},{swr},{r},{x},0", 1.0, false,
         MeasurementKind::kImpedanceTable},
        {"Frequency;Rs;Xs", "{f};{r};{x}", 1.0, true, MeasurementKind::kImpedanceTable},
        {"F\tResistance\tReactance", "{f}\t{r}\t{x}", 1.0, false, MeasurementKind::kImpedanceTable},
        {"X R Frequency(MHz)", "{x} {r} {f}", 1.0, false, MeasurementKind::kImpedanceTable},
    };
    for (const TableCase& table : cases) {
        std::string text = std::string(table.header) + "\r\n";
        for (int index = 0; index < 11; ++index) {
            text += RowOf(table, index);
        }
        SCOPED_TRACE(text);
        std::string problem;
        // Goes in through the raw text, so the splitting into lines is exercised along with the
        // table reader.
        const std::optional<MeasuredSweep> sweep = ReadMeasurementText(text, "a.csv", problem);
        ASSERT_TRUE(sweep.has_value()) << problem;
        EXPECT_EQ(sweep->kind, table.kind);
        // No table here states a reference, and 50 ohm is still expected.
        EXPECT_EQ(sweep->referenceOhm, 50.0);
        ASSERT_EQ(sweep->frequencyMHz.size(), 11u);
        // The frequency has been multiplied by a unit factor and may be off by a rounding error;
        // SWR and ohms are not scaled and are compared exactly.
        EXPECT_NEAR(sweep->frequencyMHz[7], 137.0, 1e-12);
        if (table.kind == MeasurementKind::kSwrTable) {
            ASSERT_EQ(sweep->swr.size(), 11u);
            EXPECT_TRUE(sweep->impedanceOhm.empty());
            EXPECT_EQ(sweep->swr[7], 1.07);
            EXPECT_EQ(sweep->swr[10], 1.1);
        } else {
            ASSERT_EQ(sweep->impedanceOhm.size(), 11u);
            EXPECT_TRUE(sweep->swr.empty());
            EXPECT_EQ(sweep->impedanceOhm[7], std::complex<double>(47.0, 2.0));
            EXPECT_EQ(sweep->impedanceOhm[0], std::complex<double>(40.0, -5.0));
        }
    }
}

}  // namespace
}  // namespace loopcalc
