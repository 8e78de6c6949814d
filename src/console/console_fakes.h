// Fakes for driving the console headless in tests: a display that records what it was shown,
// key sources that play a script, and a console wired to them.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "console/console.h"
#include "console/screen_image.h"

namespace loopcalc {

class RecordingDisplay final : public Display {
  public:
    void Show(const ScreenImage& image) override {
        last = image;
        ++shows;
    }
    void Beep() override { ++beeps; }

    ScreenImage last;
    int shows = 0;
    int beeps = 0;
};

// Thrown when a test's script runs out of keys while the program still waits for one.
struct KeyScriptExhausted : std::runtime_error {
    KeyScriptExhausted() : std::runtime_error("the key script ran out") {}
};

class ScriptedKeys final : public KeySource {
  public:
    ScriptedKeys() = default;
    explicit ScriptedKeys(std::vector<std::string> script) : keys(script.begin(), script.end()) {}

    // Each character of the text as one key.
    void Type(const std::string& text) {
        for (char character : text) {
            keys.emplace_back(1, character);
        }
    }
    void Press(const std::string& key) { keys.push_back(key); }

    std::string TakeKeyIfAny() override {
        if (keys.empty()) {
            return {};
        }
        std::string key = keys.front();
        keys.pop_front();
        return key;
    }
    std::string WaitForKey() override {
        if (keys.empty()) {
            throw KeyScriptExhausted();
        }
        return TakeKeyIfAny();
    }
    void DiscardWaitingKeys() override {
        discarded += static_cast<int>(keys.size());
        keys.clear();
    }

    std::deque<std::string> keys;
    int discarded = 0;
};

// Plays a key script and keeps what the display showed each time the program waited for a
// key, so that a test can look at a screen while its prompt was waiting.
class WatchedKeys final : public KeySource {
  public:
    explicit WatchedKeys(const RecordingDisplay& display) : display_(display) {}

    std::string TakeKeyIfAny() override { return script.TakeKeyIfAny(); }
    std::string WaitForKey() override {
        screensAtWait.push_back(display_.last);
        if (onWait) {
            onWait();
        }
        return script.WaitForKey();
    }
    void DiscardWaitingKeys() override { script.DiscardWaitingKeys(); }

    ScriptedKeys script;
    std::vector<ScreenImage> screensAtWait;
    // Called at each wait, after the screen was kept, for what else a test wants to note.
    std::function<void()> onWait;

  private:
    const RecordingDisplay& display_;
};

// A console on a recording display, its keys from a script (ScriptedKeys or WatchedKeys).
template <typename Keys>
struct BasicHeadlessConsole {
    // The text of a row as the display was last handed it, after handing it the screen now.
    std::string Row(int row) {
        console.Flush();
        return display.last.RowText(row);
    }
    // The screen as the program works on it: yellow on blue over all 25 rows, cleared.
    void PrepareWorkingScreen() {
        console.SetColours(14, 1);
        console.SetViewport(1, 25);
        console.ClearScreen();
    }

    RecordingDisplay display;
    Keys keys = KeysFor(display);
    Console console{display, keys};

  private:
    static Keys KeysFor(const RecordingDisplay& watched) {
        if constexpr (std::is_constructible_v<Keys, const RecordingDisplay&>) {
            return Keys(watched);
        } else {
            return Keys();
        }
    }
};

using HeadlessConsole = BasicHeadlessConsole<ScriptedKeys>;
// One that also keeps the screen at each wait for a key.
using WatchedConsole = BasicHeadlessConsole<WatchedKeys>;

// A row of the screen: the text from the column on, spaces to the 80th column.
inline std::string Padded(int column, std::string_view text) {
    std::string row = std::string(static_cast<std::size_t>(column - 1), ' ') + std::string(text);
    return row + std::string(kScreenColumns - row.size(), ' ');
}
inline std::string Padded(std::string_view text) {
    return Padded(1, text);
}

}  // namespace loopcalc
