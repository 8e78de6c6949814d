/*
 * Builds checks by hand, runs them through the survey and tests the judging, the table and the
 * JSON without any simulation. CheckAt derives every figure from a height and a lowest gain, so
 * the expected numbers can be worked out by hand. The judging tests look at the survey's fields,
 * while the output tests match whole stretches of text, so a change in spacing, decimals or key
 * order fails them.
 */
#include "simulation/height_survey.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "simulation/check_fixtures.h"
#include "support/strict_json.h"
#include "support/text_lines.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A check over average ground at the height, every elevation's mean `mean` dBic and lowest
// `lowest` dBic in RHCP (10 dB less in LHCP), but the lowest at the elevations given.
DesignCheck CheckAt(double height, double lowest, const std::map<int, double>& lowestAt = {},
                    TwistSense sense = TwistSense::kRightHand) {
    DesignCheck check;
    check.sense = sense;
    check.centreMHz = 137.5;
    check.ground = GroundPlacement{height, *SoilNamed("average")};
    // Both figures grow with height, so a row that took another check's figures would show: 1.5 m
    // gives an SWR of 1.265 and an axial ratio of 0.65 dB.
    check.swr = 1.25 + height / 100.0;
    check.zenith.axialRatioDb = 0.5 + height / 10.0;
    for (const int elevation : kCheckElevationsDeg) {
        const auto found = lowestAt.find(elevation);
        const double low = found == lowestAt.end() ? lowest : found->second;
        // In order: RHCP mean, LHCP mean, RHCP lowest, LHCP lowest. The mean stays 1 dB above the
        // lowest even where an elevation has its own value, so a low of 0.5 gives 1.5, -8.5, 0.5
        // and -9.5.
        MeanCircularGain gain{low + 1.0, low - 9.0, low, low - 10.0};
        // Swaps the hands, so that the one asked for is again the stronger by 10 dB.
        if (sense == TwistSense::kLeftHand) {
            gain = {low - 9.0, low + 1.0, low - 10.0, low};
        }
        check.elevations.push_back({elevation, gain});
    }
    return check;
}

TEST(HeightSurveyTest, EachRowIsItsChecksFigures) {
    const HeightSurvey survey = SurveyOfHeights({CheckAt(1.0, 0.5), CheckAt(1.5, 0.25)});
    // The assertion ends the test before the second row is indexed.
    ASSERT_EQ(survey.rows.size(), 2U);
    EXPECT_EQ(survey.soil.name, "average");
    EXPECT_EQ(survey.centreMHz, 137.5);
    const SurveyRow& row = survey.rows[1];
    EXPECT_EQ(row.heightMetres, 1.5);
    EXPECT_EQ(row.swr, 1.265);
    EXPECT_EQ(row.zenithAxialRatioDb, 0.65);
    ASSERT_EQ(row.elevations.size(), std::size(kCheckElevationsDeg));
    // The gains keep the order of the check's elevations, in which 20 degrees comes third.
    EXPECT_EQ(row.elevations[2].elevationDeg, 20);
    EXPECT_EQ(row.elevations[2].gain.rhcpDbic, 1.25);
    EXPECT_EQ(row.elevations[2].gain.rhcpLowestDbic, 0.25);
}

struct NullCase {
    const char* name;
    std::map<int, double> lowestAt;  // the rest 0 dBic
    bool null;
    double worst;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages.
void PrintTo(const NullCase& value, std::ostream* out) {
    *out << value.name;
}

class SurveyNullTest : public ::testing::TestWithParam<NullCase> {};

// A null: the lowest of the hand asked for below -3 dBic at 10, 20 or 30 degrees; 5 and 60
// degrees do not count.
TEST_P(SurveyNullTest, ANullIsTheLowestFrom10To30DegreesBelowMinus3) {
    // One check makes a valid survey, whose only row is then the one judged.
    const HeightSurvey survey = SurveyOfHeights({CheckAt(2.0, 0.0, GetParam().lowestAt)});
    EXPECT_EQ(survey.rows[0].null, GetParam().null);
    EXPECT_EQ(survey.rows[0].worstWantedDbic, GetParam().worst);
}

// JustMinus3 pins the bound as exclusive, against At20 at -3.01. At5Only and At60Only keep a worst
// gain of 0, as those elevations are not judged. The case names become part of the test names, so
// they must be unique and without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(
    Elevations, SurveyNullTest,
    ::testing::Values(NullCase{"None", {}, false, 0.0}, NullCase{"At10", {{10, -3.5}}, true, -3.5},
                      NullCase{"At20", {{20, -3.01}}, true, -3.01},
                      NullCase{"At30", {{30, -12.0}}, true, -12.0},
                      NullCase{"JustMinus3", {{20, -3.0}}, false, -3.0},
                      NullCase{"At5Only", {{5, -20.0}}, false, 0.0},
                      NullCase{"At60Only", {{60, -20.0}}, false, 0.0},
                      NullCase{"LowestOfThree", {{10, -1.0}, {20, -4.0}, {30, -2.0}}, true, -4.0}),
    [](const ::testing::TestParamInfo<NullCase>& param) { return param.param.name; });

TEST(HeightSurveyTest, TheBestHeightHasTheHighestWorstGainTheLowestOfATie) {
    // The worst judged gains are -1, -2, -0.5, -0.75 and -0.5 dBic, so 3 m wins at index 2. The 2
    // m check would win if 5 or 60 degrees counted, and the 3 m and 5 m checks each have one low
    // elevation that overrides their better gains.
    const HeightSurvey survey = SurveyOfHeights({
        CheckAt(1.0, -1.0),
        CheckAt(2.0, -2.0, {{5, 8.0}, {60, 8.0}}),  // 5 and 60 degrees are not judged
        CheckAt(3.0, 2.0, {{30, -0.5}}), CheckAt(4.0, -0.75),
        CheckAt(5.0, 1.0, {{10, -0.5}}),  // ties with 3 m
    });
    EXPECT_EQ(survey.bestIndex, 2U);
    // Even where every height is a null there is a best one: -5 dBic beats -8.
    const HeightSurvey allNull = SurveyOfHeights({CheckAt(1.0, -8.0), CheckAt(2.0, -5.0)});
    EXPECT_EQ(allNull.bestIndex, 1U);
}

TEST(HeightSurveyTest, AskedForLeftHandTheLeftHandIsJudged) {
    // In LHCP the right hand is 10 dB down: judged on it every height would be a null.
    const HeightSurvey survey =
        SurveyOfHeights({CheckAt(1.0, -2.0, {}, TwistSense::kLeftHand),
                         CheckAt(2.0, -1.0, {{20, -4.0}}, TwistSense::kLeftHand)});
    // The left hand's -2 dBic at 1 m is above the bound, while the right hand there is at -12. At
    // 2 m the -4 at 20 degrees makes the null and also loses to -2.
    EXPECT_FALSE(survey.rows[0].null);
    EXPECT_TRUE(survey.rows[1].null);
    EXPECT_EQ(survey.bestIndex, 0U);
}

TEST(HeightSurveyTest, ChecksThatAreNoSurveyAreRefused) {
    DesignCheck freeSpace = CheckAt(1.0, 0.0);
    freeSpace.ground.reset();
    // Placed at 2 m so that the heights rise and only the soil can be the cause of the refusal.
    DesignCheck otherSoil = CheckAt(2.0, 0.0);
    otherSoil.ground->soil = *SoilNamed("sea");
    // In turn: no check, free space, a change of soil, falling heights and equal heights.
    for (const std::vector<DesignCheck>& checks : {std::vector<DesignCheck>{},
                                                   {freeSpace},
                                                   {CheckAt(1.0, 0.0), otherSoil},
                                                   {CheckAt(2.0, 0.0), CheckAt(1.0, 0.0)},
                                                   {CheckAt(1.0, 0.0), CheckAt(1.0, 0.0)}}) {
        EXPECT_THROW(SurveyOfHeights(checks), std::invalid_argument) << checks.size();
    }
}

using test_support::Lines;

TEST(HeightSurveyTest, TheTableHasARowForEachHeightWithTheNullsAndTheBestMarked) {
    const HeightSurvey survey = SurveyOfHeights({
        CheckAt(1.0, -1.0),
        CheckAt(1.5, 0.5, {{10, -0.25}}),
        CheckAt(2.0, -4.0),
    });
    const std::string text = HeightSurveyText(survey, HandMadeSubject());
    // Covers the headings and the wrapped sentences as well as the rows.
    for (const std::string& line : Lines(text)) {
        EXPECT_LE(line.size(), 80U) << line;
    }
    // Height, then each of 5, 10, 20, 30 degrees (mean, lowest), zenith axial ratio, SWR.
    EXPECT_THAT(text, HasSubstr("\n   1.0   0.00  -1.00   0.00  -1.00   0.00  -1.00   0.00  "
                                "-1.00  0.60  1.26\n"));
    // The -0.25 dBic at 10 degrees is this row's worst gain, still above the -1 of the 1 m row, so
    // it is marked best. The line breaks at both ends of the expected text pin the whole row,
    // marker included.
    EXPECT_THAT(text, HasSubstr("\n   1.5   1.50   0.50   0.75  -0.25   1.50   0.50   1.50   "
                                "0.50  0.65  1.26 best\n"));
    // -4 dBic is below the bound of -3, hence the null.
    EXPECT_THAT(text, HasSubstr("\n   2.0  -3.00  -4.00  -3.00  -4.00  -3.00  -4.00  -3.00  "
                                "-4.00  0.70  1.27 null\n"));
    // The line breaks inside these texts fix where the wrapping falls. The design frequency prints
    // as 137.5 and the simulated one with three decimals, as 137.500.
    for (const char* words :
         {"Mounting heights for the design: 10 mm tube, 8 mm per elbow, 137.5 MHz,",
          "over medium dry ground (average: relative permittivity 15,\nconductivity 0.002 S/m)",
          "at 137.500 MHz", "RHCP in dBic",
          "\nBest height: 1.5 m, where the lowest RHCP from 10 to 30 degrees is highest,\n-0.25 "
          "dBic.\n",
          "1 of the 3 heights have a null (marked)."}) {
        EXPECT_THAT(text, HasSubstr(words));
    }
}

TEST(HeightSurveyTest, TheHeightsShowAsManyDecimalsAsTheyNeed) {
    // One height that needs two decimals gives them to all, so 1 m prints as 1.00.
    const std::string quarters = HeightSurveyText(
        SurveyOfHeights({CheckAt(1.0, 0.0), CheckAt(1.25, 0.0)}), HandMadeSubject());
    EXPECT_THAT(quarters, HasSubstr("\n  1.00 "));
    EXPECT_THAT(quarters, HasSubstr("\n  1.25 "));
    EXPECT_THAT(quarters, HasSubstr("No height has a null."));
    // Whole metres still show one decimal, the least the table uses. The two heights tie at 0
    // dBic, so the lower is named best.
    const std::string whole = HeightSurveyText(
        SurveyOfHeights({CheckAt(2.0, 0.0), CheckAt(3.0, 0.0)}), HandMadeSubject());
    EXPECT_THAT(whole, HasSubstr("\n   2.0 "));
    EXPECT_THAT(whole, HasSubstr("Best height: 2.0 m"));
}

TEST(HeightSurveyTest, OverPerfectGroundTheTableNamesNoConstants) {
    DesignCheck check = CheckAt(1.0, 0.0);
    // Only the soil is replaced; the gains stay as CheckAt made them, since the survey does not
    // work them out from the ground.
    check.ground->soil = *SoilNamed("perfect");
    const std::string text = HeightSurveyText(SurveyOfHeights({check}), HandMadeSubject());
    EXPECT_THAT(text, HasSubstr("over a perfectly conducting plane (perfect) at"));
    EXPECT_THAT(text, Not(HasSubstr("permittivity")));
    const std::string json = HeightSurveyJson(SurveyOfHeights({check}), HandMadeSubject());
    // The table stores 0 for both constants, so null here shows that the perfect flag decides, not
    // the value.
    EXPECT_THAT(json, HasSubstr("\"ground\": {\"soil\": \"perfect\", \"relative_permittivity\": "
                                "null, \"conductivity_s_per_m\": null}"));
}

TEST(HeightSurveyTest, TheJsonHasEveryRowsFiguresAndTheBestHeight) {
    // The best height is the middle row, so neither the first nor the last could pass for it by
    // chance. The 4.125 dBic at 60 degrees is not judged, but must still reach the JSON.
    const HeightSurvey survey = SurveyOfHeights({
        CheckAt(1.0, -1.0),
        CheckAt(1.5, 0.5, {{60, 4.125}}),
        CheckAt(2.0, -4.0),
    });
    const std::string json = HeightSurveyJson(survey, HandMadeSubject());
    EXPECT_THAT(json, HasSubstr("\"ground\": {\"soil\": \"average\", \"relative_permittivity\": "
                                "15, \"conductivity_s_per_m\": 0.002}"));
    EXPECT_THAT(json, HasSubstr("\"centre_frequency_mhz\": 137.5000,"));
    EXPECT_THAT(json, HasSubstr("\"sense\": \"rhcp\","));
    EXPECT_THAT(json, HasSubstr("{\"height_m\": 1.5, \"swr\": 1.2650, \"zenith_axial_ratio_db\": "
                                "0.650, \"elevation5_rhcp_dbic\": 1.500, "
                                "\"elevation5_rhcp_min_dbic\": 0.500, \"elevation5_lhcp_dbic\": "
                                "-8.500, \"elevation5_lhcp_min_dbic\": -9.500, "
                                "\"elevation10_rhcp_dbic\": 1.500,"));
    // From the low of 4.125: 5.125 for the mean, then -4.875 and -5.875 for the left hand.
    EXPECT_THAT(json, HasSubstr("\"elevation60_rhcp_dbic\": 5.125, \"elevation60_rhcp_min_dbic\": "
                                "4.125, \"elevation60_lhcp_dbic\": -4.875, "
                                "\"elevation60_lhcp_min_dbic\": -5.875, \"low_elevation_null\": "
                                "false}"));
    // This is the 2 m row: -4 less 10 dB. It also shows that 60 degrees follows 30 directly.
    EXPECT_THAT(json,
                HasSubstr("\"elevation30_lhcp_min_dbic\": -14.000, \"elevation60_rhcp_dbic\""));
    EXPECT_THAT(json,
                HasSubstr("\"low_elevation_null\": true}\n  ],\n  \"best_height_m\": 1.5\n}\n"));
    // A figure that is not finite is null.
    DesignCheck infinite = CheckAt(1.0, 0.0);
    // The SWR plays no part in the judging, so the survey accepts the check and only the JSON has
    // to deal with the infinity.
    infinite.swr = std::numeric_limits<double>::infinity();
    EXPECT_THAT(HeightSurveyJson(SurveyOfHeights({infinite}), HandMadeSubject()),
                HasSubstr("\"swr\": null,"));
}

// Every number of the survey's JSON set to each awkward value: the text stays strict JSON.
TEST(HeightSurveyTest, IsStrictJsonForEveryKindOfNumber) {
    for (const double value : testing::kAwkwardJsonValues) {
        std::vector<DesignCheck> checks = {CheckAt(1.0, -1.0), CheckAt(2.0, -2.0)};
        // The heights and the soil keep their values, because SurveyOfHeights would throw on
        // heights that do not rise and no JSON would be written.
        for (DesignCheck& check : checks) {
            check.centreMHz = value;
            check.lineOhm = value;
            check.swr = value;
            check.zenith.axialRatioDb = value;
            for (ElevationGains& at : check.elevations) {
                at.gain = {value, value, value, value};
            }
        }
        CheckSubject subject = HandMadeSubject();
        // The design frequency comes from the subject and not from the checks, so it has to be set
        // separately.
        subject.parameters.centreFrequencyMHz = static_cast<float>(value);
        const std::string json = HeightSurveyJson(SurveyOfHeights(checks), subject);
        EXPECT_EQ(testing::StrictJson::ProblemIn(json), "") << value << "\n" << json;
    }
}

}  // namespace
}  // namespace loopcalc
