/*
 * Checks the code page table both ways: from codes to UTF-8 glyphs, and from typed code points
 * back to codes. Known samples fix the values, and loops over the codes check the round trip and
 * that no two glyphs are alike.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace loopcalc {
namespace {

struct GlyphCase {
    unsigned char code;
    std::string utf8;
};

TEST(Cp437Test, KnownGlyphsAsUtf8) {
    const GlyphCase cases[] = {
        {0, " "},
        {1, "\xe2\x98\xba"},   // white smiling face
        {13, "\xe2\x99\xaa"},  // eighth note
        {27, "\xe2\x86\x90"},  // leftwards arrow
        {'A', "A"},
        {'~', "~"},
        {127, "\xe2\x8c\x82"},   // house
        {128, "\xc3\x87"},       // C cedilla
        {0xB0, "\xe2\x96\x91"},  // light shade
        {0xC9, "\xe2\x95\x94"},  // double down and right
        {0xE1, "\xc3\x9f"},      // sharp s
        {0xFE, "\xe2\x96\xa0"},  // black square
        {0xFF, "\xc2\xa0"},      // no-break space
    };
    for (const GlyphCase& test : cases) {
        EXPECT_EQ(Cp437Utf8(test.code), test.utf8) << int{test.code};
    }
}

TEST(Cp437Test, EveryPrintableCodeRoundTrips) {
    // An int counter, since an unsigned char would wrap from 255 to 0 and never end the loop.
    for (int code = 32; code <= 255; ++code) {
        // The glyph of 127 counts as a control code's and is not taken back.
        if (code == 127) {
            continue;
        }
        const auto character = static_cast<unsigned char>(code);
        EXPECT_EQ(Cp437FromCodePoint(Cp437CodePoint(character)), character) << code;
    }
}

TEST(Cp437Test, GlyphsAreDistinctAndNeverControlCharacters) {
    std::set<std::string> seen;
    // Starts at 1 because code 0 shows a space, the same glyph as code 32.
    for (int code = 1; code <= 255; ++code) {
        const std::string_view glyph = Cp437Utf8(static_cast<unsigned char>(code));
        ASSERT_FALSE(glyph.empty()) << code;
        const auto first = static_cast<unsigned char>(glyph[0]);
        EXPECT_TRUE(first >= 0x20 && first != 0x7F) << code;
        EXPECT_TRUE(seen.insert(std::string(glyph)).second) << code;
    }
}

TEST(Cp437Test, CodePointsOutsideTheCodePageAreRefused) {
    // U+263A, U+266A and U+2302 are the glyphs of codes 1, 13 and 127: shown, but refused when
    // typed.
    const char32_t refused[] = {0x20AC, 0x263A, 0x266A, 0x2302, 0x0009, 0x007F, 0x00C0, 0x1F600};
    for (char32_t codePoint : refused) {
        EXPECT_EQ(Cp437FromCodePoint(codePoint), std::nullopt)
            << static_cast<unsigned long>(codePoint);
    }
}

}  // namespace
}  // namespace loopcalc
