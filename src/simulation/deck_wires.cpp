/*
 * Scales a wire's points from metres to millimetres, one for one and in order; no points give an
 * empty list.
 */
#include "simulation/deck_wires.h"

namespace loopcalc {
namespace {

constexpr double kMmPerMetre = 1000.0;

}  // namespace

std::vector<DeckPoint> PointsMm(const ModelWire& wire) {
    std::vector<DeckPoint> points;
    for (const ModelPoint& point : wire.points) {
        points.push_back({point.x * kMmPerMetre, point.y * kMmPerMetre, point.z * kMmPerMetre});
    }
    return points;
}

}  // namespace loopcalc
