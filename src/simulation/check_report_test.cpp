/*
 * Pins the wording and layout of the text that CheckReportText makes from a finished check. A
 * function giving the fields at one frequency, PlausibleFields or a variant of it, becomes a
 * DesignCheck through HandMadeCheck, or through HandMadeOutput and CheckDesign where a test alters
 * the output or the sweep. Many expected figures are formatted with Fixed from that same check, so
 * those tests hold how a figure is shown and not what it is worth. Runs of blanks in the expected
 * strings are the report's columns, so a change of widths fails here.
 */
#include "simulation/check_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "simulation/check_fixtures.h"
#include "simulation/check_json.h"
#include "simulation/figure_text.h"
#include "simulation/frequency_tuning.h"
#include "support/text_lines.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using test_support::Joined;
using test_support::Lines;

TEST(CheckReportTest, EveryLineFitsAnEightyColumnTerminal) {
    CheckSubject subject = HandMadeSubject();
    // These words are far longer than 80 characters, so the report has to wrap them to pass.
    subject.twistWords =
        "seen from above, going down, each helix tube turns anticlockwise; the large loop "
        "stands at 90 degrees to the small loop, both hanging from the top tubes";
    const std::string text = CheckReportText(HandMadeCheck(PlausibleFields), subject);
    for (const std::string& line : Lines(text)) {
        EXPECT_LE(line.size(), 80U) << line;
    }
    // Each phrase is looked for whole. A line break inside it would stand where a blank is
    // expected, so these two also hold where the wrapping may fall.
    EXPECT_THAT(text, HasSubstr("Twist: seen from above, going down, each helix tube turns"));
    EXPECT_THAT(text, HasSubstr("both hanging from the top"));
}

TEST(CheckReportTest, TheCentreBlockGivesTheFiguresWithUnits) {
    const DesignCheck check = HandMadeCheck(PlausibleFields);
    const std::string text = CheckReportText(check, HandMadeSubject());
    EXPECT_THAT(text, HasSubstr("Check of the design: 10 mm tube, 8 mm per elbow, 137.5 MHz,"));
    EXPECT_THAT(text, HasSubstr("aspect ratio 1.45, mean ratio 1.07, deviation 3.27 %"));
    EXPECT_THAT(text, HasSubstr("At the centre frequency, 137.500 MHz"));
    // 45 + 300 x (-1.5 / 137.5) = 41.727, X = 400 x (-1.5 / 137.5) = -4.364.
    EXPECT_THAT(text, HasSubstr("Feed impedance              41.73 - j4.36 ohm"));
    // The blanks before the figure are part of the expectation: they keep it in its column.
    // Widening the label column means changing these strings as well.
    EXPECT_THAT(text, HasSubstr("Zenith                         " +
                                Fixed(check.zenith.rhcpDbic, 2) + " dBic"));
    EXPECT_THAT(text, HasSubstr("Front-to-back, RHCP"));
    EXPECT_THAT(text, HasSubstr("Strongest RHCP              " + Fixed(check.mainLobeDbic, 2) +
                                " dBic at the zenith"));
}

// An axial ratio belongs to one direction: the zenith row has one, the means over azimuth
// have none, and their column says so rather than showing a ratio of mean powers.
TEST(CheckReportTest, OnlyTheZenithRowHasAnAxialRatio) {
    const DesignCheck check = HandMadeCheck(PlausibleFields);
    const std::vector<std::string> lines = Lines(CheckReportText(check, HandMadeSubject()));
    // Gives the first line that starts with the label after the two blanks of its column. The last
    // return spells out std::string because a lambda's returns must all deduce one type, and a
    // bare "" would not.
    const auto row = [&](const std::string& label) {
        for (const std::string& line : lines) {
            if (line.starts_with("  " + label)) {
                return line;
            }
        }
        ADD_FAILURE() << "no row " << label;
        return std::string();
    };
    EXPECT_TRUE(row("Zenith").ends_with(Fixed(check.zenith.axialRatioDb, 2) + " dB"))
        << row("Zenith");
    // Means over azimuth end in a lone dash, right-aligned in the axial ratio's column, so the
    // line's end shows both the missing ratio and its place.
    for (const char* label : {"30 deg elevation, mean", "Horizon, mean over azimuth"}) {
        const std::string line = row(label);
        EXPECT_TRUE(line.ends_with(" dBic        -")) << line;
    }
}

TEST(CheckReportTest, TheSweepTableHasOneAlignedRowPerFrequencyAndMarksTheCentre) {
    const std::string text = CheckReportText(HandMadeCheck(PlausibleFields), HandMadeSubject());
    const std::vector<std::string> lines = Lines(text);
    // Searches for the heading by its first two columns. If it is missing, header stops at
    // lines.size() and the assertion below ends the test before a row is indexed.
    std::size_t header = 0;
    while (header < lines.size() && !lines[header].starts_with("      MHz     R ohm")) {
        ++header;
    }
    ASSERT_LT(header + 12, lines.size());
    for (std::size_t row = 1; row <= 11; ++row) {
        // Equal lengths for heading and rows stand for alignment: a figure too wide for its column
        // would lengthen its row.
        EXPECT_EQ(lines[header + row].size(), lines[header].size()) << lines[header + row];
    }
    EXPECT_THAT(lines[header + 1], HasSubstr("123.750"));
    // Eleven points from 123.750 to 151.250 MHz lie 2.75 MHz apart, so the sixth is 123.750 + 5 x
    // 2.75 = 137.500, the centre. The star takes the place of one of the two leading blanks and
    // leaves the row's length alone.
    EXPECT_TRUE(lines[header + 6].starts_with("* 137.500")) << lines[header + 6];
    EXPECT_TRUE(lines[header + 11].starts_with("  151.250")) << lines[header + 11];
}

TEST(CheckReportTest, TheVerdictSaysHowFarOffTheMinimaAreAndWhichWay) {
    const DesignCheck check = HandMadeCheck(PlausibleFields);
    const std::string text = CheckReportText(check, HandMadeSubject());
    // OffsetMHz gives the distance from the centre, shown to three decimals like the frequencies.
    const std::string swrOffset = Fixed(OffsetMHz(check, check.lowestSwr.frequencyMHz), 3);
    EXPECT_THAT(text, HasSubstr("Lowest SWR " + Fixed(check.lowestSwr.value, 2) + ": " + swrOffset +
                                " MHz ("));
    // The percentage is taken of the centre frequency: 1.5 / 137.5 = 1.09 %.
    EXPECT_THAT(text, HasSubstr("1.500 MHz (1.09 %) above the centre frequency."));
    EXPECT_THAT(text, HasSubstr("right-hand circular, as asked (LHCP"));
    EXPECT_THAT(text, HasSubstr("--tune swr"));
    EXPECT_THAT(text, HasSubstr("(between points)"));
}

TEST(CheckReportTest, TheWrongHandIsSaidPlainly) {
    // The fields stay right-handed and only the hand asked for changes, so the verdict has to
    // compare the two and not merely name what it finds.
    const std::string text =
        CheckReportText(HandMadeCheck(PlausibleFields, TwistSense::kLeftHand), HandMadeSubject());
    EXPECT_THAT(text, HasSubstr("Polarisation at the zenith: right-hand circular, NOT the "
                                "left-hand circular"));
    EXPECT_THAT(text, HasSubstr("the twist is the wrong way round."));
}

TEST(CheckReportTest, FiguresOnTheCentreNeedNoTuning) {
    const DesignCheck check = HandMadeCheck([](double frequency) {
        FrequencyFields fields = PlausibleFields(frequency);
        // Zero at the centre and of equal size at points equally far to either side; at 140.25 MHz
        // it is 0.02 and at 134.75 MHz it is -0.02. A minimum fitted to such figures falls on the
        // centre itself.
        const double offset = (frequency - 137.5) / 137.5;
        fields.impedanceOhm = {50.0, 400.0 * offset};  // |Gamma| even about the centre
        // An amplitude ratio. Its square, 0.003 + 2 x offset squared, is a parabola with its
        // lowest point at the centre, so the axial ratio is best there too.
        fields.zenithLeftOverRight = std::sqrt(0.003 + 2.0 * offset * offset);
        return fields;
    });
    const std::string text = CheckReportText(check, HandMadeSubject());
    EXPECT_THAT(text, HasSubstr("the centre frequency: on it."));
    // With both minima on the centre there is nothing to tune, so the advice must be absent and
    // not just worded differently.
    EXPECT_THAT(text, Not(HasSubstr("--tune")));
}

// A tuned check has put one minimum on the centre; the other one stays off it, and running
// --tune again would not move it.
TEST(CheckReportTest, AfterATuneTheVerdictAdvisesNoTune) {
    const DesignCheck check = HandMadeCheck(PlausibleFields);
    CheckSubject subject = HandMadeSubject();
    EXPECT_THAT(CheckReportText(check, subject), HasSubstr("--tune"));
    // The check is the same as in the expectation above and only this flag differs, so it is the
    // flag that silences the advice, not a better figure.
    subject.tuned = true;
    EXPECT_THAT(CheckReportText(check, subject), Not(HasSubstr("--tune")));
}

TEST(CheckReportTest, TheLowElevationsGiveTheMeanAndTheLowestOverAzimuth) {
    // RHCP total gain falling with azimuth at every theta: the lowest is at phi 345.
    const NecModel model = OneSourceModel();
    NecOutput output = HandMadeOutput(model, HandMadeSweep(), PlausibleFields);
    for (FrequencyOutput& block : output.frequencies) {
        for (PatternPoint& point : block.pattern) {
            // The poles are left out because all azimuths meet there in one direction, which can
            // have only one gain.
            if (point.thetaDeg > 0.0 && point.thetaDeg < 180.0) {
                point.totalGainDbi -= point.phiDeg / 100.0;
            }
        }
    }
    // CheckDesign is called directly because the output was altered after it was made. It returns
    // a variant, and the assertion stops the test before std::get could throw on the other
    // alternative.
    auto result = CheckDesign(model, HandMadeSweep(), output, TwistSense::kRightHand, 50.0);
    ASSERT_TRUE(std::holds_alternative<DesignCheck>(result));
    const DesignCheck& check = std::get<DesignCheck>(result);
    const std::string text = CheckReportText(check, HandMadeSubject());
    for (const int elevation : {10, 20, 30}) {
        const MeanCircularGain& gain = GainsAtElevation(check, elevation);
        // Guards the test itself: were the mean and the lowest alike, swapped rows would pass. At
        // phi 345 the gain is 3.45 dB down, while evenly spaced azimuths are 1.7 dB down on
        // average, which leaves more than the 1 dB asked for.
        ASSERT_LT(gain.rhcpLowestDbic, gain.rhcpDbic - 1.0);
        const std::string at = std::to_string(elevation) + " deg elevation, ";
        EXPECT_THAT(text, HasSubstr(at + "mean        " + Fixed(gain.rhcpDbic, 2) + " dBic"));
        EXPECT_THAT(text, HasSubstr(at + "lowest      " + Fixed(gain.rhcpLowestDbic, 2) + " dBic"));
    }
    EXPECT_THAT(text, Not(HasSubstr("60 deg elevation")));
}

TEST(CheckReportTest, FrontToBackIsTotalAndInTheHandAskedFor) {
    // The left hand is asked for so that the circular row must change its label to LHCP; a label
    // fixed at RHCP would pass with the usual hand.
    const DesignCheck check = HandMadeCheck(PlausibleFields, TwistSense::kLeftHand);
    const std::string text = CheckReportText(check, HandMadeSubject());
    EXPECT_THAT(text, HasSubstr("Front-to-back, total        " + Fixed(check.frontToBackDb, 2) +
                                " dB (zenith against nadir)"));
    EXPECT_THAT(text,
                HasSubstr("Front-to-back, LHCP         " + Fixed(check.frontToBackCircularDb, 2)));
    EXPECT_THAT(text, HasSubstr("Front-to-back \"total\""));
    EXPECT_THAT(FrontToBackConvention(), HasSubstr("(LHCP for --sense lhcp)"));
}

TEST(CheckReportTest, TheFeedIsSaidBesideTheTwist) {
    CheckSubject subject = HandMadeSubject();
    subject.feedWords = "one terminal to the small loop's top half on +x; the other to the rest";
    const std::string text = CheckReportText(HandMadeCheck(PlausibleFields), subject);
    EXPECT_THAT(text, HasSubstr("\nFeed: one terminal to the small loop's top half on +x; the"));
}

// Strongest down: not a success whatever the hand at the zenith, and a negative deviation is
// named as the cause.
TEST(CheckReportTest, AMainLobeThatIsNotUpIsSaidWithWhatToChange) {
    const auto downwards = [](double frequency) {
        FrequencyFields fields = PlausibleFields(frequency);
        // Rises evenly from -8 dBi at the zenith to +4 dBi at the nadir, which gives the
        // front-to-back of -8 - 4 = -12.0 dB expected below.
        fields.totalDbi = [](double theta) { return -8.0 + 12.0 * (theta / 180.0); };
        // The same ratio at every theta, so RHCP follows the total gain and is strongest at the
        // nadir as well.
        fields.leftOverRight = [](double) { return 0.2; };
        return fields;
    };
    const DesignCheck check = HandMadeCheck(downwards);
    ASSERT_FALSE(check.mainLobeUp);
    // The hand is right here, so the bad verdict can come only from the lobe's direction.
    ASSERT_TRUE(check.senseAsAsked);
    CheckSubject subject = HandMadeSubject();
    // The advice is the entered deviation with its sign turned: -3.27 becomes 3.27.
    subject.parameters.deviationPercent = -3.27F;
    const std::string text = CheckReportText(check, subject);
    EXPECT_THAT(text, HasSubstr("Main lobe: NOT up. RHCP is strongest at the nadir (theta 180"));
    EXPECT_THAT(text, HasSubstr("front-to-back -12.0 dB"));
    EXPECT_THAT(text, HasSubstr("enter --deviation 3.27"));
    // Tuning moves a minimum along the band; it does not turn a lobe.
    ASSERT_FALSE(IsOnCentre(check.lowestSwr, check.centreMHz));
    // The assertion above gives this its meaning: a minimum off the centre would otherwise bring
    // the advice to tune, and the lobe's fault has to suppress it.
    EXPECT_THAT(text, Not(HasSubstr("--tune")));
    EXPECT_THAT(CheckReportText(HandMadeCheck(PlausibleFields), HandMadeSubject()),
                HasSubstr("Main lobe: up, RHCP strongest at the zenith"));
}

TEST(CheckReportTest, AMinimumAtTheEndOfTheSweepIsFlagged) {
    const DesignCheck check = HandMadeCheck([](double frequency) {
        FrequencyFields fields = PlausibleFields(frequency);
        // On the 50 ohm line the last two points are close: 51.5 ohm at 148.5 MHz gives SWR 1.030,
        // and 48.75 ohm at 151.25 MHz gives 1.026. The lowest is therefore the end point, by a
        // small margin; another slope or sweep could move it inside.
        fields.impedanceOhm = {200.0 - frequency, 0.0};  // best at the top end
        return fields;
    });
    const std::string text = CheckReportText(check, HandMadeSubject());
    EXPECT_THAT(text, HasSubstr("151.250 MHz (end of the sweep)"));
    EXPECT_THAT(text, HasSubstr("the minimum may lie further out (widen --span)"));
}

// With 3 points, 10 % apart, no minimum is placed between them: the best point is given.
TEST(CheckReportTest, ACoarseSweepGivesTheBestPointAndSaysWhy) {
    const FrequencySweep sweep = CentredSweep(137.5, 10.0, 3);
    const NecOutput output = HandMadeOutput(OneSourceModel(), sweep, PlausibleFields);
    auto result = CheckDesign(OneSourceModel(), sweep, output, TwistSense::kRightHand, 50.0);
    const DesignCheck& check = std::get<DesignCheck>(result);
    CheckSubject subject = HandMadeSubject();
    // The subject carries the sweep apart from the check, so both must be given the same one or
    // the report would describe a sweep that was not checked.
    subject.sweep = sweep;
    const std::string text = CheckReportText(check, subject);
    // The centre is the best of the three points, so the check's SWR at the centre is also the
    // lowest: 41.73 - j4.36 ohm gives about 1.23.
    EXPECT_THAT(text, HasSubstr("  Lowest SWR                  " + Fixed(check.swr, 2) +
                                " at 137.500 MHz (the best point)\n"));
    EXPECT_THAT(text, Not(HasSubstr("(between points)")));
    EXPECT_THAT(text,
                HasSubstr("with fewer than 7 points the sweep is too coarse to place the minimum"));
    for (const std::string& line : test_support::Lines(text)) {
        EXPECT_LE(line.size(), 80U) << line;
    }
}

// A circular wave so pure at the zenith that the printed digits leave the other hand unresolved:
// "below" its floor, the axial ratio "under 0.01 dB", the margin a bound; the JSON's gain null.
TEST(CheckReportTest, AHandThePrintedDigitsCannotResolveIsSaidToBeBelowTheirFloor) {
    const auto pure = [](double frequency) {
        FrequencyFields fields = PlausibleFields(frequency);
        fields.zenithLeftOverRight = 1e-6;  // 120 dB down
        return fields;
    };
    const DesignCheck check = HandMadeCheck(pure);
    // Makes sure the fixture really puts LHCP under the floor before the wording for that case is
    // tested.
    ASSERT_FALSE(Resolved(check.zenith.lhcpDbic, check.zenith));
    // The floor is rounded up so that "below" stays true: a floor of -72.4 is given as -72, since
    // -73 would claim more than the digits show.
    const std::string floor = Fixed(std::ceil(check.zenith.floorDbic), 0);
    const std::string text = CheckReportText(check, HandMadeSubject());
    EXPECT_THAT(text,
                HasSubstr("  Zenith                         " + Fixed(check.zenith.rhcpDbic, 2) +
                          " dBic below " + floor + " dBic under 0.01 dB\n"));
    // The table's rows carry bare numbers, their units being in the heading, so this wording
    // differs from the zenith row's.
    EXPECT_THAT(text, HasSubstr("   below " + floor + " under 0.01\n"));  // the sweep's rows
    // With LHCP unknown under its floor, the margin is only a lower bound, hence "more than".
    // Joined undoes the wrapping, as the sentence may run over a line's end.
    EXPECT_THAT(Joined(text), HasSubstr("as asked (LHCP more than 77 dB below RHCP)"));
    const std::string json = CheckJson(check, HandMadeSubject());
    EXPECT_THAT(json, HasSubstr("\n  \"zenith_lhcp_dbic\": null,\n"));
    // The closing brace tells this from the match above: here the null ends an object written on
    // one line, as the sweep's points are.
    EXPECT_THAT(json, HasSubstr("\"zenith_lhcp_dbic\": null}"));
    // The resolved hand keeps its number beside the null, to three decimals where the report shows
    // two.
    EXPECT_THAT(json, HasSubstr("\n  \"zenith_rhcp_dbic\": " + Fixed(check.zenith.rhcpDbic, 3)));
}

TEST(CheckReportTest, TheConventionsAreStated) {
    const std::string text = CheckReportText(HandMadeCheck(PlausibleFields), HandMadeSubject());
    EXPECT_THAT(text, HasSubstr("RHCP and LHCP as IEEE defines them"));
    EXPECT_THAT(text, HasSubstr("exp(+j omega t)"));
}

}  // namespace
}  // namespace loopcalc
