/*
 * Converts page sizes to PWG media keywords and back, and matches them against the papers a print
 * queue lists. Sizes are in millimetres, and whole papers are compared short side first, so a
 * landscape page equals the same paper upright. PdfPageSizes yields the sizes of a document,
 * PaperForPages folds such a list into one paper, and MediaKeyword names it. QueueTakesMedia goes
 * the other way, reading the queue's keywords through SizeOfMediaKeyword. No state is kept between
 * calls.
 */
#include "platform/cups_media.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace loopcalc {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kMmPerPoint = kMmPerInch / 72.0;
constexpr MediaSize kA4{210.0, 297.0};
constexpr MediaSize kLetter{215.9, 279.4};
constexpr std::string_view kCustomMinimum = "custom_min_";
constexpr std::string_view kCustomMaximum = "custom_max_";

MediaSize Portrait(MediaSize size) {
    if (size.widthMm > size.heightMm) {
        std::swap(size.widthMm, size.heightMm);
    }
    return size;
}

// Each side is compared on its own: 210.04 x 296.97 is A4, while 210 x 297.2 is not.
bool SameSize(MediaSize first, MediaSize second) {
    return std::fabs(first.widthMm - second.widthMm) <= kMediaToleranceMm &&
           std::fabs(first.heightMm - second.heightMm) <= kMediaToleranceMm;
}

// A dimension as PWG writes one: at most two decimals, no trailing zeros.
std::string Dimension(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string written = text;
    // The two decimals are still there, so the erasing stops at the point and spares a whole
    // number's zeros: 210.00 becomes "210." and then "210".
    written.erase(written.find_last_not_of('0') + 1);
    if (written.back() == '.') {
        written.pop_back();
    }
    return written;
}

// The whole text must be a number: from_chars stops at the first character it cannot use, so "11x"
// is refused by the check on `end`, and an empty text by the error.
std::optional<double> NumberAt(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Compares the sides as given; trying the other orientation is left to the caller.
bool WithinRange(MediaSize size, MediaSize minimum, MediaSize maximum) {
    const double slack = kMediaToleranceMm;
    return size.widthMm >= minimum.widthMm - slack && size.widthMm <= maximum.widthMm + slack &&
           size.heightMm >= minimum.heightMm - slack && size.heightMm <= maximum.heightMm + slack;
}

}  // namespace

std::string MediaKeyword(MediaSize size) {
    const MediaSize portrait = Portrait(size);
    if (SameSize(portrait, kA4)) {
        return "iso_a4_210x297mm";
    }
    if (SameSize(portrait, kLetter)) {
        return "na_letter_8.5x11in";
    }
    const std::string dimensions =
        Dimension(portrait.widthMm) + "x" + Dimension(portrait.heightMm) + "mm";
    return "custom_" + dimensions + "_" + dimensions;
}

std::optional<MediaSize> SizeOfMediaKeyword(std::string_view keyword) {
    // Only the part after the last underscore is read, so a custom name, which carries its size
    // twice, gives it back once.
    const std::size_t lastPart = keyword.rfind('_');
    if (lastPart == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view dimensions = keyword.substr(lastPart + 1);
    double unit = 0.0;
    if (dimensions.ends_with("mm")) {
        unit = 1.0;
    } else if (dimensions.ends_with("in")) {
        unit = kMmPerInch;
    } else {
        return std::nullopt;
    }
    dimensions.remove_suffix(2);
    const std::size_t by = dimensions.find('x');
    if (by == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<double> width = NumberAt(dimensions.substr(0, by));
    const std::optional<double> height = NumberAt(dimensions.substr(by + 1));
    if (!width || !height) {
        return std::nullopt;
    }
    return MediaSize{*width * unit, *height * unit};
}

bool QueueTakesMedia(const std::vector<std::string>& supported, MediaSize size) {
    const MediaSize portrait = Portrait(size);
    const MediaSize landscape{portrait.heightMm, portrait.widthMm};
    std::optional<MediaSize> customMinimum;
    std::optional<MediaSize> customMaximum;
    for (const std::string& keyword : supported) {
        const std::optional<MediaSize> listed = SizeOfMediaKeyword(keyword);
        if (!listed) {
            continue;
        }
        if (keyword.starts_with(kCustomMinimum)) {
            // The two ends of a range are kept rather than matched as papers, and judged after the
            // loop, since they may come in either order.
            customMinimum = listed;
        } else if (keyword.starts_with(kCustomMaximum)) {
            customMaximum = listed;
        } else if (SameSize(Portrait(*listed), portrait)) {
            return true;
        }
    }
    // One end alone gives no range. The limits are not turned upright, so both orientations of the
    // page are tried: 600 x 400 fits a range up to 900 wide and 500 high only as landscape.
    return customMinimum && customMaximum &&
           (WithinRange(portrait, *customMinimum, *customMaximum) ||
            WithinRange(landscape, *customMinimum, *customMaximum));
}

std::vector<MediaSize> PdfPageSizes(std::string_view pdf) {
    constexpr std::string_view kMediaBox = "/MediaBox";
    std::vector<MediaSize> sizes;
    for (std::size_t at = pdf.find(kMediaBox); at != std::string_view::npos;
         at = pdf.find(kMediaBox, at + kMediaBox.size())) {
        const std::size_t open = pdf.find_first_not_of(" \r\n", at + kMediaBox.size());
        // A box given by reference, such as "/MediaBox 12 0 R", has no corners here and adds no
        // size.
        if (open == std::string_view::npos || pdf[open] != '[') {
            continue;
        }
        const std::size_t close = pdf.find(']', open);
        if (close == std::string_view::npos) {
            // With no bracket left to close this box, no later one can be complete either.
            break;
        }
        std::vector<double> corners;
        const std::string_view box = pdf.substr(open + 1, close - open - 1);
        for (std::size_t start = 0; start < box.size();) {
            start = box.find_first_not_of(" \r\n", start);
            if (start == std::string_view::npos) {
                break;
            }
            // The last number may touch the bracket, where the search finds no blank; the end of
            // the box then bounds it.
            const std::size_t end = std::min(box.find_first_of(" \r\n", start), box.size());
            if (const std::optional<double> number = NumberAt(box.substr(start, end - start))) {
                corners.push_back(*number);
            }
            start = end;
        }
        // The corners are subtracted because a box need not start at zero: [10 20 622 812] is 612
        // x 792 points, or 215.9 x 279.4 mm.
        if (corners.size() == 4) {
            sizes.push_back({std::fabs(corners[2] - corners[0]) * kMmPerPoint,
                             std::fabs(corners[3] - corners[1]) * kMmPerPoint});
        }
    }
    return sizes;
}

MediaSize PaperForPages(const std::vector<MediaSize>& pages) {
    // No pages leave this at 0 x 0. The sides grow separately, so the result may match no page:
    // 300 x 400 and 200 x 500 give 300 x 500.
    MediaSize largest;
    for (const MediaSize& page : pages) {
        const MediaSize portrait = Portrait(page);
        largest.widthMm = std::max(largest.widthMm, portrait.widthMm);
        largest.heightMm = std::max(largest.heightMm, portrait.heightMm);
    }
    return largest;
}

std::string MediaSizeText(MediaSize size) {
    return Dimension(size.widthMm) + " x " + Dimension(size.heightMm) + " mm";
}

}  // namespace loopcalc
