#include "simulation/helix_tube_shape.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <variant>

#include "design/sample_design.h"
#include "simulation/nec_model.h"

namespace loopcalc {
namespace {

constexpr double kPi = std::numbers::pi;

// Half a turn of radius 100 and height 300 from (100, 0, 0) down, anticlockwise seen from
// above (`mirror` -1: clockwise), in `pieces` straight pieces.
std::vector<DeckPoint> HalfTurn(double mirror, int pieces) {
    std::vector<DeckPoint> wires;
    for (int index = 0; index <= pieces; ++index) {
        const double part = static_cast<double>(index) / pieces;
        wires.push_back(
            {100.0 * std::cos(kPi * part), mirror * 100.0 * std::sin(kPi * part), -300.0 * part});
    }
    return wires;
}

TEST(HelixTubeShapeTest, TheTurnGoingDownGivesTheHandAndTheRisingEnd) {
    const std::optional<HelixTubeShape> anticlockwise = ShapeOfHelixTube(HalfTurn(1.0, 16), 0);
    ASSERT_TRUE(anticlockwise.has_value());
    EXPECT_TRUE(anticlockwise->leftHand);
    // Facing +y from the axis, the top end at +x is on the right.
    EXPECT_TRUE(anticlockwise->rightEndRises);
    const std::optional<HelixTubeShape> clockwise = ShapeOfHelixTube(HalfTurn(-1.0, 16), 0);
    ASSERT_TRUE(clockwise.has_value());
    EXPECT_FALSE(clockwise->leftHand);
    EXPECT_FALSE(clockwise->rightEndRises);
    for (const HelixTubeShape* shape : {&*anticlockwise, &*clockwise}) {
        EXPECT_NEAR(shape->radiusMm, 100.0, 1e-9);
        EXPECT_NEAR(shape->heightMm, 300.0, 1e-9);
        EXPECT_NEAR(shape->turnRad, kPi, 1e-9);
    }
}

// The cut ends stand where the true helix is `inset` in from each end; with none, the ends
// are a diameter across and the height apart.
TEST(HelixTubeShapeTest, TheCutEndsAreApartByTheHelixsChordBetweenThem) {
    const double length = std::hypot(300.0, kPi * 100.0);
    for (const double inset : {0.0, 4.0, 40.0}) {
        SCOPED_TRACE(inset);
        const double part = inset / length;
        const auto at = [](double p) {
            return std::array{100.0 * std::cos(kPi * p), 100.0 * std::sin(kPi * p), -300.0 * p};
        };
        const auto a = at(part);
        const auto b = at(1.0 - part);
        const double expected = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
        const std::optional<HelixTubeShape> shape = ShapeOfHelixTube(HalfTurn(1.0, 4), inset);
        ASSERT_TRUE(shape.has_value());
        EXPECT_NEAR(shape->cutEndsApartMm, expected, 1e-9);
    }
    EXPECT_NEAR(ShapeOfHelixTube(HalfTurn(1.0, 4), 0.0)->cutEndsApartMm, std::hypot(200.0, 300.0),
                1e-9);
}

TEST(HelixTubeShapeTest, PointsThatMakeNoHelixAreNoShape) {
    EXPECT_FALSE(ShapeOfHelixTube({{100, 0, 0}, {0, 100, -10}}, 0.0).has_value());
    EXPECT_FALSE(ShapeOfHelixTube({{100, 0, 0}, {0, 100, 0}, {-100, 0, 0}}, 0.0).has_value());
}

// The model's own helix tubes twist as its words say, both loops alike, mirrored for LHCP.
TEST(HelixTubeShapeTest, TheModelsHelixTubesTwistAsItsWordsSay) {
    const DesignParameters parameters = SampleDesignParameters();
    for (const TwistSense sense : {TwistSense::kRightHand, TwistSense::kLeftHand}) {
        const auto built = BuildNecModel(parameters, sense, CentredSweep(137.5, 0.0, 1));
        ASSERT_TRUE(std::holds_alternative<NecModel>(built));
        const NecModel& model = std::get<NecModel>(built);
        const bool saysLeft = model.twistWords.find("(a left-hand helix)") != std::string::npos;
        EXPECT_EQ(saysLeft, sense == TwistSense::kRightHand) << model.twistWords;
        int helices = 0;
        for (const ModelWire& wire : model.wires) {
            if (wire.role.part != WirePart::kHelix) {
                continue;
            }
            ++helices;
            const std::optional<HelixTubeShape> shape = ShapeOfHelixTube(PointsMm(wire), 4.0);
            ASSERT_TRUE(shape.has_value());
            EXPECT_EQ(shape->leftHand, saysLeft);
            EXPECT_EQ(shape->rightEndRises, saysLeft);
        }
        EXPECT_EQ(helices, 4);
    }
}

}  // namespace
}  // namespace loopcalc
