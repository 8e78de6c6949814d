// `loopcalc template --printer cups:...` against the tests' own scheduler: one PDF job that
// the PDF queue prints at 1:1 on its own default paper, and every fault reported as
// `loopcalc sheet --printer cups:...` reports it.
#include <cups/cups.h>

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
    EXPECT_EQ(result.output,
              "loopcalc template: request id is " + queue + "-" + number + " (1 file(s))\n");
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

// The job's media attribute as the scheduler keeps it.
std::string MediaOfJob(const fs::path& job) {
    cupsSetServer(nullptr);  // libcups reads CUPS_SERVER afresh
    const int number = std::stoi(job.filename().string().substr(4));
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
                 ("ipp://localhost/jobs/" + std::to_string(number)).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "media");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    ipp_attribute_t* media = ippFindAttribute(response, "media", IPP_TAG_ZERO);
    const char* keyword = media != nullptr ? ippGetString(media, 0, nullptr) : nullptr;
    std::string text = keyword != nullptr ? keyword : "";
    ippDelete(response);
    return text;
}

// Each paper the pack is made on is the job's media, as the scheduler keeps it and as the
// printer's filters are given it; a full-size pack on a roll names the custom size that holds
// its largest page.
TEST_F(TemplateCupsTest, TheJobNamesThePacksPaper) {
    const struct {
        const char* queue;
        const char* paper;
        const char* media;  // a regular expression
    } cases[] = {
        {PrivateCups::kPdfQueue, "a4", "iso_a4_210x297mm"},
        {PrivateCups::kPdfQueue, "letter", "na_letter_8\\.5x11in"},
        {PrivateCups::kRollQueue, "a4", "iso_a4_210x297mm"},
        {PrivateCups::kRollQueue, "full", "custom_([0-9.]+x[0-9.]+mm)_\\1"},
        // A raw queue lists no paper: the printer gets the pack as it is.
        {PrivateCups::kRawQueue, "full", "custom_([0-9.]+x[0-9.]+mm)_\\1"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(std::string(item.queue) + " " + item.paper);
        cups_.Reset();
        const CommandResult result = RunCommand(SampleCommand(
            "template", {"--paper", item.paper, "--printer", std::string("cups:") + item.queue}));
        EXPECT_EQ(result.status, 0) << result.output;
        const std::vector<fs::path> jobs = cups_.PrintedJobs(item.queue);
        ASSERT_EQ(jobs.size(), 1U) << result.output;
        const std::string media = MediaOfJob(jobs.front());
        EXPECT_TRUE(std::regex_match(media, std::regex(item.media))) << media;
        EXPECT_NE((" " + PrivateCups::OptionsOf(jobs.front()) + " ").find(" media=" + media + " "),
                  std::string::npos)
            << PrivateCups::OptionsOf(jobs.front());
    }
}

// A paper the queue has none of is refused before any job is made: A4 on a Letter-only
// queue, and the full-size bend pages on an office printer without custom sizes.
TEST_F(TemplateCupsTest, APaperTheQueueLacksIsRefusedBeforeAnythingIsSent) {
    const struct {
        const char* queue;
        const char* paper;
        std::string refusal;
    } cases[] = {
        {PrivateCups::kLetterOnlyQueue, "a4",
         "no paper for a 210 x 297 mm page \\(iso_a4_210x297mm\\): nothing was sent"},
        {PrivateCups::kPdfQueue, "full",
         "no paper for a [0-9.]+ x [0-9.]+ mm page "
         "\\(custom_[0-9.]+x[0-9.]+mm_[0-9.]+x[0-9.]+mm\\): nothing was sent"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.queue);
        cups_.Reset();
        const std::string printer = std::string("cups:") + item.queue;
        // Every job the queue has had, completed ones among them.
        const std::vector<std::string> everyJob = {"lpstat", "-W", "all", "-o", item.queue};
        const std::string jobsBefore = RunCommand(everyJob).output;
        const CommandResult result =
            RunCommand(SampleCommand("template", {"--paper", item.paper, "--printer", printer}));
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_TRUE(std::regex_match(result.output,
                                     std::regex("loopcalc template: cannot print to " + printer +
                                                ": Device I/O error \\(" + item.refusal + "\\)\n")))
            << result.output;
        EXPECT_FALSE(cups_.BackendHasStarted(item.queue));
        EXPECT_EQ(RunCommand(everyJob).output, jobsBefore);
    }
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
