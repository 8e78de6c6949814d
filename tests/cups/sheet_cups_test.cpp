// `loopcalc sheet --printer cups:...` as a script runs it, against a scheduler of the test's
// own: the request id as lp writes it, the bytes that reach the printer, and for each fault
// the status 1 with the server's message.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cups_commands.h"
#include "private_cups.h"
#include "spooled_sample_sheet.h"

namespace loopcalc::cups_test {
namespace {

namespace fs = std::filesystem;

// Runs the sheet command against the fixture's private scheduler and compares what the user sees
// on stderr with what the backend received. SheetCommand builds the argument list, RunCommand runs
// it, and cups_ then supplies the printed job files, whose name, content, title and options are
// checked. The fault test drives the causes from CommandFaults through the same path, matching
// each line of output against a regular expression. All tests work through cups_, so scheduler
// state has to be reset between runs within one test.
std::vector<std::string> SheetCommand(const std::string& printer) {
    return SampleCommand("sheet", {"--printer", printer});
}

using SheetCupsTest = PrivateCupsTest;

TEST_F(SheetCupsTest, PrintsOneJobAndWritesItsRequestIdAsLpDoes) {
    const std::string raw = PrivateCups::kRawQueue;
    // Standard error alone: standard output goes nowhere.
    std::string commandLine = "exec";
    // Single quotes keep a word with spaces whole when sh splits the line, so no word may itself
    // contain a single quote.
    for (const std::string& word : SheetCommand("cups:" + raw)) {
        commandLine += " '" + word + "'";
    }
    // The order of redirections matters: stderr first takes over the captured stdout, and only
    // then does stdout go to /dev/null. Swapped, both would be discarded and the output would be
    // empty.
    const CommandResult result = RunCommand({"sh", "-c", commandLine + " 2>&1 >/dev/null"});
    EXPECT_EQ(result.status, 0) << result.output;

    const std::vector<fs::path> jobs = cups_.PrintedJobs(raw);
    ASSERT_EQ(jobs.size(), 1U) << result.output;
    EXPECT_EQ(PrivateCups::ReadFile(jobs.front()), SpooledSampleSheet());
    EXPECT_EQ(PrivateCups::TitleOf(jobs.front()), "QFH 137.5 MHz, 10mm tube");
    // The job number follows the first four characters of the file name. With number 17, the
    // expected request id is sheetraw-17.
    const std::string number = jobs.front().filename().string().substr(4);
    EXPECT_EQ(result.output,
              "loopcalc sheet: request id is " + raw + "-" + number + " (1 file(s))\n");
    EXPECT_EQ(cups_.QueuedJobs(), "");
}

TEST_F(SheetCupsTest, TheDefaultDestinationTakesTheSheet) {
    ASSERT_EQ(RunCommand({"lpadmin", "-d", PrivateCups::kRawQueue}).status, 0);
    const CommandResult result = RunCommand(SheetCommand("cups:"));
    EXPECT_EQ(result.status, 0) << result.output;
    // The queue's name in the request id shows that the empty name after "cups:" resolved to the
    // default set by lpadmin.
    EXPECT_TRUE(std::regex_search(result.output,
                                  std::regex("^loopcalc sheet: request id is sheetraw-[0-9]+ ")))
        << result.output;
    EXPECT_EQ(cups_.PrintedJobs(PrivateCups::kRawQueue).size(), 1U);
}

// The requests the scheduler logs for a command, up to and including the Send-Document that
// gives its job the document; empty when none came within the deadline.
std::vector<std::string> RequestsUntilQueued(PrivateCups& cups,
                                             const std::vector<std::string>& command) {
    const std::size_t before = cups.RequestsLogged().size();
    const CommandResult result = RunCommand(command);
    EXPECT_EQ(result.status, 0) << result.output;
    std::vector<std::string> requests;
    HoldsWithin(
        [&] {
            const std::vector<std::string> logged = cups.RequestsLogged();
            const auto first = logged.begin() + static_cast<std::ptrdiff_t>(before);
            const auto sent = std::find(first, logged.end(), "Send-Document");
            if (sent != logged.end()) {
                requests.assign(first, sent + 1);
            }
            return !requests.empty();
        },
        kPatientWait);
    return requests;
}

// Up to the moment the job has its document the command asks the server no more than lp does
// for the same job, to a named queue and to the default destination: the destination is
// resolved once, and the job created on it as resolved.
TEST_F(SheetCupsTest, TheJobIsQueuedWithNoMoreRequestsThanLpSends) {
    const std::string raw = PrivateCups::kRawQueue;
    const std::string sheet = (cups_.Folder() / "sample_sheet.prn").string();
    std::ofstream(sheet, std::ios::binary) << SpooledSampleSheet();
    ASSERT_EQ(RunCommand({"lpadmin", "-d", raw}).status, 0);
    const struct {
        std::vector<std::string> lp;
        std::string printer;
    } cases[] = {
        {{"lp", "-d", raw, "-o", "raw", sheet}, "cups:" + raw},
        {{"lp", "-o", "raw", sheet}, "cups:"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.printer);
        const std::vector<std::string> lp = RequestsUntilQueued(cups_, item.lp);
        const std::vector<std::string> ours =
            RequestsUntilQueued(cups_, SheetCommand(item.printer));
        ASSERT_FALSE(lp.empty());
        ASSERT_FALSE(ours.empty());
        EXPECT_LE(ours.size(), lp.size())
            << ::testing::PrintToString(ours) << " against lp's " << ::testing::PrintToString(lp);
    }
    EXPECT_EQ(cups_.PrintedJobs(raw).size(), 4U);
}

// The sheet is text that the printer lays out on its own paper: its job names none.
TEST_F(SheetCupsTest, TheJobNamesNoPaperTheTextIsLaidOutOnTheQueuesOwn) {
    const std::string queue = PrivateCups::kLetterOnlyQueue;
    const CommandResult result = RunCommand(SampleCommand("sheet", {"--printer", "cups:" + queue}));
    EXPECT_EQ(result.status, 0) << result.output;
    const std::vector<fs::path> jobs = cups_.PrintedJobs(queue);
    ASSERT_EQ(jobs.size(), 1U) << result.output;
    EXPECT_EQ(PrivateCups::OptionsOf(jobs.front()).find("media="), std::string::npos)
        << PrivateCups::OptionsOf(jobs.front());
}

// The text as a regular expression that matches only itself.
std::string Literal(const std::string& text) {
    // In the replacement, $& stands for the matched character, so each special one gains a
    // backslash: dead.sock becomes dead\.sock.
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

TEST_F(SheetCupsTest, EveryFaultEndsWithStatus1AndTheServersMessage) {
    const std::string raw = PrivateCups::kRawQueue;
    const std::string job = raw + "-[0-9]+";
    // Every line the command's, the spooler's notices among them.
    const std::string notice = "loopcalc sheet: ";
    const std::string requestId = notice + "request id is " + job + " \\(1 file\\(s\\)\\)";
    const std::string cannotPrint = "loopcalc sheet: cannot print to cups:" + raw + ": ";
    const std::string deadSocket = (cups_.Folder() / "dead.sock").string();
    // For each fault, regular expressions, one per line of stderr: the failure in one line,
    // with the server's words.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"missing queue",
         {"loopcalc sheet: cannot print to cups:nosuchqueue: Device unavailable \\(The printer "
          "or class does not exist\\.\\)"}},
        {"no scheduler at the socket",
         {cannotPrint + "Device unavailable \\(the print server " + Literal(deadSocket) +
          " is not reachable: no scheduler answers\\)"}},
        {"rejecting jobs",
         {cannotPrint + "Device fault \\(" + raw + " is not accepting jobs: tray full\\)"}},
        {"disabled", {cannotPrint + "Device fault \\(" + raw + " is stopped: lid open\\)"}},
        {"backend fails, abort-job",
         {requestId,
          cannotPrint + "Device I/O error \\(" + job + " failed: paper jam in tray 2\\)"}},
        {"backend fails, stop-printer",
         {requestId, cannotPrint + "Device fault \\(" + job + " is held: out of toner\\)",
          notice + job + " cancelled: not printed"}},
    };
    const std::vector<CommandFault> faults = CommandFaults(cups_, raw);
    EXPECT_EQ(faults.size(), expected.size());
    for (const CommandFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        ASSERT_TRUE(expected.contains(fault.name));
        const std::vector<std::string>& expectedLines = expected.at(fault.name);
        cups_.Reset();
        fault.cause();
        const CommandResult result = RunCommand(SheetCommand(fault.printer));
        cups_.PointClientsHere();
        EXPECT_EQ(result.status, 1) << result.output;
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = result.output.find('\n', start)) != std::string::npos;
             start = end + 1) {
            lines.push_back(result.output.substr(start, end - start));
        }
        ASSERT_EQ(lines.size(), expectedLines.size()) << result.output;
        for (std::size_t index = 0; index < lines.size(); ++index) {
            EXPECT_TRUE(std::regex_match(lines[index], std::regex(expectedLines[index])))
                << lines[index] << " against " << expectedLines[index];
        }
        EXPECT_EQ(cups_.PrintedJobs(raw).size(), 0U);
        EXPECT_EQ(cups_.QueuedJobs(), "");
    }
}

}  // namespace
}  // namespace loopcalc::cups_test
