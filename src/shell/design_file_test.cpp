/*
 * Tests how a JSON output becomes options, at two levels. Most tests parse a JSON text and call
 * DesignOptionsOf() through Problem(), comparing either the option pairs or the exact wording of
 * the refusal. The last one writes a real file and goes through ReadOptions(), to see the file's
 * values checked and overridden as a user would meet them.
 */
#include "shell/design_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "shell/option_reader.h"
#include "shell/option_table.h"

namespace loopcalc {
namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// A member without the enclosing braces, so that the tests can place it at the root or inside a
// rebuild.
const char* const kDesign =
    R"("design": {"tube": "10", "allowance_mm": 8, "frequency_mhz": 137.5, )"
    R"("aspect_ratio": 0.5, "mean_ratio": 1.0726, "deviation_percent": -0.79})";

// Fails the test when the JSON itself does not parse, so that a slip in a test's text is not
// mistaken for a refusal of the design. The options are left to the caller to look at.
std::string Problem(const std::string& text, Options& options) {
    const auto read = json::ReadJson(text);
    if (const std::string* problem = std::get_if<std::string>(&read)) {
        ADD_FAILURE() << *problem;
        return *problem;
    }
    return DesignOptionsOf(std::get<json::Value>(read), options);
}

TEST(DesignFileTest, GivesTheDesignsOptionsAsTheTextsWritten) {
    Options options;
    EXPECT_EQ(Problem(std::string(R"({"format_version": 2, )") + kDesign +
                          R"(, "build": {"bend_radius_mm": 15, "insulation_mm": null, )"
                          R"("permittivity": null, "feed_gap_mm": 2.5e1}})",
                      options),
              "");
    // The design's six come first, then the build's in table order. The two null values leave no
    // pair, and 2.5e1 stays as written instead of becoming 25.
    const Options expected = {{"--tube", "10"},         {"--allowance", "8"},
                              {"--frequency", "137.5"}, {"--aspect", "0.5"},
                              {"--mean", "1.0726"},     {"--deviation", "-0.79"},
                              {"--bend-radius", "15"},  {"--feed-gap", "2.5e1"}};
    EXPECT_EQ(options, expected);
}

// The fit's design to build is its rebuild, not the design it measured.
TEST(DesignFileTest, TheFitsIsItsRebuild) {
    Options options;
    // The outer design has only a tube, so reading it by mistake would end in a refusal over
    // allowance_mm as well as the wrong tube.
    EXPECT_EQ(Problem(R"({"format_version": 2, "design": {"tube": "22"}, "rebuild": {)" +
                          std::string(kDesign) + R"(, "build": {"permittivity": 3}}})",
                      options),
              "");
    // Seven is the tube, the five numbers and the one build value; the check also guards front()
    // and back() below.
    ASSERT_EQ(options.size(), 7U);
    EXPECT_EQ(options.front().second, "10");
    EXPECT_EQ(options.back(), (std::pair<std::string, std::string>{"--permittivity", "3"}));
}

// A tube text is given as the line a prompt reads as that text.
TEST(DesignFileTest, TheTubeIsTheLineAPromptReadsAsIt) {
    // One case for each way through the quoting: a quote inside the text, a comma, blanks in
    // front, a blank behind, and a leading quote that no line can express.
    const struct {
        std::string json;  // as the JSON writes it
        std::string text;  // the tube's text
        std::string line;  // the line typed for it; empty: none
    } cases[] = {
        {R"(3/8\" x 22)", R"(3/8" x 22)", R"(3/8" x 22)"},
        {"10, 12", "10, 12", R"("10, 12")"},
        {"  10", "  10", R"("  10")"},
        {"10 ", "10 ", R"("10 ")"},
        {R"(\"10\")", R"("10")", ""},
    };
    for (const auto& each : cases) {
        Options options;
        const std::string problem =
            Problem(R"({"format_version": 2, "design": {"tube": ")" + each.json +
                        R"(", "allowance_mm": 8, "frequency_mhz": 137.5, "aspect_ratio": 1, )"
                        R"("mean_ratio": 1, "deviation_percent": 1}})",
                    options);
        if (each.line.empty()) {
            EXPECT_EQ(problem, "holds no design: its design.tube is no text a prompt reads");
            // The tube is refused before it is appended, so there is no first option to look at.
            continue;
        }
        ASSERT_EQ(problem, "") << each.json;
        EXPECT_EQ(options.front().second, each.line);
        OptionValue typed;
        // Closes the circle: the line is read by the tube option's own check and must come back as
        // the original text, blanks and commas included.
        EXPECT_EQ(kTubeOption.check(each.line, typed), "");
        EXPECT_EQ(std::get<std::string>(typed), each.text);
    }
}

TEST(DesignFileTest, RefusesWhatHoldsNoDesignSayingWhy) {
    // Each text is sound up to the one check it is meant to fail. The tube in the allowance_mm
    // case, for instance, is valid, because the tube is checked before the numbers.
    const struct {
        std::string json;
        std::string problem;
    } cases[] = {
        {"[1]", "holds no design: not a JSON object"},
        {R"({"design": {}})", "holds no design: no format_version (not an output of loopcalc)"},
        {R"({"format_version": 1, "design": {}})",
         "holds no design this loopcalc reads: format_version 1, where it reads 2"},
        {R"({"format_version": 2})", "holds no design: its design is missing"},
        {R"({"format_version": 2, "design": null})", "holds no design: its design is null"},
        {R"({"format_version": 2, "rebuild": null})",
         "holds no design: the fit's rebuild is null (the fit gives no design to rebuild with)"},
        {R"({"format_version": 2, "design": {"tube": 10}})",
         "holds no design: its design.tube is not a text"},
        {R"({"format_version": 2, "design": {"tube": "10", "allowance_mm": "8"}})",
         "holds no design: its design.allowance_mm is not a number"},
        {R"({"format_version": 2, )" + std::string(kDesign) + R"(, "build": 3})",
         "holds no build: its build is not an object"},
        {R"({"format_version": 2, )" + std::string(kDesign) +
             R"(, "build": {"feed_gap_mm": "20"}})",
         "holds no build: its build.feed_gap_mm is not a number"},
    };
    for (const auto& each : cases) {
        Options options;
        EXPECT_EQ(Problem(each.json, options), each.problem) << each.json;
    }
}

// Read through the option reader: each value the file gives is checked as typed, an option
// given beside it wins, and a refused one is named after the file.
TEST(DesignFileTest, TheReaderTakesItsValuesUnlessGivenAndChecksThem) {
    const std::string path = testing::TempDir() + "design-file-test.json";
    // Rewrites the whole file with the given frequency; the other values stay the same. A failed
    // ASSERT_NE leaves the lambda only, not the test. The file is closed before returning, so the
    // text is on disk when the reader opens it.
    const auto write = [&](const std::string& frequency) {
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs((R"({"format_version": 2, "design": {"tube": "10", "allowance_mm": 8, )"
                    R"("frequency_mhz": )" +
                    frequency +
                    R"(, "aspect_ratio": 1.45, "mean_ratio": 1.07, "deviation_percent": 3.27}})")
                       .c_str(),
                   file);
        std::fclose(file);
    };
    write("137.5");
    OptionValues read = ReadOptions({"--design", path, "--mean", "1.1"}, SheetOptions());
    ASSERT_EQ(read.problem, "");
    EXPECT_EQ(read.As<float>("--frequency"), 137.5F);
    EXPECT_EQ(read.As<float>("--mean"), 1.1F);
    EXPECT_EQ(read.As<float>("--deviation"), 3.27F);
    EXPECT_EQ(read.As<std::string>("--tube"), "10");
    // The file has no build, so its options count as not given.
    EXPECT_FALSE(read.Given("--bend-radius"));
    // The optimiser takes the values it reads and leaves the mean and deviation to its search.
    read = ReadOptions({"--design", path}, OptimiseOptions());
    ASSERT_EQ(read.problem, "");
    EXPECT_FALSE(read.Given("--mean"));
    EXPECT_EQ(read.As<float>("--aspect"), 1.45F);
    // 0 is a perfectly good JSON number, so the file reading lets it through; the refusal comes
    // from the frequency option's own check and names the file.
    write("0");
    read = ReadOptions({"--design", path}, SheetOptions());
    EXPECT_EQ(read.problem, "--design \"" + path +
                                "\": --frequency \"0\": must not be 0 (a frequency of 0 "
                                "means no design)");
    // The file still holds the frequency of 0, but the value given beside it replaces it before it
    // can be refused.
    read = ReadOptions({"--design", path, "--frequency", "50"}, SheetOptions());
    EXPECT_EQ(read.problem, "");
    std::remove(path.c_str());
}

}  // namespace
}  // namespace loopcalc
