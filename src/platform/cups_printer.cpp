#include "platform/cups_printer.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/cups_library.h"

namespace loopcalc {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kSheetEndLine = "\r\n";

// The library, loaded by Open before any other call.
const CupsLibrary& Cups() {
    std::string whyNot;
    return *LoadCupsLibrary(whyNot);
}

// libcups asks this when an answer is late; 0 means stop waiting and fail the request.
int StopWaiting(http_t*, void*) {
    return 0;
}

bool Succeeded(ipp_status_t status) {
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// The connection broke, or the server says it cannot serve: as if nothing answered.
bool IsLostServer(int connectionError, int status) {
    return connectionError != 0 || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

bool HasReason(const std::vector<std::string>& reasons, std::string_view reason) {
    return std::find(reasons.begin(), reasons.end(), reason) != reasons.end();
}

std::string OptionOf(const cups_dest_t* destination, const char* name) {
    const char* value = Cups().cupsGetOption(name, destination->num_options, destination->options);
    return value != nullptr ? value : "";
}

std::string ServerName() {
    const std::string server = Cups().cupsServer();
    if (server.starts_with("/")) {
        return server;
    }
    return server + ":" + std::to_string(Cups().ippPort());
}

std::string TextOf(ipp_t* response, const char* name) {
    ipp_attribute_t* attribute = Cups().ippFindAttribute(response, name, IPP_TAG_ZERO);
    const char* text = attribute != nullptr ? Cups().ippGetString(attribute, 0, nullptr) : nullptr;
    return text != nullptr ? text : "";
}

std::vector<std::string> KeywordsOf(ipp_t* response, const char* name) {
    std::vector<std::string> keywords;
    ipp_attribute_t* attribute = Cups().ippFindAttribute(response, name, IPP_TAG_KEYWORD);
    for (int index = 0; attribute != nullptr && index < Cups().ippGetCount(attribute); ++index) {
        keywords.emplace_back(Cups().ippGetString(attribute, index, nullptr));
    }
    return keywords;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : ", ") + word;
    }
    return text;
}

// A request of this user's about the destination.
ipp_t* NewDestinationRequest(ipp_op_t operation, const cups_dest_t* destination) {
    ipp_t* request = Cups().ippNewRequest(operation);
    Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                        OptionOf(destination, "printer-uri-supported").c_str());
    Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                        Cups().cupsUser());
    return request;
}

// A request about the destination for the attributes named.
template <std::size_t count>
ipp_t* NewRequest(ipp_op_t operation, const cups_dest_t* destination,
                  const char* const (&attributes)[count]) {
    ipp_t* request = NewDestinationRequest(operation, destination);
    Cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         static_cast<int>(count), nullptr, attributes);
    return request;
}

}  // namespace

CupsDestinationName ParseCupsDestination(std::string_view name) {
    const std::size_t slash = name.find('/');
    if (slash == std::string_view::npos) {
        return {std::string(name), ""};
    }
    return {std::string(name.substr(0, slash)), std::string(name.substr(slash + 1))};
}

std::string_view SpooledDocument(std::string_view sheet) {
    const std::size_t formFeed = sheet.rfind('\f');
    if (formFeed != std::string_view::npos && sheet.substr(formFeed + 1) == kSheetEndLine) {
        sheet.remove_suffix(kSheetEndLine.size());
    }
    return sheet;
}

PrinterFailure FailureOfDestinationState(int printerState, bool acceptingJobs,
                                         const std::vector<std::string>& stateReasons) {
    if (printerState == IPP_PSTATE_STOPPED || !acceptingJobs || HasReason(stateReasons, "paused")) {
        return PrinterFailure::kWriteFault;
    }
    return PrinterFailure::kNone;
}

PrinterFailure FailureOfRequest(int connectionError, int status, bool destinationKnown) {
    if (IsLostServer(connectionError, status)) {
        return PrinterFailure::kNoUnit;
    }
    switch (status) {
        case IPP_STATUS_ERROR_NOT_FOUND:
            return PrinterFailure::kNoUnit;
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        case IPP_STATUS_ERROR_BUSY:
            return PrinterFailure::kWriteFault;
        default:
            return destinationKnown ? PrinterFailure::kOther : PrinterFailure::kNoUnit;
    }
}

JobProgress ProgressOfJob(int jobState, const std::vector<std::string>& reasons) {
    switch (jobState) {
        case IPP_JSTATE_COMPLETED:
            return JobProgress::kPrinted;
        case IPP_JSTATE_ABORTED:
        case IPP_JSTATE_CANCELED:
            return JobProgress::kFailed;
        case IPP_JSTATE_HELD:
            return JobProgress::kHeldBack;
        case IPP_JSTATE_STOPPED:
            // Where a filter failed, the scheduler stops the job and keeps it.
            if (HasReason(reasons, "job-completed-with-errors")) {
                return JobProgress::kFailed;
            }
            [[fallthrough]];
        case IPP_JSTATE_PENDING:
            // Waiting for a printer that stopped after a failure.
            if (HasReason(reasons, "printer-stopped")) {
                return JobProgress::kHeldBack;
            }
            return JobProgress::kUnderway;
        default:
            return JobProgress::kUnderway;
    }
}

CupsPrinterPort::CupsPrinterPort(std::string destination, std::ostream* notices,
                                 std::chrono::milliseconds connectTimeout,
                                 std::chrono::milliseconds followTime, CupsJobFormat format)
    : name_(ParseCupsDestination(destination)),
      notices_(notices),
      connectTimeout_(connectTimeout),
      followTime_(followTime),
      format_(std::move(format)) {}

CupsPrinterPort::~CupsPrinterPort() {
    Close();
}

PrinterFailure CupsPrinterPort::Open() {
    failureReason_.clear();
    resolvedForDocument_ = false;
    std::string whyNot;
    if (LoadCupsLibrary(whyNot) == nullptr) {
        Failure(whyNot);
        return PrinterFailure::kNoUnit;
    }
    Disconnect();
    PrinterFailure failure = Connect();
    if (failure == PrinterFailure::kNone) {
        failure = Resolve();
    }
    resolvedForDocument_ = failure == PrinterFailure::kNone;
    return failure;
}

PortWrite CupsPrinterPort::Write(std::span<const unsigned char> bytes) {
    collected_.append(bytes.begin(), bytes.end());
    return {bytes.size(), PrinterFailure::kNone};
}

// Connected and resolved afresh for every attempt: between sheets, or while the user puts
// the printer right, the destination may have been changed or removed. The resolution of the
// Open that began this document is still fresh: the document's bytes were only collected.
PrinterFailure CupsPrinterPort::EndDocument(std::string_view title) {
    const PrinterFailure opened = resolvedForDocument_ ? PrinterFailure::kNone : Open();
    resolvedForDocument_ = false;
    if (opened != PrinterFailure::kNone) {
        return opened;
    }
    failureReason_.clear();
    // A job that an earlier attempt sent is looked at again, never sent a second time.
    if (jobId_ == 0) {
        PrinterFailure failure = CheckDestinationState();
        if (failure == PrinterFailure::kNone) {
            failure = Submit(title);
        }
        if (failure != PrinterFailure::kNone) {
            return failure;
        }
    }
    return FollowJob();
}

// A job still held back when the program stops waiting for it would print later, unasked,
// after the program has reported it as not printed. A job merely being followed is not
// withdrawn: jobId_ is kept only for a held job.
void CupsPrinterPort::Close() {
    if (jobId_ != 0 && Open() == PrinterFailure::kNone) {
        Cups().cupsCancelDestJob(http_, destination_, jobId_);
        Notice(JobName() + " cancelled: not printed");
    }
    jobId_ = 0;
    Disconnect();
}

std::string CupsPrinterPort::ResolvedName() {
    std::string name;
    if (Open() == PrinterFailure::kNone) {
        name = destination_->name;
        if (destination_->instance != nullptr) {
            name += std::string("/") + destination_->instance;
        }
    }
    Disconnect();
    return name;
}

std::string CupsDefaultDestination(std::chrono::milliseconds timeout) {
    return CupsPrinterPort("", nullptr, timeout).ResolvedName();
}

bool CupsPrinterPort::ServerSaysMissing() {
    const bool missing = Open() != PrinterFailure::kNone && http_ != nullptr &&
                         destination_ == nullptr && Cups().httpError(http_) == 0 &&
                         Cups().cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
    Disconnect();
    return missing;
}

void CupsPrinterPort::Disconnect() {
    ForgetDestination();
    if (http_ != nullptr) {
        Cups().httpClose(http_);
        http_ = nullptr;
    }
}

// A connection of our own, so that a server that does not answer is found out within the
// time-out rather than after libcups' own waits of minutes.
PrinterFailure CupsPrinterPort::Connect() {
    http_ = Cups().httpConnect2(Cups().cupsServer(), Cups().ippPort(), nullptr, AF_UNSPEC,
                                Cups().cupsEncryption(), 1,
                                static_cast<int>(connectTimeout_.count()), nullptr);
    if (http_ == nullptr) {
        // libcups keeps no reason worth showing (errno is gone, its text says "Host is down").
        Failure("the print server " + ServerName() + " is not reachable: no scheduler answers");
        return PrinterFailure::kNoUnit;
    }
    Cups().httpSetTimeout(http_, std::chrono::duration<double>(connectTimeout_).count(),
                          StopWaiting, nullptr);
    return PrinterFailure::kNone;
}

PrinterFailure CupsPrinterPort::Resolve() {
    ForgetDestination();
    // cupsGetNamedDest gives up on a connection that times out and asks again on one of its
    // own, with waits of minutes: a request of ours, bound by our time-out, goes first.
    Cups().ippDelete(
        Cups().cupsDoRequest(http_, Cups().ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
    if (Cups().httpError(http_) != 0) {
        return ServerFailure();
    }
    destination_ =
        Cups().cupsGetNamedDest(http_, name_.queue.empty() ? nullptr : name_.queue.c_str(),
                                name_.instance.empty() ? nullptr : name_.instance.c_str());
    if (destination_ == nullptr) {
        return ServerFailure();
    }
    return PrinterFailure::kNone;
}

// Looked at for every sheet: a printer stopped or rejecting jobs is reported before anything
// is queued on it. The request is also the one that finds a server that stopped answering
// since the destination was resolved, before a job is created on it: a Create-Job that timed
// out would still be carried out once the server answers again, an empty job left queued.
PrinterFailure CupsPrinterPort::CheckDestinationState() {
    static const char* const kAttributes[] = {"printer-state", "printer-is-accepting-jobs",
                                              "printer-state-reasons", "printer-state-message",
                                              "media-supported"};
    ipp_t* request = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, destination_, kAttributes);
    ipp_t* response = Cups().cupsDoRequest(http_, request, "/");
    if (response == nullptr || !Succeeded(Cups().cupsLastError())) {
        Cups().ippDelete(response);
        return ServerFailure();
    }
    const int state =
        Cups().ippGetInteger(Cups().ippFindAttribute(response, "printer-state", IPP_TAG_ENUM), 0);
    ipp_attribute_t* accepting =
        Cups().ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    const bool isAccepting = accepting == nullptr || Cups().ippGetBoolean(accepting, 0) != 0;
    const std::vector<std::string> reasons = KeywordsOf(response, "printer-state-reasons");
    const std::string message = TextOf(response, "printer-state-message");
    const std::vector<std::string> media = KeywordsOf(response, "media-supported");
    Cups().ippDelete(response);
    const PrinterFailure failure = FailureOfDestinationState(state, isAccepting, reasons);
    if (failure != PrinterFailure::kNone) {
        Failure(std::string(destination_->name) + " is " +
                (isAccepting ? "stopped" : "not accepting jobs") +
                (message.empty() ? "" : ": " + message));
        return failure;
    }
    return CheckPaper(media);
}

// A page that the destination has no paper for would come out cropped or scaled. A
// destination that lists no paper at all (a raw queue) passes the document to the printer as
// it is, and says nothing against any.
PrinterFailure CupsPrinterPort::CheckPaper(const std::vector<std::string>& mediaSupported) {
    if (mediaSupported.empty()) {
        return PrinterFailure::kNone;
    }
    for (const MediaSize& page : format_.pages) {
        if (!QueueTakesMedia(mediaSupported, page)) {
            Failure("no paper for a " + MediaSizeText(page) + " page (" + MediaKeyword(page) +
                    "): nothing was sent");
            collected_.clear();  // refused for good: never part of a later document
            return PrinterFailure::kOther;
        }
    }
    return PrinterFailure::kNone;
}

PrinterFailure CupsPrinterPort::Submit(std::string_view title) {
    const std::string name(title);
    // With the destination's options, as lp sends them (an instance is its options), then
    // the format's own.
    int optionCount = 0;
    cups_option_t* options = nullptr;
    for (int index = 0; index < destination_->num_options; ++index) {
        optionCount =
            Cups().cupsAddOption(destination_->options[index].name,
                                 destination_->options[index].value, optionCount, &options);
    }
    for (const auto& [option, value] : format_.options) {
        optionCount = Cups().cupsAddOption(option.c_str(), value.c_str(), optionCount, &options);
    }
    if (!format_.pages.empty()) {
        optionCount = Cups().cupsAddOption(
            "media", MediaKeyword(PaperForPages(format_.pages)).c_str(), optionCount, &options);
    }
    // The destination as resolved is all the job needs: libcups' own job calls would look it
    // up twice more.
    ipp_t* request = NewDestinationRequest(IPP_OP_CREATE_JOB, destination_);
    Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                        name.c_str());
    Cups().cupsEncodeOptions2(request, optionCount, options, IPP_TAG_OPERATION);
    Cups().cupsEncodeOptions2(request, optionCount, options, IPP_TAG_JOB);
    Cups().cupsFreeOptions(optionCount, options);
    ipp_t* response = Cups().cupsDoRequest(http_, request, "/");
    ipp_attribute_t* jobIdAttribute =
        response != nullptr ? Cups().ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)
                            : nullptr;
    const int jobId = jobIdAttribute != nullptr ? Cups().ippGetInteger(jobIdAttribute, 0) : 0;
    Cups().ippDelete(response);
    if (!Succeeded(Cups().cupsLastError()) || jobId == 0) {
        return ServerFailure();
    }
    jobId_ = jobId;
    if (Cups().cupsStartDocument(http_, destination_->name, jobId_, name.c_str(),
                                 format_.documentFormat.c_str(), 1) != HTTP_STATUS_CONTINUE) {
        return CancelPartSubmitted("starting the document");
    }
    // In a text, a line end after the last form feed would print as a page of its own.
    const std::string_view document =
        format_.documentFormat == CUPS_FORMAT_TEXT ? SpooledDocument(collected_) : collected_;
    if (Cups().cupsWriteRequestData(http_, document.data(), document.size()) !=
        HTTP_STATUS_CONTINUE) {
        return CancelPartSubmitted("sending the document");
    }
    if (!Succeeded(Cups().cupsFinishDocument(http_, destination_->name))) {
        return CancelPartSubmitted("sending the document");
    }
    Notice("request id is " + JobName() + " (1 file(s))");
    return PrinterFailure::kNone;
}

// A job created but not given its whole document would stay queued, empty, for ever: it is
// cancelled, on a new connection when this one broke.
PrinterFailure CupsPrinterPort::CancelPartSubmitted(const char* step) {
    // Read first: ending the document is a request of its own and overwrites them.
    const std::string message = Cups().cupsLastErrorString();
    const ipp_status_t status = Cups().cupsLastError();
    int connectionError = Cups().httpError(http_);
    if (connectionError == 0 && Cups().httpGetState(http_) != HTTP_STATE_WAITING) {
        Cups().cupsFinishDocument(http_, destination_->name);
    }
    if (Cups().httpError(http_) != 0) {
        connectionError = connectionError != 0 ? connectionError : Cups().httpError(http_);
        Cups().httpClose(http_);
        http_ = nullptr;
    }
    const bool cancelled = (http_ != nullptr || Connect() == PrinterFailure::kNone) &&
                           Succeeded(Cups().cupsCancelDestJob(http_, destination_, jobId_));
    Failure(JobName() + (cancelled ? " cancelled: " : " not cancelled: ") + step +
            " failed: " + message);
    jobId_ = 0;
    // A server that hung up on the document (as on one larger than it takes) but answers on
    // a new connection refused it; one that does not answer is lost.
    const PrinterFailure failure = FailureOfRequest(cancelled ? 0 : connectionError, status, true);
    if (failure != PrinterFailure::kWriteFault) {
        collected_.clear();  // refused for good: never part of a later sheet
    }
    return failure;
}

// Followed until the backend has handed the job to the printer or it has failed: a job
// that is printing can still fail in a filter or the backend.
PrinterFailure CupsPrinterPort::FollowJob() {
    static const char* const kAttributes[] = {"job-state", "job-state-reasons",
                                              "job-printer-state-message"};
    const Clock::time_point deadline = Clock::now() + followTime_;
    for (;;) {
        ipp_t* request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, destination_, kAttributes);
        Cups().ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId_);
        ipp_t* response = Cups().cupsDoRequest(http_, request, "/");
        if (response == nullptr || !Succeeded(Cups().cupsLastError())) {
            Cups().ippDelete(response);
            return FollowingFailure();
        }
        const int state =
            Cups().ippGetInteger(Cups().ippFindAttribute(response, "job-state", IPP_TAG_ENUM), 0);
        const std::vector<std::string> reasons = KeywordsOf(response, "job-state-reasons");
        std::string message = TextOf(response, "job-printer-state-message");
        Cups().ippDelete(response);
        if (message.empty()) {
            message = Joined(reasons);
        }
        switch (ProgressOfJob(state, reasons)) {
            case JobProgress::kPrinted:
                jobId_ = 0;
                collected_.clear();
                return PrinterFailure::kNone;
            case JobProgress::kFailed:
                Failure(JobName() + " failed: " + message);
                collected_.clear();  // never part of a later sheet
                if (state == IPP_JSTATE_STOPPED) {
                    Cups().cupsCancelDestJob(http_, destination_, jobId_);  // not left in the queue
                }
                jobId_ = 0;
                return PrinterFailure::kOther;
            case JobProgress::kHeldBack:
                Failure(JobName() + " is held: " + message);
                return PrinterFailure::kWriteFault;
            case JobProgress::kUnderway:
                break;
        }
        if (Clock::now() >= deadline) {
            Notice(JobName() + " is still queued; the spooler will print it");
            jobId_ = 0;
            collected_.clear();
            return PrinterFailure::kNone;
        }
        std::this_thread::sleep_for(kFollowPause);
    }
}

// The spooler has the whole document: a job the server no longer lists (one that completed on
// a scheduler that keeps no job history) or a server that stopped answering leaves the job
// to the spooler, as one still queued would be; only a refusal of the request is a failure.
PrinterFailure CupsPrinterPort::FollowingFailure() {
    const int connectionError = Cups().httpError(http_);
    const ipp_status_t status = Cups().cupsLastError();
    if (connectionError != 0 || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
        status == IPP_STATUS_ERROR_NOT_FOUND) {
        const std::string why =
            status == IPP_STATUS_ERROR_NOT_FOUND
                ? "is no longer listed by the server"
                : "is not followed: the print server " + ServerName() + " stopped answering";
        Notice(JobName() + " " + why + "; the spooler has it");
        jobId_ = 0;
        collected_.clear();
        return PrinterFailure::kNone;
    }
    const PrinterFailure failure = ServerFailure();
    jobId_ = 0;
    collected_.clear();
    return failure;
}

// A request that failed: the connection (the server stopped answering or went away) or the
// server's refusal, each with its class and the server's words.
PrinterFailure CupsPrinterPort::ServerFailure() {
    const int connectionError = Cups().httpError(http_);
    const ipp_status_t status = Cups().cupsLastError();
    if (IsLostServer(connectionError, status)) {
        Failure(
            "the print server " + ServerName() + " is not reachable: " +
            (connectionError != 0 ? std::strerror(connectionError) : Cups().cupsLastErrorString()));
    } else {
        Failure(Cups().cupsLastErrorString());
    }
    return FailureOfRequest(connectionError, status, destination_ != nullptr);
}

void CupsPrinterPort::ForgetDestination() {
    if (destination_ != nullptr) {
        Cups().cupsFreeDests(1, destination_);
        destination_ = nullptr;
    }
}

void CupsPrinterPort::Failure(const std::string& reason) {
    failureReason_ = reason;
}

void CupsPrinterPort::Notice(const std::string& line) {
    if (notices_ != nullptr) {
        *notices_ << line << '\n';
    }
}

std::string CupsPrinterPort::JobName() const {
    const std::string queue = destination_ != nullptr ? destination_->name : name_.queue;
    return queue + "-" + std::to_string(jobId_);
}

}  // namespace loopcalc
