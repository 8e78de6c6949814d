/*
 * Feeds KeyDecoder the bytes a terminal sends and compares the keys that come out with tables of
 * expected ones. The same table of complete sequences is read once whole and once byte by byte, so
 * the cuts between reads must not change a key. A second table holds input that stops where more
 * could follow and is settled by Expire. The remaining cases cover a sequence split over several
 * reads, Clear, and the characters above 127 sent as UTF-8.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_codes.h"
#include "platform/cp437.h"

namespace loopcalc {
namespace {

DecodedInput K(std::string key) {
    return {std::move(key), false};
}
DecodedInput Ext(unsigned char scanCode) {
    return K(ExtendedKey(scanCode));
}
// Input that was read but stands for no key. It still takes a place in the list, unlike an unknown
// escape sequence, which leaves no entry.
const DecodedInput kRefused{{}, true};

// Each byte of the text as the character key it is.
std::vector<DecodedInput> Characters(const std::string& text) {
    std::vector<DecodedInput> keys;
    for (char character : text) {
        // Splits by byte, not by character, which suits the ASCII tail of the overlong sequence:
        // 42 keys for '[', forty 9s and A.
        keys.push_back(K(std::string(1, character)));
    }
    return keys;
}

std::vector<DecodedInput> Join(std::vector<DecodedInput> first,
                               const std::vector<DecodedInput>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Longer than any key's sequence: an Esc and characters, however the reads cut it.
const std::string kOverlongSequence = "\x1b[" + std::string(40, '9') + "A";

std::vector<DecodedInput> TakeAll(KeyDecoder& decoder) {
    std::vector<DecodedInput> inputs;
    // A refused input is still a value, so it does not end the loop. The loop stops at an empty
    // optional, which can mean no bytes left or a sequence still waiting; callers ask
    // HasUnfinished to tell the two apart.
    while (auto input = decoder.Take()) {
        inputs.push_back(*input);
    }
    return inputs;
}

struct SequenceCase {
    const char* name;
    // A string rather than a C string, so that the NUL case keeps its one byte. Some literals are
    // cut in two because a hex escape takes in the hex digits after it: \x1b followed by 1 would
    // be read as one number.
    std::string bytes;
    std::vector<DecodedInput> keys;
};

// Every case here is complete: no time-out is needed to decode it.
const std::vector<SequenceCase> kCompleteCases = {
    {"plain text", "a1 Z", {K("a"), K("1"), K(" "), K("Z")}},
    {"enter is CR", "\r", {K("\r")}},
    {"LF stays Ctrl+J", "\n", {K("\n")}},
    {"backspace DEL", "\x7f", {K("\b")}},
    {"backspace BS", "\b", {K("\b")}},
    {"tab", "\t", {K("\t")}},
    {"ctrl+c arrives as a key", "\x03", {K("\x03")}},
    {"ctrl+@ is NUL", std::string(1, '\0'), {Ext(3)}},
    {"up, xterm", "\x1b[A", {Ext(scan::kUp)}},
    {"down, application mode", "\x1bOB", {Ext(scan::kDown)}},
    {"right", "\x1b[C", {Ext(scan::kRight)}},
    {"left", "\x1bOD", {Ext(scan::kLeft)}},
    {"home, xterm", "\x1b[H", {Ext(scan::kHome)}},
    {"home, tmux and linux", "\x1b[1~", {Ext(scan::kHome)}},
    {"home, rxvt", "\x1b[7~", {Ext(scan::kHome)}},
    {"end, xterm application", "\x1bOF", {Ext(scan::kEnd)}},
    {"end, tmux and linux", "\x1b[4~", {Ext(scan::kEnd)}},
    {"insert", "\x1b[2~", {Ext(scan::kInsert)}},
    {"delete", "\x1b[3~", {Ext(scan::kDelete)}},
    {"page up", "\x1b[5~", {Ext(scan::kPageUp)}},
    {"page down", "\x1b[6~", {Ext(scan::kPageDown)}},
    {"ctrl+left, xterm", "\x1b[1;5D", {Ext(scan::kCtrlLeft)}},
    {"ctrl+right, rxvt", "\x1bOc", {Ext(scan::kCtrlRight)}},
    {"ctrl+home", "\x1b[1;5H", {Ext(scan::kCtrlHome)}},
    {"ctrl+end", "\x1b[1;5F", {Ext(scan::kCtrlEnd)}},
    {"ctrl+end, rxvt", "\x1b[8^", {Ext(scan::kCtrlEnd)}},
    {"ctrl+page down", "\x1b[6;5~", {Ext(scan::kCtrlPageDown)}},
    {"F1, xterm", "\x1bOP", {Ext(scan::kF1)}},
    {"F1, linux console", "\x1b[[A", {Ext(scan::kF1)}},
    {"F4, vt220", "\x1b[14~", {Ext(scan::kF1 + 3)}},
    {"F5", "\x1b[15~", {Ext(scan::kF1 + 4)}},
    {"F10", "\x1b[21~", {Ext(scan::kF10)}},
    {"F11", "\x1b[23~", {Ext(scan::kF11)}},
    {"F12", "\x1b[24~", {Ext(scan::kF12)}},
    {"shift+tab", "\x1b[Z", {Ext(scan::kShiftTab)}},
    {"alt+letter", "\x1bq", {Ext(scan::kAltQ)}},
    {"alt+capital letter", "\x1bM", {Ext(scan::kAltZ + 6)}},
    {"esc before a digit",
     "\x1b"
     "1",
     {K("\x1b"), K("1")}},
    {"two escapes then a key", "\x1b\x1b[A", {K("\x1b"), Ext(scan::kUp)}},
    {"unknown sequence is dropped", "\x1b[1;2Px", {K("x")}},
    {"overlong sequence is no sequence", kOverlongSequence,
     Join({K("\x1b")}, Characters(kOverlongSequence.substr(1)))},
    {"esc ends a broken linux console key",
     "\x1b[[\x1b[A",
     {K("\x1b"), K("["), K("["), Ext(scan::kUp)}},
    {"keys in a row", "\x1b[Ab\x1b[3~\r", {Ext(scan::kUp), K("b"), Ext(scan::kDelete), K("\r")}},
    {"latin small e acute", "\xc3\xa9", {K("\x82")}},
    {"light shade", "\xe2\x96\x91", {K("\xb0")}},
    {"no-break space", "\xc2\xa0", {K("\xff")}},
    {"euro sign refused", "\xe2\x82\xac", {kRefused}},
    {"emoji refused", "\xf0\x9f\x98\x80", {kRefused}},
    {"smiley glyph refused", "\xe2\x98\xba", {kRefused}},
    {"stray continuation byte",
     "\x80"
     "a",
     {kRefused, K("a")}},
    {"broken character then text",
     "\xc3"
     "a",
     {kRefused, K("a")}},
    {"overlong form refused", "\xe0\x80\xaf", {kRefused}},
    {"surrogate refused", "\xed\xa0\x80", {kRefused}},
};

TEST(KeyDecoderTest, DecodesCompleteInputAtOnce) {
    for (const SequenceCase& test : kCompleteCases) {
        KeyDecoder decoder;
        decoder.Feed(test.bytes);
        EXPECT_EQ(TakeAll(decoder), test.keys) << test.name;
        EXPECT_FALSE(decoder.HasUnfinished()) << test.name;
    }
}

TEST(KeyDecoderTest, DecodesTheSameWhenReadByteByByte) {
    for (const SequenceCase& test : kCompleteCases) {
        KeyDecoder decoder;
        for (char byte : test.bytes) {
            // Length 1 is given because the byte has no terminator and may itself be NUL.
            decoder.Feed(std::string_view(&byte, 1));
        }
        EXPECT_EQ(TakeAll(decoder), test.keys) << test.name;
    }
}

struct TimeoutCase {
    const char* name;
    std::string bytes;
    std::vector<DecodedInput> keys;  // once the wait for more bytes has expired
};

// Each entry could still grow into something longer. On expiry Esc O becomes Alt+O, counted along
// the top letter row from Q: Q is 0, so O is 8. A half character gives one refusal for its two
// bytes, not two.
const std::vector<TimeoutCase> kTimeoutCases = {
    {"lone esc", "\x1b", {K("\x1b")}},
    {"esc and bracket", "\x1b[", {K("\x1b"), K("[")}},
    {"alt+O looks like SS3", "\x1bO", {Ext(scan::kAltQ + 8)}},
    {"sequence cut short", "\x1b[1;5", {K("\x1b"), K("["), K("1"), K(";"), K("5")}},
    {"character cut short", "\xe2\x96", {kRefused}},
    {"text then lone esc", "ab\x1b", {K("a"), K("b"), K("\x1b")}},
};

TEST(KeyDecoderTest, WaitsForMoreBytesThenTakesWhatCame) {
    for (const TimeoutCase& test : kTimeoutCases) {
        KeyDecoder decoder;
        decoder.Feed(test.bytes);
        EXPECT_TRUE(decoder.HasUnfinished()) << test.name;
        // Takes what is complete before the wait ends: for "ab" and an Esc, a and b may come here
        // and Esc after Expire. The joined list is what the table states.
        const std::vector<DecodedInput> beforeExpiry = TakeAll(decoder);
        decoder.Expire();
        std::vector<DecodedInput> all = beforeExpiry;
        for (const DecodedInput& input : TakeAll(decoder)) {
            all.push_back(input);
        }
        EXPECT_EQ(all, test.keys) << test.name;
        EXPECT_FALSE(decoder.HasUnfinished()) << test.name;
    }
}

TEST(KeyDecoderTest, SequenceSplitAcrossReadsIsOneKey) {
    KeyDecoder decoder;
    decoder.Feed("\x1b[1;");
    EXPECT_EQ(decoder.Take(), std::nullopt);
    // Ends Ctrl+Right and starts another sequence in one read. The Esc must be held back, not
    // given as a key, until OH turns it into Home.
    decoder.Feed("5C\x1b");
    EXPECT_EQ(decoder.Take(), Ext(scan::kCtrlRight));
    EXPECT_EQ(decoder.Take(), std::nullopt);
    decoder.Feed("OH");
    EXPECT_EQ(decoder.Take(), Ext(scan::kHome));
}

TEST(KeyDecoderTest, ClearDropsWaitingAndUnfinishedBytes) {
    KeyDecoder decoder;
    decoder.Feed("ab\x1b[");
    decoder.Clear();
    EXPECT_FALSE(decoder.HasUnfinished());
    // Had Esc [ survived Clear, this A would complete the up key.
    decoder.Feed("A");
    EXPECT_EQ(TakeAll(decoder), std::vector<DecodedInput>{K("A")});
}

TEST(KeyDecoderTest, EveryHighCharacterTypedAsUtf8ComesBackAsItsCode) {
    // An int, since an unsigned char would wrap from 255 to 0 and the loop would not end.
    for (int code = 128; code <= 255; ++code) {
        KeyDecoder decoder;
        decoder.Feed(Cp437Utf8(static_cast<unsigned char>(code)));
        EXPECT_EQ(TakeAll(decoder),
                  std::vector<DecodedInput>{K(CharacterKey(static_cast<unsigned char>(code)))})
            << code;
    }
}

}  // namespace
}  // namespace loopcalc
