#include "templates/pack_aerial_picture.h"

#include <algorithm>

namespace loopcalc {
namespace {

constexpr int kLargeFirstTag = 6;
constexpr int kWiresPerLoop = 5;

bool IsHelix(int tag) {
    const int place = (tag - 1) % kWiresPerLoop;
    return place == 2 || place == 3;
}

AerialPoint Of(const DeckPoint& point) {
    return {point.x, point.y, point.z};
}

}  // namespace

AerialPicture AerialPictureOf(const DeckWires& wires, const std::vector<FeedSource>& feed,
                              double mastMm) {
    AerialPicture picture;
    picture.mastDiameterMm = mastMm;
    for (const auto& [tag, points] : wires) {
        AerialTube tube;
        tube.largeLoop = tag >= kLargeFirstTag;
        tube.helix = IsHelix(tag);
        for (const FeedSource& source : feed) {
            if (source.tag == tag) {
                tube.terminal =
                    source.coefficient > 0.0 ? FeedTerminal::kCoaxCentre : FeedTerminal::kCoaxBraid;
            }
        }
        for (const DeckPoint& point : points) {
            tube.points.push_back(Of(point));
            picture.lowestMm = std::min(picture.lowestMm, point.z);
        }
        if (tube.helix && !points.empty()) {
            picture.elbows.push_back(Of(points.front()));
            picture.elbows.push_back(Of(points.back()));
        }
        picture.tubes.push_back(std::move(tube));
    }
    return picture;
}

}  // namespace loopcalc
