#include "templates/pack_helix_bend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace loopcalc {
namespace {

constexpr double kPi = std::numbers::pi;

struct Point3 {
    double x, y, z;
};

double Apart(const Point3& p, const Point3& q) {
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                     (p.z - q.z) * (p.z - q.z));
}

// The helix itself, `along` its length from its top end: radius a, falling h over `turn`.
Point3 OnHelix(double a, double h, double turn, double along) {
    const double length = std::hypot(h, a * turn);
    const double angle = turn * along / length;
    return {a * std::cos(angle), a * std::sin(angle), -h * along / length};
}

// The sample's small and large loops, a 22 mm tube's loop at 50.2 MHz and a flat loop.
const struct {
    const char* name;
    double radius;
    double height;
} kHelices[] = {
    {"sample, small loop", 179.79925, 521.4178},
    {"sample, large loop", 191.9556, 556.6713},
    {"22 mm, small loop", 492.4, 1428.2},
    {"flat, 435 MHz", 60.2, 30.1},
};

// Every two points of the drawn tube, lifted out of the drawing's plane by the side view,
// stand as far apart as the same two points of the helix: the drawing is the helix, bent
// and seen as the bench sees it, and nothing else.
TEST(PackHelixBendTest, TheDrawnViewsTogetherAreTheHelix) {
    for (const auto& helix : kHelices) {
        for (const bool rightRises : {false, true}) {
            SCOPED_TRACE(std::string(helix.name) + (rightRises ? ", right rises" : ""));
            const std::vector<BendPoint> tube =
                BentHelixTube(helix.radius, helix.height, kPi, rightRises, 2.0);
            ASSERT_GE(tube.size(), 3U);
            const double length = tube.back().alongMm;
            EXPECT_NEAR(length, std::hypot(helix.height, helix.radius * kPi), 1e-9);
            // From the top end: the right-hand end when it rises there.
            const auto fromTop = [&](const BendPoint& point) {
                return rightRises ? length - point.alongMm : point.alongMm;
            };
            double worst = 0.0;
            for (std::size_t i = 0; i < tube.size(); i += 7) {
                for (std::size_t j = i + 3; j < tube.size(); j += 11) {
                    const Point3 drawnI{tube[i].acrossMm, tube[i].downMm, tube[i].liftMm};
                    const Point3 drawnJ{tube[j].acrossMm, tube[j].downMm, tube[j].liftMm};
                    const double onHelix =
                        Apart(OnHelix(helix.radius, helix.height, kPi, fromTop(tube[i])),
                              OnHelix(helix.radius, helix.height, kPi, fromTop(tube[j])));
                    worst = std::max(worst, std::abs(Apart(drawnI, drawnJ) - onHelix));
                }
            }
            EXPECT_LT(worst, 1e-6);
            // The middle lies on the plane at its origin, its tangent across the page; the ends
            // stand out of the plane, the top one up, on its own side.
            const BendPoint& middle = tube[tube.size() / 2];
            EXPECT_NEAR(middle.acrossMm, 0.0, 1.0);
            EXPECT_NEAR(middle.downMm, 0.0, 0.01);
            const BendPoint& right = tube.back();
            const BendPoint& left = tube.front();
            EXPECT_GT(right.acrossMm, 0.0);
            EXPECT_LT(left.acrossMm, 0.0);
            EXPECT_EQ(right.liftMm > 0.0, rightRises);
            EXPECT_NEAR(right.liftMm, -left.liftMm, 1e-9);
            EXPECT_NEAR(right.downMm, helix.radius, 1e-9);
        }
    }
}

// The curvature radius (a^2 + c^2) / a, c the height over the turn: the sample's small
// loop's helix bends at 333.0 mm, and the drawn curve bends so at its middle.
TEST(PackHelixBendTest, TheCurvatureRadiusIsTheHelixs) {
    EXPECT_NEAR(HelixCurvatureRadiusMm(179.79925, 521.4178, kPi), 333.01, 0.01);
    for (const auto& helix : kHelices) {
        SCOPED_TRACE(helix.name);
        const std::vector<BendPoint> tube =
            BentHelixTube(helix.radius, helix.height, kPi, true, 0.5);
        const std::size_t m = tube.size() / 2;
        // The circle through three points about the middle.
        const BendPoint& p = tube[m - 4];
        const BendPoint& q = tube[m + 4];
        const double chord = std::hypot(q.acrossMm - p.acrossMm, q.downMm - p.downMm);
        const double sagitta = (p.downMm + q.downMm) / 2.0 - tube[m].downMm;
        const double drawn = chord * chord / (8.0 * sagitta) + sagitta / 2.0;
        EXPECT_NEAR(drawn / HelixCurvatureRadiusMm(helix.radius, helix.height, kPi), 1.0, 1e-3);
    }
}

// A point of the model carried into the bench views lands where the drawn tube has it: the
// helix's own points, turned either way, from any top end.
TEST(PackHelixBendTest, AModelPointGoesToTheBenchAsTheTubeDoes) {
    for (const bool anticlockwise : {false, true}) {
        for (const bool rightRises : {false, true}) {
            SCOPED_TRACE(std::string(anticlockwise ? "anticlockwise" : "clockwise") +
                         (rightRises ? ", right rises" : ""));
            const double a = 179.8;
            const double h = 521.4;
            const double start = 0.7;
            const std::vector<BendPoint> tube = BentHelixTube(a, h, kPi, rightRises, 2.0);
            const double length = tube.back().alongMm;
            const DeckPoint top{a * std::cos(start), a * std::sin(start), -10.0};
            for (const BendPoint& drawn : tube) {
                const double fromTop = rightRises ? length - drawn.alongMm : drawn.alongMm;
                const double angle = start + (anticlockwise ? 1.0 : -1.0) * kPi * fromTop / length;
                const DeckPoint point{a * std::cos(angle), a * std::sin(angle),
                                      -10.0 - h * fromTop / length};
                const BendPoint bench =
                    OnTheBench(point, top, a, h, kPi, anticlockwise, rightRises);
                EXPECT_NEAR(bench.acrossMm, drawn.acrossMm, 1e-6);
                EXPECT_NEAR(bench.downMm, drawn.downMm, 1e-6);
                EXPECT_NEAR(bench.liftMm, drawn.liftMm, 1e-6);
            }
        }
    }
}

}  // namespace
}  // namespace loopcalc
