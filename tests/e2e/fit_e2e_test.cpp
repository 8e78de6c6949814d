// `loopcalc fit` with the real nec2c, as a builder runs it: the check's one-port file of an
// aerial built 2 % too large overall read back and fitted, the JSON read by python3's JSON
// reader, and a refused file.
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "../../src/simulation/svg_layout_check.h"
#include "program_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace fs = std::filesystem;

using loopcalc::e2e::Outcome;
using loopcalc::e2e::RunProgram;

// Kept as flag and value pairs in a fixed order: the tests overwrite index 9, the value after
// --mean, to describe an aerial built too large. Moving or adding a pair before it would change a
// different word.
const std::vector<std::string> kDesign = {"--tube",      "10",    "--allowance", "8",
                                          "--frequency", "137.5", "--aspect",    "1.45",
                                          "--mean",      "1.07",  "--deviation", "3.27"};

std::vector<std::string> Loopcalc(std::vector<std::string> words) {
    words.insert(words.begin(), LOOPCALC_BINARY);
    return words;
}

// Takes its first list by value, so kDesign is never altered. Nested calls resolve from the inside
// out: With({"check"}, With(built, {"--s1p", s1p})) gives the command, then the design, then the
// option and its path.
std::vector<std::string> With(std::vector<std::string> words,
                              const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

class FitE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder_ = fs::path(::testing::TempDir()) /
                  ("fit_e2e_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left; a folder that does
        // not exist is no error here.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

// Reads the number that stands between the label's padding and " (". The label goes into the
// regular expression unescaped, so it must hold no special characters. When nothing matches the
// test fails and 0.0 comes back, which keeps std::stod from throwing on an empty text.
double Factor(const std::string& text, const std::string& label) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(text, match, std::regex(label + " +([0-9.]+) \\("))) << label;
    return match.empty() ? 0.0 : std::stod(match[1].str());
}

// Both loops 2 % larger than designed, as the design of mean ratio 1.0914 (1.07 x 1.02) has
// them: its model's sweep, written by the check, is what an analyser would show of it.
TEST_F(FitE2eTest, AnAerialBuiltTwoPerCentTooLargeIsFoundSoAndTheRebuildSaysHowMuchLess) {
    const fs::path s1p = folder_ / "built.s1p";
    std::vector<std::string> built = kDesign;
    built[9] = "1.0914";
    const Outcome checked = RunProgram(Loopcalc(With({"check"}, With(built, {"--s1p", s1p}))));
    ASSERT_EQ(checked.exitStatus, 0) << checked.errors;

    // The fit is given kDesign, not built: the factors are measured against what the builder meant
    // to make, so the 2 % shows up as 1.02.
    const Outcome fitted = RunProgram(Loopcalc(With({"fit", s1p}, kDesign)));
    ASSERT_EQ(fitted.exitStatus, 0) << fitted.errors;
    EXPECT_EQ(fitted.errors, "");
    const std::string& text = fitted.output;
    EXPECT_NEAR(Factor(text, "Small loop size factor"), 1.02, 0.002);
    EXPECT_NEAR(Factor(text, "Large loop size factor"), 1.02, 0.002);
    EXPECT_THAT(text, HasSubstr("In words: the small loop behaves 2.0 % larger than designed,\n"
                                "    the large loop 2.0 % larger.\n"));
    EXPECT_THAT(text, HasSubstr("  Feed inductance             0.0 nH\n"));
    EXPECT_THAT(text, HasSubstr("  Small loop conductor        shorten by "));
    EXPECT_THAT(text, HasSubstr("  Large loop conductor        shorten by "));
    // 1.07 / 1.02 is 1.04902: within the factors' last digit, 1.0490 or 1.0491.
    EXPECT_THAT(text, ::testing::ContainsRegex("  Or rebuild with mean ratio 1\\.049[01]? and "
                                               "deviation 3\\.27 %"));
    // The printed command is wrapped for the terminal: the pattern wants a literal backslash, a
    // line break and the indented rest, so that it can be pasted into a shell.
    EXPECT_THAT(text, ::testing::ContainsRegex("  loopcalc sheet --tube 10 --allowance 8 "
                                               "--frequency 137\\.5 --aspect 1\\.45 \\\\\n"
                                               "     --mean 1\\.049[01]? --deviation 3\\.27\n"));
    EXPECT_THAT(text, Not(HasSubstr("does not explain")));
    // Walks the report line by line; end - start is the line's length in bytes without its
    // newline, so a line of exactly 80 passes.
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (text.compare(start, 7, "  File ") != 0) {  // the path as given
            EXPECT_LE(end - start, 80U) << text.substr(start, end - start);
        }
    }

    const fs::path svg = folder_ / "fit.svg";
    const Outcome json = RunProgram(
        Loopcalc(With({"fit", s1p, "--json", "--jobs", "4", "--svg", svg.string()}, kDesign)));
    ASSERT_EQ(json.exitStatus, 0) << json.errors;
    EXPECT_THAT(json.output, StartsWith("{\n  \"format_version\": 2,\n"));
    const fs::path file = folder_ / "fit.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before python3 opens it.
    std::ofstream(file) << json.output;
    // A missing key raises an exception in python3 and so gives a nonzero exit status. The last
    // value printed is True when the small loop's change is negative, which is to say shorter.
    const Outcome parsed = RunProgram({"python3", "-c",
                                       "import json, sys; d = json.load(open(sys.argv[1])); "
                                       "print(d['rebuild']['sheet_command'], d['explained'], "
                                       "d['changes_mm']['small_loop'] < 0)",
                                       file.string()});
    EXPECT_EQ(parsed.exitStatus, 0) << parsed.errors;
    const Outcome xml = RunProgram({"xmllint", "--noout", svg.string()});
    EXPECT_EQ(xml.exitStatus, 0) << xml.errors;
    std::ifstream picture(svg);
    const std::string drawn((std::istreambuf_iterator<char>(picture)),
                            std::istreambuf_iterator<char>());
    loopcalc::svg_layout::ExpectTextClearOfTextAndCurves(drawn, 1000.0, 660.0);
    // The whole output has to match, with the sheet command on one line here, unlike the wrapped
    // one in the report.
    EXPECT_THAT(parsed.output,
                ::testing::MatchesRegex("loopcalc sheet --tube 10 --allowance 8 --frequency "
                                        "137\\.5 --aspect 1\\.45 --mean 1\\.049[01]? "
                                        "--deviation 3\\.27 True True\n"));
}

// "-" reads the sweep from standard input, as the analyser's software or a pipe gives it: here
// the check's one-port file of the aerial built 2 % too large, after a UTF-8 byte-order mark.
TEST_F(FitE2eTest, TheSweepIsReadFromStandardInputAfterAByteOrderMark) {
    std::vector<std::string> built = kDesign;
    built[9] = "1.0914";
    // With "-" as its path the one-port file is the command's whole standard output, so
    // checked.output can be saved as the sweep.
    const Outcome checked = RunProgram(Loopcalc(With({"check"}, With(built, {"--s1p", "-"}))));
    ASSERT_EQ(checked.exitStatus, 0) << checked.errors;
    // The spaces in the name are why the shell command below quotes "$1".
    const fs::path input = folder_ / "sweep from the analyser";
    std::ofstream(input, std::ios::binary) << "\xEF\xBB\xBF" << checked.output;
    // exec puts loopcalc in the shell's place, so the exit status or signal seen is its own.
    std::string command = "exec";
    for (const std::string& word : Loopcalc(With({"fit"}, With(kDesign, {"-"})))) {
        // Single quotes keep each word whole in the shell; this holds as long as no word contains
        // a single quote itself.
        command += " '" + word + "'";
    }
    // The word after the command text becomes $0, so the input path arrives as $1.
    const Outcome fitted = RunProgram({"sh", "-c", command + " < \"$1\"", "sh", input.string()});
    ASSERT_EQ(fitted.exitStatus, 0) << fitted.errors;
    EXPECT_EQ(fitted.errors, "");
    EXPECT_THAT(fitted.output, ::testing::ContainsRegex("\n  File +standard input\n"));
    EXPECT_NEAR(Factor(fitted.output, "Small loop size factor"), 1.02, 0.002);
    EXPECT_NEAR(Factor(fitted.output, "Large loop size factor"), 1.02, 0.002);
}

// The check's one-port file to standard output: the file alone, for a pipe.
TEST_F(FitE2eTest, TheChecksOnePortGoesToStandardOutputAlone) {
    const Outcome checked = RunProgram(Loopcalc(With({"check"}, With(kDesign, {"--s1p", "-"}))));
    ASSERT_EQ(checked.exitStatus, 0) << checked.errors;
    EXPECT_THAT(checked.output, StartsWith("! loopcalc "));
    EXPECT_THAT(checked.output, HasSubstr("\n# MHz S RI R 50\n"));
    // Two comment lines, the option line and 41 frequency rows: 44 newlines, so any report text
    // added to the output would break the count.
    EXPECT_EQ(std::count(checked.output.begin(), checked.output.end(), '\n'), 2 + 1 + 41);
}

TEST_F(FitE2eTest, AFileWithARowThatIsNotNumbersIsRefusedAtItsLine) {
    const fs::path table = folder_ / "sweep.csv";
    std::ofstream(table) << "MHz,R,X\r\n130,50,0\r\n131,fifty,0\r\n";
    const Outcome refused = RunProgram(Loopcalc(With({"fit", table}, kDesign)));
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_EQ(refused.output, "");
    // The name as every message echoes one: its first 60 bytes (here all plain ASCII).
    const std::string name = table.string();
    // The cut form is the one met here: "fit_e2e_" (8), a process id (at least 1), "_" (1), the
    // test's name (47) and "/sweep.csv" (10) already make 67 bytes.
    const std::string echoed = name.size() <= 60 ? name : name.substr(0, 60) + "...";
    EXPECT_THAT(refused.errors, StartsWith("loopcalc fit: " + echoed + ":3: "));
    EXPECT_EQ(std::count(refused.errors.begin(), refused.errors.end(), '\n'), 1);
}

}  // namespace
