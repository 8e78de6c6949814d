// Signals recorded by handlers that do nothing else: each handled signal's number is written
// to a pipe, for a thread to read and act on outside the handler.
#pragma once

#include <signal.h>

#include <utility>
#include <vector>

namespace loopcalc {

class SignalRecord {
  public:
    // Makes the pipe; throws std::system_error when it cannot.
    SignalRecord();
    // Puts back every handler it replaced.
    ~SignalRecord();
    SignalRecord(const SignalRecord&) = delete;
    SignalRecord& operator=(const SignalRecord&) = delete;

    // From now on `signal` is recorded; one this process ignores (nohup) stays ignored unless
    // `evenIgnored`. One object at a time records.
    void Record(int signal, bool evenIgnored = false);
    // Every handler it replaced put back: from now on nothing more is recorded (what was
    // recorded can still be taken). The destructor does it too.
    void PutBack();
    // Readable while a recorded signal waits to be taken.
    int Descriptor() const { return read_; }
    // The recorded signals in the order they came, without waiting.
    std::vector<int> Take();

  private:
    int read_ = -1;
    int write_ = -1;
    std::vector<std::pair<int, struct sigaction>> replaced_;
};

}  // namespace loopcalc
