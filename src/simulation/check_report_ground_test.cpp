// The report over ground: which ground and how high, the gains low in the sky where the
// reflection shapes them, and nothing of a nadir or a front-to-back that the ground hides.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "simulation/check_fixtures.h"
#include "simulation/check_report.h"
#include "simulation/figure_text.h"
#include "support/text_lines.h"

namespace loopcalc {
namespace {

using test_support::Joined;
using test_support::Lines;

using ::testing::HasSubstr;
using ::testing::Not;

// The report's line that starts with the label, after the two blanks of its column.
std::string RowOf(const std::string& text, const std::string& label) {
    for (const std::string& line : Lines(text)) {
        if (line.starts_with("  " + label)) {
            return line;
        }
    }
    ADD_FAILURE() << "no row " << label << " in\n" << text;
    return {};
}

TEST(CheckReportGroundTest, TheHeadingSaysWhichGroundAndHowHigh) {
    const struct {
        const char* soil;
        double height;
        const char* words;
    } cases[] = {
        {"average", 2.0,
         "Simulated by nec2c over medium dry ground (average: relative permittivity 15, "
         "conductivity 0.002 S/m), the lowest tube centre 2 m above it, copper tube, 11 "
         "frequencies from 123.750 MHz to 151.250 MHz, on a 50.0 ohm line."},
        {"sea", 3.5,
         "Simulated by nec2c over sea water (sea: relative permittivity 70, conductivity 5 "
         "S/m), the lowest tube centre 3.5 m above it,"},
        {"perfect", 0.75,
         "Simulated by nec2c over a perfectly conducting plane (perfect), the lowest tube "
         "centre 0.75 m above it,"},
    };
    for (const auto& item : cases) {
        const std::string text =
            CheckReportText(HandMadeCheckOverGround(item.soil, item.height), HandMadeSubject());
        EXPECT_THAT(Joined(text), HasSubstr(item.words)) << text;
        EXPECT_THAT(text, Not(HasSubstr("free space")));
        for (const std::string& line : Lines(text)) {
            EXPECT_LE(line.size(), 80U) << line;
        }
    }
}

// Every elevation the check has, mean and lowest over azimuth, each the check's own figure.
TEST(CheckReportGroundTest, TheLowElevationsAreAllThere) {
    const DesignCheck check = HandMadeCheckOverGround("wet", 2.0);
    const std::string text = CheckReportText(check, HandMadeSubject());
    for (const int elevation : kCheckElevationsDeg) {
        const MeanCircularGain& gain = GainsAtElevation(check, elevation);
        const std::string at = std::to_string(elevation) + " deg elevation, ";
        const std::string mean = RowOf(text, at + "mean");
        EXPECT_THAT(mean, HasSubstr(" " + Fixed(gain.rhcpDbic, 2) + " dBic"));
        EXPECT_THAT(mean, HasSubstr(" " + Fixed(gain.lhcpDbic, 2) + " dBic"));
        const std::string lowest = RowOf(text, at + "lowest");
        EXPECT_THAT(lowest, HasSubstr(" " + Fixed(gain.rhcpLowestDbic, 2) + " dBic"));
    }
    // 5 before 10, 30 before 60.
    EXPECT_LT(text.find("  5 deg elevation, mean"), text.find("  10 deg elevation, mean"));
    EXPECT_LT(text.find("  30 deg elevation, lowest"), text.find("  60 deg elevation, mean"));
}

// In free space the report keeps to 10, 20 and 30 degrees, as before.
TEST(CheckReportGroundTest, InFreeSpaceTheReportKeepsItsRows) {
    const std::string text = CheckReportText(HandMadeCheck(PlausibleFields), HandMadeSubject());
    EXPECT_THAT(text, HasSubstr("Simulated by nec2c in free space, copper tube, 11 frequencies\n"
                                "  from 123.750 MHz to 151.250 MHz, on a 50.0 ohm line.\n"));
    EXPECT_THAT(text, Not(HasSubstr("  5 deg elevation")));
    EXPECT_THAT(text, Not(HasSubstr("  60 deg elevation")));
    EXPECT_THAT(text, HasSubstr("  Front-to-back, total"));
    EXPECT_THAT(Joined(text), HasSubstr(FrontToBackConvention()));
}

TEST(CheckReportGroundTest, NoNadirNorFrontToBackOverGround) {
    for (const char* soil : {"average", "perfect"}) {
        const std::string text =
            CheckReportText(HandMadeCheckOverGround(soil, 2.0), HandMadeSubject());
        EXPECT_THAT(text, Not(HasSubstr("ront-to-back,"))) << soil;
        EXPECT_THAT(text, Not(HasSubstr("front-to-back ")));
        EXPECT_THAT(text, Not(HasSubstr("zenith against nadir")));
        EXPECT_THAT(text, Not(HasSubstr("nan")));
        EXPECT_THAT(text, Not(HasSubstr(" - dB")));
        EXPECT_THAT(Joined(text), HasSubstr(GroundConvention()));
        EXPECT_THAT(text, Not(HasSubstr("Front-to-back \"total\"")));
    }
}

// Over a lossy ground nec2c gives no field at the horizon: said in words, not as -999.99.
// Over a perfect plane the field there is given.
TEST(CheckReportGroundTest, TheHorizonWithoutFieldIsSaidSo) {
    const std::string lossy =
        CheckReportText(HandMadeCheckOverGround("average", 2.0), HandMadeSubject());
    EXPECT_EQ(RowOf(lossy, "Horizon"),
              "  Horizon, mean over azimuth  no field (the ground's reflection cancels it)");
    EXPECT_THAT(lossy, Not(HasSubstr("999")));

    const DesignCheck perfect = HandMadeCheckOverGround("perfect", 2.0);
    const std::string row = RowOf(CheckReportText(perfect, HandMadeSubject()), "Horizon");
    EXPECT_THAT(row, HasSubstr(" " + Fixed(perfect.horizon.rhcpDbic, 2) + " dBic"));
    EXPECT_THAT(row, Not(HasSubstr("no field")));
}

// Over sea water nec2c prints the rounding of the cancellation, 200 dB down, where other soils
// print no field: both read "no field". A horizon field within the resolved span is given.
TEST(CheckReportGroundTest, TheRoundingOfTheGroundsCancellationIsNoField) {
    const std::string sea = CheckReportText(
        HandMadeCheckOverGround("sea", 3.0, TwistSense::kRightHand, -199.87), HandMadeSubject());
    EXPECT_EQ(RowOf(sea, "Horizon"),
              "  Horizon, mean over azimuth  no field (the ground's reflection cancels it)");
    EXPECT_THAT(sea, Not(HasSubstr("-199")));
    const DesignCheck weak = HandMadeCheckOverGround("sea", 3.0, TwistSense::kRightHand, -40.0);
    EXPECT_THAT(RowOf(CheckReportText(weak, HandMadeSubject()), "Horizon"),
                HasSubstr(" " + Fixed(weak.horizon.rhcpDbic, 2) + " dBic"));
}

// The verdict on the lobe stands on its direction alone over ground.
TEST(CheckReportGroundTest, TheVerdictOnTheLobeNeedsNoFrontToBack) {
    const std::string up =
        CheckReportText(HandMadeCheckOverGround("average", 2.0), HandMadeSubject());
    EXPECT_THAT(up, HasSubstr("  Main lobe: up, RHCP strongest at the zenith.\n"));

    // The lobe low over the horizon: the gain rises from the zenith down.
    NecModel model = OneSourceModel();
    model.ground = GroundPlacement{2.0, *SoilNamed("city")};
    model.pattern = {FullPattern(true)};
    NecOutput output = HandMadeOutput(model, HandMadeSweep(), [](double frequency) {
        FrequencyFields fields = PlausibleFields(frequency);
        fields.totalDbi = [](double theta) { return theta >= 90.0 ? kNoFieldDbi : theta / 20.0; };
        return fields;
    });
    for (FrequencyOutput& block : output.frequencies) {
        std::erase_if(block.pattern,
                      [](const PatternPoint& point) { return point.thetaDeg > 90.0; });
    }
    const auto result = CheckDesign(model, HandMadeSweep(), output, TwistSense::kRightHand, 50.0);
    ASSERT_TRUE(std::holds_alternative<DesignCheck>(result));
    const DesignCheck& low = std::get<DesignCheck>(result);
    ASSERT_FALSE(low.mainLobeUp);
    const std::string report = CheckReportText(low, HandMadeSubject());
    const std::size_t verdict = report.find("\nVerdict\n");
    ASSERT_NE(verdict, std::string::npos);
    const std::string text = Joined(report.substr(verdict, report.find("\nConventions") - verdict));
    EXPECT_THAT(text, HasSubstr("Main lobe: NOT up. RHCP is strongest at theta 85 deg (" +
                                Fixed(low.mainLobeDbic, 1) + " dBic): this aerial does not work"));
    EXPECT_THAT(text, Not(HasSubstr("front-to-back")));
}

}  // namespace
}  // namespace loopcalc
