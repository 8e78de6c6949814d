#include "shell/option_answer.h"

namespace loopcalc {

std::string VersionLine() {
    return "loopcalc " LOOPCALC_VERSION "\n";
}

int Flushed(std::ostream& out, std::ostream& errors, std::string_view command) {
    out << std::flush;
    if (out) {
        return 0;
    }
    errors << "loopcalc" << (command.empty() ? "" : " ") << command
           << ": cannot write standard output\n";
    return 1;
}

int AnswerHelpOrVersion(const OptionValues& read, const std::string& usage, std::ostream& out,
                        std::ostream& errors, std::string_view command) {
    out << (read.help ? usage : VersionLine());
    return Flushed(out, errors, command);
}

}  // namespace loopcalc
