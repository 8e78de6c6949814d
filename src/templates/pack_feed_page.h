// The feed and assembly page's words: which top halves the coax centre and braid join, as
// the model's feed drives them, and how the aerial goes together.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "simulation/deck_wires.h"
#include "simulation/nec_model.h"
#include "templates/template_pack.h"

namespace loopcalc {

// Where a top half tube points from the axis, as the deck's coordinates name it: "+x".
std::string DirectionOfHalf(const std::vector<DeckPoint>& half);

// The coax centre takes the model's kPlus top halves (terminal C), the braid the kMinus ones;
// nullopt when the model has not two top halves on each.
struct FeedTerminals {
    std::string centreWords;
    std::string braidWords;
};
std::optional<FeedTerminals> TerminalsOfFeed(const NecModel& model);

// Whole standard lengths of tube that hold `cutMm` with 10 % to spare.
int StandardLengthsToBuy(double cutMm);
inline constexpr double kStandardTubeMm = 3000.0;

// The page: the terminals, the coax, the order of assembly with the finished-shape checks
// and loop heights given, and the materials for the cut lengths.
struct AssemblyFigures {
    std::string smallApartText;  // the finished-shape checks
    std::string largeApartText;
    std::string smallHeightText;  // the sheet's loop heights
    std::string largeHeightText;
    double totalCutMm = 0.0;  // of every tube of both loops, with elbows
    // With a bend radius, each loop's conductor, cut in one piece (small, large).
    std::vector<double> conductorsMm;
    // The point feed as built: the top halves' ends stand half the allowance from the axis,
    // and the tube's diameter.
    double halfEndFromAxisMm = 0.0;
    double tubeMm = 0.0;
    // With a feed gap, the gap and each top half's length from its terminal, in words: then the
    // feed is no point.
    std::string feedGapText;
    std::vector<std::string> halvesToTerminals;
    // How far off the axis the coax passes the bottom tubes, between them.
    double coaxOffAxisMm = 0.0;
    bool bentCorners = false;  // with a bend radius: no elbows
};
FeedPage FeedPageOf(const FeedTerminals& terminals, const AssemblyFigures& figures);

}  // namespace loopcalc
