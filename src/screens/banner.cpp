/*
 * Places three heading lines on fixed rows, working out each start column from that line's own
 * length.
 */
#include "screens/banner.h"

#include <cmath>

namespace loopcalc {

namespace {
constexpr int kBannerRows[] = {5, 7, 9};
}

int CentredColumn(int length) {
    // The default rounding mode takes a half to the even neighbour: 10.5 gives 10.
    return static_cast<int>(std::nearbyint(41.0 - static_cast<double>(length) / 2.0));
}

void BannerBlock(Console& console, std::string_view versionLine, std::string_view creditLine,
                 std::string_view titleLine) {
    const std::string_view lines[] = {versionLine, creditLine, titleLine};
    for (int index = 0; index < 3; ++index) {
        const std::string_view line = lines[index];
        // The length counts bytes, so centring holds for text with one byte to a column; 61 gives
        // 10.5 and so column 10.
        console.MoveCursor(kBannerRows[index], CentredColumn(static_cast<int>(line.size())));
        console.PrintLine(line);
    }
}

}  // namespace loopcalc
