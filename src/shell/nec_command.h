// `loopcalc nec`: the NEC-2 card deck of the aerial that the six design values give, for
// nec2c, xnec2c and other NEC-2 programs, on standard output or to a file.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace loopcalc {

// The whole command on the arguments after the word "nec": 0 the deck written (or --help);
// 1 the file could not be written; 2 the arguments or the design were refused, nothing
// written. Warnings and refusals go to `errors`, the deck to `output` unless --output names a
// file.
int RunNecCommand(const std::vector<std::string>& arguments, std::ostream& output,
                  std::ostream& errors);

// The usage text of `loopcalc nec --help`.
std::string NecUsageText();

}  // namespace loopcalc
