/*
 * Lists the parts of each loop's conductor with their lengths and formats them as a section of
 * text. A fixed sequence of wire roles is looked up in the model, and a running sum of the lengths
 * found gives each part its starting mark. The text and the total length are both drawn from that
 * one list, so they agree with each other.
 */
#include "shell/bent_lengths.h"

#include <cstdio>
#include <vector>

#include "design/helix_design.h"

namespace loopcalc {
namespace {

constexpr double kMmPerMetre = 1000.0;

// The fixed widths keep the columns of successive lines aligned.
std::string Both(double mm) {
    const SheetFigure figure = AlongConductorFigure(mm);
    char text[64];
    std::snprintf(text, sizeof text, "%8s mm %7s in", figure.millimetres.c_str(),
                  figure.inches.c_str());
    return text;
}

std::string Marks(double fromMm, double toMm) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f to %.1f mm, %.2f to %.2f in", fromMm, toMm,
                  fromMm / static_cast<double>(kMmPerInch), toMm / static_cast<double>(kMmPerInch));
    return text;
}

// A printed name and the role under which the model is asked for the wire.
struct Part {
    const char* name;
    WireRole role;
};

// One loop's conductor in order from the feed end of its kPlus top half.
std::vector<Part> PartsOf(ModelLoop loop) {
    // The order runs down the kPlus side, across the bottom and up the kMinus side. ConductorParts
    // adds lengths in this order, so moving an entry would shift the marks after it.
    return {{"top half", {WirePart::kTopHalf, loop, LoopHalf::kPlus, Corner::kTop}},
            {"bend", {WirePart::kCornerArc, loop, LoopHalf::kPlus, Corner::kTop}},
            {"helix", {WirePart::kHelix, loop, LoopHalf::kPlus, Corner::kTop}},
            {"bend", {WirePart::kCornerArc, loop, LoopHalf::kPlus, Corner::kBottom}},
            {"bottom", {WirePart::kBottom, loop, LoopHalf::kPlus, Corner::kTop}},
            {"bend", {WirePart::kCornerArc, loop, LoopHalf::kMinus, Corner::kBottom}},
            {"helix", {WirePart::kHelix, loop, LoopHalf::kMinus, Corner::kTop}},
            {"bend", {WirePart::kCornerArc, loop, LoopHalf::kMinus, Corner::kTop}},
            {"top half", {WirePart::kTopHalf, loop, LoopHalf::kMinus, Corner::kTop}}};
}

std::string LoopText(const NecModel& model, ModelLoop loop) {
    std::string parts;
    for (const ConductorPart& part : ConductorParts(model, loop)) {
        std::string line = "    ";
        line += part.name;
        if (part.bend > 0) {
            // Appended piece by piece: GCC 12 at -O3 warns falsely of overlap in " " + text.
            line += ' ';
            line += std::to_string(part.bend);
        }
        // Pads the name to 14 columns so that the figures line up; a longer name would be cut. "
        // top half" takes 12.
        line.resize(14, ' ');
        line += Both(part.lengthMm);
        if (part.bend > 0) {
            line += "   " + Marks(part.fromMm, part.fromMm + part.lengthMm);
        }
        parts += line + '\n';
    }
    const char* name = loop == ModelLoop::kSmall ? "Small" : "Large";
    return "  " + std::string(name) + " loop, from the feed end of its top half on terminal C\n" +
           parts + "    conductor " + Both(ConductorLengthMm(model, loop)) + '\n';
}

}  // namespace

// Both figures are rounded from the unrounded length, so the inches do not carry the rounding of
// the millimetres.
SheetFigure AlongConductorFigure(double mm) {
    char millimetres[32];
    char inches[32];
    std::snprintf(millimetres, sizeof millimetres, "%.1f", mm);
    std::snprintf(inches, sizeof inches, "%.2f", mm / static_cast<double>(kMmPerInch));
    return {inches, millimetres};
}

// The last part's start plus its length is the whole conductor; a loop with no wires found gives
// 0.
double ConductorLengthMm(const NecModel& model, ModelLoop loop) {
    const std::vector<ConductorPart> parts = ConductorParts(model, loop);
    return parts.empty() ? 0.0 : parts.back().fromMm + parts.back().lengthMm;
}

// A wire the model lacks adds neither length nor bend number. With a top half of 164.8 mm and an
// arc of 23.6 mm, bend 1 starts at 164.8 and the helix at 188.4.
std::vector<ConductorPart> ConductorParts(const NecModel& model, ModelLoop loop) {
    std::vector<ConductorPart> parts;
    double along = 0.0;
    int bend = 0;
    for (const Part& part : PartsOf(loop)) {
        const ModelWire* wire = model.WireOf(part.role);
        if (wire == nullptr) {
            continue;  // sharp corners: no arcs
        }
        const bool arc = part.role.part == WirePart::kCornerArc;
        const double mm = wire->lengthMetres * kMmPerMetre;
        // The bend counter moves on only for arcs, so bends number from 1 and other parts carry 0.
        // The part takes the sum before its own length is added.
        parts.push_back({part.name, arc ? ++bend : 0, mm, along});
        along += mm;
    }
    return parts;
}

std::string BentLengthsText(const NecModel& model, const AerialBuild& build) {
    std::string text;
    // A feed gap alone also brings the lengths, but without the remark on the elbow allowance.
    if (build.Bent() || build.Gapped()) {
        text += "Lengths along the conductor's centre line as built";
        text += build.Bent() ? ", the corners bent:\nthe elbow allowance is not used.\n" : ":\n";
        text +=
            "Each bend starts and ends at the marks given, measured from the loop's\n"
            "first end.\n";
        text += LoopText(model, ModelLoop::kSmall) + LoopText(model, ModelLoop::kLarge);
    }
    // Decided apart from the lengths: an insulated build with neither bends nor gap gets this note
    // alone.
    if (build.insulationMm) {
        text +=
            "The insulation's effect is in the model, not in these lengths: loopcalc check,\n"
            "optimise and fit hold it.\n";
    }
    return text;
}

}  // namespace loopcalc
