// A sweep of the built aerial as an analyser measured it, read from the file its software
// wrote, and the length of coax it may have been taken through.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

namespace loopcalc {

enum class MeasurementKind {
    kTouchstone1,     // version 1.x one-port (.s1p)
    kTouchstone2,     // version 2.0 one-port
    kTwoPortS11,      // a two-port file (either version): its S11 alone
    kImpedanceTable,  // a text table of frequency, R and X
    kSwrTable,        // a text table of frequency and SWR: no phase
};

struct MeasuredSweep {
    std::string file;  // as it was named
    MeasurementKind kind = MeasurementKind::kTouchstone1;
    std::vector<double> frequencyMHz;  // strictly increasing
    // The load seen at the analyser's port, in ohms, one per frequency (every kind but
    // kSwrTable, where it is empty).
    std::vector<std::complex<double>> impedanceOhm;
    // kSwrTable only: the SWR read, one per frequency, referred to the analyser's own line.
    std::vector<double> swr;
    // The file's reference impedance (Touchstone R or [Reference]); 50 for a table.
    double referenceOhm = 50.0;
    std::vector<std::string> warnings;  // one line each, for standard error
};

// The kind in words, for the report: "Touchstone 1.1 one-port", ...
std::string MeasurementKindText(MeasurementKind kind);

// A length of coax between the analyser and the feed: velocity factor, impedance and a loss in
// dB per 100 m at 100 MHz that grows as the square root of the frequency.
struct FeedLine {
    double metres = 0.0;
    double velocityFactor = 0.0;
    double impedanceOhm = 50.0;
    double lossDbPer100mAt100MHz = 0.0;
};

}  // namespace loopcalc
