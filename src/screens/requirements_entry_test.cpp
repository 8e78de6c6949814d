/*
 * Types whole entries into the requirements screen and checks both the stored values and the
 * screen as it stood at each key. A screen is recorded for every wait, so positions in that record
 * follow from counting typed characters, with Enter as one of them. The tests cover the order of
 * prompts and storing, unusual numbers, a heading too long for its row, and a refused entry. The
 * fixture fills the screen with other text first, so blank rows prove that it was cleared.
 */
#include "screens/requirements_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_fakes.h"
#include "console/key_codes.h"

namespace loopcalc {
namespace {

// These 41 characters start at column 13 and end at column 53, which leaves 27 columns on the row
// for the tube text and what follows it.
const std::string kHeadingStart = "HALF TURN QUADRIFILAR HELIX AERIAL USING ";
const std::string kPrompts[] = {
    "Enter Aerial Centre FREQUENCY in MHz                        ",
    "Enter ASPECT RATIO of Loops (height to diam. eg 1.45)       ",
    "Enter MEAN PERIMETER TO WAVELENGTH RATIO of Loops (eg 1.07) ",
    "Enter Loop PERCENTAGE DEVIATION from Mean Ratio (eg 3.27)   ",
};

// The console as the menu leaves it: yellow on blue over rows 1 to 25, the menu on it.
class RequirementsEntryTest : public ::testing::Test, protected WatchedConsole {
  protected:
    RequirementsEntryTest() {
        PrepareWorkingScreen();
        for (int row = 1; row <= 24; ++row) {
            console.PrintLine("menu text");
        }
        // Values that the entry must leave as they are.
        parameters.tubeSizeText = "15";
        parameters.elbowAllowanceMm = 11.4F;
    }

    DesignParameters parameters;
};

TEST_F(RequirementsEntryTest, ShowsThePromptsOneAtATimeAndStoresEachValueWhenItsEntryEnds) {
    // The fields as they stand at the first key of each prompt.
    std::vector<DesignParameters> atPrompt;
    // Runs at every wait and copies the parameters, so the copies pair up with the recorded
    // screens by index.
    keys.onWait = [&] { atPrompt.push_back(parameters); };
    keys.script.Type("1\r2\r3\r4\r");
    EnterRequirements(console, parameters);

    // Four entries of one digit and an Enter make eight waits; the even ones, 0, 2, 4 and 6, are
    // the first key of each prompt.
    ASSERT_EQ(keys.screensAtWait.size(), 8U);
    for (std::size_t prompt = 0; prompt < 4; ++prompt) {
        const ScreenImage& screen = keys.screensAtWait[2 * prompt];
        const int row = 9 + static_cast<int>(prompt);
        EXPECT_EQ(screen.RowText(5), Padded(13, kHeadingStart + "15mm COPPER TUBE"));
        EXPECT_EQ(screen.RowText(7), Padded(10, "Printer must be on-line on LPT1"));
        for (int earlier = 9; earlier < row; ++earlier) {
            // Row 9 was answered with 1, row 10 with 2 and so on, so the digit is the row less 8.
            const std::string typed = std::to_string(earlier - 8);
            EXPECT_EQ(screen.RowText(earlier), Padded(10, kPrompts[earlier - 9] + typed))
                << earlier;
        }
        EXPECT_EQ(screen.RowText(row), Padded(10, kPrompts[prompt])) << row;
        for (int blank : {1, 2, 3, 4, 6, 8}) {
            EXPECT_EQ(screen.RowText(blank), std::string(80, ' ')) << blank;
        }
        // Prompts still to come must not be on the screen yet.
        for (int later = row + 1; later <= 25; ++later) {
            EXPECT_EQ(screen.RowText(later), std::string(80, ' ')) << later;
        }
        EXPECT_EQ(screen.cursorRow, row);
        // Column 10 plus the 60 characters of the prompt.
        EXPECT_EQ(screen.cursorColumn, 70);
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(screen.At(row, column).attribute, 0x1E) << column;
        }
    }
    const float stored[] = {1.0F, 2.0F, 3.0F, 4.0F};
    for (std::size_t prompt = 0; prompt < 4; ++prompt) {
        const DesignParameters& before = atPrompt[2 * prompt];
        const float fields[] = {before.centreFrequencyMHz, before.aspectRatio,
                                before.meanPerimeterRatio, before.deviationPercent};
        for (std::size_t field = 0; field < 4; ++field) {
            // At prompt 2, for instance, fields 0 and 1 already hold 1 and 2 while fields 2 and 3
            // are still 0.
            EXPECT_EQ(fields[field], field < prompt ? stored[field] : 0.0F)
                << "field " << field << " at prompt " << prompt;
        }
    }
    // The fourth value is stored after the last wait, so no copy shows it and it is checked here.
    EXPECT_EQ(parameters.deviationPercent, 4.0F);
}

TEST_F(RequirementsEntryTest, EveryPassReplacesAllFourValuesAndLeavesTheTubeAlone) {
    struct Case {
        std::string typed;
        float frequency, aspect, mean, deviation;
    };
    // The passes share one set of parameters, so each has to overwrite the one before. In the
    // second, 1E-50 is too small for a float and gives 0, and D marks an exponent just as E does,
    // so 2.5D3 is 2500. The last text is split after ESC because the 5 would otherwise be read as
    // part of the hex escape.
    const Case passes[] = {
        {"137.5\r1.45\r1.07\r3.27\r", 137.5F, 1.45F, 1.07F, 3.27F},
        {"0\r-2\r1E-50\r2.5D3\r", 0.0F, -2.0F, 0.0F, 2500.0F},
        // Enter alone stores 0; ESC erases what was typed so far.
        {"\r\r99\x1b"
         "5\r7\r",
         0.0F, 0.0F, 5.0F, 7.0F},
    };
    for (const Case& pass : passes) {
        keys.script.Type(pass.typed);
        EnterRequirements(console, parameters);
        EXPECT_EQ(parameters.centreFrequencyMHz, pass.frequency) << pass.typed;
        EXPECT_EQ(parameters.aspectRatio, pass.aspect) << pass.typed;
        EXPECT_EQ(parameters.meanPerimeterRatio, pass.mean) << pass.typed;
        EXPECT_EQ(parameters.deviationPercent, pass.deviation) << pass.typed;
        EXPECT_EQ(parameters.tubeSizeText, "15");
        EXPECT_EQ(parameters.elbowAllowanceMm, 11.4F);
        // An empty queue shows that four entries were read and none was asked for twice.
        EXPECT_TRUE(keys.script.keys.empty());
    }
}

TEST_F(RequirementsEntryTest, HeadingPlacesALongTubeTextByTheFitCheckItemByItem) {
    struct Case {
        std::size_t tubeLength;
        std::string row5;
        std::string row6;
    };
    auto tube = [](std::size_t length) { return std::string(length, '7'); };
    // The lengths lie on both sides of the two limits. With 13 characters the tube text and the 14
    // of "mm COPPER TUBE" fill the 27 free columns exactly, and with 14 the ending moves to row 6.
    // A tube text of 27 still fits by itself, while 28 moves down whole and the ending follows it.
    const Case cases[] = {
        {0, Padded(13, kHeadingStart + "mm COPPER TUBE"), std::string(80, ' ')},
        {13, Padded(13, kHeadingStart + tube(13) + "mm COPPER TUBE"), std::string(80, ' ')},
        {14, Padded(13, kHeadingStart + tube(14)), Padded(1, "mm COPPER TUBE")},
        {27, Padded(13, kHeadingStart + tube(27)), Padded(1, "mm COPPER TUBE")},
        {28, Padded(13, kHeadingStart), Padded(1, tube(28) + "mm COPPER TUBE")},
    };
    for (const Case& c : cases) {
        parameters.tubeSizeText = tube(c.tubeLength);
        keys.screensAtWait.clear();
        keys.script.Type("1\r2\r3\r4\r");
        EnterRequirements(console, parameters);
        const ScreenImage& screen = keys.screensAtWait.at(0);
        EXPECT_EQ(screen.RowText(5), c.row5) << c.tubeLength;
        EXPECT_EQ(screen.RowText(6), c.row6) << c.tubeLength;
        // This line has its own fixed row, so a heading that runs on to row 6 does not push it
        // down.
        EXPECT_EQ(screen.RowText(7), Padded(10, "Printer must be on-line on LPT1")) << c.tubeLength;
        EXPECT_EQ(screen.RowText(8), std::string(80, ' ')) << c.tubeLength;
    }
}

TEST_F(RequirementsEntryTest, ARefusedFrequencyIsAskedBelowAndTheNextPromptsGoToTheirOwnRows) {
    keys.script.Type("abc\r137.5\r1.45\r1.07\r3.27\r");
    EnterRequirements(console, parameters);
    EXPECT_EQ(parameters.centreFrequencyMHz, 137.5F);
    EXPECT_EQ(parameters.deviationPercent, 3.27F);

    // Waits: "a", "b", "c", Enter; then the first key of the frequency's second try.
    const ScreenImage& retry = keys.screensAtWait.at(4);
    EXPECT_EQ(retry.RowText(9), Padded(10, kPrompts[0] + "abc"));
    EXPECT_EQ(retry.RowText(10), std::string(80, ' '));
    EXPECT_EQ(retry.RowText(11), Padded(1, "Redo from start"));
    EXPECT_EQ(retry.RowText(12), Padded(1, kPrompts[0]));
    // The second try starts at column 1, not 10, so typing begins at column 61.
    EXPECT_EQ(retry.cursorRow, 12);
    EXPECT_EQ(retry.cursorColumn, 61);

    // The last wait is the Enter of the deviation: the later prompts were written over what the
    // retry left.
    const ScreenImage& last = keys.screensAtWait.back();
    EXPECT_EQ(last.RowText(10), Padded(10, kPrompts[1] + "1.45"));
    // The later prompts start at column 10, so only the first nine characters of the older text
    // survive. On row 12 the new prompt also covers the 137.5 typed from column 61.
    EXPECT_EQ(last.RowText(11), Padded(1, "Redo from" + kPrompts[2] + "1.07"));
    EXPECT_EQ(last.RowText(12), Padded(1, "Enter Aer" + kPrompts[3] + "3.27"));
    EXPECT_EQ(last.RowText(13), std::string(80, ' '));
}

}  // namespace
}  // namespace loopcalc
