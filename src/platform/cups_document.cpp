/*
 * Prints one document through the CUPS library, which is loaded at run time, and follows the job
 * until it is printed, fails or runs out of time. PrintCupsDocument drives a DocumentJob through
 * its steps in a fixed order: connect, resolve the destination, check its state, submit, follow.
 * Each step relies on the handles the earlier ones stored, and the first failure ends the
 * sequence. Failures go to the caller's report function, and the explanations go to the notices
 * stream as lines of text.
 */
#include "platform/cups_document.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/cups_library.h"

namespace loopcalc {
namespace {

using Clock = std::chrono::steady_clock;

// The wait between two questions about a job's state.
constexpr std::chrono::milliseconds kFollowPause{100};

// CUPS calls this when the server has been silent for the time-out. Zero tells it to give up; any
// other value would make it wait again.
int StopWaiting(http_t*, void*) {
    return 0;
}

// IPP numbers its successful statuses below its errors, so success with a remark, such as ignored
// attributes, passes too.
bool Succeeded(ipp_status_t status) {
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// One job, from the connection to its end; everything it holds is given back at the end.
class DocumentJob {
  public:
    // Stores only; nothing is contacted before Connect. The library and the notices stream are
    // held by reference and must outlive the job.
    DocumentJob(const CupsLibrary& cups, std::string_view destination, std::ostream& notices,
                std::chrono::milliseconds connectTimeout)
        : cups_(cups),
          name_(ParseCupsDestination(destination)),
          notices_(notices),
          connectTimeout_(connectTimeout) {}
    ~DocumentJob();
    // A copy would free the same CUPS handles a second time.
    DocumentJob(const DocumentJob&) = delete;
    DocumentJob& operator=(const DocumentJob&) = delete;

    PrinterFailure Connect();
    PrinterFailure Resolve();
    PrinterFailure CheckDestinationState();
    PrinterFailure Submit(const CupsDocument& document);
    PrinterFailure Follow(std::chrono::milliseconds followTime);
    // Cancels a job that Follow found held back.
    void WithdrawHeldJob();

  private:
    // The step is worded for the notice, as in "sending the document failed".
    PrinterFailure CancelPartSubmitted(const char* step);
    PrinterFailure ServerFailure();
    ipp_t* NewRequest(ipp_op_t operation, const char* const* attributes, int count);
    std::string TextOf(ipp_t* response, const char* name) const;
    std::vector<std::string> KeywordsOf(ipp_t* response, const char* name) const;
    std::string ServerName() const;
    std::string Label() const;
    std::string JobName() const;
    void Notice(const std::string& line) { notices_ << line << '\n'; }

    const CupsLibrary& cups_;
    CupsDestinationName name_;
    std::ostream& notices_;
    std::chrono::milliseconds connectTimeout_;
    // The three handles are owned and stay null until their step succeeds. The connection can
    // become null again when it breaks during a submission.
    http_t* http_ = nullptr;
    cups_dest_t* destination_ = nullptr;
    cups_dinfo_t* destinationInfo_ = nullptr;
    // Zero while there is no job on the server that this object answers for.
    int jobId_ = 0;
    // Set by Follow alone, so that WithdrawHeldJob cancels no other job.
    bool held_ = false;
};

// Releases in the reverse order of acquiring. Any handle may be null, since a step can fail before
// it is set.
DocumentJob::~DocumentJob() {
    if (destinationInfo_ != nullptr) {
        cups_.cupsFreeDestInfo(destinationInfo_);
    }
    if (destination_ != nullptr) {
        cups_.cupsFreeDests(1, destination_);
    }
    if (http_ != nullptr) {
        cups_.httpClose(http_);
    }
}

// Runs as the first step, and again from CancelPartSubmitted when a broken connection has to be
// replaced.
PrinterFailure DocumentJob::Connect() {
    http_ = cups_.httpConnect2(cups_.cupsServer(), cups_.ippPort(), nullptr, AF_UNSPEC,
                               cups_.cupsEncryption(), 1, static_cast<int>(connectTimeout_.count()),
                               nullptr);
    if (http_ == nullptr) {
        Notice("the print server " + ServerName() + " is not reachable: no scheduler answers");
        return PrinterFailure::kNoUnit;
    }
    // The time-out given above covers only the connecting. This one bounds the waits of later
    // requests and is in seconds, so 2500 ms becomes 2.5.
    cups_.httpSetTimeout(http_, std::chrono::duration<double>(connectTimeout_).count(), StopWaiting,
                         nullptr);
    return PrinterFailure::kNone;
}

PrinterFailure DocumentJob::Resolve() {
    // A request bound by our time-out first: cupsGetNamedDest would wait minutes on its own.
    cups_.ippDelete(cups_.cupsDoRequest(http_, cups_.ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
    // The answer was dropped unread: only a broken or silent connection matters here. A server
    // that replies with an IPP error, for instance because it has no default, still gets past this
    // test.
    if (cups_.httpError(http_) != 0) {
        return ServerFailure();
    }
    // A null queue asks for the default destination, and a null instance for the queue without
    // one.
    destination_ =
        cups_.cupsGetNamedDest(http_, name_.queue.empty() ? nullptr : name_.queue.c_str(),
                               name_.instance.empty() ? nullptr : name_.instance.c_str());
    if (destination_ == nullptr) {
        return ServerFailure();
    }
    // The calls that create, start and finish a job all need this information.
    destinationInfo_ = cups_.cupsCopyDestInfo(http_, destination_);
    if (destinationInfo_ == nullptr) {
        return ServerFailure();
    }
    return PrinterFailure::kNone;
}

PrinterFailure DocumentJob::CheckDestinationState() {
    static const char* const kAttributes[] = {"printer-state", "printer-is-accepting-jobs",
                                              "printer-state-reasons", "printer-state-message"};
    // The library frees the request itself; the response is ours to delete, on each way out.
    ipp_t* response =
        cups_.cupsDoRequest(http_, NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, kAttributes, 4), "/");
    if (response == nullptr || !Succeeded(cups_.cupsLastError())) {
        cups_.ippDelete(response);
        return ServerFailure();
    }
    const int state =
        cups_.ippGetInteger(cups_.ippFindAttribute(response, "printer-state", IPP_TAG_ENUM), 0);
    ipp_attribute_t* accepting =
        cups_.ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    // A server that leaves the attribute out is taken to accept jobs.
    const bool isAccepting = accepting == nullptr || cups_.ippGetBoolean(accepting, 0) != 0;
    const std::vector<std::string> reasons = KeywordsOf(response, "printer-state-reasons");
    const std::string message = TextOf(response, "printer-state-message");
    // The response owns its texts, so the reasons and the message were copied out before this.
    cups_.ippDelete(response);
    const PrinterFailure failure = FailureOfDestinationState(state, isAccepting, reasons);
    if (failure != PrinterFailure::kNone) {
        Notice(std::string(destination_->name) + " is " +
               (isAccepting ? "stopped" : "not accepting jobs") +
               (message.empty() ? "" : ": " + message));
    }
    return failure;
}

PrinterFailure DocumentJob::Submit(const CupsDocument& document) {
    // Copied into strings because the CUPS calls take null-terminated text.
    const std::string title(document.title);
    const std::string format(document.format);
    // The destination's options, as lp sends them, then the document's own.
    int optionCount = 0;
    cups_option_t* options = nullptr;
    for (int index = 0; index < destination_->num_options; ++index) {
        optionCount =
            cups_.cupsAddOption(destination_->options[index].name,
                                destination_->options[index].value, optionCount, &options);
    }
    // Adding an option that is already in the list replaces its value, so the document wins: a
    // destination's sides=two-sided-long-edge gives way to the document's sides=one-sided.
    for (const auto& [name, value] : document.options) {
        optionCount = cups_.cupsAddOption(name.c_str(), value.c_str(), optionCount, &options);
    }
    int jobId = 0;
    const ipp_status_t created = cups_.cupsCreateDestJob(
        http_, destination_, destinationInfo_, &jobId, title.c_str(), optionCount, options);
    // Freed before the result is looked at, so that both outcomes release the list.
    cups_.cupsFreeOptions(optionCount, options);
    if (!Succeeded(created) || jobId == 0) {
        return ServerFailure();
    }
    // Stored before any data is sent: from here on the server has a job, and CancelPartSubmitted
    // needs its number.
    jobId_ = jobId;
    // The final 1 marks this as the job's last document. HTTP "continue" means that the server is
    // ready for the data.
    if (cups_.cupsStartDestDocument(http_, destination_, destinationInfo_, jobId_, title.c_str(),
                                    format.c_str(), 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
        return CancelPartSubmitted("starting the document");
    }
    if (cups_.cupsWriteRequestData(http_, document.bytes.data(), document.bytes.size()) !=
        HTTP_STATUS_CONTINUE) {
        return CancelPartSubmitted("sending the document");
    }
    // The server's verdict on the document arrives only here, so data that was written without
    // error can still be refused.
    if (!Succeeded(cups_.cupsFinishDestDocument(http_, destination_, destinationInfo_))) {
        return CancelPartSubmitted("sending the document");
    }
    Notice("request id is " + JobName() + " (1 file(s))");
    return PrinterFailure::kNone;
}

// A job created but not given its whole document would stay queued, empty: it is cancelled,
// on a new connection when this one broke.
PrinterFailure DocumentJob::CancelPartSubmitted(const char* step) {
    // Kept before anything else is called, because the requests below overwrite the library's last
    // error.
    const std::string message = cups_.cupsLastErrorString();
    const ipp_status_t status = cups_.cupsLastError();
    int connectionError = cups_.httpError(http_);
    // The connection works but is in the middle of a request. Finishing that request frees the
    // connection to carry the cancellation.
    if (connectionError == 0 && cups_.httpGetState(http_) != HTTP_STATE_WAITING) {
        cups_.cupsFinishDestDocument(http_, destination_, destinationInfo_);
    }
    // Asked again, since finishing may itself have broken the connection. The first error is the
    // one kept.
    if (cups_.httpError(http_) != 0) {
        connectionError = connectionError != 0 ? connectionError : cups_.httpError(http_);
        cups_.httpClose(http_);
        // Null makes the next test open a new connection, and keeps the destructor from closing
        // this one twice.
        http_ = nullptr;
    }
    const bool cancelled = (http_ != nullptr || Connect() == PrinterFailure::kNone) &&
                           Succeeded(cups_.cupsCancelDestJob(http_, destination_, jobId_));
    Notice(JobName() + (cancelled ? " cancelled: " : " not cancelled: ") + step +
           " failed: " + message);
    // Cleared only after the notice, which takes the job's name from it.
    jobId_ = 0;
    // Once the job is cancelled the server has evidently been reached, so the connection error is
    // dropped and the status alone decides.
    return FailureOfRequest(cancelled ? 0 : connectionError, status, true);
}

// Followed until the printer has it or it failed; a job still underway at the end is left
// to the spooler, a held one withdrawn, so that nothing prints after a reported failure.
PrinterFailure DocumentJob::Follow(std::chrono::milliseconds followTime) {
    static const char* const kAttributes[] = {"job-state", "job-state-reasons",
                                              "job-printer-state-message"};
    // A steady clock, so that setting the system time neither shortens nor extends the wait.
    const Clock::time_point deadline = Clock::now() + followTime;
    // The state is asked for before the deadline is looked at, so even a follow time of zero asks
    // once. With 250 ms and instant answers the questions come at about 0, 100, 200 and 300 ms.
    for (;;) {
        ipp_t* request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, kAttributes, 3);
        cups_.ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId_);
        ipp_t* response = cups_.cupsDoRequest(http_, request, "/");
        if (response == nullptr || !Succeeded(cups_.cupsLastError())) {
            cups_.ippDelete(response);
            const int connectionError = cups_.httpError(http_);
            const ipp_status_t status = cups_.cupsLastError();
            // The spooler already has the whole document, so losing sight of the job is no
            // printing failure: it is noted and the result stays kNone. Other refusals are
            // reported as failures.
            if (connectionError != 0 || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
                status == IPP_STATUS_ERROR_NOT_FOUND) {
                const std::string why = status == IPP_STATUS_ERROR_NOT_FOUND
                                            ? "is no longer listed by the server"
                                            : "is not followed: the print server " + ServerName() +
                                                  " stopped answering";
                Notice(JobName() + " " + why + "; the spooler has it");
                return PrinterFailure::kNone;
            }
            return ServerFailure();
        }
        const int state =
            cups_.ippGetInteger(cups_.ippFindAttribute(response, "job-state", IPP_TAG_ENUM), 0);
        const std::vector<std::string> reasons = KeywordsOf(response, "job-state-reasons");
        std::string message = TextOf(response, "job-printer-state-message");
        cups_.ippDelete(response);
        // Without a message from the printer, the reasons stand in for it, joined by commas.
        if (message.empty()) {
            for (const std::string& reason : reasons) {
                message += (message.empty() ? "" : ", ") + reason;
            }
        }
        switch (ProgressOfJob(state, reasons)) {
            case JobProgress::kPrinted:
                return PrinterFailure::kNone;
            case JobProgress::kFailed:
                Notice(JobName() + " failed: " + message);
                // A stopped job is not finished and could resume later, so it is cancelled; jobs
                // in the other failed states are left alone.
                if (state == IPP_JSTATE_STOPPED) {
                    cups_.cupsCancelDestJob(http_, destination_, jobId_);
                }
                return PrinterFailure::kOther;
            case JobProgress::kHeldBack:
                Notice(JobName() + " is held: " + message);
                // Only marked here. The caller reports the failure first and then has the job
                // withdrawn.
                held_ = true;
                return PrinterFailure::kWriteFault;
            case JobProgress::kUnderway:
                break;
        }
        // Reached only while the job is underway. Running out of time counts as success, because
        // the job stays with the spooler.
        if (Clock::now() >= deadline) {
            Notice(JobName() + " is still queued; the spooler will print it");
            return PrinterFailure::kNone;
        }
        std::this_thread::sleep_for(kFollowPause);
    }
}

// Does nothing unless Follow found the job held. Clearing the mark keeps a second call from
// cancelling again.
void DocumentJob::WithdrawHeldJob() {
    if (held_) {
        cups_.cupsCancelDestJob(http_, destination_, jobId_);
        Notice(JobName() + " cancelled: not printed");
        held_ = false;
    }
}

// Tells a server that cannot be reached from one that answered with a refusal, and words the
// notice accordingly. It must follow the failed call directly, since it reads the library's last
// error.
PrinterFailure DocumentJob::ServerFailure() {
    const int connectionError = cups_.httpError(http_);
    const ipp_status_t status = cups_.cupsLastError();
    if (connectionError != 0 || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
        Notice(
            "the print server " + ServerName() + " is not reachable: " +
            (connectionError != 0 ? std::strerror(connectionError) : cups_.cupsLastErrorString()));
    } else {
        Notice(Label() + ": " + cups_.cupsLastErrorString());
    }
    // The last argument says whether the destination had been found by the time of the failure.
    return FailureOfRequest(connectionError, status, destination_ != nullptr);
}

// Needs a resolved destination, whose options hold the printer's URI. The count must match the
// attribute array. The caller may add more before sending, as Follow does with the job number.
ipp_t* DocumentJob::NewRequest(ipp_op_t operation, const char* const* attributes, int count) {
    ipp_t* request = cups_.ippNewRequest(operation);
    const char* uri = cups_.cupsGetOption("printer-uri-supported", destination_->num_options,
                                          destination_->options);
    cups_.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                       uri != nullptr ? uri : "");
    cups_.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                       cups_.cupsUser());
    cups_.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", count,
                        nullptr, attributes);
    return request;
}

std::string DocumentJob::TextOf(ipp_t* response, const char* name) const {
    // The zero tag accepts a value of any type, as IPP texts come with or without a language.
    ipp_attribute_t* attribute = cups_.ippFindAttribute(response, name, IPP_TAG_ZERO);
    const char* text = attribute != nullptr ? cups_.ippGetString(attribute, 0, nullptr) : nullptr;
    return text != nullptr ? text : "";
}

// A missing attribute gives an empty list.
std::vector<std::string> DocumentJob::KeywordsOf(ipp_t* response, const char* name) const {
    std::vector<std::string> keywords;
    ipp_attribute_t* attribute = cups_.ippFindAttribute(response, name, IPP_TAG_KEYWORD);
    for (int index = 0; attribute != nullptr && index < cups_.ippGetCount(attribute); ++index) {
        keywords.emplace_back(cups_.ippGetString(attribute, index, nullptr));
    }
    return keywords;
}

// A name that starts with a slash is a local socket's path and has no port; a host gets one, as in
// localhost:631.
std::string DocumentJob::ServerName() const {
    const std::string server = cups_.cupsServer();
    return server.starts_with("/") ? server : server + ":" + std::to_string(cups_.ippPort());
}

// What the user asked for, as in cups:office/draft, usable before the destination is resolved.
std::string DocumentJob::Label() const {
    if (name_.queue.empty()) {
        return "the default CUPS destination";
    }
    return "cups:" + name_.queue + (name_.instance.empty() ? "" : "/" + name_.instance);
}

// Prefers the resolved name, because the requested queue is empty when the default was asked for.
// Job 42 on office becomes office-42.
std::string DocumentJob::JobName() const {
    const std::string queue = destination_ != nullptr ? destination_->name : name_.queue;
    return queue + "-" + std::to_string(jobId_);
}

}  // namespace

// A failure is both passed to report, once, and returned; on success report is not called.
PrinterFailure PrintCupsDocument(std::string_view destination, const CupsDocument& document,
                                 std::ostream& notices,
                                 const std::function<void(PrinterFailure)>& report,
                                 std::chrono::milliseconds connectTimeout,
                                 std::chrono::milliseconds followTime) {
    std::string whyNot;
    const CupsLibrary* cups = LoadCupsLibrary(whyNot);
    if (cups == nullptr) {
        notices << whyNot << '\n';
        report(PrinterFailure::kNoUnit);
        return PrinterFailure::kNoUnit;
    }
    DocumentJob job(*cups, destination, notices, connectTimeout);
    // These steps share one signature, so they run in a loop that stops at the first failure. No
    // job exists yet, so there is nothing to cancel.
    for (PrinterFailure (DocumentJob::*step)() :
         {&DocumentJob::Connect, &DocumentJob::Resolve, &DocumentJob::CheckDestinationState}) {
        if (const PrinterFailure failure = (job.*step)(); failure != PrinterFailure::kNone) {
            report(failure);
            return failure;
        }
    }
    PrinterFailure failure = job.Submit(document);
    if (failure == PrinterFailure::kNone) {
        failure = job.Follow(followTime);
    }
    if (failure != PrinterFailure::kNone) {
        // Reported before the withdrawal, so a held job stays in the queue while report runs.
        // After any other failure the withdrawal has no effect.
        report(failure);
        job.WithdrawHeldJob();
    }
    return failure;
}

}  // namespace loopcalc
