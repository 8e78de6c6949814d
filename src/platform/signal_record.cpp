/*
 * Carries signals out of handlers through a pipe that does not block. Record installs the handler
 * and remembers the old action, the handler writes one byte per signal, and Take drains the bytes
 * in order. The handler finds the pipe through a global, which the constructor sets and the
 * destructor clears.
 */
#include "platform/signal_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>

namespace loopcalc {

namespace {

// Where the handler writes: set before any handler is installed.
volatile std::sig_atomic_t gRecordTo = -1;

// The whole handler: the signal's number written to the pipe, errno left as it was.
void RecordSignal(int signal) {
    // The handler may interrupt code that has yet to look at errno after a failed call, and write
    // can change it.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(gRecordTo, &byte, 1);
    errno = savedErrno;
}

}  // namespace

SignalRecord::SignalRecord() {
    std::array<int, 2> ends{};
    // O_NONBLOCK serves both ends: a full pipe cannot hang the handler, and Take stops once the
    // pipe is empty.
    if (::pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot make a pipe");
    }
    read_ = ends[0];
    write_ = ends[1];
    gRecordTo = write_;
}

SignalRecord::~SignalRecord() {
    // Handlers go first, so that none writes to a closed descriptor.
    PutBack();
    gRecordTo = -1;
    ::close(read_);
    ::close(write_);
}

void SignalRecord::Record(int signal, bool evenIgnored) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0 ||
        (previous.sa_handler == SIG_IGN && !evenIgnored)) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = RecordSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
    replaced_.emplace_back(signal, previous);
}

void SignalRecord::PutBack() {
    // Backwards, because a signal recorded twice has RecordSignal as its second saved action; the
    // original must be restored last.
    for (auto entry = replaced_.rbegin(); entry != replaced_.rend(); ++entry) {
        ::sigaction(entry->first, &entry->second, nullptr);
    }
    replaced_.clear();
}

std::vector<int> SignalRecord::Take() {
    std::vector<int> signals;
    std::array<unsigned char, 64> bytes{};
    ssize_t count = 0;
    while ((count = ::read(read_, bytes.data(), bytes.size())) > 0) {
        signals.insert(signals.end(), bytes.begin(), bytes.begin() + count);
    }
    return signals;
}

}  // namespace loopcalc
