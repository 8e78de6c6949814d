// The golden sheets in the source tree, for comparing what the program printed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace loopcalc::e2e {

// The bytes of tests/golden/<name>; a missing file fails the test and gives the empty text.
inline std::string ReadGoldenSheet(std::string_view name) {
    const std::filesystem::path path =
        std::filesystem::path(LOOPCALC_SOURCE_DIR) / "tests" / "golden" / name;
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        ADD_FAILURE() << "no golden sheet " << path;
        return {};
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace loopcalc::e2e
