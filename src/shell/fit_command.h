// `loopcalc fit FILE`: an analyser's sweep of the built aerial read, moved to the feed through
// the coax it was taken through, and fitted with the design's model, each loop scaled and a
// feed inductance in series; the aerial as built, checked, and what to change.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "design/design_parameters.h"
#include "measurement/measured_sweep.h"
#include "simulation/nec_engine.h"
#include "simulation/nec_model.h"

namespace loopcalc {

struct FitRequest {
    std::string file;
    DesignParameters parameters;
    TwistSense sense = TwistSense::kRightHand;
    double lineOhm = 50.0;
    std::optional<FeedLine> line;
    int jobs = 1;
    bool json = false;
    std::string svgPath;  // empty: no picture; "-": the picture alone on standard output
    bool help = false;
    bool version = false;
    std::string problem;  // one line naming the option and what is wrong with it
    AerialBuild build;    // the factors are relative to the model of the aerial as built so
};

FitRequest ParseFitArguments(const std::vector<std::string>& arguments);

// The whole command: 0 fitted (or --help, --version); 1 the engine is missing or failed, or an
// output could not be written; 2 the arguments, the file or the design were refused before the
// engine ran. Progress goes to the error stream when it is a terminal.
int RunFitCommand(const std::vector<std::string>& arguments, NecEngine& engine, std::ostream& out,
                  std::ostream& errors, bool errorsIsATerminal = false);

std::string FitUsageText();

}  // namespace loopcalc
