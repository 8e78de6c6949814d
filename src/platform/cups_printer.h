// The printer as a CUPS destination: a document's bytes are collected and handed to the
// spooler as one job at the end of the document (a text/plain job for the sheet), and the job
// is followed until the printer has it, so that what goes wrong reaches the error trap as the
// failure of its class.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/printer_port.h"
#include "platform/cups_media.h"

// libcups types, kept out of the users' translation units.
struct cups_dest_s;
struct _http_s;

namespace loopcalc {

// The longest wait for the print server to accept the connection and for each answer.
inline constexpr std::chrono::milliseconds kCupsConnectTimeout{5'000};
// How long a sent job is followed before it is left to the spooler.
inline constexpr std::chrono::milliseconds kCupsFollowTime{30'000};

// A destination as `lp -d` names it: "QUEUE" or "QUEUE/INSTANCE"; empty for the user's
// default destination.
struct CupsDestinationName {
    std::string queue;
    std::string instance;
};
CupsDestinationName ParseCupsDestination(std::string_view name);

// The document the spooler gets: the sheet without the line end after its last form feed,
// which the text filter would turn into a second, empty page.
std::string_view SpooledDocument(std::string_view sheet);

// The failure class of a destination's state before a job is sent, from its printer-state
// (the IPP enum), printer-is-accepting-jobs and printer-state-reasons: kWriteFault when it is
// stopped, paused or not accepting jobs, else kNone.
PrinterFailure FailureOfDestinationState(int printerState, bool acceptingJobs,
                                         const std::vector<std::string>& stateReasons);

// The failure class of a request that failed, from the connection's error (errno, 0 when it
// held), the IPP status and whether the destination was resolved: a lost server or a missing
// destination is kNoUnit, a destination that will not take the job now kWriteFault, any
// other refusal kOther.
PrinterFailure FailureOfRequest(int connectionError, int status, bool destinationKnown);

// Where a sent job stands.
enum class JobProgress {
    kUnderway,  // queued or printing: look again
    kPrinted,   // completed: the printer has it
    kFailed,    // aborted, cancelled, or stopped after a filter failed: 57
    kHeldBack,  // held, or waiting for a stopped printer: 25
};
// From its job-state (the IPP enum) and job-state-reasons (keywords).
JobProgress ProgressOfJob(int jobState, const std::vector<std::string>& reasons);

// The pause before a followed job is looked at again. A job for an idle printer is done
// within milliseconds; a pause that grew with the wait made the command end up to a pause
// later than the job, where a fixed short one costs the server one small request per pause.
// The scheduler's pull notifications would not save those requests: it answers a
// Get-Notifications at once, even one that asks to wait for the next event.
inline constexpr std::chrono::milliseconds kFollowPause{5};

// What a job is sent as: its document format, the job options sent on top of the
// destination's own (such as print-scaling=none), and the sizes of its pages when the job must
// name its paper: a destination whose media-supported lacks one of them (one that lists none,
// a raw queue, lacks none) is refused before anything is sent, and the job carries `media` for the
// paper that holds every page. With no pages (the sheet's text) the job prints on the destination's
// own paper.
struct CupsJobFormat {
    std::string documentFormat = "text/plain";
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<MediaSize> pages;
};

// The destination lp prints to when none is named (LPDEST, PRINTER, the user's lpoptions
// default, the server's default) as ResolvedName gives it; empty when there is none or no
// server answers within `timeout`.
std::string CupsDefaultDestination(std::chrono::milliseconds timeout);

class CupsPrinterPort final : public PrinterPort {
  public:
    // Notices (the request id, a job left queued or withdrawn) go to `notices` when it is
    // given, a line each, as `lp` would write them; a failure's words are FailureReason's.
    explicit CupsPrinterPort(std::string destination, std::ostream* notices = nullptr,
                             std::chrono::milliseconds connectTimeout = kCupsConnectTimeout,
                             std::chrono::milliseconds followTime = kCupsFollowTime,
                             CupsJobFormat format = {});
    ~CupsPrinterPort() override;
    CupsPrinterPort(const CupsPrinterPort&) = delete;
    CupsPrinterPort& operator=(const CupsPrinterPort&) = delete;

    // Connects to the print server and resolves the destination: kNoUnit when either fails.
    PrinterFailure Open() override;
    // Collects the bytes; the spooler takes any amount.
    PortWrite Write(std::span<const unsigned char> bytes) override;
    // Sends the collected document as one job named `title` (or looks again at the job that an
    // earlier attempt left held) and follows it.
    PrinterFailure EndDocument(std::string_view title) override;
    // Withdraws a job still held back, then disconnects.
    void Close() override;
    // What the last Open or EndDocument that failed met: the print server's or the printer's
    // own words, or why the server or the library could not be reached.
    std::string FailureReason() const override { return failureReason_; }

    // The destination resolved as QUEUE or QUEUE/INSTANCE, as `lp -d` names it; empty when the
    // library cannot be loaded, no server answers or there is no such destination. Leaves the
    // port disconnected.
    std::string ResolvedName();

    // Whether the print server answers that the destination does not exist; false when it
    // exists and when no server answers (a printer that is off line, for the error trap).
    // Leaves the port disconnected.
    bool ServerSaysMissing();

  private:
    void Disconnect();
    PrinterFailure Connect();
    PrinterFailure Resolve();
    PrinterFailure CheckDestinationState();
    PrinterFailure CheckPaper(const std::vector<std::string>& mediaSupported);
    PrinterFailure Submit(std::string_view title);
    PrinterFailure CancelPartSubmitted(const char* step);
    PrinterFailure FollowJob();
    PrinterFailure FollowingFailure();
    PrinterFailure ServerFailure();
    void ForgetDestination();
    void Failure(const std::string& reason);
    void Notice(const std::string& line);
    std::string JobName() const;

    CupsDestinationName name_;
    std::ostream* notices_;
    std::chrono::milliseconds connectTimeout_;
    std::chrono::milliseconds followTime_;
    CupsJobFormat format_;
    std::string collected_;
    _http_s* http_ = nullptr;
    cups_dest_s* destination_ = nullptr;
    // Resolved by an Open whose document has not yet ended: EndDocument sends it there.
    bool resolvedForDocument_ = false;
    std::string failureReason_;
    // Between calls, a job sent and held back: looked at again by the next EndDocument, or
    // withdrawn by Close.
    int jobId_ = 0;
};

}  // namespace loopcalc
