#include "shell/closing_notice.h"

#include <array>
#include <string_view>

namespace loopcalc {

namespace {

// Every text row from the third on is indented by 11 spaces; none is longer than 73
// characters, so none wraps.
constexpr std::array<std::string_view, 16> kClosingNotice = {
    "                                  QFH PROGRAM",
    "",
    "           This program is the work of the loopcalc project.",
    "",
    "           You run this program entirely at your own risk.  No claims are",
    "           made for the accuracy of the program or of its results.",
    "",
    "           The program may not be changed or amended in any way except",
    "           by its author, the loopcalc project.",
    "",
    "           Private individuals may copy the program and pass a copy on,",
    "           free of charge, to other private individuals for purely",
    "           amateur purposes, without further permission.",
    "",
    "           No form of commercial use of the program, or trading in it",
    "           for profit, is authorised.",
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
