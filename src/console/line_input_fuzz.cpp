// Random key streams into the line editor and random lines into the two conversions. The
// editor must keep the line within 255 characters, the edit position within the line, and
// the screen free of control characters; where nothing can scroll, the screen must show
// exactly the line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/console_fakes.h"
#include "console/line_editor.h"
#include "console/line_input.h"
#include "console/number_reading.h"
#include "console/program_exit.h"

namespace loopcalc {
namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "line input fuzz: %s\n", what);
        std::abort();
    }
}

// Reads the fuzz input as keys: a zero byte and the byte after it make one extended key,
// any other byte is a character key.
class FuzzKeys final : public KeySource {
  public:
    explicit FuzzKeys(std::string_view bytes) : bytes_(bytes) {}

    bool Empty() const { return bytes_.empty(); }
    std::string TakeKeyIfAny() override {
        if (bytes_.empty()) {
            return {};
        }
        const std::size_t length = bytes_[0] == '\0' && bytes_.size() >= 2 ? 2 : 1;
        std::string key(bytes_.substr(0, length));
        bytes_.remove_prefix(length);
        return key;
    }
    std::string WaitForKey() override {
        if (bytes_.empty()) {
            throw KeyScriptExhausted();
        }
        return TakeKeyIfAny();
    }
    void DiscardWaitingKeys() override { bytes_ = {}; }

  private:
    std::string_view bytes_;
};

// Checks every image the console hands over while a line is read.
class CheckingDisplay final : public Display {
  public:
    void Show(const ScreenImage& image) override { RequirePrintable(image); }
    void Beep() override {}

    // Runs on the whole screen after every key, so it is kept cheap: out of the coverage
    // tracing (whose hooks on 2,000 comparisons cost more than the editor and steer
    // nothing) and the sanitizers (the cells are one array), flattened so that no call is
    // left in the loop, and taken as the lowest character with one check at the end.
    __attribute__((no_sanitize("coverage", "address", "undefined"), flatten)) static void
    RequirePrintable(const ScreenImage& image) {
        unsigned char lowest = 0xFF;
        for (const Cell& cell : image.cells) {
            lowest = cell.character < lowest ? cell.character : lowest;
        }
        Require(lowest >= ' ', "a control character reached the screen");
    }
};

struct Placement {
    int viewTop;
    int viewBottom;
    int row;
    bool pending;  // the line starts behind a row written up to column 80
    int column;
};

Placement PlacementOf(std::string_view header) {
    Placement place{};
    place.viewTop = 1 + static_cast<unsigned char>(header[0]) % 25;
    place.viewBottom = place.viewTop + static_cast<unsigned char>(header[1]) % (26 - place.viewTop);
    const int rows = place.viewBottom - place.viewTop + 1;
    const int rowChoice = static_cast<unsigned char>(header[2]) % (rows + 1);
    place.row = rowChoice == rows ? kScreenRows : place.viewTop + rowChoice;
    place.column = 1 + static_cast<unsigned char>(header[3]) % 81;
    place.pending = place.column == 81;
    return place;
}

void PlaceCursor(Console& console, const Placement& place) {
    console.SetViewport(place.viewTop, place.viewBottom);
    if (place.pending) {
        console.MoveCursor(place.row, kScreenColumns);
        console.WriteCharacter('>');
    } else {
        console.MoveCursor(place.row, place.column);
    }
}

// With the whole screen as viewport and room for five rows below the start, nothing
// scrolls: the line must stand on the screen exactly, followed by blanks.
void RequireScreenShowsLine(const ScreenImage& image, const Placement& place,
                            const std::string& text, std::size_t longestShown) {
    const int firstOffset = place.pending ? kScreenColumns : place.column - 1;
    for (std::size_t position = 0; position < longestShown; ++position) {
        const auto offset = static_cast<std::size_t>(firstOffset) + position;
        const int row = place.row + static_cast<int>(offset / kScreenColumns);
        const int column = static_cast<int>(offset % kScreenColumns) + 1;
        const char expected = position < text.size() ? text[position] : ' ';
        Require(image.At(row, column).character == static_cast<unsigned char>(expected),
                "the screen does not show the line");
    }
}

void FuzzEditor(std::string_view header, std::string_view keyBytes) {
    RecordingDisplay display;
    FuzzKeys keys(keyBytes);
    Console console(display, keys);
    const Placement place = PlacementOf(header);
    PlaceCursor(console, place);
    const bool cannotScroll =
        place.viewTop == 1 && place.viewBottom == kScreenRows && place.row <= kScreenRows - 4;

    InputLine line;
    LineEcho echo(console);
    std::size_t longestShown = 0;
    while (!keys.Empty()) {
        const KeyEffect effect = ApplyKey(line, keys.WaitForKey());
        Require(line.text.size() <= kMaxInputLength, "the line grew past 255 characters");
        Require(line.editPosition <= line.text.size(), "the edit position left the line");
        echo.Show(line.text);
        echo.PlaceCursor(line.editPosition);
        longestShown = std::max(longestShown, line.text.size());
        CheckingDisplay::RequirePrintable(console.image());
        if (cannotScroll) {
            RequireScreenShowsLine(console.image(), place, line.text, longestShown);
        }
        if (effect == KeyEffect::kAccept || effect == KeyEffect::kBreak) {
            return;
        }
    }
}

void FuzzReadLineValue(std::string_view header, std::string_view keyBytes) {
    CheckingDisplay display;
    FuzzKeys keys(keyBytes);
    Console console(display, keys);
    PlaceCursor(console, PlacementOf(header));
    const LineRequest request{"Value ",
                              (header[0] & 1) != 0 ? TargetKind::kText : TargetKind::kNumber,
                              (header[1] & 1) != 0, (header[2] & 1) != 0};
    try {
        const LineValue value = ReadLineValue(console, request);
        Require(!std::isnan(value.number) && !std::isinf(value.number),
                "a number that is not finite was accepted");
        Require(value.text.size() <= kMaxInputLength, "a text longer than the line");
    } catch (const KeyScriptExhausted&) {
    } catch (const ProgramTermination& termination) {
        Require(termination.exitStatus == 130, "a break with another status");
    }
    CheckingDisplay::RequirePrintable(console.image());
}

void FuzzConversions(std::string_view line) {
    const NumberReading number = ReadNumber(line);
    if (number.outcome == NumberReading::Outcome::kAccepted) {
        Require(std::isfinite(number.value), "an accepted number that is not finite");
    }
    const TextReading text = ReadText(line);
    if (text.accepted) {
        Require(text.text.size() <= line.size(), "a text longer than its line");
    }
}

}  // namespace
}  // namespace loopcalc

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHeaderSize = 4;
    if (size < kHeaderSize) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view header = bytes.substr(0, kHeaderSize);
    const std::string_view rest = bytes.substr(kHeaderSize);
    loopcalc::FuzzEditor(header, rest);
    loopcalc::FuzzReadLineValue(header, rest);
    loopcalc::FuzzConversions(rest);
    return 0;
}
