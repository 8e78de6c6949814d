/*
 * Checks the text report, the JSON and the check command line against a result put together by
 * hand, so no search or engine runs. Result builds a right-hand, 50 ohm outcome that met its
 * limit, with Row supplying its trade-off; each test alters only the fields it is about and looks
 * for pieces of the output. The JSON is also put through a strict parser with awkward numbers. The
 * command line is compared whole, over combinations of hand and line impedance.
 */
#include "optimise/optimise_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "simulation/check_fixtures.h"
#include "simulation/figure_text.h"
#include "support/strict_json.h"
#include "support/text_lines.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The fixed figures differ from one another, so a column or key fed from the wrong field shows up:
// 12.5 against 13.25 for the two front-to-back ratios, 0.77 against -12 for the two hands at 20
// degrees.
LimitChoice Row(double maxSwr, bool met, float mean, float deviation, double swr, double ar) {
    LimitChoice row;
    row.maxSwr = maxSwr;
    row.met = met;
    row.design = {mean, deviation, 1.45F};
    row.figures.modelled = true;
    row.figures.swr = swr;
    row.figures.axialRatioDb = ar;
    row.figures.frontToBackDb = 12.5;
    row.figures.frontToBackCircularDb = 13.25;
    row.figures.elevation20RhcpDbic = 0.77;
    row.figures.elevation20LhcpDbic = -12.0;
    return row;
}

// The target's sense, line impedance and build are left at their defaults, which the tests below
// expect to be right hand and 50 ohm.
OptimiseResult Result() {
    OptimiseResult result;
    const CheckSubject subject = HandMadeSubject();
    result.target.values = subject.parameters;
    result.target.sweep = subject.sweep;
    result.maxSwr = 1.5;
    result.met = true;
    result.design = subject.parameters;
    // The subject's own mean and deviation are 1.07 and 3.27. Giving the design other values
    // proves that the report prints the design found and not the values in the target.
    result.design.meanPerimeterRatio = 1.0875F;
    result.design.deviationPercent = 3.21F;
    result.check = HandMadeCheck(PlausibleFields);
    // The first row is not met and its zeros are fillers that must not reach the output. The last
    // has an SWR of 1.54 under a limit of 2.0, so the limit and the SWR reached cannot be
    // confused.
    result.tradeOff = {Row(1.1, false, 0, 0, 0, 0), Row(1.2, true, 1.0595F, 3.93F, 1.1998, 0.828),
                       Row(1.3, true, 1.0696F, 3.47F, 1.2998, 0.601),
                       Row(1.5, true, 1.0875F, 3.21F, 1.4999, 0.118),
                       Row(2.0, true, 1.0922F, 3.28F, 1.54, 0.017)};
    result.engineRuns = 1108;
    result.seconds = 6.66;
    return result;
}

using test_support::Lines;

TEST(OptimiseReportTest, TheTextGivesTheDesignToTypeItsCommandsFiguresAndTradeOff) {
    const OptimiseResult result = Result();
    const std::string text = OptimiseReportText(result);
    EXPECT_THAT(text, HasSubstr("Design to type: tube 10, allowance 8, frequency 137.5,\n"
                                "  aspect 1.45, mean 1.0875, deviation 3.21\n"));
    // The backslash and the deeper indent are part of what is expected: the long command is split
    // over two lines for a shell.
    EXPECT_THAT(text, HasSubstr("  loopcalc sheet --tube 10 --allowance 8 --frequency 137.5 "
                                "--aspect 1.45 \\\n     --mean 1.0875 --deviation 3.21\n"));
    EXPECT_THAT(text, HasSubstr("  loopcalc check --tube 10 --allowance 8 --frequency 137.5 "
                                "--aspect 1.45 \\\n     --mean 1.0875 --deviation 3.21\n"));
    // Expected figures are formatted from the fixture's own check, so this tests label, column and
    // rounding without fixing the fixture's numbers here.
    EXPECT_THAT(text, HasSubstr("  SWR                         " + Fixed(result.check.swr, 2)));
    EXPECT_THAT(text, HasSubstr("  20 deg elevation, lowest    "));
    // Both front-to-back figures, labelled as the check labels them.
    EXPECT_THAT(text,
                HasSubstr("  Front-to-back, total        " + Fixed(result.check.frontToBackDb, 2) +
                          " dB (zenith against nadir)\n  Front-to-back, RHCP         " +
                          Fixed(result.check.frontToBackCircularDb, 2) + " dB\n"));
    // One row per limit: the one not met says so, the others give their design.
    EXPECT_THAT(text, HasSubstr("        1.1   no design in the box meets it\n"));
    // The line break straight after "20 deg" shows that no aspect column is added while the aspect
    // ratio is fixed.
    EXPECT_THAT(text, HasSubstr("  SWR limit    mean  deviation    SWR  AR dB  F/B total  F/B RHCP"
                                "  20 deg\n"));
    // Rounding shows here: SWR 1.1998 is printed as 1.20 and axial ratio 0.828 as 0.83.
    EXPECT_THAT(text, HasSubstr("        1.2  1.0595       3.93   1.20   0.83      12.50     13.25"
                                "    0.77\n"));
    EXPECT_THAT(text, HasSubstr("        2.0  1.0922       3.28   1.54   0.02      12.50"));
    EXPECT_THAT(text, HasSubstr("Engine runs: 1108 of nec2c, in 6.7 s\n"));
    // size() counts bytes, which equals columns as long as the report is plain ASCII.
    for (const std::string& line : Lines(text)) {
        EXPECT_LE(line.size(), 80U) << line;
    }
}

TEST(OptimiseReportTest, ALimitNotMetSaysSoAndShowsTheLowestSwrDesign) {
    OptimiseResult result = Result();
    // Clearing met and lowering the limit is enough, since the report takes met as given and does
    // not compare the SWR with the limit itself.
    result.met = false;
    result.maxSwr = 1.05;
    const std::string text = OptimiseReportText(result);
    EXPECT_THAT(text, HasSubstr("No design in the box meets SWR 1.05 at 137.500 MHz with the main "
                                "lobe at the zenith.\nThe design with the lowest SWR found: tube "
                                "10,"));
    // The two openings exclude each other: a design that misses the limit must not be offered
    // under the usual words.
    EXPECT_THAT(text, Not(HasSubstr("Design to type")));
    EXPECT_THAT(OptimiseJson(result), HasSubstr("\"met\": false"));
}

TEST(OptimiseReportTest, TheJsonHasEveryKeyAndTheTextsToType) {
    OptimiseResult result = Result();
    // With a range set, aspect_ratio in the target has to become a pair. The ends 1 and 2.2 also
    // show that a whole number is written without decimals.
    result.aspectRange = std::pair{1.0F, 2.2F};
    const std::string json = OptimiseJson(result);
    // Each entry is looked for on its own as a substring, so the order of the list does not
    // matter. Entries spanning several lines also fix the indentation and which keys follow one
    // another, such as null after a limit not met.
    for (const char* key :
         {"\"target\": {",
          "\"frequency_mhz\": 137.5",
          "\"aspect_ratio\": [1, 2.2]",
          "\"max_swr\": 1.5000",
          "\"sense\": \"rhcp\"",
          "\"met\": true",
          "\"design\": {",
          "\"tube\": \"10\"",
          "\"allowance_mm\": 8,",
          "\"frequency_mhz\": 137.5,",
          "\"mean_ratio\": 1.0875,",
          "\"deviation_percent\": 3.21,",
          "\"sheet_text\": {",
          "\"line_ohm\": 50.000",
          "\"elevation5_rhcp_dbic\"",
          "\"elevation60_lhcp_min_dbic\"",
          "\"at_design_frequency\": {",
          "\"impedance_ohm\": [",
          "\"zenith_rhcp_dbic\"",
          "\"zenith_lhcp_dbic\"",
          "\"zenith_axial_ratio_db\"",
          "\"front_to_back_db\"",
          "\"elevation10_rhcp_dbic\"",
          "\"elevation20_rhcp_dbic\"",
          "\"elevation30_rhcp_dbic\"",
          "\"elevation20_rhcp_min_dbic\"",
          "\"elevation20_lhcp_min_dbic\"",
          "\"front_to_back_rhcp_db\": ",
          "\"swr_below_2_mhz\"",
          "\"tradeoff\": [",
          "\"max_swr\": 1.1000,\n      \"met\": false,\n      \"mean_ratio\": null",
          "\"max_swr\": 1.2000,\n      \"met\": true,\n      \"mean_ratio\": 1.0595,\n      "
          "\"deviation_percent\": 3.93",
          "\"sheet_command\": \"loopcalc sheet --tube 10 --allowance 8 --frequency 137.5 --aspect "
          "1.45 --mean 1.0875 --deviation 3.21\"",
          "\"check_command\": \"loopcalc check --tube 10",
          "\"engine_runs\": 1108",
          "\"format_version\": 2,",
          "\"seconds\": 6.66"}) {
        EXPECT_THAT(json, HasSubstr(key));
    }
    // The text report says "lowest" for the smallest gain at an elevation; the JSON's keys say
    // "min", and the text's word must not slip in.
    EXPECT_THAT(json, Not(HasSubstr("lowest")));
}

// With --sense lhcp the figures of the left hand carry its name, the trade-off's among them.
TEST(OptimiseReportTest, TheLeftHandsFiguresAreNamedForIt) {
    OptimiseResult result = Result();
    // Both senses have to be set: the figures of the check are labelled from check.sense, the
    // trade-off and the "sense" field from target.sense. Setting one alone would leave a mixture
    // of names.
    result.target.sense = TwistSense::kLeftHand;
    result.check.sense = TwistSense::kLeftHand;
    const std::string text = OptimiseReportText(result);
    EXPECT_THAT(text, HasSubstr("  Front-to-back, LHCP         "));
    EXPECT_THAT(text, HasSubstr("F/B total  F/B LHCP  20 deg\n"));
    // The last column is now -12.00, the left hand's gain, where the right-hand report has 0.77.
    EXPECT_THAT(text, HasSubstr("   12.50     13.25  -12.00\n"));
    const std::string json = OptimiseJson(result);
    EXPECT_THAT(json, HasSubstr("\"front_to_back_lhcp_db\": 13.250,"));
    // Searches the whole object, so it covers the check's figures and the trade-off rows together.
    EXPECT_THAT(json, Not(HasSubstr("front_to_back_rhcp_db")));
    EXPECT_THAT(json, HasSubstr("\"sense\": \"lhcp\""));
}

// Every number of the optimiser's JSON set to each awkward value: the text stays strict JSON.
TEST(OptimiseReportTest, IsStrictJsonForEveryKindOfNumber) {
    for (const double value : testing::kAwkwardJsonValues) {
        OptimiseResult result = Result();
        // The design values and the target's frequency and aspect are floats, so they get the
        // value narrowed; the other fields take the double itself.
        const auto typed = static_cast<float>(value);
        result.target.values.centreFrequencyMHz = typed;
        result.target.values.aspectRatio = typed;
        result.target.lineOhm = value;
        result.maxSwr = value;
        result.check.swr = value;
        result.check.zenith = {value, value, value, value};
        result.check.frontToBackDb = value;
        result.check.frontToBackCircularDb = value;
        for (ElevationGains& at : result.check.elevations) {
            at.gain = {value, value, value, value};
        }
        // The row that is not met is altered too, but its figures are still written as null; only
        // its max_swr shows the value.
        for (LimitChoice& row : result.tradeOff) {
            row.maxSwr = value;
            row.design = {typed, typed, typed};
            row.figures.swr = value;
            row.figures.frontToBackCircularDb = value;
        }
        result.seconds = value;
        // An empty string from ProblemIn means that nothing was wrong. The check is made twice
        // because aspect_ratio is written in two ways, first as one number and then as a pair.
        EXPECT_EQ(testing::StrictJson::ProblemIn(OptimiseJson(result)), "") << value;
        result.aspectRange = std::pair{typed, typed};
        EXPECT_EQ(testing::StrictJson::ProblemIn(OptimiseJson(result)), "") << value;
    }
}

// The sheet writes fractions as ".5"; the JSON's numbers for the same values are "0.5".
TEST(OptimiseReportTest, ValuesBelowOneAreJsonNumbers) {
    OptimiseResult result = Result();
    result.target.values.centreFrequencyMHz = 0.5F;
    result.target.values.aspectRatio = 0.75F;
    std::string json = OptimiseJson(result);
    EXPECT_THAT(json, HasSubstr("\"frequency_mhz\": 0.5,"));
    EXPECT_THAT(json, HasSubstr("\"aspect_ratio\": 0.75,"));
    result.aspectRange = std::pair{0.5F, 0.9F};
    json = OptimiseJson(result);
    EXPECT_THAT(json, HasSubstr("\"aspect_ratio\": [0.5, 0.9],"));
}

// ending is what must follow the design's options, and is empty when no option is needed.
struct CheckLineCase {
    TwistSense sense;
    double lineOhm;
    const char* ending;
};

// GoogleTest finds this through the namespace of its argument, so it has to stay beside
// CheckLineCase. A failing case is then shown as, for example, "lhcp on 37.5 ohm".
void PrintTo(const CheckLineCase& c, std::ostream* out) {
    *out << (c.sense == TwistSense::kRightHand ? "rhcp" : "lhcp") << " on " << c.lineOhm << " ohm";
}

class CheckCommandLineTest : public ::testing::TestWithParam<CheckLineCase> {};

TEST_P(CheckCommandLineTest, ChecksAsTheSearchDid) {
    DesignParameters design = HandMadeSubject().parameters;
    const std::string line = CheckCommandLine(design, GetParam().sense, GetParam().lineOhm);
    // Compared whole and not by substring, so an option added needlessly for the right hand or 50
    // ohm would fail. The build is left out of the call and takes its default, which adds nothing
    // to the line.
    EXPECT_EQ(line,
              "loopcalc check --tube 10 --allowance 8 --frequency 137.5 --aspect 1.45 "
              "--mean 1.07 --deviation 3.27" +
                  std::string(GetParam().ending));
}

// The cases are no option, each option alone, and both together; the last also fixes their order,
// sense before impedance. 37.5 shows that a fraction survives the conversion to float.
INSTANTIATE_TEST_SUITE_P(
    Options, CheckCommandLineTest,
    ::testing::Values(CheckLineCase{TwistSense::kRightHand, 50.0, ""},
                      CheckLineCase{TwistSense::kLeftHand, 50.0, " --sense lhcp"},
                      CheckLineCase{TwistSense::kRightHand, 75.0, " --impedance 75"},
                      CheckLineCase{TwistSense::kLeftHand, 37.5,
                                    " --sense lhcp --impedance 37.5"}));

}  // namespace
}  // namespace loopcalc
