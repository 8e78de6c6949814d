// What the terminal is sent: the bytes of a full redraw of the main menu against the
// characters it shows, and the bytes of the echo of one typed character. The time per
// frame is Google Benchmark's own measure; the byte counts are the counters.
#include <benchmark/benchmark.h>

#include <string>

#include "console/console.h"
#include "console/console_fakes.h"
#include "platform/renderer.h"
#include "screens/main_menu.h"

namespace loopcalc {
namespace {

struct MenuFrames {
    ScreenImage menu;         // as drawn, the cursor hidden
    ScreenImage prompt;       // the same with the editing cursor shown
    ScreenImage afterTyping;  // one character typed at the cursor
};

MenuFrames DrawFrames() {
    RecordingDisplay display;
    ScriptedKeys keys;
    Console console(display, keys);
    DrawMainMenu(console, BuildMainMenuLines());
    MenuFrames frames;
    console.Flush();
    frames.menu = display.last;
    console.SetCursorShape(CursorShape::kUnderline);
    console.Flush();
    frames.prompt = display.last;
    console.WriteCharacter('1');
    console.Flush();
    frames.afterTyping = display.last;
    return frames;
}

int ShownCharacters(const ScreenImage& image) {
    int shown = 0;
    for (const Cell& cell : image.cells) {
        shown += cell.character != ' ' ? 1 : 0;
    }
    return shown;
}

void BM_FullRedrawOfTheMenu(benchmark::State& state) {
    const MenuFrames frames = DrawFrames();
    std::size_t bytes = 0;
    for (auto _ : state) {
        Renderer renderer;
        std::string out = renderer.Render(frames.menu);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    const int shown = ShownCharacters(frames.menu);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["cells"] = kScreenRows * kScreenColumns;
    state.counters["shownCharacters"] = shown;
    state.counters["bytesPerCell"] = static_cast<double>(bytes) / (kScreenRows * kScreenColumns);
}
BENCHMARK(BM_FullRedrawOfTheMenu);

void BM_EchoOfOneTypedCharacter(benchmark::State& state) {
    const MenuFrames frames = DrawFrames();
    Renderer primed;
    primed.Render(frames.prompt);
    std::size_t bytes = 0;
    for (auto _ : state) {
        Renderer renderer = primed;
        std::string out = renderer.Render(frames.afterTyping);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EchoOfOneTypedCharacter);

}  // namespace
}  // namespace loopcalc

BENCHMARK_MAIN();
