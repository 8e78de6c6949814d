// `loopcalc nec` against the real engine: the deck it writes loads in nec2c, every segment
// end is joined, and the sample design radiates the circular sense asked for at the zenith.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "support/text_lines.h"

namespace {

using loopcalc::e2e::Outcome;
using loopcalc::e2e::RunProgram;

namespace fs = std::filesystem;

using test_support::Fields;

// The empty check is needed because find_first_not_of also returns npos for an empty string. Only
// digits pass: "12" does, while "-3" and "1.5" do not.
bool IsWhole(const std::string& field) {
    return !field.empty() && field.find_first_not_of("0123456789") == std::string::npos;
}

// The rows of SEGMENTATION DATA: segment, centre, length, angles, radius, I-, I, I+, tag.
std::vector<std::vector<std::string>> SegmentRows(const std::string& output) {
    std::vector<std::vector<std::string>> rows;
    const std::size_t table = output.find("SEGMENTATION DATA");
    if (table == std::string::npos) {
        ADD_FAILURE() << "no SEGMENTATION DATA";
        return rows;
    }
    // Reading starts at the title, so the heading lines under it are passed over until the first
    // data row sets `started`. After that, the first line that is neither a row nor blank ends the
    // table, which keeps later tables of the output from being taken for segments.
    std::istringstream lines(output.substr(table));
    bool started = false;
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = Fields(line);
        // Twelve fields are the segment number, three centre coordinates, length, two angles,
        // radius, the three connection numbers and the tag. That puts I- at index 8 and I+ at
        // index 10, where the joined-ends test reads them.
        const bool row = fields.size() == 12 && IsWhole(fields[0]);
        if (started && !row && !fields.empty()) {
            break;
        }
        if (row) {
            started = true;
            rows.push_back(fields);
        }
    }
    return rows;
}

struct Circular {
    double rhcpDbic = 0.0;
    double lhcpDbic = 0.0;
};

// Right- and left-hand gains of one pattern row, as IEEE defines the hands with NEC's
// exp(+j omega t): E_R = (E_theta + j E_phi) / sqrt 2, E_L = (E_theta - j E_phi) / sqrt 2.
Circular CircularOf(const std::vector<std::string>& row) {
    const std::size_t n = row.size();
    // Each field component is printed as a magnitude followed by its phase in degrees, and
    // std::polar wants radians.
    const auto field = [&](std::size_t magnitude) {
        return std::polar(std::stod(row[magnitude]),
                          std::stod(row[magnitude + 1]) * std::numbers::pi / 180.0);
    };
    // Counted from the end of the row, because PatternRows lets through rows of 11 fields as well
    // as longer ones; the last four are the theta and phi pairs either way.
    const std::complex<double> eTheta = field(n - 4);
    const std::complex<double> ePhi = field(n - 2);
    const std::complex<double> j(0.0, 1.0);
    const double total = std::norm(eTheta) + std::norm(ePhi);
    const double gain = std::stod(row[4]);
    // The two hands' powers add up to `total`, so each gain is the row's total gain plus that
    // hand's share in dB. A purely theta-directed field gives each hand half, 10 log10(0.5) =
    // -3.01 dB. With E_theta = 1 and E_phi = -j the right hand gets the whole, 0 dB, and the left
    // minus infinity. A zero field would divide by zero.
    return {gain + 10.0 * std::log10(std::norm(eTheta + j * ePhi) / 2.0 / total),
            gain + 10.0 * std::log10(std::norm(eTheta - j * ePhi) / 2.0 / total)};
}

// The pattern rows with a field at the frequency nec2c prints as `printed`.
std::vector<std::vector<std::string>> PatternRows(const std::string& output,
                                                  const std::string& printed) {
    std::vector<std::vector<std::string>> rows;
    const std::size_t block = output.find("FREQUENCY : " + printed + " MHz");
    if (block == std::string::npos) {
        ADD_FAILURE() << "no frequency " << printed;
        return rows;
    }
    const std::size_t pattern = output.find("RADIATION PATTERNS", block);
    // Starting one past `block` finds the following frequency's heading, not this one. For the
    // last frequency `next` is npos, and substr then runs to the end of the output.
    const std::size_t next = output.find("FREQUENCY :", block + 1);
    std::istringstream lines(output.substr(pattern, next - pattern));
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = Fields(line);
        // The order matters: the size check guards the indexing, and the test of the first field
        // drops heading text before std::stod could throw on it. Gains of -999 or below are left
        // out, as they mark directions without a field.
        if (fields.size() >= 11 &&
            fields[0].find_first_not_of("0123456789.") == std::string::npos &&
            std::stod(fields[4]) > -999.0) {
            rows.push_back(fields);
        }
    }
    return rows;
}

class NecEndToEnd : public ::testing::Test {
  protected:
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer. Each test
    // gets a new folder of its own, and the destructor removes it with everything inside.
    NecEndToEnd() {
        std::string pattern = ::testing::TempDir() + "nec_e2e_XXXXXX";
        folder = ::mkdtemp(pattern.data());
    }
    ~NecEndToEnd() override { fs::remove_all(folder); }

    // Writes the sample design's deck with the extra options and runs nec2c on it; the
    // engine's output file.
    std::string SampleThroughNec2c(const std::vector<std::string>& options) {
        // The names are fixed, so a second call within one test replaces the files of the first.
        const fs::path deck = folder / "qfh.nec";
        const fs::path output = folder / "qfh.out";
        std::vector<std::string> words = {LOOPCALC_BINARY, "nec",  "--tube",      "10",
                                          "--allowance",   "8",    "--frequency", "137.5",
                                          "--aspect",      "1.45", "--mean",      "1.07",
                                          "--deviation",   "3.27", "--output",    deck.string()};
        words.insert(words.end(), options.begin(), options.end());
        const Outcome written = RunProgram(words);
        EXPECT_EQ(written.exitStatus, 0);
        EXPECT_EQ(written.errors, "");
        const Outcome engine = RunProgram({"nec2c", "-i" + deck.string(), "-o" + output.string()});
        EXPECT_EQ(engine.exitStatus, 0) << engine.errors;
        // The results go to the file named by -o, so anything on either stream counts as a
        // complaint from the engine.
        EXPECT_EQ(engine.output + engine.errors, "");
        std::ifstream file(output);
        // Stream buffer iterators keep spaces and line breaks, which the row readers split on. A
        // file that could not be opened yields an empty string.
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    fs::path folder;
};

TEST_F(NecEndToEnd, TheDeckLoadsWithEverySegmentEndJoined) {
    const std::string output = SampleThroughNec2c({});
    EXPECT_EQ(output.find("ERROR"), std::string::npos);
    EXPECT_NE(output.find("TOTAL RUN TIME"), std::string::npos);
    const std::vector<std::vector<std::string>> segments = SegmentRows(output);
    EXPECT_GT(segments.size(), 80U);
    // A connection number of 0 means that nothing meets that end of the segment.
    for (const std::vector<std::string>& row : segments) {
        EXPECT_NE(row[8], "0") << "segment " << row[0] << " has a free end 1";
        EXPECT_NE(row[10], "0") << "segment " << row[0] << " has a free end 2";
    }
    // The sweep: 41 frequencies from 123.75 to 151.25 MHz, the centre among them.
    std::size_t frequencies = 0;
    for (std::size_t at = output.find("FREQUENCY :"); at != std::string::npos;
         at = output.find("FREQUENCY :", at + 1)) {
        ++frequencies;
    }
    // Forty steps of 0.6875 MHz cover the 27.5 MHz between the ends, and the 21st frequency is
    // 123.75 + 20 * 0.6875 = 137.5.
    EXPECT_EQ(frequencies, 41U);
    EXPECT_NE(output.find("FREQUENCY : 1.2375E+02 MHz"), std::string::npos);
    EXPECT_NE(output.find("FREQUENCY : 1.5125E+02 MHz"), std::string::npos);
}

TEST_F(NecEndToEnd, TheSampleDesignHasItsMainLobeAtTheZenithInTheSenseAskedFor) {
    const struct {
        const char* sense;
        bool right;
    } cases[] = {{"rhcp", true}, {"lhcp", false}};
    for (const auto& item : cases) {
        // One point leaves only the centre frequency, printed as 1.3750E+02.
        const std::string output = SampleThroughNec2c({"--sense", item.sense, "--points", "1"});
        const std::vector<std::vector<std::string>> rows = PatternRows(output, "1.3750E+02");
        // Fatal, because front() on an empty vector is undefined.
        ASSERT_FALSE(rows.empty()) << item.sense;
        ASSERT_EQ(rows.front()[0], "0.00");  // theta 0 first: the zenith
        const Circular zenith = CircularOf(rows.front());
        const double wanted = item.right ? zenith.rhcpDbic : zenith.lhcpDbic;
        const double other = item.right ? zenith.lhcpDbic : zenith.rhcpDbic;
        EXPECT_GT(wanted, 0.0) << item.sense;
        // 20 dB means at least 100 times the power in the wanted hand.
        EXPECT_GE(wanted - other, 20.0) << item.sense;
        // No direction has more of the wanted hand than the zenith (within the printed digits).
        for (const std::vector<std::string>& row : rows) {
            const Circular there = CircularOf(row);
            EXPECT_LE(item.right ? there.rhcpDbic : there.lhcpDbic, wanted + 0.05)
                << item.sense << " theta " << row[0] << " phi " << row[1];
        }
    }
}

TEST_F(NecEndToEnd, RefusedValuesWriteNothingAndGiveStatus2) {
    const fs::path deck = folder / "refused.nec";
    const struct {
        const char* option;
        const char* value;
        const char* message;
    } cases[] = {
        {"--frequency", "-137.5", "loopcalc nec: frequency -137.5 MHz: must be above 0"},
        {"--tube", "3/8in", "loopcalc nec: tube \"3/8in\": the model needs"},
        {"--sense", "left", "loopcalc nec: --sense \"left\": must be rhcp or lhcp"},
    };
    for (const auto& item : cases) {
        // These values are all acceptable by themselves, so the refusal can come only from the
        // pair appended below.
        std::vector<std::string> words = {LOOPCALC_BINARY, "nec",   "--tube",      "10",
                                          "--allowance",   "8",     "--aspect",    "1.45",
                                          "--mean",        "1.07",  "--deviation", "3.27",
                                          "--frequency",   "137.5", "--output",    deck.string()};
        words.insert(words.end(), {item.option, item.value});  // the last value given counts
        const Outcome outcome = RunProgram(words);
        EXPECT_EQ(outcome.exitStatus, 2) << item.option;
        EXPECT_EQ(outcome.output, "") << item.option;
        // rfind from position 0 compares only the start of the text, so the message may go on
        // after the given words.
        EXPECT_EQ(outcome.errors.rfind(item.message, 0), 0U) << outcome.errors;
        // The first line break is also the last character: exactly one line of message. Empty text
        // would satisfy this too, but the check before it rules that out.
        EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1) << outcome.errors;
        // The cases share one path, so a deck left by an earlier case would fail the later ones as
        // well.
        EXPECT_FALSE(fs::exists(deck)) << item.option;
    }
}

// A full disk: the deck did not arrive, and the command says so.
TEST(NecStandardOutputE2eTest, AFullStandardOutputGivesStatus1) {
    // The shell only sets up the redirection: LOOPCALC_BINARY arrives as $0, the other words as
    // $@, and exec makes the exit status the program's own. Without --output the deck goes to
    // standard output, where /dev/full refuses every write with "No space left on device".
    const Outcome outcome =
        RunProgram({"sh", "-c", "exec \"$0\" \"$@\" > /dev/full", LOOPCALC_BINARY, "nec", "--tube",
                    "10", "--allowance", "8", "--frequency", "137.5", "--aspect", "1.45", "--mean",
                    "1.07", "--deviation", "3.27"});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.errors,
              "loopcalc nec: cannot write standard output: No space left on device\n");
}

}  // namespace
