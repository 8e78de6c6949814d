// The pieces every sweep format is read with: its lines numbered, a number as a file writes
// it, and a problem line naming the file and the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "measurement/measured_sweep.h"

namespace loopcalc {

// A line of the file without its line end, its "!" comment and its outer blanks; number is
// counted from 1.
struct MeasurementLine {
    std::size_t number = 0;
    std::string_view text;
};

// A sweep as a format reader hands it over, with the line each point began on, for the checks
// that every format shares.
struct NumberedSweep {
    MeasuredSweep sweep;
    std::vector<std::size_t> pointLines;
};

// The lines that hold anything but a comment, LF or CRLF ended.
std::vector<MeasurementLine> MeaningfulLines(std::string_view text);

// The text split at runs of blanks and tabs.
std::vector<std::string_view> BlankSeparatedWords(std::string_view text);

std::string_view Trimmed(std::string_view text);
std::string LowerCase(std::string_view text);

// The text between two marks, as problems show a file's words: 'abc', [Version].
std::string Enclosed(std::string_view open, std::string_view text, std::string_view close);

// A finite number written in full ("1.5", "-2e+03", "+7"); false for anything else.
bool ReadFiniteNumber(std::string_view word, double& value);

// A frequency to the hertz, without trailing zeros: "137.5", "0.001".
std::string MegahertzText(double frequencyMHz);

// "NAME:LINE: what" and "NAME: what", each control character shown as "?".
std::string ProblemAtLine(std::string_view name, std::size_t line, std::string_view what);
std::string ProblemInFile(std::string_view name, std::string_view what);

}  // namespace loopcalc
