// What the builder's pack of 1:1 templates shows, worked out and put in words before it is
// drawn: every figure is already the text the design sheet prints for it, so that the
// drawing code, which runs in a module of its own, shows nothing the sheet could disagree
// with. Lengths drawn to scale are in millimetres.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace loopcalc {

// A sheet of paper, portrait.
struct PaperSize {
    std::string name;  // "a4", "letter"
    double widthMm = 0.0;
    double heightMm = 0.0;
};

// A point of the assembled aerial in millimetres: z up, the top tubes in the plane z = 0, as
// the model places them.
struct AerialPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Which feed terminal a top half tube joins at the axis.
enum class FeedTerminal { kNone, kCoaxCentre, kCoaxBraid };

// One tube of the model, end to end.
struct AerialTube {
    bool largeLoop = false;
    bool helix = false;  // a helix tube, drawn from its top end down
    FeedTerminal terminal = FeedTerminal::kNone;
    std::vector<AerialPoint> points;
};

// The assembled aerial as the model builds it: its tubes, its elbows (where a helix tube
// meets a top half or a bottom tube), the feed at the axis, and the mast down the axis.
struct AerialPicture {
    std::vector<AerialTube> tubes;
    std::vector<AerialPoint> elbows;
    double mastDiameterMm = 0.0;  // none given: the axis alone
    double lowestMm = 0.0;        // the lowest tube centre's z
    double coaxOffAxisMm = 0.0;   // the coax's way down, off the axis at 45 degrees
    double tubeDiameterMm = 0.0;
    std::optional<AerialPoint> terminalC;  // with a feed gap
    std::optional<AerialPoint> terminalB;
};

// The overview page, one text per line, as it stands there.
struct PackOverview {
    std::string heading;               // the sheet's heading
    std::vector<std::string> values;   // the six values
    std::string cutListTitle;          // what its lengths are
    std::vector<std::string> cutList;  // one line per tube kind and loop
    std::vector<std::string> heights;  // one line per loop
    std::string twistWords;            // how each helix tube turns going down
    std::string feedWords;             // which top halves join which feed terminal
    AerialPicture picture;
};

// A point of a bent helix tube at the bench, in mm from the tube's middle: `alongMm` along the
// tube from its left-hand elbow centre; across to the right and down towards the bend's
// centre in the plane it is bent in; lifted out of that plane (up: the top end's side).
struct BendPoint {
    double alongMm = 0.0;
    double acrossMm = 0.0;
    double downMm = 0.0;
    double liftMm = 0.0;
};

// One loop's helix tube, bent as the model's helix.
struct BendTemplate {
    std::string loopName;  // "Small loop"
    // The model's tube, elbow centre to elbow centre, left to right, and its figures.
    std::vector<BendPoint> tube;
    // With a bend radius, the corner arcs at the tube's two ends, seen as the tube is (each from
    // where it joins the helix out to where the bend starts on the horizontal).
    std::vector<std::vector<BendPoint>> cornerArcs;
    double curvatureRadiusMm = 0.0;
    std::string curvatureRadiusText;  // "333.0 mm"
    std::string modelLiftText;        // "69.6 mm": how far each end stands out of the plane
    double cutInsetMm = 0.0;          // from each elbow centre to the tube's cut end
    std::string helixLengthText;      // "768.7253 mm (30.26478 in)"
    std::string helixCutText;         // "760.7253 mm (29.94982 in)"
    std::string cutInsetText;         // "4 mm"
    // The sheet's rule for the same bend: an arc of its formed radius, the sheet's helix length
    // long, each end lifted evenly by its end lift.
    double formedRadiusMm = 0.0;
    double helixLengthMm = 0.0;
    std::string radiusText;   // "340.1801 mm (13.39292 in)"
    std::string endLiftText;  // "80.19046 mm (3.157105 in)"
    // The twist, from the model's own tube: the helix's hand and the polarisation it gives
    // ("left-hand helix: RHCP"), which end of the bent tube rises seen from the bend's centre,
    // in words, and the straight distance between the cut ends once bent ("592.4 mm").
    std::string handText;
    bool rightEndRises = false;
    std::string risingWords;
    std::string cutEndsApartText;
};

// One row of holes through the mast.
struct MastHoleRow {
    double depthMm = 0.0;           // below the top half tubes' centres
    std::vector<double> anglesDeg;  // around the mast, of 0, 90, 180, 270
    std::string label;              // what passes there, and the sheet's height
};

// The strip wrapped round the mast to mark its holes.
struct MastStrip {
    double mastDiameterMm = 0.0;
    double tubeDiameterMm = 0.0;
    std::string mastText;                // "40 mm"
    std::vector<std::string> lineWords;  // which loop's tubes pass at 0, 90, 180, 270 degrees
    std::vector<MastHoleRow> rows;
};

// A strip to wrap round a pipe for winding one loop's wire or coax: unrolled, the pipe's
// circumference wide and the loop's height high (between the top and bottom horizontals'
// centres), the helices straight lines. Millimetres across from the strip's join line, down
// from the top horizontals.
struct WrapLine {
    double topAcrossMm = 0.0;  // where the helix leaves the top horizontal
    double bottomAcrossMm = 0.0;
};
struct WrapStrip {
    std::string loopName;  // "Small loop"
    double pipeDiameterMm = 0.0;
    double circumferenceMm = 0.0;
    double heightMm = 0.0;
    double conductorMm = 0.0;         // the hole for a horizontal
    std::string pipeText;             // "349.6 mm"
    std::string heightText;           // the sheet's loop height
    std::vector<WrapLine> helices;    // the two, as the model winds them
    std::vector<double> topHoles;     // across, for the two top halves
    std::vector<double> bottomHoles;  // for the bottom horizontal
    std::string handText;             // as the bend pages say it
    std::string lineWords;            // "each helix runs down to the right ..."
    std::string helixLengthText;      // the unrolled line's length, the conductor's inner side
};

// The feed and assembly page, for the bench: every line as it stands there.
struct FeedPage {
    std::string centreWords;                     // which top halves the coax centre joins
    std::string braidWords;                      // and the braid
    std::string pointFeedWords;                  // the model's feed, as it is built
    std::vector<std::string> halvesToTerminals;  // with a gap: each top half's length
    std::vector<std::string> coaxNotes;          // how the coax leaves the aerial, the choke
    std::vector<std::string> assemblySteps;      // in order
    std::vector<std::string> materials;          // the elbows and the tube to buy
};

struct TemplatePack {
    std::string title;  // names the design: the document's title
    PaperSize paper;
    bool fullSize = false;  // each template on one page of its own size
    PackOverview overview;
    FeedPage feed;
    std::vector<BendTemplate> bends;
    std::optional<MastStrip> mast;
    std::vector<WrapStrip> wraps;  // with --wrap
};

// The module's entry point: the pack as a PDF document in `pdf`, or false with the reason.
using RenderTemplatePackFunction = bool(const TemplatePack& pack, std::string& pdf,
                                        std::string& problem);
inline constexpr const char* kRenderTemplatePackSymbol = "loopcalc_render_template_pack";

}  // namespace loopcalc
