/*
 * Gathers the end points of a deck's GW cards into one polyline per tag, in millimetres, skipping
 * lines that do not parse as such a card.
 */
#include "simulation/deck_wires.h"

#include <sstream>
#include <string>

namespace loopcalc {
namespace {

constexpr double kMmPerMetre = 1000.0;

}  // namespace

DeckWires WiresOfDeck(std::string_view deck) {
    DeckWires wires;
    std::istringstream lines{std::string(deck)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream card(line);
        std::string kind;
        int tag = 0;
        int segments = 0;
        DeckPoint from;
        DeckPoint to;
        if (!(card >> kind) || kind != "GW" ||
            !(card >> tag >> segments >> from.x >> from.y >> from.z >> to.x >> to.y >> to.z)) {
            continue;
        }
        for (DeckPoint* point : {&from, &to}) {
            point->x *= kMmPerMetre;
            point->y *= kMmPerMetre;
            point->z *= kMmPerMetre;
        }
        // Reached only once the whole card has parsed, since operator[] creates the tag's entry
        // and a broken card must leave none.
        std::vector<DeckPoint>& points = wires[tag];
        if (points.empty()) {
            points.push_back(from);
        }
        points.push_back(to);
    }
    return wires;
}

}  // namespace loopcalc
