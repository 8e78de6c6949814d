/*
 * Turns a design into one JSON object holding the figures of the printed sheet and, for a bent or
 * gapped build, the lengths along the conductor. SheetJson computes the design, and the helpers
 * each write a nested object to a string, which the caller then stores as a field's value. The
 * indent passed to each writer has to match the depth at which its text is placed.
 */
#include "shell/sheet_json.h"

#include <sstream>

#include "console/statement.h"
#include "design/design_report.h"
#include "design/helix_design.h"
#include "shell/bent_lengths.h"
#include "simulation/build_text.h"
#include "simulation/json_text.h"

namespace loopcalc {
namespace {

using json::ObjectWriter;
using json::SheetTextNumber;

// Writes one figure as two fields: the key "diameter" gives "diameter_in" and "diameter_mm".
void FigureFields(ObjectWriter& object, const std::string& key, const SheetFigure& figure) {
    object.Field(key + "_in", SheetTextNumber(figure.inches));
    object.Field(key + "_mm", SheetTextNumber(figure.millimetres));
}

std::string LoopJson(const LoopSheetFigures& loop) {
    std::ostringstream out;
    ObjectWriter object(out, "  ");
    object.Field("perimeter_ratio", SheetTextNumber(loop.perimeterRatio));
    object.Field("diameter_ratio", SheetTextNumber(loop.diameterRatio));
    object.Field("height_ratio", SheetTextNumber(loop.heightRatio));
    FigureFields(object, "diameter", loop.diameter);
    FigureFields(object, "height", loop.height);
    FigureFields(object, "helix_length", loop.helixLength);
    FigureFields(object, "perimeter", loop.perimeter);
    FigureFields(object, "diameter_tube_cut", loop.diameterCut);
    FigureFields(object, "half_diameter_tube_cut", loop.halfDiameterCut);
    FigureFields(object, "helix_tube_cut", loop.helixCut);
    FigureFields(object, "formed_radius", loop.formedRadius);
    FigureFields(object, "end_lift", loop.endLift);
    object.Close();
    return out.str();
}

// To the tenth of a millimetre and the hundredth of an inch, as the sheet's section prints them.
std::string Millimetres(double mm) {
    return json::Number(mm, 1);
}

// The division uses the unrounded millimetres, so rounding happens once. 1.145 mm gives 0.05 in,
// where starting from the rounded 1.1 mm would give 0.04.
std::string Inches(double mm) {
    return json::Number(mm / static_cast<double>(kMmPerInch), 2);
}

std::string ConductorLoopJson(const NecModel& model, ModelLoop loop) {
    std::ostringstream out;
    ObjectWriter object(out, "    ");
    std::ostringstream list;
    list << "[";
    double along = 0.0;
    bool first = true;
    for (const ConductorPart& part : ConductorParts(model, loop)) {
        list << (first ? "\n        " : ",\n        ");
        first = false;
        ObjectWriter item(list, "        ");
        item.Field("part", json::Text(part.name));
        // A part without a bend number above 0 gets null, so the key is present in every item.
        item.Field("bend", part.bend > 0 ? json::Integer(part.bend) : "null");
        item.Field("length_mm", Millimetres(part.lengthMm));
        item.Field("length_in", Inches(part.lengthMm));
        item.Field("from_mm", Millimetres(part.fromMm));
        // The end is added up before rounding, so the printed figures can differ by a tenth: from
        // 10.04 with length 5.04 prints 10.0, 5.0 and 15.1.
        item.Field("to_mm", Millimetres(part.fromMm + part.lengthMm));
        item.Field("from_in", Inches(part.fromMm));
        item.Field("to_in", Inches(part.fromMm + part.lengthMm));
        item.Close();
        // Holds the end of the latest part, so the loop's length is where its last part ends, not
        // a separate sum. This relies on the parts coming in order along the conductor. With no
        // parts it stays 0.
        along = part.fromMm + part.lengthMm;
    }
    list << "\n      ]";
    object.Field("parts", list.str());
    object.Field("length_mm", Millimetres(along));
    object.Field("length_in", Inches(along));
    object.Close();
    return out.str();
}

std::string ConductorJson(const NecModel* model, const AerialBuild& build) {
    // The null test must come first, because the model is dereferenced below. A build neither bent
    // nor gapped gives null even when there is a model.
    if (model == nullptr || !(build.Bent() || build.Gapped())) {
        return "null";
    }
    std::ostringstream out;
    ObjectWriter object(out, "  ");
    object.Field("elbow_allowance_used", "false");
    object.Field("small_loop", ConductorLoopJson(*model, ModelLoop::kSmall));
    object.Field("large_loop", ConductorLoopJson(*model, ModelLoop::kLarge));
    object.Close();
    return out.str();
}

}  // namespace

std::string SheetJson(const DesignParameters& parameters, const AerialBuild& build,
                      const NecModel* model) {
    DirectRunner runner;
    // The design is computed from the parameters and not read from the model, so the sheet's
    // figures are there without one. The caller must pass a model that belongs to the same
    // parameters and build, as nothing here compares them.
    const HelixDesign design = ComputeHelixDesign(parameters, runner);
    const SheetFigures figures = DesignSheetFigures(parameters, design);
    std::ostringstream out;
    ObjectWriter object(out, "");
    object.Field("format_version", json::Integer(json::kFormatVersion));
    object.Field("design", json::DesignObject(parameters, "  "));
    object.Field("build", BuildJson(build, "  "));
    object.Field("heading", json::Text(figures.heading));
    object.Field("joint_allowance_mm", SheetTextNumber(figures.jointAllowanceMm));
    FigureFields(object, "wavelength", figures.wavelength);
    object.Field("small_loop", LoopJson(figures.smallLoop));
    object.Field("large_loop", LoopJson(figures.largeLoop));
    object.Field("conductor", ConductorJson(model, build));
    object.Close();
    out << '\n';
    return out.str();
}

}  // namespace loopcalc
