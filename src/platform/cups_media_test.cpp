/*
 * Checks the paper functions on fixed sizes, keywords, queue lists and a short PDF text, so no
 * print server is needed. The tables put cases on both sides of the matching tolerance and in both
 * orientations, because a wrong answer there would crop a page or refuse a usable paper. Rows run
 * through one loop, and each failure message names the row's size or keyword.
 */
#include "platform/cups_media.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace loopcalc {
namespace {

TEST(CupsMediaTest, KeywordsNameA4AndLetterAndEveryOtherSizeAsCustom) {
    const struct {
        MediaSize size;
        const char* keyword;
    } cases[] = {
        {{210.0, 297.0}, "iso_a4_210x297mm"},
        {{297.0, 210.0}, "iso_a4_210x297mm"},  // a landscape page on the same paper
        {{210.0004, 296.9997}, "iso_a4_210x297mm"},
        {{215.9, 279.4}, "na_letter_8.5x11in"},
        {{279.4, 215.9}, "na_letter_8.5x11in"},
        {{695.3, 490.1}, "custom_490.1x695.3mm_490.1x695.3mm"},
        {{210.0, 300.0}, "custom_210x300mm_210x300mm"},
        {{210.0, 297.2}, "custom_210x297.2mm_210x297.2mm"},  // a little larger than A4
        {{216.0, 356.0}, "custom_216x356mm_216x356mm"},
        {{914.0, 1145.25}, "custom_914x1145.25mm_914x1145.25mm"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(MediaKeyword(item.size), item.keyword)
            << item.size.widthMm << " x " << item.size.heightMm;
    }
}

TEST(CupsMediaTest, SizesReadFromPwgKeywords) {
    const std::optional<MediaSize> letter = SizeOfMediaKeyword("na_letter_8.5x11in");
    ASSERT_TRUE(letter);
    // The inches are multiplied out, 8.5 by 25.4, so the comparison allows for floating-point
    // rounding.
    EXPECT_DOUBLE_EQ(letter->widthMm, 215.9);
    EXPECT_DOUBLE_EQ(letter->heightMm, 279.4);
    // The prefix makes no difference to the size read; telling a range's end from a paper is
    // QueueTakesMedia's work.
    const std::optional<MediaSize> custom = SizeOfMediaKeyword("custom_max_914.4x3000mm");
    ASSERT_TRUE(custom);
    EXPECT_DOUBLE_EQ(custom->widthMm, 914.4);
    EXPECT_DOUBLE_EQ(custom->heightMm, 3000.0);
    // Each keyword breaks one step of the reading: no underscore, no known unit, no "x" between
    // the sides, an empty width, or a stray "x" left after the height.
    for (const char* keyword : {"", "a4", "iso_a4", "iso_a4_210x297", "iso_a4_210by297mm",
                                "iso_a4_x297mm", "iso_a4_210x297cm", "na_letter_8.5x11xin"}) {
        EXPECT_FALSE(SizeOfMediaKeyword(keyword)) << keyword;
    }
}

TEST(CupsMediaTest, AQueueTakesListedPapersAndCustomSizesWithinItsRange) {
    const std::vector<std::string> letterOnly = {"na_letter_8.5x11in"};
    const std::vector<std::string> office = {"na_letter_8.5x11in", "iso_a4_210x297mm",
                                             "iso_a5_148x210mm", "na_legal_8.5x14in"};
    const std::vector<std::string> roll = {"iso_a4_210x297mm", "custom_min_100x100mm",
                                           "custom_max_914.4x5000mm"};
    // Without a least size there is no range, so 600 x 1145 is refused although it is below the
    // maximum; the listed A4 is still taken.
    const std::vector<std::string> halfRange = {"iso_a4_210x297mm", "custom_max_914.4x5000mm"};
    // On the roll, 1000 x 1145 fails because neither side is within 914.4, and 50 x 200 because
    // its short side is under 100.
    const struct {
        const std::vector<std::string>* supported;
        MediaSize size;
        bool takes;
    } cases[] = {
        {&letterOnly, {215.9, 279.4}, true},
        {&letterOnly, {279.4, 215.9}, true},
        {&letterOnly, {210.0, 297.0}, false},
        {&office, {210.0, 297.0}, true},
        {&office, {297.0, 210.0}, true},
        {&office, {210.0, 297.8}, false},  // would be cropped
        {&office, {210.2, 297.0}, false},
        {&office, {210.04, 296.97}, true},
        {&office, {600.0, 900.0}, false},
        {&roll, {600.0, 1145.0}, true},
        {&roll, {1145.0, 600.0}, true},  // turned to fit the roll's width
        {&roll, {914.4, 914.4}, true},
        {&roll, {1000.0, 1145.0}, false},  // wider than the roll either way
        {&roll, {50.0, 200.0}, false},     // below the least custom size
        {&halfRange, {600.0, 1145.0}, false},
        {&halfRange, {210.0, 297.0}, true},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(QueueTakesMedia(*item.supported, item.size), item.takes)
            << item.size.widthMm << " x " << item.size.heightMm << " on "
            << item.supported->front();
    }
}

TEST(CupsMediaTest, PdfPageSizesComeFromEachPagesMediaBox) {
    // Four boxes, three sizes: the second breaks its line between numbers, the third does not
    // start at zero, and the fourth is only a reference.
    const std::string pdf =
        "%PDF-1.5\n"
        "3 0 obj\n<< /Type /Page /Parent 1 0 R /MediaBox [ 0 0 595.275591 841.889764 ]\n"
        "   /Contents 4 0 R >>\nendobj\n"
        "7 0 obj\n<< /Type /Page\n/MediaBox [0 0\n2088.826701 1454.68353] >>\nendobj\n"
        "9 0 obj\n<< /Type /Page /MediaBox [ 10 20 622 812 ] >>\nendobj\n"
        "11 0 obj\n<< /Type /Page /MediaBox 12 0 R >>\nendobj\n";
    const std::vector<MediaSize> pages = PdfPageSizes(pdf);
    // Stops the test here on a wrong count, as the lines below index the pages.
    ASSERT_EQ(pages.size(), 3U);
    EXPECT_NEAR(pages[0].widthMm, 210.0, 1e-3);
    EXPECT_NEAR(pages[0].heightMm, 297.0, 1e-3);
    EXPECT_NEAR(pages[1].widthMm, 736.9, 1e-2);
    EXPECT_NEAR(pages[1].heightMm, 513.18, 1e-2);
    EXPECT_NEAR(pages[2].widthMm, 215.9, 1e-3);
    EXPECT_NEAR(pages[2].heightMm, 279.4, 1e-3);
    // A box cut off before its bracket gives no size at all, not a partial one.
    EXPECT_TRUE(PdfPageSizes("%PDF-1.5\n/MediaBox [ 0 0 595").empty());
}

TEST(CupsMediaTest, ThePaperForPagesHoldsEachOfThemInPortrait) {
    // The second page is turned upright to 513.2 x 736.9, which exceeds the others on both sides;
    // unturned, it would have made the paper 736.9 wide.
    const MediaSize paper = PaperForPages({{210.0, 297.0}, {736.9, 513.2}, {300.0, 400.0}});
    EXPECT_DOUBLE_EQ(paper.widthMm, 513.2);
    EXPECT_DOUBLE_EQ(paper.heightMm, 736.9);
    EXPECT_EQ(MediaSizeText({513.2, 736.9}), "513.2 x 736.9 mm");
    // The text rounds to hundredths and drops the zeros, so the stray 0.0004 does not show.
    EXPECT_EQ(MediaSizeText({210.0004, 297.0}), "210 x 297 mm");
}

}  // namespace
}  // namespace loopcalc
