// --design FILE|- through the real program: every JSON output that holds a design read back by
// `loopcalc sheet --design`, giving the same sheet as the design's own options; the optimiser's
// answer taken by `template`; an option beside the file winning; the refusals.
#include <stdlib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace fs = std::filesystem;

using loopcalc::e2e::kSampleDesign;
using loopcalc::e2e::Outcome;
using loopcalc::e2e::RunProgram;

Outcome Loopcalc(const std::string& command, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {LOOPCALC_BINARY, command};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunProgram(words);
}

std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Values a prompt reads as singles that their shortest texts stand for, not the texts typed.
const std::vector<std::string> kAwkwardDesign = {
    "--tube",   "10",  "--allowance", "7.99999999", "--frequency", "145.90000001",
    "--aspect", "0.5", "--mean",      "1.0726001",  "--deviation", "2.7200003"};

class DesignFileE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "design_file_e2e_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path Written(const std::string& name, const std::string& text) const {
        const fs::path file = folder_ / name;
        std::ofstream(file) << text;
        return file;
    }

    // The string at a path of the JSON in `file` ("rebuild.sheet_command"), read by python3.
    static std::string JsonText(const fs::path& file, const std::string& path) {
        const Outcome read =
            RunProgram({"python3", "-c",
                        "import json, sys\nv = json.load(open(sys.argv[1]))\n"
                        "for k in sys.argv[2].split('.'):\n    v = v[k]\nprint(v, end='')\n",
                        file.string(), path});
        EXPECT_EQ(read.exitStatus, 0) << read.errors;
        return read.output;
    }

    // The words of a command line the program prints ("loopcalc sheet --tube 10 ..."), after
    // the program's name; a quoted word kept whole.
    static std::vector<std::string> Words(const std::string& line) {
        const Outcome split = RunProgram(
            {"python3", "-c", "import shlex, sys\nprint('\\n'.join(shlex.split(sys.argv[1])[1:]))",
             line});
        std::vector<std::string> words;
        std::istringstream lines(split.output);
        for (std::string word; std::getline(lines, word);) {
            words.push_back(word);
        }
        return words;
    }

    // The sheet the design in `file` gives, which must be the sheet of `expected`.
    void ExpectTheSheetOf(const fs::path& file, const std::vector<std::string>& expected) const {
        const Outcome fromFile = Loopcalc("sheet", {"--design", file.string()});
        ASSERT_EQ(fromFile.exitStatus, 0) << file << ": " << fromFile.errors;
        std::vector<std::string> words = expected;
        words.erase(words.begin());  // "sheet"
        const Outcome typed = Loopcalc("sheet", words);
        ASSERT_EQ(typed.exitStatus, 0) << typed.errors;
        EXPECT_EQ(fromFile.output, typed.output) << file;
        EXPECT_EQ(fromFile.errors, typed.errors) << file;
    }

    fs::path folder_;
};

TEST_F(DesignFileE2eTest, EveryJsonOutputsDesignGivesBackItsSheet) {
    const std::vector<std::string> build = {"--bend-radius", "15", "--feed-gap", "20"};
    const struct {
        std::string name;
        std::string command;
        std::vector<std::string> arguments;
        std::string sheetCommand;  // the JSON's own command line of the design, if it has one
    } outputs[] = {
        {"sheet", "sheet", With(kSampleDesign, {"--json"}), ""},
        {"awkward-sheet", "sheet", With(kAwkwardDesign, {"--json", "--tube", "\"10, 12\""}), ""},
        {"built-sheet", "sheet", With(With(kSampleDesign, build), {"--json"}), ""},
        {"check", "check", With(kAwkwardDesign, {"--json", "--points", "3"}), ""},
        {"built-check", "check", With(With(kSampleDesign, build), {"--json", "--points", "3"}), ""},
        {"survey", "check", With(kSampleDesign, {"--json", "--ground-heights", "1:1.5:0.5"}), ""},
        {"tune", "check", With(kSampleDesign, {"--json", "--tune", "--points", "5"}),
         "tune.sheet_command"},
        {"optimise",
         "optimise",
         {"--tube", "10", "--allowance", "8", "--frequency", "137.5", "--aspect", "1.45", "--json"},
         "sheet_command"},
        {"fit", "fit",
         With({LOOPCALC_SOURCE_DIR "/src/fit/testdata/sample-built-2pc-large.s1p"},
              With(kSampleDesign, {"--json"})),
         "rebuild.sheet_command"},
    };
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.name);
        const Outcome ran = Loopcalc(output.command, output.arguments);
        ASSERT_EQ(ran.exitStatus, 0) << ran.errors;
        const fs::path file = Written(output.name + ".json", ran.output);
        std::vector<std::string> expected;
        if (output.sheetCommand.empty()) {
            expected = {"sheet"};
            for (std::size_t index = 0; index < output.arguments.size(); ++index) {
                const std::string& word = output.arguments[index];
                if (word.starts_with("--tube") || word.starts_with("--allowance") ||
                    word.starts_with("--frequency") || word.starts_with("--aspect") ||
                    word.starts_with("--mean") || word.starts_with("--deviation") ||
                    word == "--bend-radius" || word == "--feed-gap") {
                    expected.push_back(word);
                    expected.push_back(output.arguments[index + 1]);
                }
            }
        } else {
            expected = Words(JsonText(file, output.sheetCommand));
        }
        ExpectTheSheetOf(file, expected);
    }
}

// The optimiser's answer reaches the template without jq: the pack of the design it chose.
TEST_F(DesignFileE2eTest, TheOptimisersDesignMakesTheTemplate) {
    const Outcome optimised = Loopcalc(
        "optimise",
        {"--tube", "10", "--allowance", "8", "--frequency", "137.5", "--aspect", "1.45", "--json"});
    ASSERT_EQ(optimised.exitStatus, 0) << optimised.errors;
    const fs::path file = Written("o.json", optimised.output);
    const fs::path pdf = folder_ / "pack.pdf";
    const Outcome pack =
        Loopcalc("template", {"--design", file.string(), "--mast", "40", "--output", pdf.string()});
    ASSERT_EQ(pack.exitStatus, 0) << pack.errors;
    std::ifstream written(pdf, std::ios::binary);
    std::string head(5, '\0');
    written.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    // The design the pack is of: the sheet's heading and its figures are the chosen design's.
    const Outcome text = RunProgram({"pdftotext", "-l", "1", pdf.string(), "-"});
    ASSERT_EQ(text.exitStatus, 0) << text.errors;
    EXPECT_THAT(text.output, HasSubstr(JsonText(file, "design.sheet_text.mean")));
}

// Standard input as the file; an option beside it wins over the file's value.
TEST_F(DesignFileE2eTest, StandardInputAndAnOptionBesideIt) {
    const Outcome sheet = Loopcalc("sheet", With(kSampleDesign, {"--json"}));
    ASSERT_EQ(sheet.exitStatus, 0) << sheet.errors;
    const fs::path file = Written("sheet.json", sheet.output);
    const Outcome piped =
        RunProgram({"sh", "-c", "exec \"$0\" sheet --design - --mean 1.1 < \"$1\"", LOOPCALC_BINARY,
                    file.string()});
    ASSERT_EQ(piped.exitStatus, 0) << piped.errors;
    std::vector<std::string> typed = kSampleDesign;
    typed[9] = "1.1";
    const Outcome expected = Loopcalc("sheet", typed);
    EXPECT_EQ(piped.output, expected.output);
    EXPECT_THAT(piped.output, HasSubstr("Mean Perimeter to Wavelength ratio           1.1 "));
}

// One line on standard error, nothing on standard output, exit 2, for each command.
TEST_F(DesignFileE2eTest, RefusalsAreOneLineAndExitTwo) {
    const fs::path notJson = Written("not.json", "loopcalc sheet --tube 10\n");
    const fs::path noDesign = Written("none.json", R"({"format_version": 2, "rebuild": null})");
    const fs::path outOfRange =
        Written("range.json", R"({"format_version": 2, "design": {"tube": "10", )"
                              R"("allowance_mm": 8, "frequency_mhz": 137.5, "aspect_ratio": -1, )"
                              R"("mean_ratio": 1.07, "deviation_percent": 3.27}})");
    const struct {
        fs::path file;
        std::string problem;
    } cases[] = {
        {notJson, ": not JSON: line 1, column 1: not a value"},
        {noDesign,
         ": holds no design: the fit's rebuild is null (the fit gives no design to "
         "rebuild with)"},
        {folder_ / "missing.json", ": cannot be read: No such file or directory"},
    };
    for (const char* command : {"sheet", "nec", "check", "optimise", "fit", "template"}) {
        std::vector<std::string> operand;
        if (std::string(command) == "fit") {
            operand = {LOOPCALC_SOURCE_DIR "/src/fit/testdata/sample-built-2pc-large.s1p"};
        }
        for (const auto& each : cases) {
            const Outcome refused =
                Loopcalc(command, With(operand, {"--design", each.file.string()}));
            EXPECT_EQ(refused.exitStatus, 2) << command << " " << each.file;
            EXPECT_EQ(refused.output, "");
            EXPECT_EQ(refused.errors, "loopcalc " + std::string(command) + ": --design \"" +
                                          each.file.string() + "\"" + each.problem +
                                          " (see loopcalc " + command + " --help)\n");
        }
    }
    // A value the file gives is refused as the same value typed is.
    const Outcome sheet = Loopcalc("sheet", {"--design", outOfRange.string()});
    EXPECT_EQ(sheet.exitStatus, 2);
    EXPECT_EQ(sheet.output, "");
    EXPECT_THAT(sheet.errors, StartsWith("loopcalc sheet: aspect ratio -1: must be above 0"));
    EXPECT_EQ(std::count(sheet.errors.begin(), sheet.errors.end(), '\n'), 1);
}

}  // namespace
