// Menu option 2 on a CUPS queue of the test's own scheduler, in an 80x25 tmux session: a
// queue that is off line brings the error trap's message over the menu, and the key pressed
// once it is back prints the sheet, once.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "golden.h"
#include "private_cups.h"
#include "tmux_harness.h"

namespace loopcalc::e2e {
namespace {

using cups_test::kPatientWait;
using cups_test::PrivateCups;
using cups_test::RunCommand;

constexpr const char* kOffLineMessage = "Printer off line - press any key when ready";
constexpr const char* kMenuLastLine = "ESC = EXIT program";

int RowWith(TmuxSession& session, const std::string& text) {
    const std::vector<std::string> rows = session.Screen();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].find(text) != std::string::npos) {
            return static_cast<int>(row) + 1;
        }
    }
    return 0;
}

// After the key that found the printer back: the off-line message is gone, the queue has
// printed the sheet (less the line end after its form feed) once, and Esc ends the program
// with nothing left queued.
void ExpectTheSheetPrintedOnceAndTheProgramEnds(TmuxSession& session, PrivateCups& cups,
                                                const std::string& queue) {
    ASSERT_TRUE(Eventually([&] { return RowWith(session, kOffLineMessage) == 0; }, kPatientWait));
    const std::string sheet = ReadGoldenSheet("sample_sheet.prn");
    EXPECT_EQ(PrivateCups::ReadFile(cups.PrintedJobs(queue).front()),
              sheet.substr(0, sheet.size() - 2));

    session.SendKeys({"Escape"});
    EXPECT_EQ(session.WaitForExit(kPatientWait), 0);
    EXPECT_EQ(cups.PrintedJobs(queue).size(), 1U);
    EXPECT_EQ(cups.QueuedJobs(), "");
}

TEST(CupsPrintingE2eTest, OffLineQueueShowsTheTrapsMessageAndAKeyAfterItIsBackPrintsOnce) {
    PrivateCups cups;
    cups.PointClientsHere();  // the tmux server, and so the program, inherits it
    const std::string queue = PrivateCups::kRawQueue;
    ASSERT_EQ(RunCommand({"cupsdisable", "-r", "cover open", queue}).status, 0);

    TmuxSession session({"--printer", "cups:" + queue});
    AnswerTubeSelection(session);
    EnterRequirements(session);
    session.SendText("2");
    ASSERT_TRUE(session.WaitForText(kOffLineMessage, kPatientWait))
        << ::testing::PrintToString(session.Screen());
    // On the row below the menu, which stays on the screen.
    EXPECT_NE(RowWith(session, kMenuLastLine), 0);
    EXPECT_EQ(RowWith(session, kOffLineMessage), RowWith(session, kMenuLastLine) + 1);
    EXPECT_EQ(session.Row(RowWith(session, kOffLineMessage)), kOffLineMessage);
    EXPECT_TRUE(cups.PrintedJobs(queue).empty());
    EXPECT_EQ(cups.QueuedJobs(), "");

    // A key while it is still off line: the message again, nothing sent.
    session.SendKeys({"Space"});
    ASSERT_TRUE(session.WaitForText(kOffLineMessage, kPatientWait));
    EXPECT_TRUE(cups.PrintedJobs(queue).empty());
    EXPECT_EQ(cups.QueuedJobs(), "");

    ASSERT_EQ(RunCommand({"cupsenable", queue}).status, 0);
    session.SendKeys({"Space"});
    ASSERT_TRUE(Eventually([&] { return cups.PrintedJobs(queue).size() == 1; }, kPatientWait));
    ExpectTheSheetPrintedOnceAndTheProgramEnds(session, cups, queue);
}

// The job is queued before the printer stops over it: the key after the printer is mended
// looks at that job again, and sends no second one.
TEST(CupsPrintingE2eTest, AJobHeldAfterSendingPrintsOnceAfterTheKeyWhenThePrinterIsBack) {
    PrivateCups cups;
    cups.PointClientsHere();
    const std::string queue = PrivateCups::kRawQueue;
    ASSERT_EQ(
        RunCommand({"lpadmin", "-p", queue, "-o", "printer-error-policy=stop-printer"}).status, 0);
    cups.FailBackend(queue, 1, "out of paper");

    TmuxSession session({"--printer", "cups:" + queue});
    AnswerTubeSelection(session);
    EnterRequirements(session);
    session.SendText("2");
    ASSERT_TRUE(session.WaitForText(kOffLineMessage, kPatientWait))
        << ::testing::PrintToString(session.Screen());
    EXPECT_EQ(RowWith(session, kOffLineMessage), RowWith(session, kMenuLastLine) + 1);
    EXPECT_TRUE(cups.PrintedJobs(queue).empty());
    EXPECT_NE(cups.QueuedJobs(), "");  // held, waiting for the printer

    cups.MendBackend(queue);
    ASSERT_EQ(RunCommand({"cupsenable", queue}).status, 0);
    session.SendKeys({"Space"});
    ASSERT_TRUE(Eventually([&] { return cups.PrintedJobs(queue).size() == 1; }, kPatientWait))
        << ::testing::PrintToString(session.Screen());
    ExpectTheSheetPrintedOnceAndTheProgramEnds(session, cups, queue);
}

// A queue the print server says it does not have is refused before the first screen, with one
// line naming it; a print server that does not answer at the start is no reason to refuse.
TEST(CupsPrintingE2eTest, AMissingQueueIsRefusedAtTheStartAndAnAbsentServerIsNot) {
    PrivateCups cups;
    cups.PointClientsHere();
    const auto start = [](const std::string& printer, const std::string& environment) {
        return TmuxSession::ShellCommand(environment + TmuxSession::Quoted(TmuxSession::Program()) +
                                         " --printer " + TmuxSession::Quoted(printer) +
                                         "; echo $? > status");
    };
    {
        TmuxSession session = start("cups:nosuchqueue", "");
        ASSERT_EQ(session.WaitForExit(kPatientWait), 0);
        EXPECT_EQ(session.ReadFile("status"), "2\n");
        std::vector<std::string> shown = session.Screen();
        while (!shown.empty() && shown.back().empty()) {
            shown.pop_back();
        }
        EXPECT_EQ(shown, std::vector<std::string>{"loopcalc: cups:nosuchqueue: no such queue on "
                                                  "the print server (see lpstat -p)"});
    }
    {
        // The queue exists: the program starts.
        TmuxSession session = start(std::string("cups:") + PrivateCups::kRawQueue, "");
        AnswerTubeSelection(session);
        session.SendKeys({"Escape"});
        EXPECT_EQ(session.WaitForExit(kPatientWait), 0);
        EXPECT_EQ(session.ReadFile("status"), "0\n");
    }
    {
        const std::string deadSocket = (cups.Folder() / "dead.sock").string();
        TmuxSession session =
            start("cups:nosuchqueue", "CUPS_SERVER=" + TmuxSession::Quoted(deadSocket) + " ");
        AnswerTubeSelection(session);
        session.SendKeys({"Escape"});
        EXPECT_EQ(session.WaitForExit(kPatientWait), 0);
        EXPECT_EQ(session.ReadFile("status"), "0\n");
    }
}

// Without --printer the sheet goes where lp would print it: the CUPS default destination, or
// the destination LPDEST names over it, or PRINTER's.
TEST(CupsPrintingE2eTest, WithoutPrinterTheSheetGoesWhereLpPrints) {
    PrivateCups cups;
    cups.PointClientsHere();
    const std::string raw = PrivateCups::kRawQueue;
    const std::string pdf = PrivateCups::kPdfQueue;
    ASSERT_EQ(RunCommand({"lpadmin", "-d", raw}).status, 0);
    const struct {
        std::string environment;
        std::string queue;
    } cases[] = {
        {"", raw},
        {"LPDEST=" + pdf + " PRINTER=" + raw + " ", pdf},
        {"PRINTER=" + pdf + " ", pdf},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.environment);
        cups.Reset();
        ASSERT_EQ(RunCommand({"lpadmin", "-d", raw}).status, 0);
        TmuxSession session = TmuxSession::ShellCommand(
            item.environment + TmuxSession::Quoted(TmuxSession::Program()) + "; echo $? > status");
        AnswerTubeSelection(session);
        EnterRequirements(session);
        session.SendText("2");
        ASSERT_TRUE(
            Eventually([&] { return cups.PrintedJobs(item.queue).size() == 1; }, kPatientWait))
            << ::testing::PrintToString(session.Screen());
        session.SendKeys({"Escape"});
        ASSERT_TRUE(session.WaitForExit(kPatientWait).has_value());
        EXPECT_EQ(session.ReadFile("status"), "0\n");
        EXPECT_EQ(cups.PrintedJobs(item.queue == raw ? pdf : raw).size(), 0U);
        EXPECT_EQ(cups.QueuedJobs(), "");
    }
}

// With no destination set, no print server and no line printer device there is nowhere to
// print: one line before the first screen names all three.
TEST(CupsPrintingE2eTest, WithoutAnyPrinterTheProgramIsRefusedAtTheStart) {
    for (const char* device : {"/dev/lp0", "/dev/lp1", "/dev/lp2", "/dev/lp3", "/dev/usb/lp0",
                               "/dev/usb/lp1", "/dev/usb/lp2", "/dev/usb/lp3"}) {
        if (std::filesystem::exists(device)) {
            GTEST_SKIP() << "this machine has the line printer " << device;
        }
    }
    PrivateCups cups;
    cups.PointClientsHere();
    const std::string deadSocket = (cups.Folder() / "dead.sock").string();
    TmuxSession session = TmuxSession::ShellCommand(
        "CUPS_SERVER=" + TmuxSession::Quoted(deadSocket) + " " +
        TmuxSession::Quoted(TmuxSession::Program()) + "; echo $? > status");
    ASSERT_EQ(session.WaitForExit(kPatientWait), 0);
    EXPECT_EQ(session.ReadFile("status"), "2\n");
    std::vector<std::string> shown = session.Screen();
    while (!shown.empty() && shown.back().empty()) {
        shown.pop_back();
    }
    std::string text;
    for (const std::string& row : shown) {
        text += row;
    }
    EXPECT_EQ(text,
              "loopcalc: no printer: neither LPDEST nor PRINTER is set, CUPS has no default "
              "destination (lpstat -d) and no line printer device exists (/dev/lp0, "
              "/dev/usb/lp0); choose one with --printer FILE or --printer cups:[QUEUE]");
}

// The queue went away after the start: the error trap's report ends the program.
TEST(CupsPrintingE2eTest, AMissingQueueOrAFailedJobEndsTheProgramWithTheReport) {
    PrivateCups cups;
    cups.PointClientsHere();
    const std::string queue = PrivateCups::kRawQueue;
    const struct {
        const char* name;
        std::string printer;
        std::function<void()> cause;
        std::function<void()> afterStart;
        const char* error;
    } cases[] = {
        {"backend fails, abort-job", "cups:" + queue,
         [&] {
             RunCommand({"lpadmin", "-p", queue, "-o", "printer-error-policy=abort-job"});
             cups.FailBackend(queue, 1, "paper jam in tray 2");
         },
         [] {}, "Device I/O error"},
        // Last: the queue is not made again.
        {"queue removed after the start", "cups:" + queue, [] {},
         [&] {
             ASSERT_EQ(RunCommand({"lpadmin", "-x", queue}).status, 0);
         },
         "Device unavailable"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        cups.Reset();
        item.cause();
        TmuxSession session =
            TmuxSession::ShellCommand(TmuxSession::Quoted(TmuxSession::Program()) + " --printer " +
                                      TmuxSession::Quoted(item.printer) + "; echo $? > status");
        AnswerTubeSelection(session);
        item.afterStart();
        EnterRequirements(session);
        session.SendText("2");
        ASSERT_TRUE(session.WaitForText("Hit any key to return to system", kPatientWait));
        std::string shown;
        for (const std::string& row : session.Screen()) {
            shown += row + "\n";
        }
        const std::regex report(
            "\nUndetermined error - program terminated\n\n" + std::string(item.error) +
            " in line 0 of module LOOPCALC at address [0-9A-F]{4}:[0-9A-F]{4}\n");
        EXPECT_TRUE(std::regex_search(shown, report)) << shown;
        // Keys before the pause of the ending are thrown away.
        EXPECT_FALSE(session.WaitForExit(300ms).has_value());
        session.SendText("k");
        ASSERT_TRUE(session.WaitForExit(kPatientWait).has_value());
        EXPECT_EQ(session.ReadFile("status"), "1\n");
        EXPECT_TRUE(cups.PrintedJobs(queue).empty());
        EXPECT_EQ(cups.QueuedJobs(), "");
    }
}

}  // namespace
}  // namespace loopcalc::e2e
