// A frequency sweep run as contiguous parts, one deck and one engine run each, side by side:
// NEC-2 solves every frequency on its own, so the parts give the whole sweep's numbers.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "simulation/design_check.h"
#include "simulation/nec_engine.h"
#include "simulation/nec_model.h"
#include "simulation/nec_output.h"

namespace loopcalc {

// nec2c starts in a few milliseconds and takes about 15 ms a frequency on the designed
// aerial: three frequencies a part keep the start-up small beside the work.
inline constexpr int kFewestPartPoints = 3;

struct SweepPart {
    int firstIndex = 0;    // of its first frequency in the whole sweep
    FrequencySweep sweep;  // its frequencies, as the whole sweep gives them
};

// At most `parts` contiguous parts of kFewestPartPoints frequencies or more (fewer in all:
// one part), their sizes differing by one at most.
std::vector<SweepPart> SplitSweep(const FrequencySweep& sweep, int parts);

// The decks of the model's sweep in these parts: the model itself over each part's
// frequencies (its geometry does not depend on the sweep); one part is the model's own deck.
std::vector<std::string> PartDecks(const NecModel& model, const std::vector<SweepPart>& parts);

// The parts' outputs, in their order, read as one output of the whole sweep.
std::variant<NecOutput, OutputProblem> JoinedOutput(const std::vector<std::string>& outputs);

// The engine's output for the model over its sweep, in as many parts as `jobs` when the
// engine runs decks side by side, else in one.
std::variant<NecOutput, CheckProblem> SimulateSweep(const NecModel& model, NecEngine& engine,
                                                    int jobs);

// How many parts SimulateSweep runs for this sweep.
int SweepPartCount(const FrequencySweep& sweep, const NecEngine& engine, int jobs);

}  // namespace loopcalc
