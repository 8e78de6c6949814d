#include "templates/pack_helix_bend.h"

#include <algorithm>
#include <cmath>

namespace loopcalc {

std::vector<BendPoint> BentHelixTube(double radiusMm, double heightMm, double turnRad,
                                     bool rightEndRises, double stepMm) {
    // The helix (a cos t, a sin t, -c t) from t = -turn/2 (its top end) to +turn/2, in the
    // frame of its middle: the tangent T = (0, a, -c) / s, the normal (-1, 0, 0) towards the
    // axis and the binormal (0, c, a) / s, on which the top end stands out.
    const double a = radiusMm;
    const double c = heightMm / turnRad;
    const double s = std::hypot(a, c);
    const double length = s * turnRad;
    const int pieces = std::max(2, static_cast<int>(std::ceil(length / stepMm)));
    std::vector<BendPoint> tube;
    tube.reserve(static_cast<std::size_t>(pieces) + 1);
    for (int piece = 0; piece <= pieces; ++piece) {
        const double along = length * piece / pieces;
        // Left to right: the top end is on the right when it rises there.
        const double t = rightEndRises ? turnRad / 2.0 - along / s : -turnRad / 2.0 + along / s;
        const double tangent = (a * a * std::sin(t) + c * c * t) / s;
        BendPoint point;
        point.alongMm = along;
        // Seen from the bend's centre with the top end's side up, the right points along -T.
        point.acrossMm = rightEndRises ? -tangent : tangent;
        point.downMm = a * (1.0 - std::cos(t));
        point.liftMm = a * c * (std::sin(t) - t) / s;
        tube.push_back(point);
    }
    return tube;
}

BendPoint OnTheBench(const DeckPoint& point, const DeckPoint& top, double radiusMm, double heightMm,
                     double turnRad, bool anticlockwise, bool rightEndRises) {
    const double a = radiusMm;
    const double c = heightMm / turnRad;
    const double s = std::hypot(a, c);
    // Into the helix's own frame: its middle at (a, 0, 0), turning anticlockwise going down
    // (a clockwise one mirrored).
    const double sign = anticlockwise ? 1.0 : -1.0;
    const double middle = std::atan2(top.y, top.x) + sign * turnRad / 2.0;
    const double x = point.x * std::cos(middle) + point.y * std::sin(middle);
    const double y = sign * (-point.x * std::sin(middle) + point.y * std::cos(middle));
    const double z = point.z - (top.z - heightMm / 2.0);
    const double tangent = (a * y - c * z) / s;
    BendPoint bench;
    bench.acrossMm = rightEndRises ? -tangent : tangent;
    bench.downMm = a - x;
    bench.liftMm = (c * y + a * z) / s;
    return bench;
}

double HelixCurvatureRadiusMm(double radiusMm, double heightMm, double turnRad) {
    const double c = heightMm / turnRad;
    return (radiusMm * radiusMm + c * c) / radiusMm;
}

}  // namespace loopcalc
