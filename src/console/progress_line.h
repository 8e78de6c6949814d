// A line of progress for a long wait ("3 of 14 parts done", or "1108 designs done" where the
// total is not known before the end), rewritten in place on a
// terminal and gone once the work is: shown only past a delay, and never into a file or a
// pipe, where it would be noise in what a script reads.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>

namespace loopcalc {

inline constexpr std::chrono::milliseconds kProgressDelay{1000};

class ProgressLine {
  public:
    // `prefix` leads the line ("loopcalc check: "), `things` names what is counted ("parts").
    ProgressLine(std::ostream& out, bool isTerminal, std::string prefix, std::string things,
                 std::chrono::milliseconds delay = kProgressDelay);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Once the delay has passed since the line was made, shows the count: "3 of 14 parts done".
    void Show(std::size_t done, std::size_t total);
    // The same for work whose total is not known before it ends (a search that stops when it
    // has converged): "1108 designs done".
    void Show(std::size_t done);
    // Takes the line away, if one was shown.
    void Clear();

  private:
    void ShowText(const std::string& count);

    std::ostream& out_;
    bool isTerminal_;
    std::string prefix_;
    std::string things_;
    std::chrono::steady_clock::time_point showFrom_;
    std::size_t shownWidth_ = 0;
};

}  // namespace loopcalc
