// Bytes from a terminal's keyboard into keys in the PC's form (key_codes.h). Terminals send
// a key without a character as an escape sequence; the sequences of xterm, VTE, konsole,
// rxvt, tmux/screen and the Linux console are all known here. A lone Esc cannot be told
// from the start of a sequence by its bytes alone: when the bytes stop in the middle of a
// possible sequence, the caller waits a short while and then calls Expire().
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace loopcalc {

// One thing typed: a key, or a character that code page 437 has no place for, which the
// terminal refuses with a beep.
struct DecodedInput {
    std::string key;  // in the PC's form; empty when refused
    bool refused = false;
    bool operator==(const DecodedInput&) const = default;
};

class KeyDecoder {
  public:
    // Takes bytes as read from the terminal, in pieces of any size.
    void Feed(std::string_view bytes);
    // No more bytes came in time: what waits unfinished is taken as it stands (a lone Esc,
    // Alt with a letter, or a broken character).
    void Expire();
    // Bytes wait that may still grow into a longer sequence.
    bool HasUnfinished() const { return !unfinished_.empty(); }
    // The next decoded input, in the order typed.
    std::optional<DecodedInput> Take();
    // Drops everything not yet taken.
    void Clear();

  private:
    void Decode(bool expired);

    std::string unfinished_;
    std::deque<DecodedInput> ready_;
};

}  // namespace loopcalc
