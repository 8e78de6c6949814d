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
    std::vector<std::string> words = {LOOPCALC_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunProgram(words);
}

std::vector<std::string> SheetArguments(const char* frequency) {
    return {"sheet",    "--tube", "10",     "--allowance", "8",           "--frequency", frequency,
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
    EXPECT_EQ(outcome.errors.find("Overflow - bad data - results not valid\n"), 0U);
}

TEST(SheetEndToEnd, BadValuesPrintNothingAndGiveStatus2) {
    const char* frequencies[] = {"0", "145.9MHz", "1E39"};
    for (const char* frequency : frequencies) {
        const Outcome outcome = RunLoopcalc(SheetArguments(frequency));
        EXPECT_EQ(outcome.exitStatus, 2) << frequency;
        EXPECT_EQ(outcome.output, "") << frequency;
        EXPECT_NE(outcome.errors.find("--frequency"), std::string::npos) << frequency;
    }
    const Outcome missing = RunLoopcalc({"sheet", "--tube", "10"});
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_EQ(missing.output, "");
}

}  // namespace
