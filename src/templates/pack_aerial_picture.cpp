/*
 * Turns a model's wires into the tubes, elbows and lowest height of a picture, in one pass that
 * keeps the wires' order. Whether any wire is a corner arc is settled before that pass.
 */
#include "templates/pack_aerial_picture.h"

#include <algorithm>

namespace loopcalc {
namespace {

AerialPoint Of(const DeckPoint& point) {
    return {point.x, point.y, point.z};
}

}  // namespace

AerialPicture AerialPictureOf(const NecModel& model, double mastMm) {
    AerialPicture picture;
    picture.mastDiameterMm = mastMm;
    // One arc anywhere drops the elbows of all helix tubes, even those earlier in the list, so
    // this can't be decided inside the loop below.
    const bool bent = std::any_of(model.wires.begin(), model.wires.end(), [](const ModelWire& w) {
        return w.role.part == WirePart::kCornerArc;
    });
    for (const ModelWire& wire : model.wires) {
        if (wire.role.part == WirePart::kSource) {
            continue;
        }
        AerialTube tube;
        tube.largeLoop = wire.role.loop == ModelLoop::kLarge;
        tube.helix = wire.role.part == WirePart::kHelix;
        if (wire.role.part == WirePart::kTopHalf) {
            tube.terminal = wire.role.half == LoopHalf::kPlus ? FeedTerminal::kCoaxCentre
                                                              : FeedTerminal::kCoaxBraid;
        }
        const std::vector<DeckPoint> points = PointsMm(wire);
        for (const DeckPoint& point : points) {
            tube.points.push_back(Of(point));
            // Source wires were skipped above, so their points don't count here.
            picture.lowestMm = std::min(picture.lowestMm, point.z);
        }
        // front() and back() need at least one point.
        if (tube.helix && !bent && !points.empty()) {
            picture.elbows.push_back(Of(points.front()));
            picture.elbows.push_back(Of(points.back()));
        }
        picture.tubes.push_back(std::move(tube));
    }
    return picture;
}

}  // namespace loopcalc
