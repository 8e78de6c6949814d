// Fakes for driving the console headless in tests: a display that records what it was shown
// and a key source that plays a script.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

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

}  // namespace loopcalc
