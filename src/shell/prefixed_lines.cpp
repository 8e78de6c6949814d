/*
 * Puts a prefix before each line sent to another stream: characters reach overflow one at a time,
 * and it remembers whether the next one starts a line.
 */
#include "shell/prefixed_lines.h"

#include <utility>

namespace loopcalc {

std::string CommandPrefix(std::string_view command) {
    return "loopcalc" + std::string(command.empty() ? "" : " ") + std::string(command) + ": ";
}

PrefixedLines::PrefixedLines(std::ostream& target, std::string prefix)
    : std::ostream(nullptr), buffer_(target, std::move(prefix)) {
    // The base is constructed before buffer_, so it starts with a null buffer and badbit set;
    // attaching the buffer here also clears that state.
    rdbuf(&buffer_);
}

// Unbuffered: each character goes on at once, the prefix before the first of each line.
PrefixedLines::Buffer::int_type PrefixedLines::Buffer::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) {
        return traits_type::not_eof(character);
    }
    if (atLineStart_) {
        target_ << prefix_;
    }
    const char written = traits_type::to_char_type(character);
    target_.put(written);
    atLineStart_ = written == '\n';
    return target_ ? character : traits_type::eof();
}

int PrefixedLines::Buffer::sync() {
    target_.flush();
    return target_ ? 0 : -1;
}

}  // namespace loopcalc
