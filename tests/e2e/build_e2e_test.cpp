// The build options through the real program: a build the model cannot hold is refused in the
// same one line by every command that takes them; without them nothing changes; the sheet's
// lengths along a bent conductor add up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using loopcalc::e2e::Outcome;
using loopcalc::e2e::RunProgram;

const std::vector<std::string> kDesign = {"--tube",      "10",    "--allowance", "8",
                                          "--frequency", "137.5", "--aspect",    "1.45",
                                          "--mean",      "1.07",  "--deviation", "3.27"};

// The command's words on the sample design (optimise without the mean and deviation it
// chooses), then `more`.
std::vector<std::string> Command(const std::string& command, const std::vector<std::string>& more) {
    std::vector<std::string> words = {LOOPCALC_BINARY, command};
    if (command == "fit") {
        words.push_back("never-read.s1p");
    }
    const auto end = command == "optimise" ? kDesign.begin() + 8 : kDesign.end();
    words.insert(words.end(), kDesign.begin(), end);
    if (command == "template") {
        words.insert(words.end(), {"--output", "never-written.pdf"});
    }
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

TEST(BuildE2eTest, ABuildTheModelCannotHoldIsRefusedInOneLineByEveryCommand) {
    const struct {
        std::vector<std::string> given;
        std::string problem;
    } cases[] = {
        {{"--bend-radius", "200"}, "--bend-radius 200 mm: too large for the small loop"},
        {{"--insulation", "9"},
         "--insulation 9 mm: must be larger than the conductor inside it (--tube 10 mm)"},
        {{"--permittivity", "3"},
         "--permittivity 3: needs --insulation, the outer diameter of the insulation it "
         "describes"},
        {{"--feed-gap", "300"}, "--feed-gap 300 mm: leaves the small loop's top halves"},
    };
    for (const auto& item : cases) {
        for (const std::string command : {"sheet", "nec", "check", "optimise", "fit", "template"}) {
            SCOPED_TRACE(command + " " + item.problem);
            const Outcome refused = RunProgram(Command(command, item.given));
            EXPECT_EQ(refused.exitStatus, 2);
            EXPECT_EQ(refused.errors.rfind("loopcalc " + command + ": " + item.problem, 0), 0U)
                << refused.errors;
            EXPECT_EQ(std::count(refused.errors.begin(), refused.errors.end(), '\n'), 1)
                << refused.errors;
            EXPECT_EQ(refused.output, "");
        }
    }
}

// A bend radius of 0, a gap of 0 and a permittivity of 1 build today's aerial: the same deck
// cards, the same sheet.
TEST(BuildE2eTest, TheBuildOfNothingIsTodaysAerial) {
    const Outcome plain = RunProgram(Command("nec", {}));
    const Outcome nothing =
        RunProgram(Command("nec", {"--bend-radius", "0", "--feed-gap", "0", "--insulation", "12",
                                   "--permittivity", "1"}));
    ASSERT_EQ(plain.exitStatus, 0);
    ASSERT_EQ(nothing.exitStatus, 0);
    const std::regex comments("CM [^\n]*\n");
    EXPECT_EQ(std::regex_replace(nothing.output, comments, ""),
              std::regex_replace(plain.output, comments, ""));
}

// Each loop's parts add up to its conductor, and the conductor is the sharp-cornered one
// shortened by (2 - pi/2) r at each of its four corners.
TEST(BuildE2eTest, TheSheetsBentLengthsAddUpToTheConductor) {
    const Outcome sheet = RunProgram(Command("sheet", {"--bend-radius", "15"}));
    ASSERT_EQ(sheet.exitStatus, 0) << sheet.errors;
    const std::size_t section = sheet.output.find("Lengths along the conductor");
    ASSERT_NE(section, std::string::npos);
    std::istringstream lines(sheet.output.substr(section));
    const std::regex part(
        R"(^    (top half|bend \d|helix|bottom|conductor) +([0-9.]+) mm +([0-9.]+) in)");
    const std::regex marks(R"(([0-9.]+) to ([0-9.]+) mm)");
    double sum = 0.0;
    double along = 0.0;
    int loops = 0;
    int bends = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, part)) {
            continue;
        }
        const double mm = std::stod(match[2]);
        EXPECT_NEAR(std::stod(match[3]), mm / 25.4, 0.006) << line;
        if (match[1] == "conductor") {
            EXPECT_NEAR(mm, sum, 0.35) << line;
            ++loops;
            sum = 0.0;
            along = 0.0;
            continue;
        }
        std::smatch at;
        const std::string rest = match.suffix();
        if (std::regex_search(rest, at, marks)) {
            ++bends;
            EXPECT_NEAR(std::stod(at[1]), along, 0.15) << line;
            EXPECT_NEAR(std::stod(at[2]) - std::stod(at[1]), mm, 0.15) << line;
        }
        sum += mm;
        along += mm;
    }
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(bends, 8);
    EXPECT_NE(sheet.output.find("the elbow allowance is not used"), std::string::npos);
    // The sample's small loop: 2 x 359.598 mm of diameter and 2 x 768.725 mm of helix, sharp.
    EXPECT_NE(sheet.output.find("    conductor   2230.9 mm"), std::string::npos) << sheet.output;
    // Sent to a printer, the page is the sheet as ever and the lengths come on standard output.
    const std::string page = ::testing::TempDir() + "bent_" + std::to_string(::getpid()) + ".prn";
    std::filesystem::remove(page);
    const Outcome printed =
        RunProgram(Command("sheet", {"--bend-radius", "15", "--printer", page}));
    const Outcome plain = RunProgram(Command("sheet", {}));
    ASSERT_EQ(printed.exitStatus, 0) << printed.errors;
    std::ifstream file(page, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, plain.output);
    EXPECT_EQ(printed.output, sheet.output.substr(section));
    std::filesystem::remove(page);
}

// The model's own sweep of a coax build with bends and a feed gap, fitted with the same
// build, is the design: the factors are relative to the build's model, and the rebuild's
// command line carries the build. Fitted with the bare model, the same sweep reads as loops
// about 1 % larger.
TEST(BuildE2eTest, TheFitIsRelativeToTheBuildsModel) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::path(::testing::TempDir()) / ("build_e2e_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string s1p = (folder / "built.s1p").string();
    const std::vector<std::string> coax = {"--tube",         "3.6", "--insulation",  "4.9",
                                           "--permittivity", "3",   "--bend-radius", "15",
                                           "--feed-gap",     "20",  "--jobs",        "4"};
    std::vector<std::string> check = Command("check", coax);
    check.insert(check.end(), {"--s1p", s1p});
    ASSERT_EQ(RunProgram(check).exitStatus, 0);
    std::vector<std::string> fit = Command("fit", coax);
    fit[2] = s1p;
    const Outcome fitted = RunProgram(fit);
    ASSERT_EQ(fitted.exitStatus, 0) << fitted.errors;
    EXPECT_NE(fitted.output.find("Small loop size factor      1.0000"), std::string::npos)
        << fitted.output;
    EXPECT_NE(fitted.output.find("Large loop size factor      1.0000"), std::string::npos);
    EXPECT_NE(fitted.output.find("--bend-radius 15 --insulation 4.9 \\\n     --permittivity 3 "
                                 "--feed-gap 20"),
              std::string::npos)
        << fitted.output;
    std::vector<std::string> bare = Command("fit", {"--tube", "3.6", "--jobs", "4"});
    bare[2] = s1p;
    const Outcome misread = RunProgram(bare);
    ASSERT_EQ(misread.exitStatus, 0) << misread.errors;
    EXPECT_EQ(misread.output.find("Small loop size factor      1.0000"), std::string::npos)
        << misread.output;
    fs::remove_all(folder);
}

}  // namespace
