// The wires of a NEC-2 card deck as its GW cards place them: what the engine is given is what
// a picture or a measurement of the aerial is made from.
#pragma once

#include <map>
#include <string_view>
#include <vector>

namespace loopcalc {

// A point of the deck, in millimetres.
struct DeckPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Each tag's points in order: the first card's start, then every card's end (the cards of a
// tag follow one another end to start, as the model writes them).
using DeckWires = std::map<int, std::vector<DeckPoint>>;
DeckWires WiresOfDeck(std::string_view deck);

}  // namespace loopcalc
