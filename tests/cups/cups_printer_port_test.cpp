// The CUPS printer port against a real scheduler of the test's own: what reaches the printer
// through a raw queue and through the text filter chain, and each fault of the spooler with
// the failure class and the server's message it gives.
#include <cups/cups.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cups_commands.h"
#include "platform/cups_printer.h"
#include "private_cups.h"
#include "spooled_sample_sheet.h"

namespace loopcalc::cups_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTitle = "QFH 137.5 MHz, 10mm tube";
// Generous, so that a scheduler slow to answer on a loaded machine is not taken for a lost
// one, nor a job slow to print for one left queued; no fault that shows at once waits for them.
constexpr std::chrono::milliseconds kConnectTimeout = kPatientWait;
constexpr std::chrono::milliseconds kFollowTime = kPatientWait;
// The time-out of the tests that stop the scheduler, where it is what ends the wait: long
// enough for every answer before the stop, short enough to be waited for.
constexpr std::chrono::milliseconds kStalledTimeout = 10s;
// The wait of libcups' own connections for a server that does not answer.
constexpr std::chrono::milliseconds kLibraryTimeout = 120s;

// The span borrows the string's bytes and copies nothing. A temporary string may be passed inside
// a call to Write, since it lives until that whole statement ends, but the span must not be kept
// beyond it.
std::span<const unsigned char> BytesOf(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Prints the sheet as the printer channel does, one statement's bytes at a time.
PrinterFailure PrintSheet(CupsPrinterPort& port, const std::string& sheet) {
    // The result is either Open's failure, with nothing written, or what EndDocument says of the
    // whole document. A failed write does not change the result; it fails the test through the
    // checks in the loop.
    const PrinterFailure opened = port.Open();
    if (opened != PrinterFailure::kNone) {
        return opened;
    }
    std::size_t start = 0;
    while (start < sheet.size()) {
        // Each piece runs up to and including its line feed. For "AB\nC" the first end is min(2,
        // 3) + 1 = 3; then find gives npos, so the end is min(npos, 3) + 1 = 4 and the loop stops.
        // A sheet with no line feed, like the one of 200,000 characters, goes as one write. size()
        // - 1 cannot wrap, because the loop does not run for an empty sheet.
        const std::size_t end = std::min(sheet.find('\n', start), sheet.size() - 1) + 1;
        const PortWrite written = port.Write(BytesOf(sheet.substr(start, end - start)));
        // These are EXPECT checks because the ASSERT macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_EQ(written.accepted, end - start);
        EXPECT_EQ(written.failure, PrinterFailure::kNone);
        start = end;
    }
    return port.EndDocument(kTitle);
}

// Lets a stopped process go on when the scope ends, however the test left it.
class ContinuesAtScopeEnd {
  public:
    explicit ContinuesAtScopeEnd(pid_t process) : process_(process) {}
    // SIGCONT does no harm to a process that is already running, so the guard may be set up before
    // the stop or outlast it. Without it, an ASSERT that leaves the test early would leave the
    // shared scheduler stopped for the tests after it.
    ~ContinuesAtScopeEnd() { ::kill(process_, SIGCONT); }
    // Not copyable, as the end of a copy would let the process go on too early. The tests hold it
    // in an optional built in place, so that reset() can end the stop before the scope does.
    ContinuesAtScopeEnd(const ContinuesAtScopeEnd&) = delete;
    ContinuesAtScopeEnd& operator=(const ContinuesAtScopeEnd&) = delete;

  private:
    pid_t process_;
};

class CupsPrinterPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cups_.PointClientsHere();
        cupsSetServer(nullptr);  // libcups reads CUPS_SERVER afresh
        cups_.Reset();
    }

    // A job left to the spooler: it prints the sheet, once.
    void ExpectTheSpoolerPrintsTheSheetOnce(const std::string& queue) {
        ASSERT_TRUE(HoldsWithin([&] { return !cups_.PrintedJobs(queue).empty(); }))
            << "the spooler printed nothing within " << kPatientWait.count() << " s";
        const std::vector<fs::path> jobs = cups_.PrintedJobs(queue);
        ASSERT_EQ(jobs.size(), 1U);
        EXPECT_EQ(PrivateCups::ReadFile(jobs.front()), SpooledSampleSheet());
    }

    // One scheduler serves all the tests of this fixture, so changes to its queues, policies and
    // backends last until the next Reset.
    PrivateCups& cups_ = SharedCups();
};

TEST_F(CupsPrinterPortTest, RawQueueGetsTheSheetByteForByteLessItsLastLineEnd) {
    std::ostringstream notices;
    CupsPrinterPort port(PrivateCups::kRawQueue, &notices, kConnectTimeout, kFollowTime);
    ASSERT_EQ(PrintSheet(port, SampleSheet()), PrinterFailure::kNone) << notices.str();
    port.Close();

    const std::vector<fs::path> jobs = cups_.PrintedJobs(PrivateCups::kRawQueue);
    ASSERT_EQ(jobs.size(), 1U);
    // Ties the two samples together: the spooled sheet is the written one without its final CR LF.
    // The comparison after it therefore proves that exactly those two bytes are missing from the
    // job and no others.
    EXPECT_EQ(SpooledSampleSheet() + "\r\n", SampleSheet());
    EXPECT_EQ(PrivateCups::ReadFile(jobs.front()), SpooledSampleSheet());
    EXPECT_EQ(PrivateCups::TitleOf(jobs.front()), kTitle);
    // What follows the first four characters of the printed file's name has to be the job's
    // number, the same one that ends the request id in the notice.
    const std::string number = jobs.front().filename().string().substr(4);
    // Compared as a whole and after Close, so a job that went well must give this one line and
    // nothing more, neither while it is followed nor on closing.
    EXPECT_EQ(notices.str(), std::string("request id is ") + PrivateCups::kRawQueue + "-" + number +
                                 " (1 file(s))\n");
    EXPECT_EQ(cups_.QueuedJobs(), "");
}

TEST_F(CupsPrinterPortTest, PdfQueuePrintsTheSheetAsOnePageOfItsText) {
    std::ostringstream notices;
    CupsPrinterPort port(PrivateCups::kPdfQueue, &notices, kConnectTimeout, kFollowTime);
    ASSERT_EQ(PrintSheet(port, SampleSheet()), PrinterFailure::kNone) << notices.str();
    port.Close();

    const std::vector<fs::path> jobs = cups_.PrintedJobs(PrivateCups::kPdfQueue);
    ASSERT_EQ(jobs.size(), 1U);
    // The exit status is not checked here: a pdfinfo that failed would not print the line looked
    // for, and its output is shown then.
    const CommandResult info = RunCommand({"pdfinfo", jobs.front().string()});
    EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
    // The page's text on the grid of its characters (7.2 points wide), from the left margin
    // to beyond the edges of Letter and A4 alike.
    const CommandResult text = RunCommand({"pdftotext", "-fixed", "7.2", "-x", "18", "-y", "0",
                                           "-W", "1000", "-H", "1000", jobs.front().string(), "-"});
    ASSERT_EQ(text.status, 0) << text.output;

    // Splits a page at the given line end and drops the blanks that end each line, so that text
    // from the PDF and text from the sheet compare alike. What follows the last line end is kept
    // as an entry of its own: "AB  \r\nC\r\n\f" gives "AB", "C" and "\f".
    const auto lines = [](const std::string& page, const std::string& lineEnd) {
        std::vector<std::string> result;
        std::size_t start = 0;
        for (std::size_t end; (end = page.find(lineEnd, start)) != std::string::npos;
             start = end + lineEnd.size()) {
            std::string line = page.substr(start, end - start);
            // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so
            // the whole line is erased.
            line.erase(line.find_last_not_of(' ') + 1);
            result.push_back(line);
        }
        result.push_back(page.substr(start));
        return result;
    };
    // Both end with the page's form feed.
    EXPECT_EQ(lines(text.output, "\n"), lines(SpooledSampleSheet(), "\r\n"));
    EXPECT_EQ(cups_.QueuedJobs(), "");
}

TEST_F(CupsPrinterPortTest, EachSheetIsOneJobAndNoSheetCarriesTheLastOne) {
    CupsPrinterPort port(PrivateCups::kRawQueue, nullptr, kConnectTimeout, kFollowTime);
    ASSERT_EQ(PrintSheet(port, SampleSheet()), PrinterFailure::kNone);
    // The second sheet is written without another Open and in a single call: after EndDocument the
    // port takes the next document at once, and how the bytes are divided among writes does not
    // matter.
    ASSERT_EQ(port.Write(BytesOf(SampleSheet())).failure, PrinterFailure::kNone);
    ASSERT_EQ(port.EndDocument(kTitle), PrinterFailure::kNone);
    port.Close();
    const std::vector<fs::path> jobs = cups_.PrintedJobs(PrivateCups::kRawQueue);
    ASSERT_EQ(jobs.size(), 2U);
    for (const fs::path& job : jobs) {
        // Had the port kept the first sheet's bytes, the second job would hold both sheets.
        EXPECT_EQ(PrivateCups::ReadFile(job), SpooledSampleSheet()) << job;
    }
}

// A sheet that failed for good is not sent again with the next one on the same port.
TEST_F(CupsPrinterPortTest, AfterASheetFailedTheNextJobHoldsOnlyTheNextSheet) {
    const std::string raw = PrivateCups::kRawQueue;
    const std::string nextSheet = "NEXT SHEET\r\n\f\r\n";
    const struct {
        const char* name;
        std::function<void()> cause;
        std::string sheet;
    } cases[] = {
        {"the job failed while followed",
         [&] {
             // Under abort-job a failing backend ends the job, which the port reports as kOther.
             // Without this setting the queue stops and the job is held, which gives kWriteFault,
             // as the table of faults in the next test shows.
             ASSERT_EQ(
                 RunCommand({"lpadmin", "-p", raw, "-o", "printer-error-policy=abort-job"}).status,
                 0);
             cups_.FailBackend(raw, 1, "paper jam in tray 2");
         },
         SampleSheet()},
        // Larger than the server takes: cancelled part way.
        {"the document was refused", [] {}, std::string(200'000, 'x')},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // The cases share one queue, so each has to start without the policy and the failing
        // backend of the one before.
        cups_.Reset();
        item.cause();
        std::ostringstream notices;
        CupsPrinterPort port(raw, &notices, kConnectTimeout, kFollowTime);
        ASSERT_EQ(PrintSheet(port, item.sheet), PrinterFailure::kOther) << notices.str();
        // Only the first case broke the backend; it has to work again before the next sheet is
        // sent.
        cups_.MendBackend(raw);
        EXPECT_EQ(PrintSheet(port, nextSheet), PrinterFailure::kNone) << notices.str();
        port.Close();
        const std::vector<fs::path> jobs = cups_.PrintedJobs(raw);
        ASSERT_FALSE(jobs.empty());
        // The next sheet less its last CR LF. Any byte of the failed sheet in front of it would
        // make this fail.
        EXPECT_EQ(PrivateCups::ReadFile(jobs.back()), "NEXT SHEET\r\n\f");
        EXPECT_EQ(cups_.QueuedJobs(), "");
    }
}

struct Fault {
    const char* name;
    std::string destination;
    std::function<void(PrivateCups&)> cause;
    PrinterFailure failure;
    std::string message;  // a part of the port's reason for the failure
};

TEST_F(CupsPrinterPortTest, EachFaultGivesItsFailureClassAndTheServersMessage) {
    const std::string raw = PrivateCups::kRawQueue;
    const Fault faults[] = {
        {"missing queue", "nosuchqueue", [](PrivateCups&) {}, PrinterFailure::kNoUnit,
         "The printer or class does not exist."},
        {"no scheduler at the socket", raw,
         [](PrivateCups& cups) {
             ::setenv("CUPS_SERVER", (cups.Folder() / "dead.sock").c_str(), 1);
             cupsSetServer(nullptr);
         },
         PrinterFailure::kNoUnit, "is not reachable"},
        {"rejecting jobs", raw,
         [&](PrivateCups&) {
             MustRun({"cupsreject", "-r", "tray full", raw});
         },
         PrinterFailure::kWriteFault, raw + " is not accepting jobs: tray full"},
        {"disabled", raw,
         [&](PrivateCups&) {
             MustRun({"cupsdisable", "-r", "lid open", raw});
         },
         PrinterFailure::kWriteFault, raw + " is stopped: lid open"},
        {"backend fails, abort-job", raw,
         [&](PrivateCups& cups) {
             MustRun({"lpadmin", "-p", raw, "-o", "printer-error-policy=abort-job"});
             cups.FailBackend(raw, 1, "paper jam in tray 2");
         },
         PrinterFailure::kOther, "failed: paper jam in tray 2"},
        {"backend fails, stop-printer", raw,
         [&](PrivateCups& cups) { cups.FailBackend(raw, 1, "out of toner"); },
         PrinterFailure::kWriteFault, "is held: out of toner"},
        {"text filter fails, abort-job", PrivateCups::kPdfQueue,
         [&](PrivateCups& cups) {
             MustRun(
                 {"lpadmin", "-p", PrivateCups::kPdfQueue, "-o", "printer-error-policy=abort-job"});
             cups.FailTextFilter(true);
         },
         // The scheduler's "Filter failed", or the filter's own words after it.
         PrinterFailure::kOther, " failed: "},
        {"document larger than the server takes", raw, [](PrivateCups&) {}, PrinterFailure::kOther,
         "cancelled: sending the document failed"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        cups_.Reset();
        fault.cause(cups_);
        std::ostringstream notices;
        std::string reason;
        {
            CupsPrinterPort port(fault.destination, &notices, kConnectTimeout, kFollowTime);
            const bool tooLarge = std::string(fault.name).starts_with("document");
            const std::string sheet = tooLarge ? std::string(200'000, 'x') : SampleSheet();
            EXPECT_EQ(PrintSheet(port, sheet), fault.failure);
            reason = port.FailureReason();
        }
        EXPECT_NE(reason.find(fault.message), std::string::npos) << reason;
        // The failure is told once, by its reason: no notice repeats it.
        EXPECT_EQ(notices.str().find(fault.message), std::string::npos) << notices.str();
        cups_.PointClientsHere();
        cupsSetServer(nullptr);
        // No sheet reached paper (after a failed filter the backend gets an empty document).
        for (const char* queue : {PrivateCups::kRawQueue, PrivateCups::kPdfQueue}) {
            for (const fs::path& job : cups_.PrintedJobs(queue)) {
                EXPECT_EQ(PrivateCups::ReadFile(job), "") << job;
            }
        }
        EXPECT_EQ(cups_.QueuedJobs(), "");
    }
}

// With a retry a second away the job is seen held, waiting for it, long before the
// following time is up.
TEST_F(CupsPrinterPortTest, RetryJobPolicyHoldsTheJobAndCloseWithdrawsIt) {
    const std::string raw = PrivateCups::kRawQueue;
    ASSERT_EQ(RunCommand({"lpadmin", "-p", raw, "-o", "printer-error-policy=retry-job"}).status, 0);
    cups_.FailBackend(raw, 1, "printer not answering");
    std::ostringstream notices;
    CupsPrinterPort port(raw, &notices, kConnectTimeout, kFollowTime);
    EXPECT_EQ(PrintSheet(port, SampleSheet()), PrinterFailure::kWriteFault);
    EXPECT_NE(port.FailureReason().find("is held: printer not answering"), std::string::npos)
        << port.FailureReason();
    port.Close();
    EXPECT_NE(notices.str().find("cancelled: not printed"), std::string::npos) << notices.str();
    EXPECT_EQ(cups_.QueuedJobs(), "");
    EXPECT_TRUE(cups_.PrintedJobs(raw).empty());
}

TEST_F(CupsPrinterPortTest, AJobStillPrintingWhenTheFollowingTimeIsUpIsLeftToTheSpooler) {
    const std::string raw = PrivateCups::kRawQueue;
    cups_.HoldBackend(raw);  // printing until the following time is up, however long it takes
    std::ostringstream notices;
    CupsPrinterPort port(raw, &notices, kConnectTimeout, 500ms);
    EXPECT_EQ(PrintSheet(port, SampleSheet()), PrinterFailure::kNone);
    port.Close();
    EXPECT_TRUE(cups_.BackendHasStarted(raw));
    EXPECT_TRUE(std::regex_search(notices.str(), std::regex("\n" + raw +
                                                            "-[0-9]+ is still queued; the spooler "
                                                            "will print it\n")))
        << notices.str();
    EXPECT_TRUE(cups_.PrintedJobs(raw).empty());
    // Not withdrawn: the spooler finishes it.
    cups_.ReleaseBackend(raw);
    ExpectTheSpoolerPrintsTheSheetOnce(raw);
}

TEST_F(CupsPrinterPortTest, StoppedSchedulerIsReportedWithinTheConnectionsTimeOut) {
    CupsPrinterPort port(PrivateCups::kRawQueue, nullptr, kStalledTimeout, kFollowTime);
    ASSERT_EQ(port.Open(), PrinterFailure::kNone) << port.FailureReason();
    ASSERT_EQ(::kill(cups_.SchedulerProcess(), SIGSTOP), 0);
    std::optional<ContinuesAtScopeEnd> continues(std::in_place, cups_.SchedulerProcess());
    std::ostringstream notices;
    CupsPrinterPort stalled(PrivateCups::kRawQueue, &notices, kStalledTimeout, kFollowTime);
    const auto start = std::chrono::steady_clock::now();
    const PrinterFailure opened = stalled.Open();
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(port.Write(BytesOf(SampleSheet())).failure, PrinterFailure::kNone);
    const PrinterFailure ended = port.EndDocument(kTitle);
    continues.reset();

    EXPECT_EQ(opened, PrinterFailure::kNoUnit);
    EXPECT_EQ(ended, PrinterFailure::kNoUnit);
    EXPECT_NE(stalled.FailureReason().find("is not reachable"), std::string::npos)
        << stalled.FailureReason();
    EXPECT_NE(port.FailureReason().find("is not reachable"), std::string::npos)
        << port.FailureReason();
    // The port's own time-out ended the wait, not libcups' (which would wait about two
    // minutes): with room for a slow machine on either side.
    EXPECT_GE(waited, kStalledTimeout / 2);
    EXPECT_LT(waited, (kStalledTimeout + kLibraryTimeout) / 2);
    EXPECT_EQ(cups_.QueuedJobs(), "");
}

// The spooler has the whole document: the program stops following the job, reports it as
// left to the spooler, and spends no second time-out on withdrawing it.
TEST_F(CupsPrinterPortTest, AJobFollowedWhenTheSchedulerStopsAnsweringIsLeftToTheSpooler) {
    const std::string raw = PrivateCups::kRawQueue;
    cups_.HoldBackend(raw);  // the job stays underway until the scheduler is stopped
    std::optional<ContinuesAtScopeEnd> continues(std::in_place, cups_.SchedulerProcess());
    // Stopped once the port follows the job: the backend has it and the scheduler has
    // answered a look at it.
    const std::size_t before = cups_.RequestsLogged().size();
    bool stopped = false;
    std::thread stopper([&] {
        stopped = HoldsWithin([&] {
                      const std::vector<std::string> logged = cups_.RequestsLogged();
                      return cups_.BackendHasStarted(raw) &&
                             std::find(logged.begin() + static_cast<std::ptrdiff_t>(before),
                                       logged.end(), "Get-Job-Attributes") != logged.end();
                  }) &&
                  ::kill(cups_.SchedulerProcess(), SIGSTOP) == 0;
    });
    std::ostringstream notices;
    CupsPrinterPort port(raw, &notices, kStalledTimeout, kFollowTime);
    const PrinterFailure printed = PrintSheet(port, SampleSheet());
    stopper.join();
    const auto start = std::chrono::steady_clock::now();
    port.Close();
    const auto closing = std::chrono::steady_clock::now() - start;
    continues.reset();
    cups_.ReleaseBackend(raw);

    ASSERT_TRUE(stopped) << "the port was not seen following the job within "
                         << kPatientWait.count() << " s: " << notices.str() << port.FailureReason();
    EXPECT_EQ(printed, PrinterFailure::kNone) << notices.str() << port.FailureReason();
    EXPECT_TRUE(std::regex_search(notices.str(),
                                  std::regex("\n" + raw +
                                             "-[0-9]+ is not followed: the print server .* stopped "
                                             "answering; the spooler has it\n$")))
        << notices.str();
    EXPECT_LT(closing, kStalledTimeout / 2);
    ExpectTheSpoolerPrintsTheSheetOnce(raw);
}

TEST_F(CupsPrinterPortTest, AfterTheOffLineFaultTheRetryLooksAtTheSameJobAndSendsNoSecond) {
    const std::string raw = PrivateCups::kRawQueue;
    const struct {
        const char* name;
        std::function<void()> cause;
        std::function<void()> mend;
    } cases[] = {
        {"disabled before sending",
         [&] {
             // No reason is given here, as this test looks only at the failure class and the
             // number of jobs, not at the notices.
             RunCommand({"cupsdisable", raw});
         },
         [&] {
             RunCommand({"cupsenable", raw});
         }},
        {"rejecting before sending",
         [&] {
             RunCommand({"cupsreject", raw});
         },
         [&] {
             RunCommand({"cupsaccept", raw});
         }},
        {"stopped by a failure after sending", [&] { cups_.FailBackend(raw, 1, "out of paper"); },
         [&] {
             // The backend is mended first: the queue stopped with the job still in it, and
             // enabling it earlier could send the job into the same failure again.
             cups_.MendBackend(raw);
             RunCommand({"cupsenable", raw});
         }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        cups_.Reset();
        item.cause();
        CupsPrinterPort port(raw, nullptr, kConnectTimeout, kFollowTime);
        ASSERT_EQ(PrintSheet(port, SampleSheet()), PrinterFailure::kWriteFault);
        // EndDocument called again without a new Write is the retry. While the queue is still off
        // line it gives the same failure class and must not add a job.
        EXPECT_EQ(port.EndDocument(kTitle), PrinterFailure::kWriteFault);  // still off line
        item.mend();
        EXPECT_EQ(port.EndDocument(kTitle), PrinterFailure::kNone);
        port.Close();
        const std::vector<fs::path> jobs = cups_.PrintedJobs(raw);
        // Three calls of EndDocument, one sheet on paper: the retries neither sent the document
        // again nor lost it.
        ASSERT_EQ(jobs.size(), 1U);
        EXPECT_EQ(PrivateCups::ReadFile(jobs.back()), SpooledSampleSheet());
        EXPECT_EQ(cups_.QueuedJobs(), "");
    }
}

TEST_F(CupsPrinterPortTest, TheDestinationIsTheOneCupsResolvesWithItsOptions) {
    const std::string raw = PrivateCups::kRawQueue;
    const std::string pdf = PrivateCups::kPdfQueue;
    const struct {
        const char* name;
        std::string destination;
        // Runs after Reset, so that the defaults and options it sets are still there when the port
        // looks for its destination.
        std::function<void()> arrange;
        std::string queue;
        std::string option;  // among the job's options, when not empty
    } cases[] = {
        {"server default", "",
         [&] {
             MustRun({"lpadmin", "-d", pdf});
         },
         pdf, ""},
        {"LPDEST over the server default", "",
         [&] {
             MustRun({"lpadmin", "-d", pdf});
             ::setenv("LPDEST", raw.c_str(), 1);
         },
         raw, ""},
        {"LPDEST over lpoptions", "",
         [&] {
             // lpadmin -d sets the server's default, lpoptions -d the user's own. The rows show
             // the order: a name given to the port comes first, then LPDEST or PRINTER, then the
             // user's default, then the server's.
             MustRun({"lpoptions", "-d", pdf});
             ::setenv("LPDEST", raw.c_str(), 1);
         },
         raw, ""},
        {"PRINTER over lpoptions", "",
         [&] {
             MustRun({"lpoptions", "-d", pdf});
             ::setenv("PRINTER", raw.c_str(), 1);
         },
         raw, ""},
        {"lpoptions over the server default", "",
         [&] {
             MustRun({"lpadmin", "-d", raw});
             MustRun({"lpoptions", "-d", pdf});
         },
         pdf, ""},
        {"named over LPDEST", raw, [&] { ::setenv("LPDEST", pdf.c_str(), 1); }, raw, ""},
        {"named, the server over TCP", raw,
         [&] {
             ::setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(cups_.Port())).c_str(), 1);
             cupsSetServer(nullptr);
         },
         raw, ""},
        {"an instance and its options", raw + "/draft",
         [&] {
             // An instance is a named set of options for a queue, not a queue of its own, so the
             // job is expected in the raw queue with cpi=12 among its options.
             MustRun({"lpoptions", "-p", raw + "/draft", "-o", "cpi=12"});
         },
         raw, "cpi=12"},
        {"the default instance", "",
         [&] {
             MustRun({"lpoptions", "-p", raw + "/draft", "-o", "cpi=12"});
             MustRun({"lpoptions", "-d", raw + "/draft"});
         },
         raw, "cpi=12"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // The case over TCP leaves another CUPS_SERVER behind, so the clients are pointed back at
        // the start of every round and not only in SetUp.
        cups_.PointClientsHere();
        cupsSetServer(nullptr);
        cups_.Reset();
        item.arrange();
        CupsPrinterPort port(item.destination, nullptr, kConnectTimeout, kFollowTime);
        // EXPECT, so that a failure still reaches the two unsetenv calls; a variable left set
        // would choose the destination for the cases after it.
        EXPECT_EQ(PrintSheet(port, SampleSheet()), PrinterFailure::kNone);
        ::unsetenv("LPDEST");
        ::unsetenv("PRINTER");
        const std::vector<fs::path> jobs = cups_.PrintedJobs(item.queue);
        ASSERT_EQ(jobs.size(), 1U);
        const std::string options = PrivateCups::OptionsOf(jobs.front());
        // Checked both ways: cpi=12 has to be there in the cases that set it and must be absent in
        // the others. The option field only says which is expected; the text searched for is fixed
        // here.
        EXPECT_EQ(options.find("cpi=12") != std::string::npos, !item.option.empty()) << options;
    }
}

// A scheduler that keeps no job history forgets a job as soon as it has printed it. For a
// moment between the two a look still finds it completed (more often on a loaded machine),
// so sheets are printed until one is followed past that moment; every one prints.
TEST(CupsPrinterPortWithoutJobHistoryTest, AJobTheServerNoLongerListsIsLeftToTheSpooler) {
    PrivateCups cups({.preservesJobHistory = false});
    cups.PointClientsHere();
    cupsSetServer(nullptr);
    const std::string raw = PrivateCups::kRawQueue;
    const std::regex forgotten("^request id is " + raw + "-[0-9]+ \\(1 file\\(s\\)\\)\n" + raw +
                               "-[0-9]+ is no longer listed by the server; the spooler has it\n$");
    const std::regex completed("^request id is " + raw + "-[0-9]+ \\(1 file\\(s\\)\\)\n$");
    constexpr std::size_t kMostSheets = 20;
    bool seenForgotten = false;
    std::size_t sheets = 0;
    while (!seenForgotten && sheets < kMostSheets) {
        std::ostringstream notices;
        CupsPrinterPort port(raw, &notices, kConnectTimeout, kFollowTime);
        EXPECT_EQ(PrintSheet(port, SampleSheet()), PrinterFailure::kNone) << notices.str();
        port.Close();
        cupsSetServer(nullptr);
        ++sheets;
        seenForgotten = std::regex_match(notices.str(), forgotten);
        EXPECT_TRUE(seenForgotten || std::regex_match(notices.str(), completed)) << notices.str();
    }
    EXPECT_TRUE(seenForgotten) << "every one of " << sheets << " jobs was seen completed";
    const std::vector<fs::path> jobs = cups.PrintedJobs(raw);
    ASSERT_EQ(jobs.size(), sheets);
    for (const fs::path& job : jobs) {
        EXPECT_EQ(PrivateCups::ReadFile(job), SpooledSampleSheet());
    }
}

// Only the server's own answer that it has no such destination counts as missing; the
// lookup leaves nothing queued.
TEST(CupsPrinterPortLookUpTest, OnlyTheServersAnswerMakesADestinationMissing) {
    PrivateCups& cups = SharedCups();
    // An earlier test may have pointed the clients at another scheduler, and without the fixture
    // nothing else sets them back.
    cups.PointClientsHere();
    cups.Reset();
    // Held in a variable because the table keeps only the pointer from c_str(), which has to stay
    // valid through the loop.
    const std::string deadSocket = (cups.Folder() / "dead.sock").string();
    const struct {
        const char* name;
        std::string destination;
        const char* server;  // another server, or nullptr for the private scheduler
        bool missing;
    } cases[] = {
        {"raw queue", PrivateCups::kRawQueue, nullptr, false},
        {"pdf queue", PrivateCups::kPdfQueue, nullptr, false},
        {"no such queue", "nosuchqueue", nullptr, true},
        {"no such queue, no scheduler", "nosuchqueue", deadSocket.c_str(), false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // libcups reads CUPS_SERVER once per process: the server is set in the library itself.
        cupsSetServer(item.server);
        std::ostringstream notices;
        CupsPrinterPort port(item.destination, &notices, kConnectTimeout, kFollowTime);
        // Asked without Open or any write. The last two cases use the same unknown name: with the
        // scheduler answering it counts as missing, with no scheduler it does not, since then
        // nobody has said so.
        EXPECT_EQ(port.ServerSaysMissing(), item.missing) << notices.str();
        // Back to the private scheduler, so that the check for queued jobs after the loop does not
        // ask the dead socket.
        cupsSetServer(nullptr);
    }
    EXPECT_EQ(cups.QueuedJobs(), "");
    EXPECT_TRUE(cups.PrintedJobs(PrivateCups::kRawQueue).empty());
}

}  // namespace
}  // namespace loopcalc::cups_test
