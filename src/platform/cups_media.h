// The paper a document needs, named as IPP names media (PWG self-describing names such as
// iso_a4_210x297mm), and whether a print queue's media-supported list takes it: a page the
// queue has no paper for would be cropped or scaled, where the templates must print 1:1.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loopcalc {

// A page's size, in millimetres.
struct MediaSize {
    double widthMm = 0.0;
    double heightMm = 0.0;
};

// Sizes within this of each other are the same paper: PWG names round to 0.01 mm, and a PDF
// page's points do not come out as whole hundredths of a millimetre. Small, so that a page
// a little larger than a paper is never printed cropped on it.
inline constexpr double kMediaToleranceMm = 0.05;

// The media keyword of the size, short side first: iso_a4_210x297mm and na_letter_8.5x11in
// for those papers, custom_WxHmm_WxHmm for any other.
std::string MediaKeyword(MediaSize size);

// The size a PWG keyword names ("iso_a4_210x297mm", "na_letter_8.5x11in"); nothing for a
// keyword without dimensions.
std::optional<MediaSize> SizeOfMediaKeyword(std::string_view keyword);

// Whether a queue whose media-supported lists `supported` takes paper of this size in
// either orientation: a listed paper of the same size, or the range between its
// custom_min_ and custom_max_ entries.
bool QueueTakesMedia(const std::vector<std::string>& supported, MediaSize size);

// The page sizes of a PDF as its pages' MediaBox entries give them, in page order.
std::vector<MediaSize> PdfPageSizes(std::string_view pdf);

// What a document of these pages is printed on: the least paper that holds every page (its
// longest short side by its longest long side), so that no page is cut.
MediaSize PaperForPages(const std::vector<MediaSize>& pages);

// "210 x 297 mm": a size for a person.
std::string MediaSizeText(MediaSize size);

}  // namespace loopcalc
