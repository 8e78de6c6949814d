#include "shell/closing_notice.h"

#include <array>
#include <string_view>

namespace loopcalc {

namespace {

// Every text row from the third on is indented by 11 spaces; none is longer than 73
// characters, so none wraps. Rows 8 to 16 restate the terms of LICENSE, which the package
// installs as its copyright file.
constexpr std::array<std::string_view, 16> kClosingNotice = {
    "                                  QFH PROGRAM",
    "",
    "           This program is the work of the loopcalc project.",
    "",
    "           You run this program entirely at your own risk.  No claims are",
    "           made for the accuracy of the program or of its results.",
    "",
    "           The program is free software under the MIT licence: anyone",
    "           may use, copy, change, merge, publish, distribute, sublicense",
    "           and sell copies of it, provided that the copyright notice and",
    "           the permission notice go with every copy or substantial part.",
    "           It comes with no warranty of any kind; its authors are not",
    "           liable for any claim or damages arising from it or its use.",
    "",
    "           The licence's full text is the file LICENSE of its source, and",
    "           share/doc/loopcalc/copyright where the program is installed.",
};

}  // namespace

void WriteClosingNotice(Console& console) {
    console.SetColours(7, 0);
    console.ClearScreen();
    for (std::string_view line : kClosingNotice) {
        console.PrintLine(line);
    }
}

}  // namespace loopcalc
