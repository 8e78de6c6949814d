// `loopcalc optimise` (also `optimize`): the mean perimeter ratio and deviation (and, with
// --aspect LO:HI, the aspect ratio) that give the lowest zenith axial ratio at the design
// frequency with the SWR at most a limit and the main lobe at the zenith, found with the real
// engine; the design to type, its full check's figures and the trade-off over SWR limits.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "optimise/engine_evaluation.h"
#include "simulation/nec_engine.h"

namespace loopcalc {

struct OptimiseRequest {
    OptimiseTarget target;
    std::optional<std::pair<float, float>> aspectRange;  // --aspect LO:HI
    double maxSwr = 1.5;
    int jobs = 0;  // 0: every CPU this process may run on
    bool json = false;
    bool help = false;
    bool version = false;
    std::string problem;  // one line naming the option and what is wrong with it
};

// Reads the arguments after the word: the tube, allowance, frequency and aspect as `loopcalc
// check` reads them (never the mean or the deviation, which are the search's), and the
// command's own options.
OptimiseRequest ParseOptimiseArguments(const std::vector<std::string>& arguments);

// The whole command: 0 a design meets the limit (or --help); 1 none does (the lowest SWR
// found is shown), or the engine is missing or failed; 2 the arguments or the target were
// refused before the engine ran. Progress (designs done of the most there can be) goes to the
// error stream when it is a terminal.
int RunOptimiseCommand(const std::vector<std::string>& arguments, NecEngine& engine,
                       std::ostream& out, std::ostream& errors, bool errorsIsATerminal = false);

std::string OptimiseUsageText();

}  // namespace loopcalc
