// The text table an antenna analyser exports: a header line naming the columns, then rows of
// frequency with SWR, or with R and X.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "measurement/measurement_text.h"

namespace loopcalc {

// The sweep of the table (R and X where the header names both, else SWR); on refusal nothing
// and the problem. The points are as the rows list them: their order and count are the
// caller's to check.
// True when the line names a table's columns as ReadTableLines reads them: a frequency, then
// SWR or R and X. An analyser may write a "#" before the names.
bool IsTableHeader(std::string_view line);

std::optional<NumberedSweep> ReadTableLines(const std::vector<MeasurementLine>& lines,
                                            std::string_view name, std::string& problem);

}  // namespace loopcalc
