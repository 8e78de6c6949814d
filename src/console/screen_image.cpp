/*
 * Reads one row of the screen image back as plain text, one char per column, with columns counted
 * from 1.
 */
#include "console/screen_image.h"

namespace loopcalc {

std::string ScreenImage::RowText(int row) const {
    std::string text;
    text.reserve(kScreenColumns);
    for (int column = 1; column <= kScreenColumns; ++column) {
        text.push_back(static_cast<char>(At(row, column).character));
    }
    return text;
}

}  // namespace loopcalc
