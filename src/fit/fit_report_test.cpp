/*
 * Checks the wording, the figures and the line widths of the fit's text report and JSON against
 * one sample aerial. The fit and the as-built check are filled in by hand, while the changes and
 * the rebuild come from the real FindingsOf, so their expected figures test that arithmetic too.
 * Each test alters the sample fit or subject, passes it through SampleFindings and looks for
 * pieces of the output. The text reports are also split into lines to hold them to 80 columns.
 */
#include "fit/fit_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "design/sample_design.h"
#include "support/text_lines.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// An explained fit with no doubt set here. FindingsOf works out changes and a rebuild only because
// explained is true, so tests of the other case must clear it.
SweepFit SampleFit() {
    SweepFit fit;
    // The small loop comes first, then the large one. One is too large and the other too small, so
    // that the report has to print both directions.
    fit.factors = {1.0123, 0.9961};
    fit.smallRange = {1.0101, 1.0145};
    fit.largeRange = {0.9950, 0.9972};
    fit.meanFactor = 1.0042;
    fit.meanRange = {1.0040, 1.0044};
    fit.inductanceH = 7.94e-9;
    fit.residualRms = 0.00291;
    fit.spreadRms = 0.5776;
    fit.explained = true;
    fit.points = 121;
    fit.modelsRun = 106;
    return fit;
}

DesignCheck SampleAsBuilt() {
    DesignCheck check;
    check.centreMHz = 137.5;
    check.impedanceOhm = {44.82, -12.65};
    check.swr = 1.33;
    check.lowestSwr = {136.2, 1.30, true, false};
    // The two false flags mean that the band ends within the sweep, so the text must not add "and
    // beyond".
    check.swrBelow2 = FrequencyBand{133.894, 144.57, false, false};
    check.zenith.axialRatioDb = 0.55;
    check.zenith.rhcpDbic = 5.31;
    check.zenith.lhcpDbic = -24.76;
    check.bestAxialRatio = {140.235, 0.02, true, false};
    check.mainLobeUp = true;
    check.senseAsAsked = true;
    check.mainLobeDbic = 5.31;
    return check;
}

// The sense, the kind and the 50 ohm line are left at the defaults of FitSubject. The 201 points
// of the file differ from the fit's 121, so a report that mixed up the two counts would fail.
FitSubject SampleSubject() {
    FitSubject subject;
    subject.parameters = SampleDesignParameters();
    subject.centreMHz = 137.5;
    subject.file = "built.s1p";
    subject.points = 201;
    subject.lowMHz = 100.0;
    subject.highMHz = 180.0;
    // In order: length in metres, velocity factor, impedance in ohm, and loss in dB per 100 m at
    // 100 MHz.
    subject.line = FeedLine{3.0, 0.66, 50.0, 5.0};
    return subject;
}

// Goes through FindingsOf, so a change to the fit passed in reaches the changes and the rebuild.
// The runs and the seconds are added afterwards, as FindingsOf leaves them at zero; 2.34 s shows
// the rounding, 2.3 in the text and 2.34 in the JSON.
FitFindings SampleFindings(const SweepFit& fit = SampleFit()) {
    FitFindings findings = FindingsOf(fit, SampleAsBuilt(), SampleDesignParameters(),
                                      TwistSense::kRightHand, CentredSweep(137.5, 10.0, 41));
    findings.engineRuns = 450;
    findings.seconds = 2.34;
    return findings;
}

// The explained case from heading to last line, with the blocks on doubts and on SWR tables
// absent.
TEST(FitReportTest, TheTextSaysWhatWasReadWhatWasBuiltAndWhatToDo) {
    const std::string text = FitReportText(SampleFindings(), SampleSubject());
    for (const std::string& line : test_support::Lines(text)) {
        EXPECT_LE(line.size(), 80U) << line;
    }
    // The rebuild agrees with each loop's ratio divided by its factor: 1.07 x (1 - 0.0327) /
    // 1.0123 = 1.0224 for the small loop and 1.07 x (1 + 0.0327) / 0.9961 = 1.1093 for the large.
    // Their mean is 1.0659, and each lies 4.08 % from it.
    for (const char* expected :
         {"Fit of a measured sweep to the design: 10 mm tube, 8 mm per elbow,\n"
          "  137.5 MHz, aspect ratio 1.45, mean ratio 1.07, deviation 3.27 %,\n"
          "  right-hand circular\n\n",
          "  File                        built.s1p\n",
          "  Format                      Touchstone 1.1 one-port\n",
          "  Points                      201, 100.000 to 180.000 MHz\n",
          "  Fitted                      121 points within 137.500 MHz +/- 15 %\n",
          "  Moved to the feed through 3.00 m of coax,\n"
          "    velocity factor 0.66, 50.0 ohm, loss 5.0 dB per 100 m at 100 MHz\n",
          "  Small loop size factor      1.0123 (1.0101 to 1.0145)\n",
          "  Large loop size factor      0.9961 (0.9950 to 0.9972)\n",
          "  Feed inductance             7.9 nH\n",
          "  Residual                    0.0029 rms (the sweep's spread 0.5776)\n",
          "  In words: the small loop behaves 1.2 % larger than designed,\n"
          "    the large loop 0.4 % smaller.\n",
          "  SWR at 137.500 MHz          1.33\n",
          "  Lowest SWR                  1.30 at 136.200 MHz\n",
          "  SWR below 2                 133.894 to 144.570 MHz\n",
          "  Zenith axial ratio          0.55 dB at 137.500 MHz\n",
          "  Best zenith axial ratio     0.02 dB at 140.235 MHz\n",
          "  Zenith RHCP                 5.31 dBic at 137.500 MHz\n",
          "  Main lobe                   up, RHCP strongest at theta 0 deg\n",
          "  Or rebuild with mean ratio 1.0659 and deviation 4.08 %: built with the same\n",
          "  loopcalc sheet --tube 10 --allowance 8 --frequency 137.5 --aspect 1.45 \\\n"
          "     --mean 1.0659 --deviation 4.08\n",
          "Fitted in 2.3 s: 106 models, 450 nec2c runs\n"}) {
        EXPECT_THAT(text, HasSubstr(expected));
    }
    // The small loop is 1.23 % too large: 1.23 % of its 2256.6 mm, and of each helix tube's
    // 768.7 mm; the large loop 0.39 % too small.
    EXPECT_THAT(text, HasSubstr("  Small loop conductor        shorten by 27.8 mm in all:\n"
                                "    each helix tube           shorten by 9.5 mm\n"
                                "    the bottom tube           shorten by 4.4 mm\n"
                                "    each top half             shorten by 2.2 mm\n"
                                "  Large loop conductor        lengthen by 9.4 mm in all:\n"));
    // Guards against the unexplained wording and the SWR note slipping into a report that needs
    // neither.
    EXPECT_THAT(text, Not(HasSubstr("does not explain")));
    EXPECT_THAT(text, Not(HasSubstr("From SWR alone")));
}

// Joins two separate conditions in one report: the doubt replaces the advice, and the SWR kind
// adds the note on the mean size.
TEST(FitReportTest, ASweepNotExplainedAndAnSwrTableSaySo) {
    SweepFit fit = SampleFit();
    fit.explained = false;
    // The flag alone brings out the paragraph. The sample's residual of 0.0029 is far below a
    // fifth of its 0.5776 spread, so this also shows that the report does not judge the residual
    // again.
    fit.doubts.residualTooLarge = true;
    FitSubject subject = SampleSubject();
    subject.kind = MeasurementKind::kSwrTable;
    subject.line.reset();
    const std::string text = FitReportText(SampleFindings(fit), subject);
    EXPECT_THAT(text, HasSubstr("What to check\n  The model does not explain this sweep: the fit "
                                "gives no cuts and no rebuild.\n  - The residual is more than a "
                                "fifth of the sweep's spread: check the\n    calibration plane, "
                                "the cable values or the build.\n"));
    // No length to cut and no command to type may appear, wherever in the report they would be
    // printed.
    EXPECT_THAT(text, Not(HasSubstr("What to do")));
    EXPECT_THAT(text, Not(HasSubstr("shorten")));
    EXPECT_THAT(text, Not(HasSubstr("loopcalc sheet")));
    EXPECT_THAT(text, HasSubstr("  From SWR alone, without the phase, the sweep tells the loops' "
                                "mean size\n    well (factor 1.0042 (1.0040 to 1.0044)), their "
                                "split\n    poorly"));
    EXPECT_THAT(text, HasSubstr("  Taken at the feed"));
    const std::string json = FitJson(SampleFindings(fit), subject);
    EXPECT_THAT(json, HasSubstr("\"explained\": false"));
    EXPECT_THAT(json, HasSubstr("\"residual_too_large\": true"));
    // The keys must remain with null as their value, not vanish from the object.
    EXPECT_THAT(json, HasSubstr("\"changes_mm\": null,\n"));
    EXPECT_THAT(json, HasSubstr("\"rebuild\": null,\n"));
    EXPECT_THAT(json, HasSubstr("\"phase_known\": false"));
    EXPECT_THAT(json, HasSubstr("\"cable\": null"));
    for (const std::string& line : test_support::Lines(text)) {
        EXPECT_LE(line.size(), 80U) << line;
    }
}

// Each doubt in its own words, every line within 80 columns.
TEST(FitReportTest, EachDoubtSaysWhatToCheck) {
    // Sets the doubts that the test above leaves out, with the residual's flag left alone so that
    // its paragraph can be checked as absent.
    SweepFit fit = SampleFit();
    fit.explained = false;
    // Two bounds, to see a paragraph for each in the text and the comma between them in the JSON
    // list.
    fit.doubts.pinned = {"the small loop's factor at 1.15", "the feed inductance at 50 nH"};
    fit.doubts.loopsTouch = true;
    fit.doubts.implausibleAtFeed = true;
    // A finite value, so both outputs print a figure: 1.712 in the text with three decimals,
    // 1.7123 in the JSON with four.
    fit.doubts.largestReflection = 1.7123;
    fit.doubts.largestReflectionMHz = 150.25;
    const std::string text = FitReportText(SampleFindings(fit), SampleSubject());
    for (const char* expected :
         {"  - At the feed the reflection reaches 1.712 at 150.250 MHz, which no aerial\n"
          "    gives: check the analyser's calibration and the cable's values (its length,\n"
          "    velocity factor and loss).\n",
          "  - The loops as fitted would touch: their bottom tubes come within the\n"
          "    clearance. Check that the bottom tubes clear each other, and the design\n"
          "    values given.\n",
          "  - The fit rests on a bound of its search, the small loop's factor at 1.15:\n"
          "    check the design values given and the calibration plane.\n",
          "  - The fit rests on a bound of its search, the feed inductance at 50 nH: check\n"}) {
        EXPECT_THAT(text, HasSubstr(expected));
    }
    EXPECT_THAT(text, Not(HasSubstr("residual is more")));
    for (const std::string& line : test_support::Lines(text)) {
        EXPECT_LE(line.size(), 80U) << line;
    }
    const std::string json = FitJson(SampleFindings(fit), SampleSubject());
    EXPECT_THAT(json, HasSubstr("\"pinned\": [\"the small loop's factor at 1.15\", \"the feed "
                                "inductance at 50 nH\"],\n    \"loops_touch\": true,\n"
                                "    \"largest_reflection_at_feed\": 1.7123,\n"
                                "    \"implausible_at_feed\": true\n"));
}

// A rebuild the model refuses is never printed: the nearest that can be built, and what it
// cannot restore.
TEST(FitReportTest, TheNearestRebuildSaysWhatItCannotRestore) {
    SweepFit fit = SampleFit();
    // Errors that push the loops' sizes together: the ratios to restore them would be 1.07 x
    // 0.9673 / 0.975 = 1.0616 and 1.07 x 1.0327 / 1.025 = 1.0780. Their mean is 1.0698, but the
    // deviation is only 0.77 %, which is refused; the nearest accepted is .93 %.
    fit.factors = {0.975, 1.025};
    const std::string text = FitReportText(SampleFindings(fit), SampleSubject());
    EXPECT_THAT(text, HasSubstr("  The rebuild that restores both loops cannot be built (the two "
                                "loops' bottom\n    tubes, "));
    // The 0.2 % follows from the larger deviation: the small loop comes out at 1.0698 x (1 -
    // 0.0093) x 0.975 = 1.0333 where the design has 1.0350, and the large one at 1.1067 where it
    // has 1.1050.
    EXPECT_THAT(text, HasSubstr("would touch (tube 10 mm): the deviation\n    is too small for "
                                "this tube). The nearest that can: rebuild with mean ratio\n    "
                                "1.0698 and deviation .93 %. Built with the same errors, it "
                                "cannot restore\n    the loops' split: its small loop comes out "
                                "0.2 % smaller than the design\n    asked for, its large loop "
                                "0.2 % larger. Its sheet:\n"));
    // The command must carry the nearest values, not the refused ones, and write the deviation as
    // the paragraph does, without a leading zero.
    EXPECT_THAT(text, HasSubstr("--mean 1.0698 --deviation .93\n"));
    for (const std::string& line : test_support::Lines(text)) {
        EXPECT_LE(line.size(), 80U) << line;
    }
    const std::string json = FitJson(SampleFindings(fit), SampleSubject());
    EXPECT_THAT(json, HasSubstr("\"exact\": false,\n    \"exact_refusal\": \"the two loops' "
                                "bottom tubes, "));
    // Where no deviation can be built, no values and no sheet at all.
    FitFindings none = SampleFindings(fit);
    // Only the flag is changed by hand; the refusal stays from the fit above, which is why the
    // same reason is expected in the text.
    none.rebuild->buildable = false;
    const std::string noneText = FitReportText(none, SampleSubject());
    EXPECT_THAT(noneText, HasSubstr("  No rebuild can be built at this aspect ratio: the values "
                                    "that would bring the\n    loops to the design's sizes are "
                                    "refused (the two loops' bottom tubes, "));
    EXPECT_THAT(noneText, HasSubstr("and so is every deviation with their mean ratio.\n"));
    EXPECT_THAT(noneText, Not(HasSubstr("loopcalc sheet")));
    for (const std::string& line : test_support::Lines(noneText)) {
        EXPECT_LE(line.size(), 80U) << line;
    }
    // Fitted factors and changes may still be given, but a rebuild that cannot be built must not
    // reach a script, even though its values are still in the structure.
    EXPECT_THAT(FitJson(none, SampleSubject()), HasSubstr("\"rebuild\": null,\n"));
}

// Many of the pieces span several keys with their line breaks and indents, so they fix the order
// and the nesting as well as the values. For the changes just the sign of the small loop is
// checked: negative, to shorten. The sheet command is expected on one line here, without the
// backslash of the text report.
TEST(FitReportTest, TheJsonHasEveryKeyWithTheTextsToType) {
    const std::string json = FitJson(SampleFindings(), SampleSubject());
    for (const char* expected :
         {"{\n  \"format_version\": 2,\n  \"design\": {\n    \"tube\": \"10\",\n",
          "\"sense\": \"rhcp\",\n  \"line_ohm\": 50.000,\n  \"measurement\": {\n"
          "    \"file\": \"built.s1p\",\n"
          "    \"points\": 201,\n    \"points_in_band\": 121,\n    \"low_mhz\": 100.0000,\n"
          "    \"high_mhz\": 180.0000,\n    \"kind\": \"Touchstone 1.1 one-port\",\n",
          "\"cable\": {\n      \"length_m\": 3.000,\n",
          "\"small_loop_factor\": 1.0123,\n  \"small_loop_factor_range\": [1.0101, 1.0145],\n",
          "\"large_loop_factor\": 0.9961,\n  \"large_loop_factor_range\": [0.9950, 0.9972],\n",
          "\"feed_inductance_nh\": 7.94,\n", "\"residual_rms\": 0.00291,\n",
          "\"explained\": true,\n", "\"as_built\": {\n    \"centre_frequency_mhz\": 137.5000,\n",
          "\"swr_below_2_mhz\": [133.8940, 144.5700],\n", "\"main_lobe_up\": true,\n",
          "\"changes_mm\": {\n    \"small_loop\": -", "\"large_loop\": ",
          "\"rebuild\": {\n    \"design\": {\n      \"tube\": \"10\",\n      \"allowance_mm\": 8,\n"
          "      \"frequency_mhz\": 137.5,\n      \"aspect_ratio\": 1.45,\n"
          "      \"mean_ratio\": 1.0659,\n      \"deviation_percent\": 4.08,\n",
          "    },\n    \"build\": {\n      \"bend_radius_mm\": null,",
          "    \"sheet_command\": \"loopcalc sheet --tube 10 "
          "--allowance 8 --frequency 137.5 --aspect 1.45 --mean 1.0659 --deviation 4.08\",\n"
          "    \"exact\": true,\n    \"exact_refusal\": null,\n",
          "\"engine_runs\": 450,\n", "\"seconds\": 2.34\n}\n"}) {
        EXPECT_THAT(json, HasSubstr(expected));
    }
}

}  // namespace
}  // namespace loopcalc
