// What nec2c's output file says, read back into numbers: the segments' connections, and for
// every frequency of the sweep the feed sources' voltages and currents and the radiation
// pattern (none where the deck asked for none). A pure function of the text; output it does not
// understand is refused with the reason.
#pragma once

#include <complex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace loopcalc {

// One row of SEGMENTATION DATA: what the segment's ends are joined to (0 = a free end).
struct SegmentEnds {
    int segment = 0;
    int tag = 0;
    int before = 0;  // I-
    int after = 0;   // I+
};

// One row of ANTENNA INPUT PARAMETERS.
struct InputRow {
    int tag = 0;
    int segment = 0;  // absolute segment number
    std::complex<double> volts;
    std::complex<double> amps;
};

// One row of RADIATION PATTERNS: the total power gain and the far field's two components.
struct PatternPoint {
    double thetaDeg = 0.0;
    double phiDeg = 0.0;
    double totalGainDbi = 0.0;  // -999.99 where there is no field
    std::complex<double> eTheta;
    std::complex<double> ePhi;
};

struct FrequencyOutput {
    double printedFrequencyMHz = 0.0;  // 5 significant digits, as nec2c prints it
    std::vector<InputRow> inputs;
    std::vector<PatternPoint> pattern;  // the same directions at every frequency, or none
};

struct NecOutput {
    std::vector<SegmentEnds> segments;
    std::vector<FrequencyOutput> frequencies;  // in the order of the sweep
};

struct OutputProblem {
    std::string reason;
};

std::variant<NecOutput, OutputProblem> ReadNecOutput(std::string_view text);

// The segments with an end that is joined to nothing.
std::vector<SegmentEnds> SegmentsWithFreeEnds(const NecOutput& output);

}  // namespace loopcalc
