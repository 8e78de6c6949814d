// `loopcalc template --printer cups:...` against the tests' own scheduler: one PDF job that
// the PDF queue prints at 1:1 on its own default paper, and every fault reported as
// `loopcalc sheet --printer cups:...` reports it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "../e2e/page_image.h"
#include "cups_commands.h"
#include "private_cups.h"

namespace loopcalc::cups_test {
namespace {

namespace fs = std::filesystem;
using namespace loopcalc::page_test;

using TemplateCupsTest = PrivateCupsTest;

// The PDF queue's default paper is Letter; the pack is on A4. Printed without scaling to
// fit, every page's bars keep their length.
TEST_F(TemplateCupsTest, OnePdfJobPrintedAtActualSizeOnTheQueuesOtherPaper) {
    const std::string queue = PrivateCups::kPdfQueue;
    const CommandResult result =
        RunCommand(SampleCommand("template", {"--paper", "a4", "--printer", "cups:" + queue}));
    EXPECT_EQ(result.status, 0) << result.output;
    const std::vector<fs::path> jobs = cups_.PrintedJobs(queue);
    ASSERT_EQ(jobs.size(), 1U) << result.output;
    const std::string number = jobs.front().filename().string().substr(4);
    EXPECT_EQ(result.output, "request id is " + queue + "-" + number + " (1 file(s))\n");
    EXPECT_EQ(PrivateCups::TitleOf(jobs.front()), "QFH 137.5 MHz, 10mm tube: templates");
    EXPECT_NE((" " + PrivateCups::OptionsOf(jobs.front()) + " ").find(" print-scaling=none "),
              std::string::npos)
        << PrivateCups::OptionsOf(jobs.front());
    EXPECT_EQ(cups_.QueuedJobs(), "");

    const fs::path printed = cups_.Folder() / "printed-template.pdf";
    fs::copy_file(jobs.front(), printed, fs::copy_options::overwrite_existing);
    const fs::path pages = cups_.Folder() / "printed-pages";
    fs::create_directories(pages);
    ASSERT_EQ(
        RunCommand({"pdftoppm", "-r", "150", printed.string(), (pages / "p").string()}).status, 0);
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(pages)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files.size(), 10U);  // the overview, the feed page and 4 tiles for each loop
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<Bar> bars = SolidBars(ReadPpm(file, 150.0));
        ASSERT_EQ(bars.size(), 2U);
        std::vector<double> lengths = {bars[0].lengthMm, bars[1].lengthMm};
        std::sort(lengths.begin(), lengths.end());
        EXPECT_NEAR(lengths[0], 100.0, 0.5);
        EXPECT_NEAR(lengths[1], 101.6, 0.5);
    }
    fs::remove_all(pages);
    fs::remove(printed);
}

// stderr with each job's number as N and the command's name as COMMAND.
std::string AsEitherCommand(const std::string& output) {
    const std::string numbered =
        std::regex_replace(output, std::regex("(sheetraw|sheetpdf|nosuchqueue)-[0-9]+"), "$1-N");
    return std::regex_replace(numbered,
                              std::regex("^loopcalc (sheet|template): ", std::regex::multiline),
                              "loopcalc COMMAND: ");
}

// Each fault caused afresh for the sheet and for the pack: the same status and lines, but for
// the command's name.
TEST_F(TemplateCupsTest, EveryFaultIsReportedAsTheSheetReportsIt) {
    const std::string pdf = PrivateCups::kPdfQueue;
    for (const CommandFault& fault : CommandFaults(cups_, pdf)) {
        SCOPED_TRACE(fault.name);
        std::vector<CommandResult> results;
        for (const auto& words :
             {SampleCommand("sheet", {"--printer", fault.printer}),
              SampleCommand("template", {"--paper", "a4", "--printer", fault.printer})}) {
            cups_.Reset();
            fault.cause();
            results.push_back(RunCommand(words));
            cups_.PointClientsHere();
            EXPECT_EQ(cups_.PrintedJobs(pdf).size(), 0U);
            EXPECT_EQ(cups_.QueuedJobs(), "");
        }
        EXPECT_EQ(results[0].status, 1) << results[0].output;
        EXPECT_EQ(results[1].status, results[0].status);
        EXPECT_NE(
            results[1].output.find("loopcalc template: cannot print to " + fault.printer + ": "),
            std::string::npos)
            << results[1].output;
        EXPECT_EQ(AsEitherCommand(results[1].output), AsEitherCommand(results[0].output));
    }
}

}  // namespace
}  // namespace loopcalc::cups_test
