/*
 * Gives the answers that commands share: help, version, and the one line on the error stream when
 * output could not be written. Help and version pass through Flushed, so a lost answer ends with
 * status 1.
 */
#include "shell/option_answer.h"

#include "console/message_text.h"
#include "platform/file_replacement.h"

namespace loopcalc {

std::string VersionLine() {
    // The macro must be a string literal, since it is joined to its neighbours at compile time.
    return "loopcalc " LOOPCALC_VERSION "\n";
}

int Flushed(std::ostream& out, std::ostream& errors, std::string_view command) {
    // Buffered text may fail only when it is really written, so the stream is tested after the
    // flush.
    out << std::flush;
    if (out) {
        return 0;
    }
    errors << "loopcalc" << (command.empty() ? "" : " ") << command
           << ": cannot write standard output\n";
    return 1;
}

bool WrittenToFile(const std::string& path, std::string_view bytes, std::string_view command,
                   std::string_view what, std::ostream& errors) {
    std::string whyNot;
    if (ReplaceFile(path, bytes, whyNot)) {
        return true;
    }
    errors << "loopcalc " << command << ": cannot write " << what << OnePlainLine(path) << ": "
           << whyNot << '\n';
    return false;
}

int AnswerHelpOrVersion(const OptionValues& read, const std::string& usage, std::ostream& out,
                        std::ostream& errors, std::string_view command) {
    out << (read.help ? usage : VersionLine());
    return Flushed(out, errors, command);
}

}  // namespace loopcalc
