// Test support: the worked example's design parameters, as values and as command-line
// options, and the golden sheets printed from them, for the tests that print or compare a
// whole sheet.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/source_place.h"
#include "design/design_parameters.h"

namespace loopcalc {

// 10 mm tube, 8 mm per elbow, 137.5 MHz, aspect ratio 1.45, mean ratio 1.07, deviation 3.27%.
inline DesignParameters SampleDesignParameters() {
    DesignParameters parameters;
    parameters.tubeSizeText = "10";
    parameters.elbowAllowanceMm = 8.0F;
    parameters.centreFrequencyMHz = 137.5F;
    parameters.aspectRatio = 1.45F;
    parameters.meanPerimeterRatio = 1.07F;
    parameters.deviationPercent = 3.27F;
    return parameters;
}

// The same values as the options of loopcalc sheet, nec and check, then `more`.
inline std::vector<std::string> SampleDesignArguments(const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = {"--tube",      "10",    "--allowance", "8",
                                          "--frequency", "137.5", "--aspect",    "1.45",
                                          "--mean",      "1.07",  "--deviation", "3.27"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The bytes of tests/golden/<name>, found from where this header stands in the tree; a
// missing file fails the test and gives the empty text.
inline std::string ReadGoldenSheet(std::string_view name) {
    const std::filesystem::path here = SourcePlace::current().file_name();
    const std::filesystem::path path =
        here.parent_path() / ".." / ".." / "tests" / "golden" / std::filesystem::path(name);
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        ADD_FAILURE() << "no golden sheet " << path;
        return {};
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace loopcalc
