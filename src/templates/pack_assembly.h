// The builder's pack put together from what the design, its sheet and its model hand it:
// plain values in, the pages' contents out, every figure the sheet's own text where it is the
// sheet's. Nothing here reads an option or writes a file.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "design/aerial_build.h"
#include "design/design_parameters.h"
#include "design/design_report.h"
#include "design/helix_design.h"
#include "simulation/nec_model.h"
#include "templates/template_pack.h"

namespace loopcalc {

// With a bend radius, one loop's conductor, cut in one piece: its length along the centre line
// and that length as the sheet's bent lengths print it.
struct BentConductor {
    double lengthMm = 0.0;
    SheetFigure figure;
};

struct PackInputs {
    DesignParameters parameters;
    float tubeMm = 0.0F;  // the tube's diameter, read from the parameters' text
    HelixDesign design;
    SheetFigures sheet;
    NecModel model;
    AerialBuild build;  // the build the model is of
    TwistSense sense = TwistSense::kRightHand;
    PaperSize paper;
    bool fullSize = false;
    std::optional<float> mastMm;                // none given: no strip
    bool wrap = false;                          // the wrap strips for winding on a pipe
    std::vector<BentConductor> bentConductors;  // small, large; empty with elbows
};

// Why a mast of that diameter makes no drilling strip for the design, if it does not: too
// thin for holes of the tube a quarter turn apart, or too wide for the small loop.
std::optional<std::string> RefusalOfMast(float mastMm, float tubeMm, const HelixDesign& design);

// Why the design's loops make no bend template, if they do not.
std::optional<std::string> RefusalOfLoops(const HelixDesign& design);

// The pack for a design whose loops RefusalOfLoops passes, or the one-line reason it cannot
// be made.
std::variant<TemplatePack, std::string> AssembleTemplatePack(const PackInputs& inputs);

}  // namespace loopcalc
