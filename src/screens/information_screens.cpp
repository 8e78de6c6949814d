/*
 * Writes two full-screen texts row by row and holds each on the screen until a key arrives. Both
 * screens clear first, print through one helper and finish in the shared wait, which also puts
 * yellow on blue back in force. Most rows are not addressed anywhere: a text's row follows from
 * its place in the list, so adding or removing a line moves all that stands below it, the prompt
 * included.
 */
#include "screens/information_screens.h"

#include <initializer_list>

namespace loopcalc {

namespace {

// Texts that both screens show.
constexpr std::string_view kDesignHeading =
    "                         QUADRIFILAR HELIX AERIAL DESIGN";
// The indent is part of the text: 13 spaces start these four items at column 14, in line with the
// tube size that only the background screen lists.
constexpr std::string_view kFrequency = "             Frequency";
constexpr std::string_view kAspectRatio = "             Height to diameter aspect ratio of loops";
constexpr std::string_view kMeanRatio = "             Mean perimeter to wavelength ratio of loops";
constexpr std::string_view kDeviation =
    "             Deviation of perimeter to wavelength ratios of loops";
constexpr std::string_view kResults =
    "      The results are available as a print-out on LPT1 printer port.";

// Each entry ends its row, so an empty string gives a blank one.
void PrintLines(Console& console, std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) {
        console.PrintLine(line);
    }
}

}  // namespace

// The 23 entries fill rows 1 to 23, which puts the prompt on row 24 and the cursor on row 25;
// there is no spare row for another entry.
void ShowBackground(Console& console) {
    console.ClearScreen();
    PrintLines(console,
               {
                   "",
                   kDesignHeading,
                   "      The Quadrifilar Helix Aerial  has  been  described in many articles",
                   "      in the RIG Journals and the  ARRL Antenna Book.  It consists of two",
                   "      rectangular loops of slightly  differing size. Each loop is twisted",
                   "      through 180 degrees  about its  longer axis.  The loops are mounted",
                   "      concentrically about the longer axis, but set at 90 degrees to each",
                   "      other. The result gives the impression of a four arm spiral.",
                   "",
                   "      During the construction of several experimental aerials, a program",
                   "      to calculate  the dimensional  geometry  became desirable and this",
                   "      program resulted.",
                   "",
                   "      The program accepts user design requirements as follows:-",
                   "             Copper tube size",
                   kFrequency,
                   kAspectRatio,
                   kMeanRatio,
                   kDeviation,
                   "",
                   kResults,
                   "",
                   kSignatureLine,
               });
    WaitForAnyKey(console);
}

void ShowInsufficientData(Console& console) {
    console.ClearScreen();
    PrintLines(console, {"", kDesignHeading, ""});
    // Three rows are out by now, so the notice falls on row 4.
    console.SetColours(12, 1);
    console.PrintLine("      INSUFFICIENT DATA HAS BEEN ENTERED");
    // Without this the list on rows 5 to 15 would come out light red too.
    console.SetColours(14, 1);
    PrintLines(console, {
                            "",
                            "      The program accepts user design requirements in option 1,",
                            "      as follows:-",
                            "",
                            kFrequency,
                            kAspectRatio,
                            kMeanRatio,
                            kDeviation,
                            "",
                            kResults,
                            "",
                        });
    WaitForAnyKey(console);
}

void WaitForAnyKey(Console& console) {
    console.SetColours(12, 1);
    console.PrintLine("     Press any key to continue");
    // Which key it was does not matter; one without a character code ends the wait too.
    console.WaitAnyKey();
    // Both screens end here, so their caller gets yellow on blue back whatever was in force
    // before.
    console.SetColours(14, 1);
}

}  // namespace loopcalc
