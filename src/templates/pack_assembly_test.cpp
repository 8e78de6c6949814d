#include "templates/pack_assembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <variant>

#include "console/statement.h"
#include "design/sample_design.h"
#include "templates/tiling.h"

namespace loopcalc {
namespace {

struct Point3 {
    double x, y, z;
};

PackInputs InputsOf(const DesignParameters& parameters, float tubeMm, TwistSense sense,
                    const AerialBuild& build = {}) {
    PackInputs inputs;
    inputs.parameters = parameters;
    inputs.tubeMm = tubeMm;
    DirectRunner runner;
    inputs.design = ComputeHelixDesign(parameters, runner);
    inputs.sheet = DesignSheetFigures(parameters, inputs.design);
    inputs.sense = sense;
    inputs.paper = kA4Paper;
    inputs.build = build;
    auto model = BuildNecModel(
        parameters, sense, CentredSweep(static_cast<double>(parameters.centreFrequencyMHz), 0.0, 1),
        std::nullopt, {}, build);
    inputs.model = std::get<NecModel>(model);
    return inputs;
}

DesignParameters Changed(float tubeMm, float frequencyMHz, float aspect, float deviation) {
    DesignParameters parameters = SampleDesignParameters();
    parameters.tubeSizeText = std::to_string(static_cast<int>(tubeMm));
    parameters.centreFrequencyMHz = frequencyMHz;
    parameters.aspectRatio = aspect;
    parameters.deviationPercent = deviation;
    return parameters;
}

// The point `along` the polyline from its first point.
Point3 Along(const std::vector<Point3>& line, double along) {
    for (std::size_t index = 1; index < line.size(); ++index) {
        const Point3& p = line[index - 1];
        const Point3& q = line[index];
        const double span = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) +
                                      (q.z - p.z) * (q.z - p.z));
        if (along <= span || index + 1 == line.size()) {
            const double part = along / span;
            return {p.x + part * (q.x - p.x), p.y + part * (q.y - p.y), p.z + part * (q.z - p.z)};
        }
        along -= span;
    }
    return line.back();
}

double Length(const std::vector<Point3>& line) {
    double length = 0.0;
    for (std::size_t index = 1; index < line.size(); ++index) {
        length += std::hypot(line[index].x - line[index - 1].x, line[index].y - line[index - 1].y,
                             line[index].z - line[index - 1].z);
    }
    return length;
}

// A tube bent numerically to each bend page's drawn curve and lifted out of its plane as the
// side view shows, then cut the page's inset in from each elbow centre: its cut ends stand
// apart by the page's finished-shape check within 0.5 mm, for both hands and three designs.
// The sheet's rule, bent likewise (its arc, each end lifted evenly), does not meet it.
TEST(PackAssemblyTest, ATubeBentAsDrawnMeetsTheFinishedShapeCheck) {
    const struct {
        const char* name;
        DesignParameters parameters;
        float tubeMm;
    } designs[] = {
        {"sample", SampleDesignParameters(), 10.0F},
        {"22 mm at 50.2 MHz", Changed(22.0F, 50.2F, 1.45F, 3.27F), 22.0F},
        {"flat, 435 MHz", Changed(10.0F, 435.0F, 0.5F, 8.0F), 10.0F},
    };
    for (const auto& design : designs) {
        for (const TwistSense sense : {TwistSense::kRightHand, TwistSense::kLeftHand}) {
            SCOPED_TRACE(std::string(design.name) +
                         (sense == TwistSense::kRightHand ? ", rhcp" : ", lhcp"));
            const auto made =
                AssembleTemplatePack(InputsOf(design.parameters, design.tubeMm, sense));
            ASSERT_TRUE(std::holds_alternative<TemplatePack>(made));
            const TemplatePack& pack = std::get<TemplatePack>(made);
            ASSERT_EQ(pack.bends.size(), 2U);
            for (const BendTemplate& bend : pack.bends) {
                SCOPED_TRACE(bend.loopName);
                std::vector<Point3> bent;
                for (const BendPoint& point : bend.tube) {
                    bent.push_back({point.acrossMm, point.downMm, point.liftMm});
                }
                const double length = Length(bent);
                const Point3 one = Along(bent, bend.cutInsetMm);
                const Point3 other = Along(bent, length - bend.cutInsetMm);
                const double apart = std::hypot(one.x - other.x, one.y - other.y, one.z - other.z);
                ASSERT_TRUE(bend.cutEndsApartText.ends_with(" mm"));
                const double printed = std::stod(bend.cutEndsApartText);
                EXPECT_NEAR(apart, printed, 0.5);
                // The tube drawn is the sheet's helix length long, to a tenth of a mm.
                EXPECT_NEAR(length, bend.helixLengthMm, 0.1);
                // Bent to the sheet's rule instead: its arc, the ends lifted evenly.
                const double r = bend.formedRadiusMm;
                const double half = bend.helixLengthMm / r / 2.0;
                const double lift = std::stod(bend.endLiftText);
                const double inset = bend.cutInsetMm / r;
                const double keptHalf = half - inset;
                const double ruled =
                    std::hypot(2.0 * r * std::sin(keptHalf), 2.0 * lift * keptHalf / half);
                if (std::string(design.name) != "flat, 435 MHz") {
                    EXPECT_GT(std::abs(ruled - printed), 0.5) << ruled;
                }
            }
        }
    }
}

// The bend page's figures: the model's to a tenth of a millimetre, the sheet's as the sheet
// prints them.
TEST(PackAssemblyTest, TheBendCarriesTheModelsFiguresAndTheSheetsRule) {
    const auto made =
        AssembleTemplatePack(InputsOf(SampleDesignParameters(), 10.0F, TwistSense::kRightHand));
    ASSERT_TRUE(std::holds_alternative<TemplatePack>(made));
    const BendTemplate& small = std::get<TemplatePack>(made).bends[0];
    EXPECT_EQ(small.curvatureRadiusText, "333.0 mm");
    EXPECT_EQ(small.modelLiftText, "69.6 mm");
    EXPECT_EQ(small.radiusText, "340.1801 mm (13.39292 in)");
    EXPECT_EQ(small.endLiftText, "80.19046 mm (3.157105 in)");
    EXPECT_EQ(small.helixLengthText, "768.7253 mm (30.26478 in)");
}

}  // namespace
}  // namespace loopcalc

namespace loopcalc {
namespace {

// Each wrap strip is the loop's pipe unrolled: as wide as the circumference of the loop's
// diameter less the conductor, the helices the straight lines of a half turn of the model's
// helix at the pipe's surface (their angle and length), the holes where the helices meet the
// horizontals, the rows as far apart as the model's helix falls; each line runs the way the
// model's helix turns.
TEST(PackAssemblyTest, TheWrapStripsAreTheUnrolledHelices) {
    for (const TwistSense sense : {TwistSense::kRightHand, TwistSense::kLeftHand}) {
        SCOPED_TRACE(sense == TwistSense::kRightHand ? "rhcp" : "lhcp");
        DesignParameters parameters = Changed(2.0F, 1691.0F, 1.45F, 3.27F);
        parameters.elbowAllowanceMm = 0.0F;
        PackInputs inputs = InputsOf(parameters, 2.0F, sense);
        inputs.wrap = true;
        const auto made = AssembleTemplatePack(inputs);
        ASSERT_TRUE(std::holds_alternative<TemplatePack>(made));
        const TemplatePack& pack = std::get<TemplatePack>(made);
        ASSERT_EQ(pack.wraps.size(), 2U);
        for (const ModelLoop loop : {ModelLoop::kSmall, ModelLoop::kLarge}) {
            const WrapStrip& strip = pack.wraps[loop == ModelLoop::kSmall ? 0 : 1];
            SCOPED_TRACE(strip.loopName);
            const ModelWire* helix =
                inputs.model.WireOf({WirePart::kHelix, loop, LoopHalf::kPlus, Corner::kTop});
            ASSERT_NE(helix, nullptr);
            const ModelPoint& top = helix->points.front();
            const ModelPoint& bottom = helix->points.back();
            const double radius = 1000.0 * std::hypot(top.x, top.y);
            const double height = 1000.0 * (top.z - bottom.z);
            const double turn = std::abs(std::atan2(top.x * bottom.y - top.y * bottom.x,
                                                    top.x * bottom.x + top.y * bottom.y));
            // At the pipe, the conductor's inner side: radius less half the conductor.
            const double pipe = radius - 1.0;
            EXPECT_NEAR(strip.pipeDiameterMm, 2.0 * pipe, 0.01);
            EXPECT_NEAR(strip.circumferenceMm, 2.0 * std::numbers::pi * pipe, 0.05);
            EXPECT_NEAR(strip.heightMm, height, 1e-6);
            const double helixAngle = std::atan2(height / turn, pipe);  // from the horizontal
            const double helixLength = std::hypot(height, pipe * turn);
            ASSERT_EQ(strip.helices.size(), 2U);
            for (const WrapLine& line : strip.helices) {
                const double across = line.bottomAcrossMm - line.topAcrossMm;
                EXPECT_NEAR(std::atan2(strip.heightMm, std::abs(across)), helixAngle, 1e-4);
                EXPECT_NEAR(std::hypot(strip.heightMm, across), helixLength, 0.05);
                // Going down, anticlockwise seen from above (a left-hand helix) is to the
                // right across the strip wrapped printed side out.
                const bool leftHand = strip.handText.starts_with("left-hand");
                EXPECT_EQ(across > 0.0, leftHand);
            }
            EXPECT_EQ(std::stod(strip.helixLengthText), std::round(helixLength * 10.0) / 10.0);
            // The holes: where the lines meet the rows, the two of a row half a turn apart.
            ASSERT_EQ(strip.topHoles.size(), 2U);
            ASSERT_EQ(strip.bottomHoles.size(), 2U);
            const double c = strip.circumferenceMm;
            for (std::size_t index = 0; index < 2; ++index) {
                EXPECT_NEAR(strip.topHoles[index], strip.helices[index].topAcrossMm, 1e-9);
                const double meets = std::fmod(strip.helices[index].bottomAcrossMm + 2.0 * c, c);
                const double hole = strip.bottomHoles[index];
                EXPECT_LT(std::min(std::abs(meets - hole), c - std::abs(meets - hole)), 0.05);
                EXPECT_GE(hole, 0.0);
                EXPECT_LT(hole, c);
            }
            EXPECT_NEAR(std::abs(strip.topHoles[1] - strip.topHoles[0]), c / 2.0, 0.05);
            EXPECT_EQ(strip.heightText, loop == ModelLoop::kSmall
                                            ? pack.overview.heights[0].substr(18)
                                            : pack.overview.heights[1].substr(18));
        }
    }
}

}  // namespace
}  // namespace loopcalc

namespace loopcalc {
namespace {

// With a 20 mm feed gap the terminals stand 10 mm from the axis, 20 mm apart, and the feed
// page gives each top half's length from its terminal to its rim corner, as the model runs
// it; without one it says the feed is a point.
TEST(PackAssemblyTest, AFeedGapGivesTheTopHalvesToTheirTerminals) {
    AerialBuild build;
    build.feedGapMm = 20.0;
    const PackInputs inputs =
        InputsOf(SampleDesignParameters(), 10.0F, TwistSense::kRightHand, build);
    const auto made = AssembleTemplatePack(inputs);
    ASSERT_TRUE(std::holds_alternative<TemplatePack>(made));
    const TemplatePack& pack = std::get<TemplatePack>(made);
    ASSERT_TRUE(pack.overview.picture.terminalC && pack.overview.picture.terminalB);
    const AerialPoint c = *pack.overview.picture.terminalC;
    const AerialPoint b = *pack.overview.picture.terminalB;
    EXPECT_NEAR(std::hypot(c.x, c.y), 10.0, 0.01);
    EXPECT_NEAR(std::hypot(c.x - b.x, c.y - b.y), 20.0, 0.01);
    // C on the diagonal between the small loop's +x half and the large loop's +y half.
    EXPECT_NEAR(c.x, 10.0 / std::numbers::sqrt2, 0.01);
    EXPECT_NEAR(c.y, 10.0 / std::numbers::sqrt2, 0.01);
    EXPECT_NE(pack.feed.pointFeedWords.find("terminals C and B 20.0 mm apart"), std::string::npos)
        << pack.feed.pointFeedWords;
    ASSERT_EQ(pack.feed.halvesToTerminals.size(), 4U);
    const double small = static_cast<double>(inputs.design.smallLoop.diameterMm) / 2.0;
    const double large = static_cast<double>(inputs.design.largeLoop.diameterMm) / 2.0;
    const auto toRim = [](const AerialPoint& terminal, double x, double y) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f mm", std::hypot(x - terminal.x, y - terminal.y));
        return std::string(text);
    };
    for (const std::string& expected : {
             "The small loop's top half on +x: " + toRim(c, small, 0.0) + " from terminal C",
             "The small loop's top half on -x: " + toRim(b, -small, 0.0) + " from terminal B",
             "The large loop's top half on +y: " + toRim(c, 0.0, large) + " from terminal C",
             "The large loop's top half on -y: " + toRim(b, 0.0, -large) + " from terminal B",
         }) {
        EXPECT_TRUE(
            std::any_of(pack.feed.halvesToTerminals.begin(), pack.feed.halvesToTerminals.end(),
                        [&](const std::string& line) { return line.starts_with(expected); }))
            << expected << "\n"
            << pack.feed.halvesToTerminals[0];
    }
    // The cut list gives them too.
    for (const std::string& line : pack.feed.halvesToTerminals) {
        EXPECT_NE(std::find(pack.overview.cutList.begin(), pack.overview.cutList.end(), line),
                  pack.overview.cutList.end())
            << line;
    }
    const auto point =
        AssembleTemplatePack(InputsOf(SampleDesignParameters(), 10.0F, TwistSense::kRightHand));
    ASSERT_TRUE(std::holds_alternative<TemplatePack>(point));
    EXPECT_TRUE(std::get<TemplatePack>(point).feed.halvesToTerminals.empty());
    EXPECT_TRUE(std::get<TemplatePack>(point).feed.pointFeedWords.starts_with(
        "The model's feed is a point on the axis"));
}

}  // namespace
}  // namespace loopcalc

namespace loopcalc {
namespace {

// With a bend radius each bend page carries the model's two corner arcs of the tube, each
// starting where the drawn helix ends and running on from it without a kink.
TEST(PackAssemblyTest, TheCornerArcsRunOnFromTheDrawnTubesEnds) {
    AerialBuild build;
    build.bendRadiusMm = 30.0;
    for (const TwistSense sense : {TwistSense::kRightHand, TwistSense::kLeftHand}) {
        const auto made =
            AssembleTemplatePack(InputsOf(SampleDesignParameters(), 10.0F, sense, build));
        ASSERT_TRUE(std::holds_alternative<TemplatePack>(made));
        // Bent corners take no elbows.
        EXPECT_EQ(std::get<TemplatePack>(made).feed.materials.front(),
                  "Elbows: none, the corners are bent.");
        EXPECT_NE(std::get<TemplatePack>(made).feed.assemblySteps[2].find(
                      "between the two ends of each helix, where its bends end"),
                  std::string::npos)
            << std::get<TemplatePack>(made).feed.assemblySteps[2];
        for (const BendTemplate& bend : std::get<TemplatePack>(made).bends) {
            SCOPED_TRACE(bend.loopName);
            // No cut at the helix's ends: the check is between them, where the bends end.
            EXPECT_EQ(bend.cutInsetMm, 0.0);
            const BendPoint& first = bend.tube.front();
            const BendPoint& last = bend.tube.back();
            EXPECT_NEAR(std::hypot(first.acrossMm - last.acrossMm, first.downMm - last.downMm,
                                   first.liftMm - last.liftMm),
                        std::stod(bend.cutEndsApartText), 0.5);
            ASSERT_EQ(bend.cornerArcs.size(), 2U);
            for (const std::vector<BendPoint>& arc : bend.cornerArcs) {
                ASSERT_GE(arc.size(), 2U);
                const BendPoint& start = arc.front();
                const bool atLeft = std::abs(start.acrossMm - bend.tube.front().acrossMm) < 0.05;
                const BendPoint& end = atLeft ? bend.tube.front() : bend.tube.back();
                const BendPoint& before = atLeft ? bend.tube[1] : bend.tube[bend.tube.size() - 2];
                EXPECT_NEAR(start.acrossMm, end.acrossMm, 0.05);
                EXPECT_NEAR(start.downMm, end.downMm, 0.05);
                EXPECT_NEAR(start.liftMm, end.liftMm, 0.05);
                // The arc's first piece goes on the way the tube's last one went.
                const double tube[] = {end.acrossMm - before.acrossMm, end.downMm - before.downMm,
                                       end.liftMm - before.liftMm};
                const double on[] = {arc[1].acrossMm - start.acrossMm, arc[1].downMm - start.downMm,
                                     arc[1].liftMm - start.liftMm};
                const double cosine =
                    (tube[0] * on[0] + tube[1] * on[1] + tube[2] * on[2]) /
                    (std::hypot(tube[0], tube[1], tube[2]) * std::hypot(on[0], on[1], on[2]));
                EXPECT_GT(cosine, 0.95);
            }
        }
    }
}

}  // namespace
}  // namespace loopcalc
