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

NecModel Built(const std::optional<GroundPlacement>& ground, const FrequencySweep& sweep = kSweep,
               double segmentedForMHz = 0.0) {
    const auto built = BuildNecModel(SampleDesignParameters(), TwistSense::kRightHand, sweep,
                                     ground, segmentedForMHz);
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
    EXPECT_EQ(ControlCards(model.deck),
              (std::vector<std::string>{"CE", "GE 1", GetParam().groundCard, "LD 5 0 0 0 5.8E7",
                                        "EX 0 1 1 0 0.5 0", "EX 0 2 1 0 -0.5 0", "EX 0 6 1 0 0.5 0",
                                        "EX 0 7 1 0 -0.5 0", "FR 0 41 0 0 123.75 0.6875",
                                        "RP 0 19 24 1000 0 0 5 15", "EN"}));
    ASSERT_TRUE(model.ground);
    EXPECT_EQ(model.ground->soil.name, GetParam().soil);
    EXPECT_EQ(model.patternThetaCount, 19);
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
    const std::vector<std::string> cards = ControlCards(model.deck);
    EXPECT_EQ(cards[1], "GE 0");
    EXPECT_EQ(cards[2], "GN -1");
    EXPECT_EQ(cards[cards.size() - 2], "RP 0 37 24 1000 0 0 5 15");
    EXPECT_FALSE(model.ground);
    EXPECT_EQ(model.patternThetaCount, 37);
    EXPECT_THAT(model.deck, Not(HasSubstr("ground")));
    EXPECT_EQ(model.deck, std::get<NecModel>(BuildNecModel(SampleDesignParameters(),
                                                           TwistSense::kRightHand, kSweep))
                              .deck);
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
        const auto free = WireCards(Built(std::nullopt).deck);
        const auto raised = WireCards(Built(Over("average", height)).deck);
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
    for (const auto& card : WireCards(Built(Over("wet", 1.5)).deck)) {
        if (card[1] == "10") {
            EXPECT_EQ(card[5], "1.500000");
            EXPECT_EQ(card[8], "1.500000");
        }
    }
}

TEST(NecModelGroundTest, TheCommentsSayWhichGroundAndWhereTheAerialStands) {
    const std::string deck = Built(Over("average", 1.5)).deck;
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
    EXPECT_THAT(Built(Over("perfect", 3.0)).deck,
                HasSubstr("CM ground: perfect (a perfectly conducting plane); the ground is"));
    EXPECT_THAT(Built(std::nullopt).deck, HasSubstr("lie in\nCM the plane z=0, the small"));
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

// A model of the centre alone segmented for the sweep's top is the sweep's aerial: the same
// wires; segmented for the centre it has longer segments.
TEST(NecModelGroundTest, AModelOfTheCentreAloneCanBeSegmentedAsTheSweeps) {
    const FrequencySweep centre = CentredSweep(137.5, 10.0, 1);
    const NecModel sweepModel = Built(Over("city", 2.0));
    const NecModel asSweep = Built(Over("city", 2.0), centre, kSweep.highMHz);
    const NecModel own = Built(Over("city", 2.0), centre);
    EXPECT_EQ(WireCards(asSweep.deck), WireCards(sweepModel.deck));
    EXPECT_EQ(asSweep.segmentCount, sweepModel.segmentCount);
    EXPECT_LT(own.segmentCount, sweepModel.segmentCount);
    EXPECT_THAT(asSweep.deck, HasSubstr("\nFR 0 1 0 0 137.5 0\n"));
    // A lower frequency to segment for leaves the sweep's own.
    EXPECT_EQ(Built(Over("city", 2.0), kSweep, 100.0).deck, sweepModel.deck);
}

}  // namespace
}  // namespace loopcalc
