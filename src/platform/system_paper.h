// The system's paper size, as Debian's libpaper names it (and `paperconf` prints it): the
// PAPERSIZE variable, else the file PAPERCONF names, else /etc/papersize.
#pragma once

#include <string>
#include <string_view>

namespace loopcalc {

// The first word of the first line that is not empty or a # comment, in lower case; empty
// when there is none.
std::string PaperNameInConfiguration(std::string_view text);

// The paper name the system is set to (empty when it says none) and where it was read, for a
// message: "PAPERSIZE" or the file's name.
struct SystemPaper {
    std::string name;
    std::string source;
};
SystemPaper SystemPaperSetting();

}  // namespace loopcalc
