// Touchstone files written here in every form the formats allow, read back to the impedances
// they were written from.
#include "measurement/touchstone_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "measurement/measurement_reader.h"

namespace loopcalc {
namespace {

using Complex = std::complex<double>;

// The frequency is kept in MHz whatever unit a form uses; Written scales it when it writes a row.
struct Point {
    double frequencyMHz;
    Complex impedanceOhm;
};

// Thirteen points, resistive and reactive both ways, some far from any reference.
std::vector<Point> SamplePoints() {
    // The points run from 130 MHz with 12 - 60j ohm to 145 MHz with 120 + 72j ohm. The reactance
    // goes from -5 at index 5 to +6 at index 6 and is never zero, so S11 is never zero either and
    // the DB form's logarithm stays finite.
    std::vector<Point> points;
    for (int index = 0; index < 13; ++index) {
        points.push_back({130.0 + 1.25 * index, Complex(12.0 + 9.0 * index, -60.0 + 11.0 * index)});
    }
    return points;
}

// One way to write the same sweep. In version 2 `referenceOhm` goes into [Reference], while the
// option line says 50 whatever the form.
struct Form {
    std::string unit;       // Hz kHz MHz GHz
    std::string parameter;  // S Y Z
    std::string format;     // DB MA RI
    int version;
    int ports;
    double referenceOhm;
};

std::string Number(double value) {
    // Seventeen significant digits bring any double back unchanged, so the tolerances below have
    // to cover only the conversions, not the text.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

double UnitsPerMHz(const std::string& unit) {
    // A factor to multiply by: 130 MHz is written as 130000000 in Hz and as 0.13 in GHz, the case
    // left for any other unit.
    return unit == "Hz" ? 1e6 : unit == "kHz" ? 1e3 : unit == "MHz" ? 1.0 : 1e-3;
}

// The value as the form stores it: version 1 normalises Z and Y to the reference.
Complex Stored(const Form& form, Complex z) {
    // For z = 100 and r = 50, S is 1/3 in both versions, being a ratio already; Z is stored as 2
    // in version 1 and 100 in version 2, Y as 0.5 and 0.01.
    const double r = form.referenceOhm;
    if (form.parameter == "S") {
        return (z - r) / (z + r);
    }
    if (form.parameter == "Z") {
        return form.version == 1 ? z / r : z;
    }
    return form.version == 1 ? r / z : 1.0 / z;
}

std::string Pair(const Form& form, Complex value) {
    const double degrees = std::arg(value) * 180.0 / std::numbers::pi;
    if (form.format == "RI") {
        return Number(value.real()) + " " + Number(value.imag());
    }
    if (form.format == "MA") {
        return Number(std::abs(value)) + " " + Number(degrees);
    }
    // Decibels of an amplitude, hence 20 and not 10: a magnitude of 0.1 is written as -20. A zero
    // value would have no finite text here.
    return Number(20.0 * std::log10(std::abs(value))) + " " + Number(degrees);
}

// The option line's parts in an order and a case that change with `variant`.
std::string OptionLine(const Form& form, int variant, double optionReference) {
    // "R" and its number are one part, so that the rotation cannot separate them.
    std::vector<std::string> parts = {form.unit, form.parameter, form.format,
                                      "R " + Number(optionReference)};
    // Variant 1 turns "MHz S DB R 50" into "S DB R 50 MHz"; being odd, it is then put in lower
    // case too.
    std::rotate(parts.begin(), parts.begin() + variant % 4, parts.end());
    std::string line = "#";
    for (const std::string& part : parts) {
        line += " " + part;
    }
    if (variant % 2 == 1) {
        for (char& c : line) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return line;
}

std::string Written(const Form& form, const std::vector<Point>& points, int variant) {
    // Version 2 gives the reference in [Reference], which overrides the option line's R.
    std::string text = "! written by the test\n";
    if (form.version == 2) {
        // The 50 here contradicts [Reference] in the forms at 75 ohm, so a reader that kept the
        // option line's R would fail the test.
        text += "[Version] 2.0\n" + OptionLine(form, variant, 50.0) + "\n";
        text += "[Number of Ports] " + std::to_string(form.ports) + "\n";
        if (form.ports == 2) {
            text += "[Two-Port Data Order] 12_21\n";
        }
        text += "[Number of Frequencies] " + std::to_string(points.size()) + "\n";
        text += "[Reference]";
        // [Reference] takes one value for each port, here the same for both.
        for (int port = 0; port < form.ports; ++port) {
            text += " " + Number(form.referenceOhm);
        }
        text += "\n[Network Data]\n";
    } else {
        text += OptionLine(form, variant, form.referenceOhm) + "\n";
    }
    for (const Point& point : points) {
        text += Number(point.frequencyMHz * UnitsPerMHz(form.unit)) + " " +
                Pair(form, Stored(form, point.impedanceOhm));
        if (form.ports == 2) {
            // S21 S12 S22: ignored, but a version 2 file may wrap them onto the next line.
            text += form.version == 2 ? "\n  " : " ";
            // S21 and S12 are equal, so their order cannot matter.
            text += Pair(form, Complex(0.5, -0.25)) + " " + Pair(form, Complex(0.5, -0.25)) + " " +
                    Pair(form, Complex(-0.1, 0.3));
        }
        text += "\n";
    }
    if (form.version == 2) {
        text += "[End]\n";
    }
    return text;
}

std::vector<Form> EveryForm() {
    std::vector<Form> forms;
    // Counts the forms across all the loops. Each format loop takes three steps, an odd number, so
    // a format that had 50 ohm gets 75 at the next parameter or unit.
    int index = 0;
    for (const int version : {1, 2}) {
        for (const int ports : {1, 2}) {
            for (const std::string unit : {"Hz", "kHz", "MHz", "GHz"}) {
                for (const std::string parameter : {"S", "Y", "Z"}) {
                    // Two-port forms are made for S only.
                    if (ports == 2 && parameter != "S") {
                        continue;
                    }
                    for (const std::string format : {"DB", "MA", "RI"}) {
                        forms.push_back({unit, parameter, format, version, ports,
                                         index++ % 2 == 0 ? 50.0 : 75.0});
                    }
                }
            }
        }
    }
    return forms;
}

TEST(TouchstoneReaderTest, EveryUnitParameterFormatVersionAndPortCountReadsBackItsImpedances) {
    const std::vector<Point> points = SamplePoints();
    int variant = 0;
    const std::vector<Form> forms = EveryForm();
    // Per version and unit there are nine one-port forms and three two-port ones: 2 * 4 * 12 = 96.
    // The check keeps a lost loop from passing unnoticed.
    ASSERT_EQ(forms.size(), 96u);
    for (const Form& form : forms) {
        const std::string name = form.ports == 2 ? "sweep.s2p" : "sweep.s1p";
        const std::string text = Written(form, points, variant++);
        SCOPED_TRACE(text);
        std::string problem;
        const std::optional<MeasuredSweep> sweep = ReadMeasurementText(text, name, problem);
        ASSERT_TRUE(sweep.has_value()) << problem;
        // A two-port has the same kind in both versions; only a one-port's kind tells the version.
        EXPECT_EQ(sweep->kind, form.ports == 2     ? MeasurementKind::kTwoPortS11
                               : form.version == 2 ? MeasurementKind::kTouchstone2
                                                   : MeasurementKind::kTouchstone1);
        EXPECT_EQ(sweep->referenceOhm, form.referenceOhm);
        EXPECT_TRUE(sweep->swr.empty());
        // The sizes are asserted before the loop indexes both lists.
        ASSERT_EQ(sweep->frequencyMHz.size(), points.size());
        ASSERT_EQ(sweep->impedanceOhm.size(), points.size());
        for (std::size_t index = 0; index < points.size(); ++index) {
            // Both tolerances are relative. The frequency is only scaled by its unit, while the
            // impedance may pass through a logarithm, an angle and the S11 formula, so it gets
            // more room: about 6e-8 ohm at the first point.
            EXPECT_NEAR(sweep->frequencyMHz[index], points[index].frequencyMHz,
                        1e-12 * points[index].frequencyMHz);
            EXPECT_LE(std::abs(sweep->impedanceOhm[index] - points[index].impedanceOhm),
                      1e-9 * std::abs(points[index].impedanceOhm))
                << "point " << index << ": " << sweep->impedanceOhm[index];
        }
    }
}

TEST(TouchstoneReaderTest, TheOptionLinesDefaultsAreGigahertzSMagnitudeAngleAnd50Ohm) {
    // S11 = 0.2 at 90 degrees referred to 50 ohm: Z = 50 (1 + 0.2j) / (1 - 0.2j).
    const Complex expected = 50.0 * Complex(1.0, 0.2) / Complex(1.0, -0.2);
    // The empty string leaves the option line out altogether; the others leave parts out or
    // restate the defaults in another order or case.
    for (const std::string optionLine : {"", "#\n", "# s\n", "# ma ghz\n", "# R 50 S MA GHz\n"}) {
        std::string text = "! no parts, or only defaults\n" + optionLine;
        for (int index = 0; index < 11; ++index) {
            // Read as GHz by default, 0.130 is 130 MHz and 0.140 is the last point's 140 MHz.
            text += "0." + std::to_string(130 + index) + " 0.2 90\n";
        }
        SCOPED_TRACE(text);
        std::string problem;
        const std::optional<MeasuredSweep> sweep = ReadMeasurementText(text, "d.s1p", problem);
        ASSERT_TRUE(sweep.has_value()) << problem;
        EXPECT_NEAR(sweep->frequencyMHz.front(), 130.0, 1e-12);
        EXPECT_NEAR(sweep->frequencyMHz.back(), 140.0, 1e-12);
        EXPECT_LT(std::abs(sweep->impedanceOhm.front() - expected), 1e-12);
        EXPECT_EQ(sweep->referenceOhm, 50.0);
    }
}

TEST(TouchstoneReaderTest, CommentsBlankLinesCrlfAndSignedNumbersAreRead) {
    std::string text = "! header comment\r\n\r\n# MHz Z RI R 50 ! the option line's own\r\n";
    for (int index = 0; index < 11; ++index) {
        // Each row mixes leading blanks, a tab, a plus sign, exponents and a trailing comment.
        // Version 1 normalises Z, so 1 - 0.2j at 50 ohm is the 50 - 10j expected below.
        text += "  " + std::to_string(130 + index) + "\t+1.0E+00   -2e-1 ! point " +
                std::to_string(index) + "\r\n";
        // A bare comment and a blank line fall between two rows and must not end the data.
        text += index == 5 ? "!\r\n   \r\n" : "";
    }
    std::string problem;
    const std::optional<MeasuredSweep> sweep = ReadMeasurementText(text, "c.s1p", problem);
    ASSERT_TRUE(sweep.has_value()) << problem;
    ASSERT_EQ(sweep->frequencyMHz.size(), 11u);
    EXPECT_EQ(sweep->frequencyMHz[10], 140.0);
    EXPECT_EQ(sweep->impedanceOhm[10], Complex(50.0, -10.0));
}

TEST(TouchstoneReaderTest, VersionTwoReadsItsNumbersAsAStreamOverAnyLines) {
    // The bracketed words inside the information block must not be taken for a keyword. No
    // reference is given, and version 2 stores Z in ohms.
    std::string text =
        "[Version] 2.0\n# MHz Z RI\n[Number of Ports] 1\n[Number of Frequencies] 11\n"
        "[Matrix Format] Full\n[Begin Information]\nanything [at all]\n[End Information]\n"
        "[Network Data]\n";
    // After an even index the next point starts on the same line, as in "0 131 41", so a line does
    // not match a point.
    for (int index = 0; index < 11; ++index) {
        // Frequency and real part on one line, the imaginary part on the next.
        text += std::to_string(130 + index) + " " + std::to_string(40 + index) + "\n" +
                std::to_string(-index) + (index % 2 == 0 ? " " : "\n");
    }
    // The last index, 10, is even and leaves its line open; the leading break puts [End] on a line
    // of its own.
    text += "\n[End]\n! only comments after the end\n";
    std::string problem;
    // The extension gives no port count, which leaves [Number of Ports] to tell it.
    const std::optional<MeasuredSweep> sweep = ReadMeasurementText(text, "v2.ts", problem);
    ASSERT_TRUE(sweep.has_value()) << problem;
    ASSERT_EQ(sweep->impedanceOhm.size(), 11u);
    EXPECT_EQ(sweep->kind, MeasurementKind::kTouchstone2);
    EXPECT_EQ(sweep->impedanceOhm[7], Complex(47.0, -7.0));
}

TEST(TouchstoneReaderTest, WithoutItsExtensionAVersionOneFileTellsItsPortsByItsFirstRow) {
    struct Case {
        const char* row;  // after the frequency
        MeasurementKind kind;
    };
    // With the frequency, three numbers make a one-port row and nine a two-port row. Both begin
    // with the same S11, so one expected impedance serves both.
    const Case cases[] = {{" 0.2 0.1", MeasurementKind::kTouchstone1},
                          {" 0.2 0.1 0.5 0 0.5 0 0 0", MeasurementKind::kTwoPortS11}};
    for (const Case& c : cases) {
        std::string text = "# MHz S RI R 50\n";
        for (int index = 0; index < 11; ++index) {
            text += std::to_string(130 + index) + c.row + "\n";
        }
        std::string problem;
        const std::optional<MeasuredSweep> sweep = ReadMeasurementText(text, "sweep.txt", problem);
        ASSERT_TRUE(sweep.has_value()) << problem;
        EXPECT_EQ(sweep->kind, c.kind);
        // 50 (1.2 + 0.1j) / (0.8 - 0.1j)
        EXPECT_LT(std::abs(sweep->impedanceOhm[0] - 50.0 * Complex(1.2, 0.1) / Complex(0.8, -0.1)),
                  1e-12);
    }
}

TEST(TouchstoneReaderTest, ANameGivesTheVersionOnePortCount) {
    EXPECT_EQ(TouchstonePortsOfName("sweep.s1p"), 1);
    EXPECT_EQ(TouchstonePortsOfName("dir.s2p/SWEEP.S2P"), 2);
    // The number may have several digits, and counts above two are still reported.
    EXPECT_EQ(TouchstonePortsOfName("big.s12p"), 12);
    EXPECT_EQ(TouchstonePortsOfName("sweep.csv"), 0);
    // These lack a digit, have a letter in its place, or have no dot before the "s".
    EXPECT_EQ(TouchstonePortsOfName("sweep.sp"), 0);
    EXPECT_EQ(TouchstonePortsOfName("sweep.sxp"), 0);
    EXPECT_EQ(TouchstonePortsOfName("s1p"), 0);
}

}  // namespace
}  // namespace loopcalc
