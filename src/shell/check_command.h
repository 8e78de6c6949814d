// `loopcalc check`: the design's NEC-2 model simulated by the engine over a sweep around the
// centre frequency, and the figures a builder needs before cutting tube: match, circular
// polarisation and its hand, and how far both fall from the centre. With --tune, the design
// frequency to enter so that the aerial lands on the centre.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "design/design_parameters.h"
#include "simulation/frequency_tuning.h"
#include "simulation/ground.h"
#include "simulation/nec_engine.h"
#include "simulation/nec_model.h"

namespace loopcalc {

struct CheckRequest {
    DesignParameters parameters;
    TwistSense sense = TwistSense::kRightHand;
    FrequencySweep sweep;  // around the frequency given
    double lineOhm = 50.0;
    bool json = false;
    std::string svgPath;  // empty: no picture
    std::string s1pPath;  // empty: no one-port file of the model's sweep
    std::optional<TuneTarget> tune;
    int jobs = 1;           // nec2c runs at once
    bool estimate = false;  // say how long it would take, and run nothing
    bool help = false;
    bool version = false;
    std::string problem;  // one line naming the option and what is wrong with it
    std::string refusal;  // values that make no aerial, in the model's words

    // --ground (none: free space); or the survey's --ground-heights over its --soil.
    std::optional<GroundPlacement> ground;
    std::vector<double> surveyHeights;
    Soil surveySoil;

    AerialBuild build;  // how the aerial is built: the model is of it as built
};

// Reads the arguments after the word "check": the six design values as `loopcalc sheet`
// reads them, and the check's own options.
CheckRequest ParseCheckArguments(const std::vector<std::string>& arguments);

// The whole command: 0 checked (or --help, --version); 1 the engine is missing or failed, its
// output was unreadable or the model has a free segment end, or --tune found no frequency (nothing
// written); 2 the arguments or the design were refused before the engine ran.
// Progress goes to the error stream when it is a terminal.
int RunCheckCommand(const std::vector<std::string>& arguments, NecEngine& engine, std::ostream& out,
                    std::ostream& errors, bool errorsIsATerminal = false);

// The usage text of `loopcalc check --help`.
std::string CheckUsageText();

}  // namespace loopcalc
