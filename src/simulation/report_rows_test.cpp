/*
 * Pins the report's texts and rows by comparing whole strings, so that a blank gained or lost in
 * any tested column fails. The helpers are checked on their own first, then the rows built from
 * them, written to a string stream.
 */
#include "simulation/report_rows.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace loopcalc::report {
namespace {

TEST(ReportRowsTest, PaddingFillsToTheWidthAndLeavesALongerTextAlone) {
    EXPECT_EQ(Padded("SWR", 6), "SWR   ");
    EXPECT_EQ(RightAligned("1.25", 6), "  1.25");
    EXPECT_EQ(Padded("longer", 3), "longer");
    // A text of exactly the width already counts as full and gets no blank.
    EXPECT_EQ(RightAligned("longer", 6), "longer");
}

TEST(ReportRowsTest, TheImpedanceSignGoesBeforeTheJ) {
    EXPECT_EQ(ImpedanceText({49.996, -3.456}), "50.00 - j3.46 ohm");
    // A zero reactance takes the plus sign.
    EXPECT_EQ(ImpedanceText({12.5, 0.0}), "12.50 + j0.00 ohm");
    EXPECT_EQ(ImpedanceText({7.0, 120.126}), "7.00 + j120.13 ohm");
}

TEST(ReportRowsTest, ALabelTakes28ColumnsAfterTwoBlanks) {
    std::ostringstream out;
    Row(out, "SWR", "1.25");
    // A label of 30 overfills its column, and Row puts no blank between it and the figures.
    Row(out, std::string(30, 'x'), "2");
    EXPECT_EQ(out.str(), "  SWR                         1.25\n  " + std::string(30, 'x') + "2\n");
}

TEST(ReportRowsTest, GainsStandInTheirColumnsBeforeTheAxialRatio) {
    std::ostringstream out;
    GainRow(out, "Zenith", 5.126, -18.3, "     1.20 dB");
    // "-123.45" fills its 7 columns exactly, so the blank before it comes from the label's
    // padding.
    GainRow(out, "Low", -123.45, 0.0, " -");
    EXPECT_EQ(out.str(),
              "  Zenith                         5.13 dBic   -18.30 dBic     1.20 dB\n"
              "  Low" +
                  std::string(25, ' ') + "-123.45 dBic     0.00 dBic -\n");
}

// A hand the printed digits do not resolve reads "below" its floor, rounded up so that the
// words stay true, and the axial ratio "under 0.01"; a resolved one reads as a figure.
TEST(ReportRowsTest, AnUnresolvedHandIsShownAsBelowItsFloor) {
    // The left hand, at -321.18, lies under the floor of -72.15, the last field.
    const CircularGain gain{5.11, -321.18, 0.0001, -72.15};
    EXPECT_EQ(CircularGainText(gain.rhcpDbic, gain), "5.11");
    EXPECT_EQ(CircularGainText(gain.lhcpDbic, gain), "below -72");
    EXPECT_EQ(AxialRatioText(gain), "under 0.01");
    const CircularGain resolved{5.11, -24.4, 0.57, -72.15};
    EXPECT_EQ(CircularGainText(resolved.lhcpDbic, resolved), "-24.40");
    EXPECT_EQ(AxialRatioText(resolved), "0.57");
    // No field at all: nec2c's own figures, as they stand.
    const CircularGain none{kNoFieldDbi, kNoFieldDbi, kLinearAxialRatioDb, kNoFieldDbi};
    // Both gains equal the floor here, yet count as resolved because there is no field.
    EXPECT_EQ(CircularGainText(none.lhcpDbic, none), "-999.99");
    EXPECT_EQ(AxialRatioText(none), "99.99");
    std::ostringstream out;
    // "below -72" fills its 9 columns and "under 0.01" overfills them, so Column sets one blank
    // before each.
    GainRow(out, "Zenith", gain);
    GainRow(out, "Zenith", resolved);
    EXPECT_EQ(out.str(),
              "  Zenith                         5.11 dBic below -72 dBic under 0.01 dB\n"
              "  Zenith                         5.11 dBic   -24.40 dBic     0.57 dB\n");
}

}  // namespace
}  // namespace loopcalc::report
