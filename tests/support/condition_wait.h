// Test support: waiting for a condition rather than for a fixed time, so that a test holds on a
// machine loaded to many times its processors.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace test_support {

// Whether `condition` holds before `wait` is over, asked again every `poll`.
inline bool HoldsWithin(const std::function<bool()>& condition, std::chrono::milliseconds wait,
                        std::chrono::milliseconds poll = std::chrono::milliseconds{10}) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(poll);
    }
    return true;
}

}  // namespace test_support
