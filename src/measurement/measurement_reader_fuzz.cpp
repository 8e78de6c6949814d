// Random files into the sweep reader, under each kind of name. A file is either read, to a
// sweep that keeps the reader's promises, or refused with one line that names the file.
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "measurement/feed_line.h"
#include "measurement/measurement_band.h"
#include "measurement/measurement_reader.h"

namespace loopcalc {
namespace {

// Used in place of assert, which NDEBUG would remove; the abort is what the fuzzer records as a
// crash.
void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "measurement reader fuzz: %s\n", what);
        std::abort();
    }
}

bool Finite(std::complex<double> value) {
    return std::isfinite(value.real()) && std::isfinite(value.imag());
}

// Called only for accepted input. The point bounds are checked first because the end of the
// function uses points / 2 as an index.
void RequireSweepKeepsItsPromises(const MeasuredSweep& sweep, std::string_view name) {
    const std::size_t points = sweep.frequencyMHz.size();
    Require(sweep.file == name, "the sweep names another file");
    Require(points >= kMinMeasurementPoints && points <= kMaxMeasurementPoints,
            "a point count outside the bounds");
    for (std::size_t index = 0; index < points; ++index) {
        Require(std::isfinite(sweep.frequencyMHz[index]) && sweep.frequencyMHz[index] >= 0.0,
                "a frequency that is not finite or below 0");
        Require(index == 0 || sweep.frequencyMHz[index] > sweep.frequencyMHz[index - 1],
                "frequencies that do not increase");
    }
    // A sweep carries either SWR or impedance, never both: the kind says which vector is filled,
    // and the other must be empty.
    if (sweep.kind == MeasurementKind::kSwrTable) {
        Require(sweep.impedanceOhm.empty() && sweep.swr.size() == points,
                "an SWR table without an SWR for each point");
        for (const double swr : sweep.swr) {
            Require(std::isfinite(swr) && swr >= 1.0, "an SWR below 1 or not finite");
        }
    } else {
        Require(sweep.swr.empty() && sweep.impedanceOhm.size() == points,
                "no impedance for each point");
        for (const std::complex<double> z : sweep.impedanceOhm) {
            Require(Finite(z), "an impedance that is not finite");
        }
    }
    Require(std::isfinite(sweep.referenceOhm) && sweep.referenceOhm > 0.0,
            "a reference impedance that is not above 0");
    for (const std::string& warning : sweep.warnings) {
        Require(warning.find('\n') == std::string::npos, "a warning of more than one line");
    }
    // Through a lossy line and back to the band check: sizes kept, nothing thrown.
    const MeasuredSweep moved = MovedToFeed(sweep, FeedLine{1.5, 0.66, 50.0, 10.0});
    // The frequencies are compared exactly, not within a tolerance, and both value vectors must
    // keep their lengths, the empty one included.
    Require(moved.frequencyMHz == sweep.frequencyMHz &&
                moved.impedanceOhm.size() == sweep.impedanceOhm.size() &&
                moved.swr.size() == sweep.swr.size(),
            "the feed line changed the sweep's points");
    // The frequency at points / 2 serves as the centre, so it lies between 0.85 and 1.15 times
    // itself and the band holds at least one point.
    const std::string band = MeasurementBandProblem(sweep, sweep.frequencyMHz[points / 2]);
    Require(band.empty(), "a sweep's own middle point lies outside its band");
}

}  // namespace
}  // namespace loopcalc

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same bytes run under all three names because the extension steers the choice of parser:
    // the first two force Touchstone, while under .csv the content decides.
    for (const std::string_view name : {"fuzz.s1p", "fuzz.s2p", "fuzz.csv"}) {
        // Declared inside the loop so that text left from one name cannot pass for the next name's
        // problem.
        std::string problem;
        const std::optional<loopcalc::MeasuredSweep> sweep =
            loopcalc::ReadMeasurementText(text, name, problem);
        if (sweep) {
            loopcalc::RequireSweepKeepsItsPromises(*sweep, name);
        } else {
            loopcalc::Require(!problem.empty(), "a refusal without a problem");
            for (const char c : problem) {
                // The cast matters where char is signed: a byte of 0x80 or more would be negative
                // there and fail the test against 0x20.
                loopcalc::Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                                  "a control character in a problem");
            }
            // The colon after the name fits both forms, with and without a line number.
            loopcalc::Require(problem.starts_with(std::string(name) + ":"),
                              "a problem that does not name the file");
        }
    }
    return 0;
}
