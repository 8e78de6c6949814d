#include "console/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace loopcalc {
namespace {

TEST(MessageTextTest, ControlCharactersAreWrittenOut) {
    const struct {
        std::string text;
        std::string line;
    } cases[] = {
        {"8\x1b[2J", "8\\e[2J"},
        {"two\nlines\r", "two\\nlines\\r"},
        {"a\tb", "a\\tb"},
        {std::string("\0\x07\x1f", 3), "\\x00\\x07\\x1f"},
        {"\x7f", "\\x7f"},
        // The C1 controls of UTF-8, the first, CSI and the last.
        {"\xc2\x80|\xc2\x9b|\xc2\x9f", "\\u0080|\\u009b|\\u009f"},
        // Bytes that are no UTF-8 character: a lone C1 byte, a cut sequence, an overlong form.
        {"\x9b"
         "2J",
         "\\x9b2J"},
        {"\xe2\x82", "\\xe2\\x82"},
        {"\xc0\xaf", "\\xc0\\xaf"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(OnePlainLine(item.text), item.line) << item.line;
    }
}

TEST(MessageTextTest, PrintableTextIsKeptAsItIs) {
    for (const std::string text :
         {"137.5", "3/8\" soft", "\u00e9l\u00e8ve \u00a0no-break", "\u20ac5", "\U0001F4E1"}) {
        EXPECT_EQ(OnePlainLine(text), text);
    }
}

TEST(MessageTextTest, ALongTextIsCutBetweenCharacters) {
    EXPECT_EQ(CutForMessage(std::string(60, 'a')), std::string(60, 'a'));
    EXPECT_EQ(CutForMessage(std::string(61, 'a')), std::string(60, 'a') + "...");
    EXPECT_EQ(CutForMessage(std::string(59, 'a') + "\u00e9"), std::string(59, 'a') + "...");
}

// Cut first, so that a hundred kilobytes never reach the message, then written out.
TEST(MessageTextTest, AnEchoedValueIsCutAndItsControlCharactersWrittenOut) {
    EXPECT_EQ(EchoedValue(std::string(100'000, 'x')), std::string(60, 'x') + "...");
    EXPECT_EQ(EchoedValue("lp\n\x1b[2J"), "lp\\n\\e[2J");
    EXPECT_EQ(EchoedValue(std::string(58, 'a') + "\n\n\n"), std::string(58, 'a') + "\\n\\n...");
}

}  // namespace
}  // namespace loopcalc
