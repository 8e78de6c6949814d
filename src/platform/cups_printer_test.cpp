/*
 * Tables of inputs and expected answers check the free functions that parse a destination name,
 * trim the document, and class destination states, failed requests and job states. No
 * CupsPrinterPort is made here, so the tests need no print server or queue. The CUPS header
 * supplies the IPP enum values, which the functions take as plain ints. Each test walks its own
 * table with non-fatal expectations, so one failing row does not hide the rows after it.
 */
#include "platform/cups_printer.h"

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

namespace loopcalc {
namespace {

// A slash with nothing after it counts as no instance: "office/" gives the same pair as "office".
TEST(CupsPrinterTest, DestinationNamesAsLpNamesThem) {
    const struct {
        const char* name;
        const char* queue;
        const char* instance;
    } cases[] = {
        {"", "", ""},
        {"office", "office", ""},
        {"office/draft", "office", "draft"},
        {"office/", "office", ""},
    };
    for (const auto& item : cases) {
        const CupsDestinationName parsed = ParseCupsDestination(item.name);
        // The parsed side is a std::string, so the characters are compared; two const char
        // pointers would be compared by address.
        EXPECT_EQ(parsed.queue, item.queue) << item.name;
        EXPECT_EQ(parsed.instance, item.instance) << item.name;
    }
}

// At most one line end goes, and only when it ends the sheet right after a form feed: the 9 bytes
// of "LINE\r\n\f\r\n" become 7. A line end after an earlier form feed belongs to the next page and
// stays, and two line ends after the last one leave the sheet unchanged.
TEST(CupsPrinterTest, OnlyTheLineEndAfterTheLastFormFeedIsLeftOut) {
    const struct {
        std::string sheet;
        std::string spooled;
    } cases[] = {
        {"LINE\r\n\f\r\n", "LINE\r\n\f"},
        {"A\r\n\f\r\nB\r\n\f\r\n", "A\r\n\f\r\nB\r\n\f"},
        {"LINE\r\n\f", "LINE\r\n\f"},
        {"LINE\r\n\f\r\n\r\n", "LINE\r\n\f\r\n\r\n"},
        {"LINE\r\n\fX\r\n", "LINE\r\n\fX\r\n"},
        {"LINE\r\n", "LINE\r\n"},
        {"", ""},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(SpooledDocument(item.sheet), item.spooled) << item.sheet;
    }
}

// Any one of three grounds is enough: a stopped state, jobs not accepted, or "paused" anywhere
// among the reasons. The keyword must match whole, so "paused-soon" does not count.
TEST(CupsPrinterTest, StoppedPausedOrRejectingDestinationsAreOffLine) {
    const struct {
        int state;
        bool accepting;
        std::vector<std::string> reasons;
        PrinterFailure failure;
    } cases[] = {
        {IPP_PSTATE_IDLE, true, {"none"}, PrinterFailure::kNone},
        {IPP_PSTATE_PROCESSING, true, {"none"}, PrinterFailure::kNone},
        {IPP_PSTATE_STOPPED, true, {"paused"}, PrinterFailure::kWriteFault},
        {IPP_PSTATE_STOPPED, true, {"none"}, PrinterFailure::kWriteFault},
        {IPP_PSTATE_IDLE, false, {"none"}, PrinterFailure::kWriteFault},
        {IPP_PSTATE_IDLE, true, {"media-low", "paused"}, PrinterFailure::kWriteFault},
        {IPP_PSTATE_IDLE, true, {"media-low"}, PrinterFailure::kNone},
        {IPP_PSTATE_IDLE, true, {"paused-soon"}, PrinterFailure::kNone},
    };
    for (const auto& item : cases) {
        // The message reads the last reason, so every row needs at least one: back() on an empty
        // vector is undefined.
        EXPECT_EQ(FailureOfDestinationState(item.state, item.accepting, item.reasons), item.failure)
            << item.state << " " << item.accepting << " " << item.reasons.back();
    }
}

// The order shows where two grounds meet: not-accepting-jobs is kWriteFault on a connection that
// held, but kNoUnit with EPIPE. Likewise an internal error is kOther for a resolved destination
// and kNoUnit for an unresolved one.
TEST(CupsPrinterTest, AFailedRequestIsClassedByItsConnectionThenByTheServersAnswer) {
    const struct {
        int connectionError;
        int status;
        bool destinationKnown;
        PrinterFailure failure;
    } cases[] = {
        // A broken connection is a lost server, whatever answer libcups made up for it.
        {ETIMEDOUT, IPP_STATUS_ERROR_INTERNAL, true, PrinterFailure::kNoUnit},
        {EPIPE, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, true, PrinterFailure::kNoUnit},
        {0, IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, true, PrinterFailure::kNoUnit},
        {0, IPP_STATUS_ERROR_NOT_FOUND, true, PrinterFailure::kNoUnit},
        {0, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, true, PrinterFailure::kWriteFault},
        {0, IPP_STATUS_ERROR_BUSY, true, PrinterFailure::kWriteFault},
        {0, IPP_STATUS_ERROR_REQUEST_ENTITY, true, PrinterFailure::kOther},
        {0, IPP_STATUS_ERROR_INTERNAL, true, PrinterFailure::kOther},
        {0, IPP_STATUS_ERROR_INTERNAL, false, PrinterFailure::kNoUnit},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(FailureOfRequest(item.connectionError, item.status, item.destinationKnown),
                  item.failure)
            << item.connectionError << " " << item.status << " " << item.destinationKnown;
    }
}

// A stopped job is judged by its reasons: "printer-stopped" holds it back,
// "job-completed-with-errors" fails it, and "none" leaves it underway. A pending job is also held
// back once its printer has stopped.
TEST(CupsPrinterTest, JobStatesNameTheirProgress) {
    const struct {
        int state;
        std::vector<std::string> reasons;
        JobProgress progress;
    } cases[] = {
        {IPP_JSTATE_PENDING, {"none"}, JobProgress::kUnderway},
        {IPP_JSTATE_PENDING, {"job-incoming"}, JobProgress::kUnderway},
        {IPP_JSTATE_PENDING, {"printer-stopped"}, JobProgress::kHeldBack},
        {IPP_JSTATE_HELD, {"resources-are-not-ready"}, JobProgress::kHeldBack},
        {IPP_JSTATE_HELD, {"job-hold-until-specified"}, JobProgress::kHeldBack},
        {IPP_JSTATE_PROCESSING, {"job-printing"}, JobProgress::kUnderway},
        {IPP_JSTATE_STOPPED, {"printer-stopped"}, JobProgress::kHeldBack},
        {IPP_JSTATE_STOPPED, {"job-completed-with-errors"}, JobProgress::kFailed},
        {IPP_JSTATE_STOPPED, {"none"}, JobProgress::kUnderway},
        {IPP_JSTATE_CANCELED, {"job-canceled-by-user"}, JobProgress::kFailed},
        {IPP_JSTATE_ABORTED, {"processing-to-stop-point"}, JobProgress::kFailed},
        {IPP_JSTATE_COMPLETED, {"job-completed-successfully"}, JobProgress::kPrinted},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(ProgressOfJob(item.state, item.reasons), item.progress) << item.state;
    }
}

}  // namespace
}  // namespace loopcalc
