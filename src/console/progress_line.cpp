/*
 * Keeps one status line on a terminal up to date. Both Show overloads build a count and hand it to
 * ShowText, which remembers in shownWidth_ how wide the line is, so that the next text, Clear or
 * the destructor blanks just that much.
 */
#include "console/progress_line.h"

#include <ostream>
#include <utility>

namespace loopcalc {

ProgressLine::ProgressLine(std::ostream& out, bool isTerminal, std::string prefix,
                           std::string things, std::chrono::milliseconds delay)
    : out_(out),
      isTerminal_(isTerminal),
      prefix_(std::move(prefix)),
      things_(std::move(things)),
      showFrom_(std::chrono::steady_clock::now() + delay) {}

ProgressLine::~ProgressLine() {
    Clear();
}

void ProgressLine::Show(std::size_t done, std::size_t total) {
    ShowText(std::to_string(done) + " of " + std::to_string(total));
}

void ProgressLine::Show(std::size_t done) {
    ShowText(std::to_string(done));
}

void ProgressLine::ShowText(const std::string& count) {
    if (!isTerminal_ || std::chrono::steady_clock::now() < showFrom_) {
        return;
    }
    const std::string text = prefix_ + count + ' ' + things_ + " done";
    // Blanks over what is left of a longer line before.
    const std::size_t blanks = shownWidth_ > text.size() ? shownWidth_ - text.size() : 0;
    // The backspaces put the cursor back at the end of the text. A 35-character line followed by
    // one of 33 gets 2 blanks and 2 backspaces.
    out_ << '\r' << text << std::string(blanks, ' ') << std::string(blanks, '\b') << std::flush;
    shownWidth_ = text.size();
}

void ProgressLine::Clear() {
    // Width 0 also covers a line that was not shown, so a file or pipe gets no bytes from here.
    if (shownWidth_ == 0) {
        return;
    }
    out_ << '\r' << std::string(shownWidth_, ' ') << '\r' << std::flush;
    shownWidth_ = 0;
}

}  // namespace loopcalc
