/*
 * Turns the outcome of writing into an exit code or a bool, with one line on the error stream when
 * the writing failed. The overloads that take a command name wrap that stream so the line gets the
 * command's prefix, then hand over to the ones that don't.
 */
#include "shell/option_answer.h"

#include "console/message_text.h"
#include "platform/descriptor_output.h"
#include "platform/file_replacement.h"
#include "shell/prefixed_lines.h"

namespace loopcalc {

std::string VersionLine() {
    return "loopcalc " LOOPCALC_VERSION "\n";
}

std::string CannotWriteStandardOutput(const std::ostream& out) {
    const std::string why = WriteFailureOf(out);
    return "cannot write standard output" + (why.empty() ? "" : ": " + why);
}

int Flushed(std::ostream& out, std::ostream& errors) {
    // The flush has to come before the test: text still in the buffer can fail on its way out, and
    // the stream shows that only afterwards.
    out << std::flush;
    if (out) {
        return 0;
    }
    errors << CannotWriteStandardOutput(out) << '\n';
    return 1;
}

int Flushed(std::ostream& out, std::ostream& errors, std::string_view command) {
    PrefixedLines said(errors, CommandPrefix(command));
    return Flushed(out, said);
}

bool WrittenToFile(const std::string& path, std::string_view bytes, std::string_view what,
                   std::ostream& errors) {
    std::string whyNot;
    if (ReplaceFile(path, bytes, whyNot)) {
        return true;
    }
    // `what` brings its own trailing space or is empty, so the path follows it directly.
    errors << "cannot write " << what << OnePlainLine(path) << ": " << whyNot << '\n';
    return false;
}

bool WrittenToFile(const std::string& path, std::string_view bytes, std::string_view command,
                   std::string_view what, std::ostream& errors) {
    PrefixedLines said(errors, CommandPrefix(command));
    return WrittenToFile(path, bytes, what, said);
}

int AnswerHelpOrVersion(const OptionValues& read, const std::string& usage, std::ostream& out,
                        std::ostream& errors) {
    out << (read.help ? usage : VersionLine());
    return Flushed(out, errors);
}

}  // namespace loopcalc
