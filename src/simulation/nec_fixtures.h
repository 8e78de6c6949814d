// Test support: nec2c's output files captured for the tests, in src/simulation/testdata. Each
// is nec2c's output for the deck beside it, with the title line of its echo of the wire cards
// left empty (the reader reads neither); every other line stands where nec2c wrote it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace loopcalc {

// The bytes of testdata/<name> beside this header; a missing file fails the test.
inline std::string ReadNecFixture(const char* name) {
    const std::filesystem::path path =
        std::filesystem::path(__FILE__).parent_path() / "testdata" / name;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace loopcalc
