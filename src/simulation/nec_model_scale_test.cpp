#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "design/sample_design.h"
#include "simulation/nec_model.h"
#include "support/text_lines.h"

namespace loopcalc {
namespace {

using test_support::Fields;
using test_support::Lines;
using ::testing::HasSubstr;

// The GW cards' fields after the tag and segment count: x1 y1 z1 x2 y2 z2 radius.
struct WireCard {
    int tag = 0;
    std::vector<double> values;
};

std::vector<WireCard> WireCards(const std::string& deck) {
    std::vector<WireCard> cards;
    for (const std::string& line : Lines(deck)) {
        const std::vector<std::string> fields = Fields(line);
        if (!fields.empty() && fields[0] == "GW") {
            WireCard card{std::stoi(fields[1]), {}};
            for (std::size_t index = 3; index < fields.size(); ++index) {
                card.values.push_back(std::stod(fields[index]));
            }
            cards.push_back(card);
        }
    }
    return cards;
}

NecModel Built(const LoopScale& scale) {
    const auto built = BuildNecModel(SampleDesignParameters(), TwistSense::kRightHand,
                                     CentredSweep(137.5, 10.0, 41), std::nullopt, scale);
    if (const auto* refusal = std::get_if<ModelRefusal>(&built)) {
        ADD_FAILURE() << refusal->reason;
        return {};
    }
    return std::get<NecModel>(built);
}

TEST(NecModelScaleTest, EachLoopsPointsAreTheDesignedOnesScaledAndTheTubeIsNot) {
    const NecModel designed = Built({});
    const NecModel scaled = Built({1.02, 0.985});
    const std::vector<WireCard> before = WireCards(DeckText(designed));
    const std::vector<WireCard> after = WireCards(DeckText(scaled));
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(designed.segmentCount, scaled.segmentCount);
    for (std::size_t card = 0; card < before.size(); ++card) {
        ASSERT_EQ(before[card].tag, after[card].tag);
        const double factor = before[card].tag <= 5 ? 1.02 : 0.985;
        for (std::size_t field = 0; field < 6; ++field) {
            // Six decimals of a metre are written.
            EXPECT_NEAR(after[card].values[field], before[card].values[field] * factor, 1.5e-6)
                << "card " << card << " field " << field;
        }
        EXPECT_EQ(after[card].values[6], before[card].values[6]) << "the wire radius";
    }
    EXPECT_THAT(DeckText(scaled), HasSubstr("CM as built: the small loop scaled by 1.02, the large "
                                            "loop by 0.985 (diameter\nCM and height)"));
    EXPECT_EQ(DeckText(designed).find("as built"), std::string::npos);
}

TEST(NecModelScaleTest, LoopsWhoseBottomTubesWouldTouchOrSwapAreRefused) {
    // The sample's bottom tubes are 35.3 mm apart: a small loop grown by 5 % and a large one
    // shrunk by 1 % leave 3.6 mm between their centres, under the 10 mm tube; more swaps them.
    for (const LoopScale& scale :
         {LoopScale{1.05, 0.99}, LoopScale{1.1, 0.95}, LoopScale{0.0, 1.0}, LoopScale{1.0, -1.0}}) {
        const auto built = BuildNecModel(SampleDesignParameters(), TwistSense::kRightHand,
                                         CentredSweep(137.5, 10.0, 41), std::nullopt, scale);
        ASSERT_TRUE(std::holds_alternative<ModelRefusal>(built))
            << scale.small << " " << scale.large;
    }
    EXPECT_FALSE(DeckText(Built({1.03, 0.99})).empty());  // 14.0 mm apart
}

// A design whose bottom tubes would touch as designed is modelled when its loops are built far
// enough apart, as a rebuild's values are meant to be built.
TEST(NecModelScaleTest, TheBottomTubesGapIsTheOneAsBuilt) {
    DesignParameters close = SampleDesignParameters();
    close.deviationPercent = 0.8F;  // 8.7 mm between centres as designed
    const FrequencySweep sweep = CentredSweep(137.5, 10.0, 41);
    EXPECT_TRUE(
        std::holds_alternative<ModelRefusal>(BuildNecModel(close, TwistSense::kRightHand, sweep)));
    const auto apart = BuildNecModel(close, TwistSense::kRightHand, sweep, std::nullopt,
                                     {0.975, 1.025});  // 35 mm apart as built
    ASSERT_TRUE(std::holds_alternative<NecModel>(apart));
    EXPECT_TRUE(std::get<NecModel>(apart).warnings.empty());
}

}  // namespace
}  // namespace loopcalc
