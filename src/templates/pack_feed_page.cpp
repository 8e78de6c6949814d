/*
 * Turns the model's top half wires and a set of given figures into the sentences of the feed and
 * assembly page. TerminalsOfFeed sorts the halves by terminal, naming each through
 * DirectionOfHalf, and the words it gives are what FeedPageOf takes. Three figures switch the
 * page's wording independently: the feed gap text picks the feed paragraph, bentCorners the steps
 * and the elbows, and the list of conductors the tube to buy. No state is kept between calls.
 */
#include "templates/pack_feed_page.h"

#include <cmath>
#include <cstdio>

namespace loopcalc {
namespace {

std::string Tenths(double millimetres) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f mm", millimetres);
    return text;
}

// Takes millimetres like Tenths, but prints metres to the centimetre: 4590 gives "4.59 m".
std::string Metres(double millimetres) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f m", millimetres / 1000.0);
    return text;
}

}  // namespace

// Judged by the last point alone, so the points must run outwards and be measured from the axis.
// The coordinate of larger size names the direction, its sign the side: (-179.8, 0.001) is "-x". A
// tie goes to x, and an empty half gives an empty name.
std::string DirectionOfHalf(const std::vector<DeckPoint>& half) {
    if (half.empty()) {
        return "";
    }
    const DeckPoint& end = half.back();
    if (std::abs(end.x) >= std::abs(end.y)) {
        return end.x >= 0.0 ? "+x" : "-x";
    }
    return end.y >= 0.0 ? "+y" : "-y";
}

std::optional<FeedTerminals> TerminalsOfFeed(const NecModel& model) {
    std::vector<std::string> centre;
    std::vector<std::string> braid;
    for (const ModelWire& wire : model.wires) {
        if (wire.role.part != WirePart::kTopHalf) {
            continue;
        }
        // Written so that it reads on after "Coax centre: " or " and ". Within each terminal the
        // halves keep the order of the model's wires.
        const std::string half = std::string("the ") +
                                 (wire.role.loop == ModelLoop::kSmall ? "small" : "large") +
                                 " loop's top half on " + DirectionOfHalf(PointsMm(wire));
        (wire.role.half == LoopHalf::kPlus ? centre : braid).push_back(half);
    }
    // Must come before the indexing below, which reads two entries of each list.
    if (centre.size() != 2 || braid.size() != 2) {
        return std::nullopt;
    }
    return FeedTerminals{"Coax centre: " + centre[0] + " and " + centre[1],
                         "Coax braid: " + braid[0] + " and " + braid[1]};
}

// The small amount taken off before rounding up keeps a floating-point excess on an exact multiple
// of 3 m from adding a length. 2727 mm becomes 2999.7 with the tenth and needs one length; 2728
// becomes 3000.8 and needs two. A cut length of zero gives zero.
int StandardLengthsToBuy(double cutMm) {
    return static_cast<int>(std::ceil(cutMm * 1.1 / kStandardTubeMm - 1e-9));
}

FeedPage FeedPageOf(const FeedTerminals& terminals, const AssemblyFigures& figures) {
    FeedPage page;
    page.centreWords = terminals.centreWords;
    page.braidWords = terminals.braidWords;
    // Two top halves a quarter turn apart, each ending this far from the axis, meet where
    // their ends' rims cross unless the end stands out more than the tube's radius.
    const double overlap = figures.tubeMm / 2.0 - figures.halfEndFromAxisMm;
    // The gap's text, not a number, decides which feed is described. Only with a gap is
    // halvesToTerminals filled; for a point feed it stays empty. The overlap matters to the point
    // feed alone: a 10 mm tube whose ends stand 2 mm from the axis gives 5 - 2 = 3.0 mm and the
    // warning, while ends 5 mm or more away give none.
    if (!figures.feedGapText.empty()) {
        page.pointFeedWords =
            "The feed as built: terminals C and B " + figures.feedGapText +
            " apart across the axis, on the diagonal between the halves each joins; each top "
            "half runs straight from its rim to its terminal, and the source is the gap "
            "between them.";
        page.halvesToTerminals = figures.halvesToTerminals;
    } else {
        page.pointFeedWords =
            "The model's feed is a point on the axis, where its four top halves meet. Built, each "
            "top half is cut to the cut list's length and ends " +
            Tenths(figures.halfEndFromAxisMm) + " from the axis" +
            (overlap > 0.0
                 ? ", so that the ends of two halves a quarter turn apart would overlap by " +
                       Tenths(overlap) + ": they are not to touch."
                 : ".") +
            " Join the two halves of C to each other and to the coax centre, and the two of B to "
            "each other and to the braid, on the two sides of a terminal block (or a bolted strap "
            "across each pair), so that no tube of C touches one of B.";
    }
    page.coaxNotes = {
        "Lead the coax from the feed down inside the mast, " + Tenths(figures.coaxOffAxisMm) +
            " off the axis at 45 degrees between the tubes' holes, so that it passes the two "
            "bottom tubes between them rather than through the axis where they cross, and out "
            "at the mast's foot.",
        "Advice: a choke just below the feed, of ferrite beads over the coax or a few turns "
        "of it, keeps current off its outside.",
    };
    // The numbers are part of the texts, so a step added or moved means renumbering the rest. Step
    // 4 refers back to the feed words set above.
    page.assemblySteps = {
        figures.bentCorners
            ? "1. Bend the four helices, two of each loop's tube, on their templates."
            : "1. Bend the four helix tubes on their templates, two for each loop.",
        figures.bentCorners ? "2. Bend the eight corners, each tube's bend where the bend pages "
                              "and the sheet's bent lengths mark it."
                            : "2. Fit the elbows to the tube ends.",
        std::string("3. Check the finished shape: straight across between ") +
            (figures.bentCorners ? "the two ends of each helix, where its bends end, "
                                 : "the cut ends of each helix tube, ") +
            figures.smallApartText + " for the small loop, " + figures.largeApartText +
            " for the large loop.",
        "4. Solder the joints, and the feed as above.",
        "5. Check the loop heights: small loop " + figures.smallHeightText + ", large loop " +
            figures.largeHeightText + ".",
    };
    page.materials = {figures.bentCorners ? "Elbows: none, the corners are bent."
                                          : "Elbows: 8, four for each loop."};
    // No conductors listed means separate tubes, bought by their total length. For 4590 mm the
    // line says 4.59 m, 5.05 m with the spare, and two lengths. This test does not look at
    // bentCorners, so the caller has to set the two in agreement.
    if (figures.conductorsMm.empty()) {
        const int lengths = StandardLengthsToBuy(figures.totalCutMm);
        page.materials.push_back("Tube: the cut lengths make " + Metres(figures.totalCutMm) +
                                 ", with 10 % to spare " + Metres(figures.totalCutMm * 1.1) +
                                 ": buy " + std::to_string(lengths) +
                                 (lengths == 1 ? " length" : " lengths") + " of 3 m.");
        return page;
    }
    std::string lengths;
    std::string spare;
    // Stays true only while every conductor, with its own tenth to spare, goes into a single 3 m
    // length. One of 2728 mm is enough to turn the advice to a coil for all of them.
    bool fit = true;
    for (const double conductor : figures.conductorsMm) {
        // Chosen before `lengths` grows, so the first conductor gets no joining word; `spare`
        // grows in step and shares it.
        const char* between = lengths.empty() ? "" : " and ";
        lengths += between + Metres(conductor);
        spare += between + Metres(conductor * 1.1);
        fit = fit && StandardLengthsToBuy(conductor) == 1;
    }
    const std::size_t pieces = figures.conductorsMm.size();
    page.materials.push_back(
        "Tube: each loop's conductor in one piece, " + lengths + ", with 10 % to spare " + spare +
        ": " +
        (fit ? "buy " + std::to_string(pieces) + " lengths of 3 m, one for each."
             : std::string("longer than a length of 3 m, buy them from a "
                           "coil.")));
    return page;
}

}  // namespace loopcalc
