/*
 * Tests CheckJson by searching its text for fragments, without parsing it, so decimals, separators
 * and the top level's indentation are pinned along with the values. The tests of the writer start
 * from a hand-made check and subject, change what the test is about and compare with figures
 * formatted by Fixed from the same check. One test fills the numbers with awkward values and hands
 * the text to a strict JSON reader. The last test tries that reader on good and bad samples, since
 * its empty answer proves something only if it does refuse bad text.
 */
#include "simulation/check_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "simulation/check_fixtures.h"
#include "simulation/figure_text.h"
#include "support/strict_json.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(CheckJsonTest, HasEveryKeyOnce) {
    const std::string json = CheckJson(HandMadeCheck(PlausibleFields), HandMadeSubject());
    for (const char* key : {"design",
                            "build",
                            "line_ohm",
                            "impedance_ohm",
                            "swr",
                            "min_swr",
                            "min_swr_frequency_mhz",
                            "swr_below_2_mhz",
                            "best_axial_ratio_db",
                            "best_axial_ratio_frequency_mhz",
                            "zenith_rhcp_dbic",
                            "zenith_lhcp_dbic",
                            "zenith_axial_ratio_db",
                            "elevation5_rhcp_dbic",
                            "elevation5_rhcp_min_dbic",
                            "elevation5_lhcp_dbic",
                            "elevation10_rhcp_dbic",
                            "elevation10_rhcp_min_dbic",
                            "elevation10_lhcp_dbic",
                            "elevation20_rhcp_dbic",
                            "elevation20_rhcp_min_dbic",
                            "elevation20_lhcp_dbic",
                            "elevation30_rhcp_dbic",
                            "elevation30_rhcp_min_dbic",
                            "elevation30_lhcp_dbic",
                            "elevation60_rhcp_dbic",
                            "elevation60_rhcp_min_dbic",
                            "elevation60_lhcp_dbic",
                            "horizon_rhcp_dbic",
                            "horizon_lhcp_dbic",
                            "front_to_back_db",
                            "front_to_back_rhcp_db",
                            "elevation20_lhcp_min_dbic",
                            "format_version",
                            "main_lobe_up",
                            "feed",
                            "sweep"}) {
        // The newline and exactly two blanks match keys of the outermost object alone. Sweep rows
        // also carry "swr" and "zenith_rhcp_dbic", but after a comma on the same line, so they are
        // not counted as repeats.
        const std::string field = "\n  \"" + std::string(key) + "\": ";
        const std::size_t at = json.find(field);
        EXPECT_NE(at, std::string::npos) << key;
        // The second search starts one past the first hit, so a key written twice fails. Where the
        // key is absent, npos + 1 wraps to 0 and the search again finds nothing: only the
        // expectation above fails.
        EXPECT_EQ(json.find(field, at + 1), std::string::npos) << key;
    }
    // No tuning is passed, and the default null pointer has to leave the key out, not write it as
    // null.
    EXPECT_THAT(json, Not(HasSubstr("\"tune\"")));
}

TEST(CheckJsonTest, TheFiguresAreTheChecksOwn) {
    const DesignCheck check = HandMadeCheck(PlausibleFields);
    const std::string json = CheckJson(check, HandMadeSubject());
    // The quote before the name rules out centre_frequency_mhz, and the comma straight after 137.5
    // rules out the sweep's rows, which print four decimals.
    EXPECT_THAT(json, HasSubstr("\"frequency_mhz\": 137.5,"));
    // The closing bracket and comma end the match, so a figure with more than three decimals
    // fails; without them the expected text would match as its beginning.
    EXPECT_THAT(json, HasSubstr("\"impedance_ohm\": [" + Fixed(check.impedanceOhm.real(), 3) +
                                ", " + Fixed(check.impedanceOhm.imag(), 3) + "],"));
    EXPECT_THAT(
        json,
        HasSubstr("\"min_swr_frequency_mhz\": " + Fixed(check.lowestSwr.frequencyMHz, 4) + ","));
    // The band is optional, so reading it here needs PlausibleFields to keep the SWR below 2 over
    // some part of the sweep.
    EXPECT_THAT(json, HasSubstr("\"swr_below_2_mhz\": [" + Fixed(check.swrBelow2->lowMHz, 4) +
                                ", " + Fixed(check.swrBelow2->highMHz, 4) + "],"));
    EXPECT_THAT(json, HasSubstr("\"sense\": \"rhcp\""));
    EXPECT_THAT(json, HasSubstr("\"sense_as_asked\": true,"));
    EXPECT_THAT(json, HasSubstr("\"main_lobe_theta_deg\": 0.0,"));
    EXPECT_THAT(json, HasSubstr("\"main_lobe_up\": true,"));
    EXPECT_THAT(json, HasSubstr("\"front_to_back_db\": " + Fixed(check.frontToBackDb, 3) + ","));
    EXPECT_THAT(
        json,
        HasSubstr("\"front_to_back_rhcp_db\": " + Fixed(check.frontToBackCircularDb, 3) + ","));
    // Walking the check's own list of elevations means that one added there is looked for here
    // under its own key.
    for (const int elevation : kCheckElevationsDeg) {
        const MeanCircularGain& gain = GainsAtElevation(check, elevation);
        const std::string key = "\"elevation" + std::to_string(elevation);
        EXPECT_THAT(json, HasSubstr(key + "_rhcp_dbic\": " + Fixed(gain.rhcpDbic, 3) + ","));
        EXPECT_THAT(json,
                    HasSubstr(key + "_rhcp_min_dbic\": " + Fixed(gain.rhcpLowestDbic, 3) + ","));
        EXPECT_THAT(json, HasSubstr(key + "_lhcp_dbic\": " + Fixed(gain.lhcpDbic, 3) + ","));
    }
    // The 30 degree keys keep their meaning: the means at theta 60.
    EXPECT_THAT(
        json,
        HasSubstr("\"elevation30_rhcp_dbic\": " + Fixed(check.elevation30.rhcpDbic, 3) + ","));
    // These rows lie 10 percent either side of the centre: 137.5 - 13.75 = 123.75 and 137.5 +
    // 13.75 = 151.25. Each row opens with its brace and frequency on one line.
    EXPECT_THAT(json, HasSubstr("{\"frequency_mhz\": 123.7500, \"r_ohm\": "));
    EXPECT_THAT(json, HasSubstr("{\"frequency_mhz\": 151.2500, \"r_ohm\": "));
}

TEST(CheckJsonTest, NoBandAndInfiniteSwrAreNull) {
    // Only the impedance is replaced, so the gains stay plausible. With R = 0 the reflection has
    // magnitude 1 on any real line: for 50 ohm, |-50 + 80j| and |50 + 80j| are both 94.3. The SWR
    // is then infinite at every frequency, and no band lies below 2.
    const DesignCheck check = HandMadeCheck([](double frequency) {
        FrequencyFields fields = PlausibleFields(frequency);
        fields.impedanceOhm = {0.0, 80.0};  // a pure reactance reflects everything
        return fields;
    });
    const std::string json = CheckJson(check, HandMadeSubject());
    EXPECT_THAT(json, HasSubstr("\"swr_below_2_mhz\": null,"));
    EXPECT_THAT(json, HasSubstr("\"swr\": null,"));
    // These two search the whole text, words as well as numbers, so a fixture text containing
    // either run of letters would fail too.
    EXPECT_THAT(json, Not(HasSubstr("inf")));
    EXPECT_THAT(json, Not(HasSubstr("nan")));
}

TEST(CheckJsonTest, TextIsEscaped) {
    CheckSubject subject = HandMadeSubject();
    subject.twistWords = "turns \"anticlockwise\" \\ down\tslowly";
    const std::string json = CheckJson(HandMadeCheck(PlausibleFields), subject);
    EXPECT_THAT(json, HasSubstr(R"("twist": "turns \"anticlockwise\" \\ down\u0009slowly")"));
}

TEST(CheckJsonTest, ATuningAddsItsOutcomeAndTheSheetCommand) {
    TuneOutcome tune;
    tune.target = TuneTarget::kSwr;
    tune.converged = true;
    // As a float 134.27 is really about 134.270004. The JSON figure rounds it to four decimals,
    // while the sheet command below has to show the short 134.27 that a user would type.
    tune.enteredMHz = 134.27F;
    // Each step pairs the frequency entered with the one found: 137.5 gives 140.8, and the lower
    // 134.27 gives 137.51, close to the centre. Two steps are what "checks": 2 counts.
    tune.steps = {{137.5F, 140.8}, {134.27F, 137.51}};
    const std::string json = CheckJson(HandMadeCheck(PlausibleFields), HandMadeSubject(), &tune);
    EXPECT_THAT(json, HasSubstr("\"target\": \"swr\""));
    EXPECT_THAT(json, HasSubstr("\"converged\": true"));
    EXPECT_THAT(json, HasSubstr("\"frequency_to_enter_mhz\": 134.2700"));
    EXPECT_THAT(json, HasSubstr("\"checks\": 2"));
    EXPECT_THAT(json, HasSubstr("{\"entered_mhz\": 137.5000, \"found_mhz\": 140.8000}, "
                                "{\"entered_mhz\": 134.2700, \"found_mhz\": 137.5100}"));
    EXPECT_THAT(json, HasSubstr("\"sheet_command\": \"loopcalc sheet --tube 10 --allowance 8 "
                                "--frequency 134.27 --aspect 1.45 --mean 1.07 --deviation 3.27\""));
}

// Every number of the check's JSON set to each awkward value: the text stays strict JSON.
TEST(CheckJsonTest, IsStrictJsonForEveryKindOfNumber) {
    for (const double value : testing::kAwkwardJsonValues) {
        DesignCheck check = HandMadeCheck(PlausibleFields);
        CheckSubject subject = HandMadeSubject();
        subject.parameters.centreFrequencyMHz = static_cast<float>(value);
        subject.parameters.aspectRatio = static_cast<float>(value);
        check.centreMHz = value;
        check.lineOhm = value;
        check.impedanceOhm = {value, value};
        check.swr = value;
        check.lowestSwr.value = value;
        check.lowestSwr.frequencyMHz = value;
        check.bestAxialRatio.value = value;
        check.zenith = {value, value, value, value};
        check.horizon = {value, value, value, value};
        for (ElevationGains& at : check.elevations) {
            at.gain = {value, value, value, value};
        }
        check.frontToBackDb = value;
        check.frontToBackCircularDb = value;
        check.mainLobeThetaDeg = value;
        check.mainLobeDbic = value;
        check.swrBelow2 = FrequencyBand{value, value, false, false};
        for (SweepFigures& point : check.sweep) {
            // The braces set the row's members by position, so a change to the order of
            // SweepFigures has to be followed here.
            point = {value, {value, value}, value, {value, value, value, value}};
        }
        const std::string json = CheckJson(check, subject);
        // ProblemIn answers with an empty text when it finds nothing wrong; on failure the value
        // and the whole JSON are printed.
        EXPECT_EQ(testing::StrictJson::ProblemIn(json), "") << value << "\n" << json;
        // The second pass adds the ground object, whose height takes the awkward value too while
        // the soil stays an ordinary one.
        check.ground = GroundPlacement{value, *SoilNamed("average")};
        const std::string overGround = CheckJson(check, subject);
        EXPECT_EQ(testing::StrictJson::ProblemIn(overGround), "") << value << "\n" << overGround;
    }
}

// The check reads strict: it finds what a lax writer would let through.
TEST(CheckJsonTest, TheStrictReadingRefusesWhatJsonIsNot) {
    // Each sample breaks one rule: a digit missing beside the point, a word for a number, a
    // leading zero, a trailing comma, a second value after the end, a raw tab inside a string, an
    // unquoted key, an exponent without digits.
    for (const char* bad :
         {"{\"a\": .5}", "{\"a\": 5.}", "{\"a\": nan}", "{\"a\": -inf}", "{\"a\": 05}",
          "{\"a\": 1,}", "[1] 2", "{\"a\": \"\t\"}", "{a: 1}", "{\"a\": 1E}"}) {
        EXPECT_NE(testing::StrictJson::ProblemIn(bad), "") << bad;
    }
    // These are unusual but legal: empty containers, a bare string or number as the whole text,
    // either case of the exponent letter, and minus zero. The doubled backslashes reach the reader
    // as JSON escapes.
    for (const char* good : {"{\"a\": 0.5, \"b\": [-0.25, 1E+07, 1e-9, null, true, false]}", "[]",
                             "{}", "\"\\u00e9\\n\"", "-0"}) {
        EXPECT_EQ(testing::StrictJson::ProblemIn(good), "") << good;
    }
}

}  // namespace
}  // namespace loopcalc
