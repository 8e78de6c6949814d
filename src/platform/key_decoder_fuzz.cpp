// Random terminal bytes into the key decoder. Whatever a terminal sends, in whatever pieces
// the reads cut it into, the decoder must decode it the same way, hand on only keys the
// program knows, and lose nothing that follows a malformed sequence: after the wait for
// more bytes has run out, and after an Esc that begins a new sequence, the keys typed next
// come out as typed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_codes.h"
#include "platform/key_decoder.h"

namespace loopcalc {
namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "key decoder fuzz: %s\n", what);
        std::abort();
    }
}

constexpr unsigned char kCtrlAtScanCode = 3;  // Ctrl+@ on the PC

// The scan codes of the keys the program reads, from key_codes.h: what the decoder's own
// table says plays no part here.
bool IsKnownScanCode(unsigned char scanCode) {
    if (IsAltLetterScanCode(scanCode) || (scanCode >= scan::kF1 && scanCode <= scan::kF10)) {
        return true;
    }
    switch (scanCode) {
        case kCtrlAtScanCode:
        case scan::kShiftTab:
        case scan::kHome:
        case scan::kUp:
        case scan::kPageUp:
        case scan::kLeft:
        case scan::kRight:
        case scan::kEnd:
        case scan::kDown:
        case scan::kPageDown:
        case scan::kInsert:
        case scan::kDelete:
        case scan::kCtrlLeft:
        case scan::kCtrlRight:
        case scan::kCtrlEnd:
        case scan::kCtrlPageDown:
        case scan::kCtrlHome:
        case scan::kCtrlPageUp:
        case scan::kF11:
        case scan::kF12:
            return true;
        default:
            return false;
    }
}

// A character key is any code page 437 character but NUL (that is Ctrl+@, an extended key)
// and DEL (the terminal's Backspace, which the PC gives as character 8).
void RequireKnown(const DecodedInput& input) {
    if (input.refused) {
        Require(input.key.empty(), "a refused input carries a key");
        return;
    }
    if (input.key.size() == 1) {
        const auto character = static_cast<unsigned char>(input.key[0]);
        Require(character != 0 && character != 127, "a character key the PC does not give");
        return;
    }
    Require(input.key.size() == 2 && input.key[0] == '\0', "a key in no form of the PC's");
    Require(IsKnownScanCode(static_cast<unsigned char>(input.key[1])), "an unknown scan code");
}

std::vector<DecodedInput> TakeAll(KeyDecoder& decoder) {
    std::vector<DecodedInput> inputs;
    while (std::optional<DecodedInput> input = decoder.Take()) {
        RequireKnown(*input);
        inputs.push_back(std::move(*input));
    }
    return inputs;
}

void Append(std::vector<DecodedInput>& to, const std::vector<DecodedInput>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// All the bytes at once, then the wait for more runs out.
std::vector<DecodedInput> DecodeWhole(std::string_view bytes) {
    KeyDecoder decoder;
    decoder.Feed(bytes);
    std::vector<DecodedInput> inputs = TakeAll(decoder);
    decoder.Expire();
    Append(inputs, TakeAll(decoder));
    return inputs;
}

// The same bytes as reads of 1 to 8 bytes, the lengths drawn from the seed, each read's
// keys taken before the next; the wait for more runs out only at the end.
std::vector<DecodedInput> DecodeInPieces(std::string_view bytes, unsigned seed) {
    KeyDecoder decoder;
    std::vector<DecodedInput> inputs;
    while (!bytes.empty()) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t length = std::min<std::size_t>(1 + (seed >> 16) % 8, bytes.size());
        decoder.Feed(bytes.substr(0, length));
        bytes.remove_prefix(length);
        Append(inputs, TakeAll(decoder));
    }
    decoder.Expire();
    Append(inputs, TakeAll(decoder));
    return inputs;
}

// Printable characters, among them the ones a broken sequence could take for its own:
// parameter, intermediate and final bytes, and the letters of SS3 and the Linux console.
constexpr std::string_view kTypedAfter = "O[1;5~ Az#";

const std::vector<DecodedInput>& TypedAfterKeys() {
    static const std::vector<DecodedInput> keys = [] {
        std::vector<DecodedInput> typed;
        for (char character : kTypedAfter) {
            typed.push_back({CharacterKey(static_cast<unsigned char>(character)), false});
        }
        return typed;
    }();
    return keys;
}

bool EndsWith(const std::vector<DecodedInput>& inputs, const std::vector<DecodedInput>& end) {
    return inputs.size() >= end.size() &&
           std::equal(end.begin(), end.end(), inputs.end() - static_cast<long>(end.size()));
}

void FuzzDecoder(std::string_view bytes, unsigned seed) {
    // The wait for more bytes ran out: whatever came before, the next keys are as typed.
    KeyDecoder timedOut;
    timedOut.Feed(bytes);
    TakeAll(timedOut);
    timedOut.Expire();
    TakeAll(timedOut);
    Require(!timedOut.HasUnfinished(), "bytes left unfinished after the wait ran out");
    timedOut.Feed(kTypedAfter);
    Require(TakeAll(timedOut) == TypedAfterKeys(), "keys lost after the wait ran out");
    Require(!timedOut.HasUnfinished(), "printable characters left unfinished");

    // An Esc ends whatever sequence was open: the cursor key it begins, and what follows,
    // come out whole, with no wait in between; and in whatever pieces the reads cut it all.
    const std::string withUp = std::string(bytes) + "\x1b[A" + std::string(kTypedAfter);
    std::vector<DecodedInput> upThenTyped{{ExtendedKey(scan::kUp), false}};
    Append(upThenTyped, TypedAfterKeys());
    const std::vector<DecodedInput> whole = DecodeWhole(withUp);
    Require(EndsWith(whole, upThenTyped), "keys lost after a broken sequence");
    Require(DecodeInPieces(withUp, seed) == whole, "the reads' lengths changed the keys");
}

}  // namespace
}  // namespace loopcalc

// The first byte seeds the lengths of the reads; the rest is what the terminal sent.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    loopcalc::FuzzDecoder(bytes, data[0]);
    return 0;
}
