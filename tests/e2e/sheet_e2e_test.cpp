// `loopcalc sheet` as a script runs it: the program, its arguments, standard output, standard
// error and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "program_run.h"

namespace {

using loopcalc::e2e::Outcome;
using loopcalc::e2e::ReadGoldenSheet;
using loopcalc::e2e::RunProgram;

// The built program with the arguments.
Outcome RunLoopcalc(const std::vector<std::string>& arguments) {
    // The program's path goes first because RunProgram runs words[0]. No shell stands between, so
    // each argument arrives exactly as the test wrote it.
    std::vector<std::string> words = {LOOPCALC_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunProgram(words);
}

// Both parameters are text rather than numbers, so a test can pass malformed values such as
// "145.9MHz" through unchanged. The other four values stay those of the sample design.
std::vector<std::string> SheetArguments(const char* frequency, const char* allowance = "8") {
    return {"sheet",    "--tube", "10",     "--allowance", allowance,     "--frequency", frequency,
            "--aspect", "1.45",   "--mean", "1.07",        "--deviation", "3.27"};
}

TEST(SheetEndToEnd, TheSampleValuesWriteTheGoldenSheet) {
    const Outcome outcome = RunLoopcalc(SheetArguments("137.5"));
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.output, ReadGoldenSheet("sample_sheet.prn"));
    EXPECT_EQ(outcome.errors, "");
}

TEST(SheetEndToEnd, AnOverflowWarnsAndTheSheetIsCompleted) {
    const Outcome outcome = RunLoopcalc(SheetArguments("1E-34"));
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.output, ReadGoldenSheet("tiny_frequency_sheet.prn"));
    // Comparing find with 0 asks that the message open the error stream; text after it is allowed,
    // and a missing message gives npos and fails too.
    EXPECT_EQ(outcome.errors.find("loopcalc sheet: Overflow - bad data - results not valid\n"), 0U);
}

TEST(SheetEndToEnd, BadValuesPrintNothingAndGiveStatus2) {
    // A zero, a number with a unit stuck to it, and a power of ten above the largest
    // single-precision value (about 3.4E38).
    const char* frequencies[] = {"0", "145.9MHz", "1E39"};
    for (const char* frequency : frequencies) {
        const Outcome outcome = RunLoopcalc(SheetArguments(frequency));
        EXPECT_EQ(outcome.exitStatus, 2) << frequency;
        EXPECT_EQ(outcome.output, "") << frequency;
        EXPECT_NE(outcome.errors.find("--frequency"), std::string::npos) << frequency;
    }
    // With several options absent, the test holds only the status and the empty output, not which
    // option the message names.
    const Outcome missing = RunLoopcalc({"sheet", "--tube", "10"});
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_EQ(missing.output, "");
}

}  // namespace

namespace {

TEST(SheetEndToEnd, AMissingValueDoesNotTakeTheNextOption) {
    // Here --aspect stands where the frequency's value belongs. Were it taken as that value, 1.45
    // would be left over as a stray word and the error would not open with the message expected
    // below.
    const Outcome outcome =
        RunLoopcalc({"sheet", "--tube", "10", "--allowance", "8", "--frequency", "--aspect", "1.45",
                     "--mean", "1.07", "--deviation", "3.27"});
    EXPECT_EQ(outcome.exitStatus, 2);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors.find("loopcalc sheet: --frequency needs a value"), 0U)
        << outcome.errors;
}

TEST(SheetEndToEnd, AHugeValueIsNotEchoedWhole) {
    std::vector<std::string> arguments = SheetArguments("137.5");
    // Added after the last option's value, this 10,001-character word belongs to no option, so it
    // is refused as an unexpected argument.
    arguments.push_back(std::string(10'000, '9') + "x");
    const Outcome outcome = RunLoopcalc(arguments);
    EXPECT_EQ(outcome.exitStatus, 2);
    EXPECT_EQ(outcome.errors.find("loopcalc sheet: unexpected argument \"" + std::string(60, '9') +
                                  "...\""),
              0U)
        << outcome.errors.substr(0, 200);
    // The opening checked above takes 101 characters: 37 before the nines, 60 nines, then three
    // dots and a quote. That leaves at most 98 for whatever follows.
    EXPECT_LT(outcome.errors.size(), 200U);
}

// The device that is always full: as the printer, a printer out of paper; as standard output,
// a stream that cannot be written, in the system's words as every command says it.
TEST(SheetEndToEnd, AFullDeviceIsNamedInTheMessage) {
    std::vector<std::string> named = SheetArguments("137.5");
    named.insert(named.end(), {"--printer", "/dev/full"});
    const Outcome printer = RunLoopcalc(named);
    EXPECT_EQ(printer.exitStatus, 1);
    EXPECT_EQ(printer.errors, "loopcalc sheet: cannot print to /dev/full: Out of paper\n");

    // RunProgram collects standard output itself, so sending it to a device takes a shell. With
    // exec the program replaces that shell, and the status seen is its own. Plain single quotes
    // suffice as none of the sheet's words holds one.
    std::string commandLine = "exec '" LOOPCALC_BINARY "'";
    for (const std::string& word : SheetArguments("137.5")) {
        commandLine += " '" + word + "'";
    }
    const Outcome redirected = RunProgram({"sh", "-c", commandLine + " >/dev/full"});
    EXPECT_EQ(redirected.exitStatus, 1);
    EXPECT_EQ(redirected.errors,
              "loopcalc sheet: cannot write standard output: No space left on device\n");
}

// An allowance longer than a tube: a warning, and the sheet as it always was.
TEST(SheetEndToEnd, ACutBelowZeroWarnsAndTheSheetIsUnchanged) {
    const Outcome outcome = RunLoopcalc(SheetArguments("137.5", "185"));
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.errors,
              "loopcalc sheet: warning: the small loop's half diameter tube length is -5.20076 "
              "mm: the elbow allowance of 185 mm is more than the tube\n");
    // The same length in inches and in millimetres: -5.20076 / 25.4 is -.2047543.
    EXPECT_NE(outcome.output.find(" Half diameter tube length less  185 mm     -.2047543      "
                                  "-5.20076 \r\n"),
              std::string::npos);
    // No line added or taken away: the sample sheet's lines, the same form feed at its end.
    const auto lines = [](const std::string& sheet) {
        // Stepping two characters on passes the CR LF just counted.
        std::size_t count = 0;
        for (std::size_t at = sheet.find("\r\n"); at != std::string::npos;
             at = sheet.find("\r\n", at + 2)) {
            ++count;
        }
        return count;
    };
    // Only the number of lines is compared, since the figures that depend on the allowance differ
    // from the sample's.
    EXPECT_EQ(lines(outcome.output), lines(ReadGoldenSheet("sample_sheet.prn")));
    EXPECT_EQ(outcome.output.substr(outcome.output.size() - 3), "\f\r\n");
}

}  // namespace
