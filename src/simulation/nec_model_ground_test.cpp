// The deck over ground: the ground cards, the pattern of the upper half-space, the aerial
// raised whole, and a tube that would touch the ground refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "console/statement.h"
#include "design/helix_design.h"
#include "design/sample_design.h"
#include "simulation/nec_model.h"
#include "support/text_lines.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const FrequencySweep kSweep = CentredSweep(137.5, 10.0, 41);

using test_support::Fields;
using test_support::Lines;

// The GW cards' fields, in the deck's order.
std::vector<std::vector<std::string>> WireCards(const std::string& deck) {
    std::vector<std::vector<std::string>> cards;
    for (const std::string& line : Lines(deck)) {
        if (line.starts_with("GW ")) {
            cards.push_back(Fields(line));
        }
    }
    return cards;
}

// The deck's lines other than comments and wires: the control cards.
std::vector<std::string> ControlCards(const std::string& deck) {
    std::vector<std::string> cards;
    for (const std::string& line : Lines(deck)) {
        if (!line.starts_with("CM") && !line.starts_with("GW")) {
            cards.push_back(line);
        }
    }
    return cards;
}

NecModel Built(const std::optional<GroundPlacement>& ground, const FrequencySweep& sweep = kSweep) {
    const auto built =
        BuildNecModel(SampleDesignParameters(), TwistSense::kRightHand, sweep, ground);
    if (const ModelRefusal* refusal = std::get_if<ModelRefusal>(&built)) {
        ADD_FAILURE() << refusal->reason;
        return {};
    }
    return std::get<NecModel>(built);
}

GroundPlacement Over(const char* soil, double heightMetres) {
    return {heightMetres, *SoilNamed(soil)};
}

struct SoilCase {
    const char* soil;
    const char* groundCard;
};

void PrintTo(const SoilCase& value, std::ostream* out) {
    *out << value.soil;
}

class GroundCardsTest : public ::testing::TestWithParam<SoilCase> {};

// The ground plane with the currents' images interpolated (GE 1), the soil's constants on
// the Sommerfeld-Norton card, and the pattern down to the horizon.
TEST_P(GroundCardsTest, TheDeckHasTheSoilsGroundAndTheUpperHalfSpace) {
    const NecModel model = Built(Over(GetParam().soil, 2.0));
    EXPECT_EQ(ControlCards(DeckText(model)),
              (std::vector<std::string>{"CE", "GE 1", GetParam().groundCard, "LD 5 0 0 0 5.8E7",
                                        "EX 0 1 1 0 0.5 0", "EX 0 2 1 0 -0.5 0", "EX 0 6 1 0 0.5 0",
                                        "EX 0 7 1 0 -0.5 0", "FR 0 41 0 0 123.75 0.6875",
                                        "RP 0 19 24 1000 0 0 5 15", "EN"}));
    ASSERT_TRUE(model.ground);
    EXPECT_EQ(model.ground->soil.name, GetParam().soil);
    EXPECT_EQ(model.pattern, std::vector<PatternCut>{FullPattern(true)});
}

INSTANTIATE_TEST_SUITE_P(Soils, GroundCardsTest,
                         ::testing::Values(SoilCase{"sea", "GN 2 0 0 0 70 5"},
                                           SoilCase{"fresh", "GN 2 0 0 0 80 0.01"},
                                           SoilCase{"wet", "GN 2 0 0 0 30 0.01"},
                                           SoilCase{"average", "GN 2 0 0 0 15 0.002"},
                                           SoilCase{"city", "GN 2 0 0 0 5 0.001"},
                                           SoilCase{"very-dry", "GN 2 0 0 0 3 0.0001"},
                                           SoilCase{"perfect", "GN 1"}),
                         [](const ::testing::TestParamInfo<SoilCase>& param) {
                             std::string name = param.param.soil;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(NecModelGroundTest, InFreeSpaceTheDeckKeepsItsCards) {
    const NecModel model = Built(std::nullopt);
    const std::vector<std::string> cards = ControlCards(DeckText(model));
    EXPECT_EQ(cards[1], "GE 0");
    EXPECT_EQ(cards[2], "GN -1");
    EXPECT_EQ(cards[cards.size() - 2], "RP 0 37 24 1000 0 0 5 15");
    EXPECT_FALSE(model.ground);
    EXPECT_EQ(model.pattern, std::vector<PatternCut>{FullPattern(false)});
    EXPECT_THAT(DeckText(model), Not(HasSubstr("ground")));
    EXPECT_EQ(DeckText(model), DeckText(std::get<NecModel>(BuildNecModel(
                                   SampleDesignParameters(), TwistSense::kRightHand, kSweep))));
}

// The fields of a GW card that hold the z of its ends, and all the others.
constexpr std::size_t kHeightFields[] = {5, 8};
constexpr std::size_t kNotHeightFields[] = {0, 1, 2, 3, 4, 6, 7, 9};

// Every point moved up by the same height, the x and y written as in free space, and the
// taller loop's bottom tube at the height asked for.
TEST(NecModelGroundTest, TheWholeAerialIsRaisedSoThatItsLowestTubeStandsAtTheHeight) {
    DirectRunner runner;
    const HelixDesign design = ComputeHelixDesign(SampleDesignParameters(), runner);
    const double tallest = static_cast<double>(design.largeLoop.heightMm) / 1000.0;
    ASSERT_GT(design.largeLoop.heightMm, design.smallLoop.heightMm);
    for (const double height : {0.5, 1.5, 7.25}) {
        const auto free = WireCards(DeckText(Built(std::nullopt)));
        const auto raised = WireCards(DeckText(Built(Over("average", height))));
        ASSERT_EQ(raised.size(), free.size());
        double lowest = std::numeric_limits<double>::infinity();
        for (std::size_t card = 0; card < free.size(); ++card) {
            ASSERT_EQ(raised[card].size(), 10U);
            for (const std::size_t field : kNotHeightFields) {
                EXPECT_EQ(raised[card][field], free[card][field]) << card;
            }
            for (const std::size_t z : kHeightFields) {
                EXPECT_NEAR(std::stod(raised[card][z]), std::stod(free[card][z]) + height + tallest,
                            1e-6)
                    << card;
                lowest = std::min(lowest, std::stod(raised[card][z]));
            }
        }
        EXPECT_EQ(lowest, height);
    }
    // The bottom tube of the large loop (tag 10) lies on the height, written as such.
    for (const auto& card : WireCards(DeckText(Built(Over("wet", 1.5))))) {
        if (card[1] == "10") {
            EXPECT_EQ(card[5], "1.500000");
            EXPECT_EQ(card[8], "1.500000");
        }
    }
}

TEST(NecModelGroundTest, TheCommentsSayWhichGroundAndWhereTheAerialStands) {
    const std::string deck = DeckText(Built(Over("average", 1.5)));
    std::string comments;
    for (const std::string& line : Lines(deck)) {
        if (line.starts_with("CM ")) {
            comments += line.substr(3) + ' ';
        }
        EXPECT_LE(line.size(), 80U) << line;
    }
    for (const char* words :
         {"the top diameter tubes lie in the plane z=2.056671,",
          "ground: average (medium dry ground), relative permittivity 15, conductivity 0.002 "
          "S/m, Sommerfeld-Norton;",
          "the ground is the plane z=0, and the lowest tube centre, the large loop's bottom "
          "tube, is 1.5 m above it"}) {
        EXPECT_THAT(comments, HasSubstr(words));
    }
    EXPECT_THAT(DeckText(Built(Over("perfect", 3.0))),
                HasSubstr("CM ground: perfect (a perfectly conducting plane); the ground is"));
    EXPECT_THAT(DeckText(Built(std::nullopt)), HasSubstr("lie in\nCM the plane z=0, the small"));
}

// The tube's surface must clear the ground: its centre more than a tube radius above it.
TEST(NecModelGroundTest, ATubeThatWouldTouchOrCrossTheGroundIsRefused) {
    const struct {
        double height;
        const char* reason;
    } cases[] = {
        {0.005,
         "ground height 0.005 m: the lowest tube (10 mm) would touch the ground; its "
         "centre must be more than 0.005 m above it"},
        {0.004, "ground height 0.004 m: the lowest tube (10 mm) would touch the ground"},
        {0.0, "ground height 0 m: the lowest tube centre must stand above the ground"},
        {-1.0, "ground height -1 m: the lowest tube centre must stand above the ground"},
        {std::numeric_limits<double>::infinity(), "ground height inf m"},
        {std::numeric_limits<double>::quiet_NaN(), "ground height nan m"},
    };
    for (const auto& item : cases) {
        const auto built = BuildNecModel(SampleDesignParameters(), TwistSense::kRightHand, kSweep,
                                         Over("average", item.height));
        const ModelRefusal* refusal = std::get_if<ModelRefusal>(&built);
        ASSERT_NE(refusal, nullptr) << item.reason;
        EXPECT_THAT(refusal->reason, HasSubstr(item.reason));
    }
    EXPECT_TRUE(std::holds_alternative<NecModel>(BuildNecModel(
        SampleDesignParameters(), TwistSense::kRightHand, kSweep, Over("average", 0.0051))));
}

// The ground's distance is bounded at the sweep's lowest frequency, not its centre.
TEST(NecModelGroundTest, AGroundTooFarBelowIsRefused) {
    const auto reasonAt = [](double metres) -> std::string {
        const auto built = BuildNecModel(SampleDesignParameters(), TwistSense::kRightHand, kSweep,
                                         Over("average", metres));
        const ModelRefusal* refusal = std::get_if<ModelRefusal>(&built);
        return refusal != nullptr ? refusal->reason : "";
    };
    EXPECT_EQ(reasonAt(240.0), "");
    EXPECT_THAT(reasonAt(243.0), HasSubstr("ground height 243 m: above 100 wavelengths at 123.75 "
                                           "MHz (242.3 m): that far below the aerial the ground "
                                           "only adds numerical noise"));
    EXPECT_THAT(reasonAt(1e15), HasSubstr("ground height 1e+15 m: above 1000 m"));
}

// The lowest z of a GW card's ends less a thousandth of its length: where NEC-2 joins an end
// to the ground, at or below 0.
double LeastClearanceOverJoinReach(const std::string& deck) {
    double least = std::numeric_limits<double>::infinity();
    for (const std::vector<std::string>& card : WireCards(deck)) {
        const double x1 = std::stod(card[3]), y1 = std::stod(card[4]), z1 = std::stod(card[5]);
        const double x2 = std::stod(card[6]), y2 = std::stod(card[7]), z2 = std::stod(card[8]);
        const double length = std::hypot(x2 - x1, y2 - y1, z2 - z1);
        least = std::min(least, std::min(z1, z2) - 0.001 * length);
    }
    return least;
}

// At 1 kHz the segments are kilometres long: a tube 2 m up clears the ground, but NEC-2 would
// join the segments' ends near it to the ground. The height the refusal asks for is the least
// at which no end is within its segment's reach of the ground.
TEST(NecModelGroundTest, SegmentsThatNec2WouldJoinToTheGroundAreRefused) {
    DesignParameters parameters = SampleDesignParameters();
    parameters.centreFrequencyMHz = 0.001F;
    const FrequencySweep sweep = CentredSweep(0.001, 10.0, 3);
    const auto build = [&](double metres) {
        return BuildNecModel(parameters, TwistSense::kRightHand, sweep, Over("perfect", metres));
    };
    const auto refused = build(2.0);
    const ModelRefusal* refusal = std::get_if<ModelRefusal>(&refused);
    ASSERT_NE(refusal, nullptr);
    const std::string asked = "the lowest tube centre must be more than ";
    EXPECT_THAT(refusal->reason,
                ::testing::StartsWith("ground height 2 m: the model's wires would touch the "
                                      "ground (NEC-2 joins a segment end to it when within a "
                                      "thousandth of the segment's length)"));
    const std::size_t at = refusal->reason.find(asked);
    ASSERT_NE(at, std::string::npos) << refusal->reason;
    const double least = std::stod(refusal->reason.substr(at + asked.size()));
    EXPECT_GT(least, 2.0);

    // Four digits of the least height: a part in 2000 above it is clear, below it is not.
    const auto accepted = build(least * 1.0005);
    ASSERT_TRUE(std::holds_alternative<NecModel>(accepted))
        << std::get<ModelRefusal>(accepted).reason;
    const double clearance = LeastClearanceOverJoinReach(DeckText(std::get<NecModel>(accepted)));
    EXPECT_GT(clearance, 0.0);
    EXPECT_LT(clearance, least * 0.001);
    EXPECT_TRUE(std::holds_alternative<ModelRefusal>(build(least * 0.9995)));
    // At VHF the segments are centimetres long and the tube's own radius is the bound.
    EXPECT_TRUE(std::holds_alternative<NecModel>(BuildNecModel(
        SampleDesignParameters(), TwistSense::kRightHand, kSweep, Over("average", 0.0051))));
}

// A model of the centre alone is the sweep's aerial: the same wires, whatever the sweep.
TEST(NecModelGroundTest, AModelOfTheCentreAloneIsTheSweepsAerial) {
    const FrequencySweep centre = CentredSweep(137.5, 10.0, 1);
    const NecModel sweepModel = Built(Over("city", 2.0));
    const NecModel own = Built(Over("city", 2.0), centre);
    EXPECT_EQ(WireCards(DeckText(own)), WireCards(DeckText(sweepModel)));
    EXPECT_EQ(own.segmentCount, sweepModel.segmentCount);
    EXPECT_THAT(DeckText(own), HasSubstr("\nFR 0 1 0 0 137.5 0\n"));
}

}  // namespace
}  // namespace loopcalc
