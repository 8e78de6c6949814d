// The model as built: its wires' roles, the pattern it asks for, segments that do not follow
// the sweep, bent corners, insulation and the feed gap, against hand-worked geometry and nec2c.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <variant>

#include "design/sample_design.h"
#include "platform/nec2c_engine.h"
#include "platform/processors.h"
#include "simulation/design_check.h"
#include "simulation/nec_model.h"
#include "simulation/sweep_parts.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const FrequencySweep kSweep = CentredSweep(137.5, 10.0, 41);

NecModel Built(const AerialBuild& build,
               const DesignParameters& parameters = SampleDesignParameters(),
               TwistSense sense = TwistSense::kRightHand, const FrequencySweep& sweep = kSweep) {
    const auto built = BuildNecModel(parameters, sense, sweep, std::nullopt, {}, build);
    if (const auto* refusal = std::get_if<ModelRefusal>(&built)) {
        ADD_FAILURE() << refusal->reason;
        return {};
    }
    return std::get<NecModel>(built);
}

double Length(const ModelPoint& a, const ModelPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

double PolylineLength(const ModelWire& wire) {
    double length = 0.0;
    for (std::size_t index = 0; index + 1 < wire.points.size(); ++index) {
        length += Length(wire.points[index], wire.points[index + 1]);
    }
    return length;
}

// The angle between two directions, in radians.
double AngleBetween(const ModelPoint& a, const ModelPoint& b) {
    const double dot = a.x * b.x + a.y * b.y + a.z * b.z;
    return std::acos(
        std::clamp(dot / (std::hypot(a.x, a.y, a.z) * std::hypot(b.x, b.y, b.z)), -1.0, 1.0));
}

ModelPoint Direction(const ModelPoint& from, const ModelPoint& to) {
    return {to.x - from.x, to.y - from.y, to.z - from.z};
}

std::string CardsBut(const std::string& deck, const std::string& kind) {
    std::istringstream lines(deck);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(kind)) {
            kept += line + '\n';
        }
    }
    return kept;
}

// Each loop's top halves, helix tubes and bottom tube keep tags 1 to 10, found by role; the
// feed is on the top halves, +V/2 on terminal C's.
TEST(NecModelBuildTest, TheWiresRolesAreTheAerialsLayout) {
    const NecModel model = Built({});
    ASSERT_EQ(model.wires.size(), 10U);
    const WirePart parts[] = {WirePart::kTopHalf, WirePart::kTopHalf, WirePart::kHelix,
                              WirePart::kHelix, WirePart::kBottom};
    for (std::size_t index = 0; index < model.wires.size(); ++index) {
        const ModelWire& wire = model.wires[index];
        SCOPED_TRACE(wire.tag);
        EXPECT_EQ(wire.tag, static_cast<int>(index) + 1);
        EXPECT_EQ(wire.role.part, parts[index % 5]);
        EXPECT_EQ(wire.role.loop, index < 5 ? ModelLoop::kSmall : ModelLoop::kLarge);
        EXPECT_EQ(wire.role.half,
                  index % 5 == 1 || index % 5 == 3 ? LoopHalf::kMinus : LoopHalf::kPlus);
        EXPECT_EQ(model.WireOf(wire.role), &wire);
        EXPECT_DOUBLE_EQ(wire.radiusMetres, 0.005);
    }
    // Terminal C's halves: the small loop's on +x, the large loop's on +y.
    EXPECT_GT(model.WireOf({WirePart::kTopHalf, ModelLoop::kSmall})->points.back().x, 0.17);
    EXPECT_GT(model.WireOf({WirePart::kTopHalf, ModelLoop::kLarge})->points.back().y, 0.18);
    ASSERT_EQ(model.feed.size(), 4U);
    for (const FeedSource& source : model.feed) {
        const ModelWire& wire = model.wires[static_cast<std::size_t>(source.tag - 1)];
        EXPECT_EQ(wire.role.part, WirePart::kTopHalf);
        EXPECT_EQ(source.coefficient, wire.role.half == LoopHalf::kPlus ? 0.5 : -0.5);
    }
    EXPECT_FALSE(model.terminalC.has_value());
}

// The pattern is a field of the model: the full one by default, fewer directions or none.
TEST(NecModelBuildTest, TheDeckAsksForThePatternTheModelHolds) {
    NecModel model = Built({});
    EXPECT_THAT(DeckText(model), HasSubstr("\nRP 0 37 24 1000 0 0 5 15\nEN\n"));
    const PatternCut zenith{1, 1, 0.0, 0.0, kPatternThetaStepDeg, kPatternPhiStepDeg};
    model.pattern = {zenith};
    EXPECT_THAT(DeckText(model), HasSubstr("\nRP 0 1 1 1000 0 0 5 15\nEN\n"));
    model.pattern = {zenith, PatternCut{19, 2, 0.0, 0.0, 5.0, 90.0}};
    EXPECT_THAT(DeckText(model),
                HasSubstr("\nRP 0 1 1 1000 0 0 5 15\nRP 0 19 2 1000 0 0 5 90\nEN\n"));
    model.pattern.clear();
    EXPECT_THAT(DeckText(model), Not(HasSubstr("RP ")));
    EXPECT_TRUE(DeckText(model).ends_with("\nXQ\nEN\n"));
}

// The segments follow the design, not the sweep: every span up to 15 % and any points give
// the same wires.
TEST(NecModelBuildTest, TheWiresDoNotDependOnTheSweep) {
    for (const float frequency : {50.0F, 137.5F, 435.0F, 1691.0F}) {
        SCOPED_TRACE(frequency);
        DesignParameters parameters = SampleDesignParameters();
        parameters.centreFrequencyMHz = frequency;
        parameters.tubeSizeText = frequency > 1000.0F ? "2" : "10";
        const auto centre = static_cast<double>(frequency);
        const std::string wires =
            CardsBut(CardsBut(DeckText(Built({}, parameters, TwistSense::kRightHand,
                                             CentredSweep(centre, 10.0, 41))),
                              "FR"),
                     "CM");
        for (const auto& [span, points] :
             {std::pair{2.0, 3}, std::pair{6.0, 41}, std::pair{15.0, 41}, std::pair{15.0, 401},
              std::pair{0.0, 1}}) {
            EXPECT_EQ(CardsBut(CardsBut(DeckText(Built({}, parameters, TwistSense::kRightHand,
                                                       CentredSweep(centre, span, points))),
                                        "FR"),
                               "CM"),
                      wires)
                << span << " % " << points;
        }
    }
}

// nec2c's figures at F for --span 6 and 15 at 1691 MHz: the same aerial, the same impedance.
TEST(NecModelBuildTest, TheImpedanceAtTheCentreDoesNotDependOnTheSpan) {
    DesignParameters parameters = SampleDesignParameters();
    parameters.centreFrequencyMHz = 1691.0F;
    parameters.tubeSizeText = "2";
    Nec2cEngine engine;
    std::vector<std::complex<double>> atCentre;
    for (const double span : {6.0, 15.0}) {
        const FrequencySweep sweep = CentredSweep(1691.0, span, 3);
        NecModel model = Built({}, parameters, TwistSense::kRightHand, sweep);
        model.pattern = {PatternCut{1, 1, 0.0, 0.0, kPatternThetaStepDeg, kPatternPhiStepDeg}};
        const auto output = SimulateSweep(model, engine, 1);
        ASSERT_TRUE(std::holds_alternative<NecOutput>(output));
        atCentre.push_back(FeedImpedance(model, std::get<NecOutput>(output).frequencies[1]));
    }
    EXPECT_LT(std::abs(atCentre[0] - atCentre[1]), 0.3) << atCentre[0] << " " << atCentre[1];
}

// A bend of radius r starts r from the sharp corner on each side (a right angle: the helix
// leaves the rim perpendicular to the radius), is tangent to the straight, and shortens each
// loop's conductor by (2 - pi/2) r at each of its four corners.
TEST(NecModelBuildTest, EachCornerIsAnArcTangentToBothSides) {
    const double r = 0.015;
    const NecModel sharp = Built({});
    const NecModel bent = Built({.bendRadiusMm = 15.0});
    EXPECT_EQ(bent.wires.size(), 18U);
    for (const ModelLoop loop : {ModelLoop::kSmall, ModelLoop::kLarge}) {
        double sharpLength = 0.0;
        double bentLength = 0.0;
        for (const ModelWire& wire : sharp.wires) {
            sharpLength += wire.role.loop == loop ? PolylineLength(wire) : 0.0;
        }
        for (const ModelWire& wire : bent.wires) {
            bentLength += wire.role.loop == loop ? PolylineLength(wire) : 0.0;
        }
        const double rimRadius =
            std::hypot(sharp.WireOf({WirePart::kTopHalf, loop})->points.back().x,
                       sharp.WireOf({WirePart::kTopHalf, loop})->points.back().y);
        for (const LoopHalf half : {LoopHalf::kPlus, LoopHalf::kMinus}) {
            const ModelWire* top = bent.WireOf({WirePart::kTopHalf, loop, half});
            const ModelWire* arc = bent.WireOf({WirePart::kCornerArc, loop, half, Corner::kTop});
            const ModelWire* helix = bent.WireOf({WirePart::kHelix, loop, half});
            ASSERT_TRUE(top && arc && helix);
            // The straight stops r short of the rim; the arc starts there and ends on the helix.
            const ModelPoint& end = top->points.back();
            EXPECT_NEAR(std::hypot(end.x, end.y), rimRadius - r, 1e-9);
            EXPECT_EQ(Length(arc->points.front(), end), 0.0);
            EXPECT_EQ(Length(arc->points.back(), helix->points.front()), 0.0);
            // A chord of a circle leaves its tangent at half the arc's angle it spans.
            const int segments = arc->Segments();
            const double halfStep = std::numbers::pi / 2.0 / segments / 2.0;
            const std::size_t last = top->points.size() - 1;
            const ModelPoint along = Direction(top->points[last - 1], top->points[last]);
            EXPECT_NEAR(AngleBetween(along, Direction(arc->points[0], arc->points[1])), halfStep,
                        0.01);
            const ModelPoint down = Direction(helix->points[0], helix->points[1]);
            const auto arcLast = static_cast<std::size_t>(segments);
            EXPECT_NEAR(
                AngleBetween(Direction(arc->points[arcLast - 1], arc->points[arcLast]), down),
                halfStep, 0.05);
        }
        // Four corners, each r of straight and r of helix given up for the arc's chords (2 n r
        // sin(pi / 4n) for n segments); the helix tubes' own chords differ by well under 1 mm.
        double saved = 0.0;
        for (const ModelWire& wire : bent.wires) {
            if (wire.role.loop == loop && wire.role.part == WirePart::kCornerArc) {
                const int n = wire.Segments();
                saved += 2.0 * r - 2.0 * n * r * std::sin(std::numbers::pi / (4.0 * n));
            }
        }
        EXPECT_NEAR(sharpLength - bentLength, saved, 0.001);
        EXPECT_GT(sharpLength - bentLength, 4.0 * (2.0 - std::numbers::pi / 2.0) * r);
    }
    // Radius 0 is the sharp-cornered deck.
    EXPECT_EQ(DeckText(Built({.bendRadiusMm = 0.0})), DeckText(sharp));
}

// Terminal C lies g/2 from the axis on the diagonal between the small loop's +x half and the
// large loop's +y half (-y for the mirror image), B opposite; the source is the one segment
// from B to C, g long, and each top half runs from its terminal to its rim corner.
TEST(NecModelBuildTest, TheFeedGapsTerminalsAndSourceAreWhereTheyShouldBe) {
    const double g = 0.020;
    for (const TwistSense sense : {TwistSense::kRightHand, TwistSense::kLeftHand}) {
        SCOPED_TRACE(sense == TwistSense::kRightHand ? "rhcp" : "lhcp");
        const NecModel model = Built({.feedGapMm = 20.0}, SampleDesignParameters(), sense);
        const double mirror = sense == TwistSense::kRightHand ? 1.0 : -1.0;
        const double diagonal = g / 2.0 / std::numbers::sqrt2;
        ASSERT_TRUE(model.terminalC && model.terminalB);
        EXPECT_NEAR(model.terminalC->x, diagonal, 1e-12);
        EXPECT_NEAR(model.terminalC->y, mirror * diagonal, 1e-12);
        EXPECT_NEAR(model.terminalB->x, -diagonal, 1e-12);
        EXPECT_NEAR(model.terminalB->y, -mirror * diagonal, 1e-12);
        const ModelWire* source = model.WireOf({WirePart::kSource});
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(source->Segments(), 1);
        EXPECT_NEAR(Length(source->points[0], source->points[1]), g, 1e-12);
        EXPECT_LT(Length(source->points[0], *model.terminalB), 1e-12);
        ASSERT_EQ(model.feed.size(), 1U);
        EXPECT_EQ(model.feed[0].tag, source->tag);
        EXPECT_EQ(model.feed[0].coefficient, 1.0);
        for (const ModelLoop loop : {ModelLoop::kSmall, ModelLoop::kLarge}) {
            for (const LoopHalf half : {LoopHalf::kPlus, LoopHalf::kMinus}) {
                const ModelWire* top = model.WireOf({WirePart::kTopHalf, loop, half});
                const ModelPoint& terminal =
                    half == LoopHalf::kPlus ? *model.terminalC : *model.terminalB;
                EXPECT_LT(Length(top->points.front(), terminal), 1e-12);
                const ModelWire* helix = model.WireOf({WirePart::kHelix, loop, half});
                EXPECT_LT(Length(top->points.back(), helix->points.front()), 1e-12);
            }
        }
    }
    EXPECT_EQ(DeckText(Built({.feedGapMm = 0.0})), DeckText(Built({})));
}

// 2 mm wire in insulation of 3 mm at ER 3: mu0 / (2 pi) (1 - 1/3) ln(1.5) = 54.0620 nH/m on
// every wire, copper still on them.
TEST(NecModelBuildTest, TheInsulationIsADistributedInductanceOnEveryWire) {
    DesignParameters wire = SampleDesignParameters();
    wire.tubeSizeText = "2";
    const NecModel model = Built({.insulationMm = 3.0, .permittivity = 3.0}, wire);
    EXPECT_NEAR(model.loads.inductanceHenriesPerMetre, 54.0620e-9, 0.0001e-9);
    EXPECT_THAT(DeckText(model),
                HasSubstr("\nLD 5 0 0 0 5.8E7\nLD 2 0 0 0 0 5.40620144144e-08 0\n"));
    // ER 1 loads nothing: the deck's cards are the bare wire's, only its comments say more.
    const NecModel air = Built({.insulationMm = 3.0, .permittivity = 1.0}, wire);
    EXPECT_EQ(CardsBut(DeckText(air), "CM"), CardsBut(DeckText(Built({}, wire)), "CM"));
}

double LowestSwrMHz(const NecModel& model, NecEngine& engine) {
    const auto output = SimulateSweep(model, engine, UsableProcessors());
    if (!std::holds_alternative<NecOutput>(output)) {
        ADD_FAILURE() << std::get<CheckProblem>(output).reason;
        return 0.0;
    }
    const auto check =
        CheckDesign(model, model.sweep, std::get<NecOutput>(output), TwistSense::kRightHand, 50.0);
    return std::get<DesignCheck>(check).lowestSwr.frequencyMHz;
}

// By nec2c, 0.5 mm of insulation at ER 3 on 2 mm wire lowers the lowest SWR by 2 to 4 %.
TEST(NecModelBuildTest, InsulationLowersTheResonanceByTwoToFourPerCent) {
    DesignParameters wire = SampleDesignParameters();
    wire.tubeSizeText = "2";
    Nec2cEngine engine;
    const double bare = LowestSwrMHz(Built({}, wire), engine);
    const double insulated =
        LowestSwrMHz(Built({.insulationMm = 3.0, .permittivity = 3.0}, wire), engine);
    const double lowered = (bare - insulated) / bare * 100.0;
    EXPECT_GT(lowered, 2.0) << bare << " to " << insulated;
    EXPECT_LT(lowered, 4.0) << bare << " to " << insulated;
}

struct BuildRefusal {
    AerialBuild build;
    const char* words;
};

// Each value the model cannot build is refused, naming the option.
TEST(NecModelBuildTest, ABuildTheModelCannotHoldIsRefusedNamingItsOption) {
    const BuildRefusal cases[] = {
        {{.bendRadiusMm = -1.0}, "--bend-radius -1 mm: must be 0 (sharp corners) or more"},
        {{.bendRadiusMm = 200.0}, "--bend-radius 200 mm: too large for the small loop"},
        {{.insulationMm = 10.0},
         "--insulation 10 mm: must be larger than the conductor inside "
         "it (--tube 10 mm)"},
        {{.permittivity = 3.0}, "--permittivity 3: needs --insulation"},
        {{.insulationMm = 12.0, .permittivity = 0.5}, "--permittivity 0.5: must be from 1"},
        {{.insulationMm = 12.0, .permittivity = 11.0}, "--permittivity 11: must be from 1"},
        {{.feedGapMm = -2.0}, "--feed-gap -2 mm: must be 0 (a point feed) or more"},
        {{.feedGapMm = 300.0}, "--feed-gap 300 mm: leaves the small loop's top halves"},
    };
    for (const BuildRefusal& item : cases) {
        SCOPED_TRACE(item.words);
        const auto built = BuildNecModel(SampleDesignParameters(), TwistSense::kRightHand, kSweep,
                                         std::nullopt, {}, item.build);
        ASSERT_TRUE(std::holds_alternative<ModelRefusal>(built));
        EXPECT_THAT(std::get<ModelRefusal>(built).reason, HasSubstr(item.words));
        EXPECT_EQ(std::get<ModelRefusal>(built).reason.find('\n'), std::string::npos);
    }
}

// Insulation counts in the bottom tubes' clearance: what clears as bare tube touches inside a
// jacket.
TEST(NecModelBuildTest, TheBottomTubesClearTheInsulationNotOnlyTheConductor) {
    DesignParameters close = SampleDesignParameters();
    close.deviationPercent = 1.0F;  // 10.9 mm between centres
    EXPECT_TRUE(
        std::holds_alternative<NecModel>(BuildNecModel(close, TwistSense::kRightHand, kSweep)));
    const auto jacketed = BuildNecModel(close, TwistSense::kRightHand, kSweep, std::nullopt, {},
                                        {.insulationMm = 12.0});
    ASSERT_TRUE(std::holds_alternative<ModelRefusal>(jacketed));
    EXPECT_THAT(std::get<ModelRefusal>(jacketed).reason,
                HasSubstr("would touch (insulation 12 mm): the deviation is too small for this "
                          "insulation"));
}

}  // namespace
}  // namespace loopcalc
