// The reader as the fit command meets it: files from analyser software, every refusal with the
// line it names, the bounds, and the warning of a reflection no passive load gives.
#include "measurement/measurement_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "measurement/feed_line.h"

namespace loopcalc {
namespace {

namespace fs = std::filesystem;

// Taken from the path the compiler was given for this source, so the fixtures and the fuzz corpus
// are found in the source tree. If that path is relative, the test must run from the folder it is
// relative to.
const fs::path kHere = fs::path(__FILE__).parent_path();

// n rows of "# MHz S RI" data from `firstMHz` up in steps of 1 MHz.
std::string Rows(int count, int firstMHz = 130) {
    // Under kOption these values are a reflection of 0.1 + 0.2j, magnitude about 0.224, far below
    // 1.05, so rows from here bring no warning of their own.
    std::string rows;
    for (int index = 0; index < count; ++index) {
        rows += std::to_string(firstMHz + index) + " 0.1 0.2\n";
    }
    return rows;
}

const std::string kOption = "# MHz S RI R 50\n";
const std::string kVersion2 =
    "[Version] 2.0\n# MHz S RI R 50\n[Number of Ports] 1\n[Number of Frequencies] 11\n"
    "[Network Data]\n";  // lines 1 to 5

// n rows of frequency from 130 MHz up, each with the values (SWR 1.5 unless told).
std::string TableRows(int count, const std::string& values = ",1.5") {
    // The values carry their own leading comma, so ",50,0" makes a row of three columns.
    // TableRows(4) ends at 133 MHz, which is why an appended 135 still increases and an appended
    // 133 does not.
    std::string rows;
    for (int index = 0; index < count; ++index) {
        rows += std::to_string(130 + index) + values + "\n";
    }
    return rows;
}

// The text is an owning string because most cases join it at run time from the helpers above. The
// problem is the whole expected message and is compared for equality, so a change of wording in
// any reader shows here.
struct Refusal {
    const char* name;
    std::string text;
    const char* problem;
};

TEST(MeasurementReaderTest, EachRefusalNamesTheFileAndTheLineAtFault) {
    const Refusal refusals[] = {
        {"m.s1p", "! c\n# MHz S RI R 50 XYZ\n" + Rows(11),
         "m.s1p:2: unknown option-line word 'XYZ'"},
        {"m.s1p", "# MHz H RI R 50\n" + Rows(11),
         "m.s1p:1: parameter 'H' is not read: only S, Y and Z"},
        {"m.s1p", "# MHz S RI R\n" + Rows(11),
         "m.s1p:1: R in the option line needs a resistance above 0 ohm"},
        {"m.s1p", "# MHz S RI R -50\n" + Rows(11),
         "m.s1p:1: R in the option line needs a resistance above 0 ohm"},
        {"m.s1p", "# MHz GHz S RI\n" + Rows(11),
         "m.s1p:1: the option line gives 'GHz' where it gave that part already"},
        {"m.s1p", kOption + kOption + Rows(11), "m.s1p:2: a second option line"},
        {"m.s1p", Rows(2) + kOption + Rows(11, 140), "m.s1p:3: the option line comes after data"},
        {"m.s1p", kOption + Rows(3) + "133 0.1 abc\n" + Rows(8, 134),
         "m.s1p:5: 'abc' is not a number"},
        {"m.s1p", kOption + Rows(2) + "132 0.1\n" + Rows(9, 133),
         "m.s1p:4: too few columns: 2 where 3 are expected"},
        {"m.s1p", kOption + Rows(2) + "132 0.1 0.2 0.3\n" + Rows(9, 133),
         "m.s1p:4: too many columns: 4 where 3 are expected"},
        {"m.s2p", kOption + "130 0.1 0.2 0 0 0 0 0\n",
         "m.s2p:2: too few columns: 8 where 9 are expected"},
        {"m.s1p", kOption + Rows(5) + Rows(6, 134),
         "m.s1p:7: frequencies must increase: 134 MHz follows 134 MHz"},
        {"m.s1p", kOption + Rows(5) + Rows(6, 120),
         "m.s1p:7: frequencies must increase: 120 MHz follows 134 MHz"},
        {"m.s1p", kOption + Rows(11, -3), "m.s1p:2: a frequency below 0"},
        {"m.s1p", "! ten\n" + kOption + Rows(10), "m.s1p: 10 points: at least 11 are needed"},
        {"m.s1p", "! nothing but comments\r\n\r\n", "m.s1p: no data"},
        {"m.s3p", kOption + "130 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
         "m.s3p:2: a 3-port file: only one- and two-port files are read"},
        {"m.s2p", "# MHz Z RI R 50\n130 1 0 0 0 0 0 1 0\n",
         "m.s2p:2: a two-port's Z or Y data do not give its S11: save S parameters"},
        {"m.s1p", "# MHz S MA R 50\n" + Rows(3) + "133 -0.5 10\n" + Rows(8, 134),
         "m.s1p:5: a negative magnitude"},
        {"m.s1p", kOption + Rows(3) + "133 1 0\n" + Rows(8, 134),
         "m.s1p:5: a value that stands for no finite impedance"},
        {"m.s1p", "# MHz Y RI R 50\n" + Rows(3) + "133 0 0\n" + Rows(8, 134),
         "m.s1p:5: a value that stands for no finite impedance"},
        {"m.s1p", kOption + "130 nan 0.2\n" + Rows(11, 131), "m.s1p:2: 'nan' is not a number"},
        {"m.s1p", kOption + "130 1e999 0.2\n" + Rows(11, 131), "m.s1p:2: '1e999' is not a number"},
        {"m.s1p", "[Number of Ports] 1\n" + kOption + Rows(11),
         "m.s1p:1: keyword [Number of Ports] without [Version] 2.0 first"},
        {"m.s1p", kOption + "[Version] 2.0\n" + Rows(11),
         "m.s1p:2: [Version] must come before anything but comments"},
        {"m.s1p", "[Version] 3.0\n",
         "m.s1p:1: Touchstone version '3.0' is not read: only 1.x and 2.0"},
        {"m.s1p", "[Version] 2.0\n[Number of Ports] 4\n",
         "m.s1p:2: 4 ports: only one- and two-port files are read"},
        {"m.s1p", "[Version] 2.0\n[Number of Ports] 1\n[Number of Ports] 1\n",
         "m.s1p:3: a second [Number of Ports]"},
        {"m.s1p", "[Version] 2.0\n[Number of Ports] 1\n[Two-Port Data Order] 12_21\n",
         "m.s1p:3: [Two-Port Data Order] belongs after [Number of Ports] 2"},
        {"m.s1p", "[Version] 2.0\n[Number of Ports] 1\n[Matrix Format] Lower\n",
         "m.s1p:3: only [Matrix Format] Full is read"},
        {"m.s1p", "[Version] 2.0\n[Number of Ports] 1\n[Mixed-Mode Order] D2,1\n",
         "m.s1p:3: unknown keyword [Mixed-Mode Order]"},
        {"m.s1p", "[Version] 2.0\n[Number of Ports] 2\n[Reference] 50 50 50\n",
         "m.s1p:3: more [Reference] values than ports"},
        {"m.s1p", "[Version] 2.0\n[Number of Ports] 1\n[Network Data]\n",
         "m.s1p:3: [Network Data] before [Number of Ports] and [Number of Frequencies]"},
        {"m.s1p", "[Version] 2.0\n[Number of Ports] 1\n[Number of Frequencies] 11\n" + Rows(11),
         "m.s1p:4: data before [Network Data]"},
        {"m.s1p", "[Version] 2.0\n[Number of Ports] 1\n[Number of Frequencies] 1.5\n",
         "m.s1p:3: [Number of Frequencies] needs a whole number above 0"},
        {"m.s1p", "[Version] 2.0\n[Number of Ports] 1\n[Number of Frequencies] 1e300\n",
         "m.s1p:3: more than 100000 points"},
        {"m.s1p", kVersion2 + Rows(11) + "[End] 0\n", "m.s1p:17: [End] takes nothing after it"},
        {"m.s1p",
         "[Version] 2.0\n# MHz S RI R 50\n[Number of Ports] 1\n[Number of Frequencies] 12\n"
         "[Network Data]\n" +
             Rows(11) + "[End]\n",
         "m.s1p:4: [Number of Frequencies] says 12, the network data hold 11"},
        {"m.s1p", kVersion2 + Rows(11) + "141 0.1\n[End]\n",
         "m.s1p:17: the data end within a frequency's values: 2 of 3"},
        {"m.s1p", kVersion2 + Rows(11) + "141 0.1\n",
         "m.s1p:17: the data end within a frequency's values: 2 of 3"},
        {"m.s1p", kVersion2 + Rows(11), "m.s1p: no [End] after the network data"},
        {"m.s1p", "[Version] 2.0\n[Number of Ports] 1\n", "m.s1p: no [Network Data]"},
        {"m.s1p", kVersion2 + Rows(11) + "[End]\n141 0.1 0.2\n", "m.s1p:18: text after [End]"},
        {"m.s1p", kVersion2 + Rows(4) + "[Reference] 50\n",
         "m.s1p:10: keyword [Reference] within the network data"},
        {"a.csv", "130,1.5\n" + TableRows(11),
         "a.csv:1: the table's first line must name its columns: frequency (MHz), then SWR, or "
         "R and X"},
        {"a.csv", "Impedance,SWR\n" + TableRows(11),
         "a.csv:1: the header names no frequency column"},
        {"a.csv", "Freq,Phase\n" + TableRows(11),
         "a.csv:1: the header names neither SWR nor R and X"},
        {"a.csv", "Freq,R\n" + TableRows(11), "a.csv:1: the header names neither SWR nor R and X"},
        {"a.csv", "Freq,SWR,VSWR\n" + TableRows(11),
         "a.csv:1: the header names two columns 'SWR' and 'VSWR' for one quantity"},
        {"a.csv", "Freq,SWR\n" + TableRows(4) + "135,x\n", "a.csv:6: 'x' is not a number"},
        {"a.csv", "Freq,SWR\n! a comment\n" + TableRows(4) + "135\n",
         "a.csv:7: too few columns: 1 where 2 are expected"},
        {"a.csv", "Freq,SWR\n" + TableRows(4) + "135,0.9\n", "a.csv:6: SWR 0.9 is below 1"},
        {"a.csv", "Freq,SWR\n" + TableRows(4) + "133,1.5\n",
         "a.csv:6: frequencies must increase: 133 MHz follows 133 MHz"},
        {"a.csv", "Freq,SWR\n" + TableRows(10), "a.csv: 10 points: at least 11 are needed"},
    };
    for (const Refusal& refusal : refusals) {
        // Many cases share the name "m.s1p", so the text is what tells a failing case from the
        // others.
        SCOPED_TRACE(refusal.text);
        // Declared inside the loop so that a message left by the case before cannot stand in for
        // one that was not written.
        std::string problem;
        EXPECT_FALSE(ReadMeasurementText(refusal.text, refusal.name, problem).has_value());
        EXPECT_EQ(problem, refusal.problem);
    }
}

TEST(MeasurementReaderTest, MoreThanTheMostPointsIsRefusedAtTheFirstPointTooMany) {
    const std::string accepted = kOption + Rows(100'000, 1);
    std::string problem;
    // The bound is inclusive: exactly 100000 points are read.
    ASSERT_TRUE(ReadMeasurementText(accepted, "many.s1p", problem).has_value()) << problem;
    EXPECT_FALSE(ReadMeasurementText(accepted + "100001 0.1 0.2\n", "many.s1p", problem));
    EXPECT_EQ(problem, "many.s1p:100002: more than 100000 points");
}

TEST(MeasurementReaderTest, AReflectionAbove1Point05IsAWarningThatNamesTheWorstPoint) {
    // Z/R = -0.1 gives (-1.1) / 0.9 = -1.222; Z/R = -0.02, |-1.02 / 0.98| = 1.041 is below.
    std::string text = "# MHz Z RI R 50\n";
    for (int index = 0; index < 11; ++index) {
        const char* value = index == 4   ? "-0.1 0"
                            : index == 6 ? "-0.05 0"
                            : index == 8 ? "-0.02 0"
                                         : "1 0";
        text += std::to_string(130 + index) + " " + value + "\n";
    }
    std::string problem;
    const std::optional<MeasuredSweep> sweep = ReadMeasurementText(text, "w.s1p", problem);
    // A reflection above the bound is only a warning: the sweep is still returned. ASSERT stops
    // the test here, because the lines below dereference it.
    ASSERT_TRUE(sweep.has_value()) << problem;
    ASSERT_EQ(sweep->warnings.size(), 1u);
    EXPECT_EQ(sweep->warnings[0],
              "w.s1p:6: reflection magnitude 1.222 at 134 MHz, 2 points above 1.05: a "
              "calibration fault?");
    // Z data in this version of the format are relative to the reference resistance, so -0.1
    // becomes -0.1 * 50 = -5 ohm.
    EXPECT_EQ(sweep->impedanceOhm[4], std::complex<double>(-5.0, 0.0));

    // One point near the bound and ten from Rows make 11, the fewest accepted. Read as Z, the
    // rows' 0.1 + 0.2j gives a reflection of about 0.825, so they stay below the bound too.
    std::string plausible = "# MHz Z RI R 50\n" + std::string("130 -0.02 0\n") + Rows(10, 131);
    const std::optional<MeasuredSweep> quiet = ReadMeasurementText(plausible, "q.s1p", problem);
    ASSERT_TRUE(quiet.has_value()) << problem;
    EXPECT_TRUE(quiet->warnings.empty());
}

// What differs between the fixture files; the aerial they describe is the same and is checked by
// one loop.
struct Fixture {
    const char* file;
    MeasurementKind kind;
    const char* kindText;
};

// The fixtures hold one aerial: R 40 ohm in series with 100 nH resonated at 137.5 MHz, swept
// over 127.5-147.5 MHz in 21 points, as each program writes it (CRLF, comments, its layout).
TEST(MeasurementReaderTest, TheFilesOfAnalyserSoftwareReadToTheSameAerial) {
    const Fixture fixtures[] = {
        {"nanovna-saver.s1p", MeasurementKind::kTouchstone1, "Touchstone 1.1 one-port"},
        {"nanovna-app.s2p", MeasurementKind::kTwoPortS11, "Touchstone two-port, its S11 alone"},
        {"version-2.s1p", MeasurementKind::kTouchstone2, "Touchstone 2.0 one-port"},
        {"analyser-rx.csv", MeasurementKind::kImpedanceTable, "table of R and X"},
        {"analyser-swr.csv", MeasurementKind::kSwrTable, "table of SWR, no phase"},
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.file);
        // The full path is passed as the name. The sweep keeps it whole, unlike a problem line,
        // which cuts a long name.
        const std::string path = (kHere / "testdata" / fixture.file).string();
        std::string problem;
        const std::optional<MeasuredSweep> sweep = ReadMeasurementFile(path, problem);
        ASSERT_TRUE(sweep.has_value()) << problem;
        EXPECT_EQ(sweep->file, path);
        EXPECT_EQ(sweep->kind, fixture.kind);
        EXPECT_EQ(MeasurementKindText(sweep->kind), fixture.kindText);
        EXPECT_TRUE(sweep->warnings.empty());
        // 21 points over 20 MHz are 1 MHz apart, so index 10 is 127.5 + 10 = 137.5 MHz, the
        // resonance. The checks at that index below depend on this.
        ASSERT_EQ(sweep->frequencyMHz.size(), 21u);
        EXPECT_NEAR(sweep->frequencyMHz.front(), 127.5, 1e-9);
        EXPECT_NEAR(sweep->frequencyMHz[10], 137.5, 1e-9);
        EXPECT_NEAR(sweep->frequencyMHz.back(), 147.5, 1e-9);
        if (fixture.kind == MeasurementKind::kSwrTable) {
            // 40 ohm on a 50 ohm line at resonance: SWR 1.25.
            EXPECT_EQ(*std::min_element(sweep->swr.begin(), sweep->swr.end()), 1.25);
            // The minimum alone could lie at a wrong frequency, so its place is checked as well.
            // Equality is exact because 1.25 has an exact binary form. A table of SWR has no phase
            // and so no impedance to compare, hence the continue.
            EXPECT_EQ(sweep->swr[10], 1.25);
            continue;
        }
        ASSERT_EQ(sweep->impedanceOhm.size(), 21u);
        for (std::size_t index = 0; index < 21; ++index) {
            // At every frequency the resistance is the same 40 ohm; only the reactance varies in a
            // series circuit like this one.
            EXPECT_NEAR(sweep->impedanceOhm[index].real(), 40.0, 1e-5) << index;
            const double omega = 2.0 * std::numbers::pi * sweep->frequencyMHz[index] * 1e6;
            const double omega0 = 2.0 * std::numbers::pi * 137.5e6;
            // The series capacitor that resonates L at omega0 is 1 / (omega0² L), so omega L - 1 /
            // (omega C) becomes L (omega - omega0² / omega). It is 0 at 137.5 MHz, about -13.06
            // ohm at 127.5 MHz and about +12.14 ohm at 147.5 MHz, so a lost or swapped sign would
            // show.
            const double reactance = 100e-9 * (omega - omega0 * omega0 / omega);
            EXPECT_NEAR(sweep->impedanceOhm[index].imag(), reactance, 6e-3) << index;
        }
    }
}

// The text tells the format, whatever the name says: a table named .s1p, a header that begins
// with "#" as some analysers write it, an option line in a .csv; a UTF-8 byte-order mark
// before any of them is skipped.
TEST(MeasurementReaderTest, TheFormatIsToldByTheTextAndAByteOrderMarkIsSkipped) {
    // Kept as a string of its own and joined at run time. Written into one literal with "Freq",
    // the F would be read as a further digit of the last hex escape.
    const std::string mark = "\xEF\xBB\xBF";
    // IsTouchstone decides these by the first line. A line naming columns goes to the table reader
    // even under a .s1p name, with or without a "#" before it; an option line or a keyword goes to
    // the Touchstone reader even under .csv or .txt.
    const struct {
        const char* name;
        std::string text;
        MeasurementKind kind;
    } cases[] = {
        {"sweep.s1p", "Freq(MHz),SWR\n" + TableRows(11), MeasurementKind::kSwrTable},
        {"a.csv", "# Frequency (MHz),SWR\n" + TableRows(11), MeasurementKind::kSwrTable},
        {"sweep.s2p", "#MHz,R,X\n" + TableRows(11, ",50,0"), MeasurementKind::kImpedanceTable},
        {"a.csv", kOption + Rows(11), MeasurementKind::kTouchstone1},
        {"sweep.txt", kVersion2 + Rows(11) + "[End]\n", MeasurementKind::kTouchstone2},
        {"sweep.s1p", mark + kOption + Rows(11), MeasurementKind::kTouchstone1},
        {"a.csv", mark + "Freq,SWR\n" + TableRows(11), MeasurementKind::kSwrTable},
        {"a.csv", mark + "# Freq,SWR\n" + TableRows(11), MeasurementKind::kSwrTable},
    };
    for (const auto& item : cases) {
        // The first 40 bytes show the header or option line, which is what tells these cases
        // apart.
        SCOPED_TRACE(item.text.substr(0, 40));
        std::string problem;
        const std::optional<MeasuredSweep> sweep =
            ReadMeasurementText(item.text, item.name, problem);
        ASSERT_TRUE(sweep.has_value()) << problem;
        EXPECT_EQ(sweep->kind, item.kind);
        // Eleven rows in and eleven points out: neither the header nor the mark cost a row or
        // added one.
        EXPECT_EQ(sweep->frequencyMHz.size(), 11U);
    }
    // Lines are still counted from the first; a "#" line that is neither an option line nor a
    // header is the Touchstone refusal it was.
    const Refusal refusals[] = {
        {"a.csv", mark + "Freq,SWR\n" + TableRows(4) + "135,x\n", "a.csv:6: 'x' is not a number"},
        {"a.txt", "# MHz S RI R 50 XYZ\n" + Rows(11), "a.txt:1: unknown option-line word 'XYZ'"},
        {"a.txt", Rows(11),
         "a.txt:1: the table's first line must name its columns: frequency (MHz), then SWR, or "
         "R and X"},
    };
    for (const Refusal& refusal : refusals) {
        std::string problem;
        EXPECT_FALSE(ReadMeasurementText(refusal.text, refusal.name, problem).has_value());
        EXPECT_EQ(problem, refusal.problem);
    }
}

// A problem shows the file's name and words as every message echoes a value: at most 60
// bytes of each, control characters written out.
TEST(MeasurementReaderTest, AProblemCutsAndWritesOutTheNameAndTheWordsItEchoes) {
    // The name is an owning string here because one case builds it 120000 bytes long. The two
    // cases with empty text are refused as "no data", which leaves the name as the only thing
    // echoed. A cut is marked by "..." after the 60 bytes kept.
    const struct {
        std::string name;
        std::string text;
        std::string problem;
    } cases[] = {
        {"a.csv", "Freq,SWR\n130," + std::string(100'000, 'y') + "\n",
         "a.csv:2: '" + std::string(60, 'y') + "...' is not a number"},
        {std::string(120'000, 'n'), "", std::string(60, 'n') + "...: no data"},
        {"a\n\x1b[2J.csv", "", "a\\n\\e[2J.csv: no data"},
        {"a.csv", "Freq,SWR\n130,\x1b]0;x\x07\n", "a.csv:2: '\\e]0;x\\x07' is not a number"},
    };
    for (const auto& item : cases) {
        std::string problem;
        EXPECT_FALSE(ReadMeasurementText(item.text, item.name, problem).has_value());
        EXPECT_EQ(problem, item.problem);
    }
}

// Gives each test an empty folder of its own for real files, removed again afterwards.
class MeasurementFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder_ = fs::temp_directory_path() / ("loopcalc-measurement-" + std::to_string(getpid()));
        // A process that ended before TearDown may have left a folder under the same id.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Returns the path of the new file. The stream is a temporary, so it is flushed and closed at
    // the end of its statement and the file is complete before a reader opens it. Binary mode
    // keeps the byte count exact. A second call with the same name replaces the file.
    std::string Written(const std::string& name, const std::string& bytes) const {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path folder_;
};

TEST_F(MeasurementFileTest, AFileOfTheMostBytesIsReadAndOneByteMoreIsRefused) {
    const std::string data = kOption + Rows(11);
    // The 2 stands for the "!" and the newline around the padding. The data are 16 + 11 * 12 = 148
    // bytes, so the padding is 9,999,850 and the whole is exactly 10,000,000. As a comment line
    // the padding is dropped before any format is looked at.
    const std::string padding(kMaxMeasurementBytes - data.size() - 2, ' ');
    const std::string largest = "!" + padding + "\n" + data;
    ASSERT_EQ(largest.size(), kMaxMeasurementBytes);
    std::string problem;
    EXPECT_TRUE(ReadMeasurementFile(Written("largest.s1p", largest), problem).has_value())
        << problem;
    // One more newline changes nothing in the data, so size alone can be the reason for the
    // refusal.
    const std::string path = Written("larger.s1p", largest + "\n");
    EXPECT_FALSE(ReadMeasurementFile(path, problem).has_value());
    EXPECT_EQ(problem, path + ": larger than 10 MB: not an analyser's sweep");
    // Text handed over directly does not pass through the file reader's loop, so its own check of
    // the size is tried separately.
    EXPECT_FALSE(ReadMeasurementText(largest + "\n", "t.s1p", problem).has_value());
    EXPECT_EQ(problem, "t.s1p: larger than 10 MB: not an analyser's sweep");
}

TEST_F(MeasurementFileTest, AMissingFileOrAFolderCannotBeRead) {
    std::string problem;
    // The expected problems contain the path uncut, so the folder and file names are kept short: a
    // problem echoes at most 60 bytes of a name.
    const std::string missing = (folder_ / "missing.s1p").string();
    EXPECT_FALSE(ReadMeasurementFile(missing, problem).has_value());
    EXPECT_EQ(problem, missing + ": cannot be read: No such file or directory");
    // On Linux a folder can be opened for reading and fails only at the first read. This case
    // therefore reaches the ferror check after the loop, while the missing file above stops at the
    // null handle.
    EXPECT_FALSE(ReadMeasurementFile(folder_.string(), problem).has_value());
    EXPECT_EQ(problem, folder_.string() + ": cannot be read: Is a directory");
}

// "-" is standard input, named so in the sweep and in problems.
TEST_F(MeasurementFileTest, TheNameMinusReadsStandardInput) {
    // A duplicate of the real standard input, put back after each read so that later tests in this
    // process find it unchanged.
    const int savedInput = ::dup(STDIN_FILENO);
    ASSERT_GE(savedInput, 0);
    // Puts a file holding the bytes in place of descriptor 0, reads through "-", then restores the
    // descriptor. The C stream stdin stays the same object throughout, so its state has to be
    // looked after as well.
    const auto readFromStandardInput = [&](const std::string& bytes, std::string& problem) {
        const int file = ::open(Written("input", bytes).c_str(), O_RDONLY);
        ::dup2(file, STDIN_FILENO);
        ::close(file);
        // An end-of-file mark from an earlier read stays on the stream and can make fread return
        // nothing, although the descriptor now leads to a new file.
        std::clearerr(stdin);
        std::optional<MeasuredSweep> sweep = ReadMeasurementFile("-", problem);
        ::dup2(savedInput, STDIN_FILENO);
        // The read just made ran to the end of the file, so the mark is cleared again for whoever
        // reads stdin next.
        std::clearerr(stdin);
        return sweep;
    };
    std::string problem;
    const std::optional<MeasuredSweep> sweep = readFromStandardInput(kOption + Rows(11), problem);
    ASSERT_TRUE(sweep.has_value()) << problem;
    EXPECT_EQ(sweep->file, "standard input");
    EXPECT_EQ(sweep->frequencyMHz.size(), 11U);
    // A second read works only because ReadMeasurementFile leaves stdin open; its deleter does
    // nothing for that stream.
    EXPECT_FALSE(readFromStandardInput(kOption + Rows(10), problem).has_value());
    EXPECT_EQ(problem, "standard input: 10 points: at least 11 are needed");
    ::close(savedInput);
}

// The fuzzer's seeds: each must read or be refused with a problem line, never anything else.
TEST(MeasurementReaderTest, TheFuzzSeedsReadOrAreRefusedWithAProblemLine) {
    // Two folders up from src/measurement is the root of the source tree.
    const fs::path corpus = kHere.parent_path().parent_path() / "tests" / "fuzz" / "measurement";
    // Without this, directory_iterator would throw on a missing folder instead of failing with a
    // clear line.
    ASSERT_TRUE(fs::is_directory(corpus));
    int seeds = 0;
    int read = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
        std::ifstream stream(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as the
        // declaration of a function.
        const std::string bytes((std::istreambuf_iterator<char>(stream)),
                                std::istreambuf_iterator<char>());
        ++seeds;
        std::string problem;
        const std::optional<MeasuredSweep> sweep =
            ReadMeasurementText(bytes, entry.path().filename().string(), problem);
        SCOPED_TRACE(entry.path().filename().string());
        if (sweep) {
            ++read;
            // A seed that reads must keep the rules of CheckedSweep. is_sorted lets equal
            // neighbours pass, so it is a weaker test than the strict increase the reader demands.
            EXPECT_GE(sweep->frequencyMHz.size(), kMinMeasurementPoints);
            EXPECT_TRUE(std::is_sorted(sweep->frequencyMHz.begin(), sweep->frequencyMHz.end()));
        } else {
            EXPECT_EQ(problem.find('\n'), std::string::npos);
            // rfind from position 0 asks whether the problem starts with the name. The colon
            // follows it both with and without a line number. A seed's file name must be short and
            // plain, or the problem would show it cut or escaped.
            EXPECT_EQ(problem.rfind(entry.path().filename().string() + ":", 0), 0u) << problem;
        }
    }
    // An empty corpus would pass the loop without testing anything, and one in which every seed is
    // refused would never try the accepting branch.
    EXPECT_GT(seeds, 0);
    EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace loopcalc
