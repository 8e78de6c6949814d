/*
 * Builds aerial models from design parameters, writes them out as NEC decks and checks the text
 * against the design. Most of the tests take the same path: BuildNecModel gives a model or a
 * refusal, DeckText writes the model, and WireCards reads the GW lines back as numbers and as the
 * digits written. Geometry is compared with the dimensions that ComputeHelixDesign gives for the
 * same parameters, with tolerances that come from the six decimals in the deck. Further tests pin
 * the feed, the twist, the wording of comments, refusals and warnings, and the arithmetic of the
 * frequency sweep.
 */
#include "simulation/nec_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "console/statement.h"
#include "design/helix_design.h"
#include "design/sample_design.h"
#include "simulation/segment_grading.h"
#include "support/text_lines.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// One GW card as written: the ends' coordinates both as text and as numbers.
struct Card {
    int tag = 0;
    // The three coordinates of an end joined by blanks, exactly as written. They serve as map
    // keys, so two ends count as meeting only when their digits are the same; ends a micrometre
    // apart are different points.
    std::string ends[2];
    // First index the end, second the axis (x, y, z), in metres.
    double at[2][3] = {};
    // In metres, and half the tube size: a 10 mm tube reads 0.005.
    double radius = 0.0;

    double Length() const {
        return std::hypot(at[1][0] - at[0][0], at[1][1] - at[0][1], at[1][2] - at[0][2]);
    }
};

using test_support::Fields;
using test_support::Lines;

// Keeps the cards in the order of the deck. With one segment a card, the card at index n is
// absolute segment n + 1, which the feed test relies on.
std::vector<Card> WireCards(const std::string& deck) {
    std::vector<Card> cards;
    for (const std::string& line : Lines(deck)) {
        const std::vector<std::string> fields = Fields(line);
        if (fields.empty() || fields[0] != "GW") {
            continue;
        }
        // The mnemonic, the tag, the segment count, six coordinates and the radius make ten.
        EXPECT_EQ(fields.size(), 10U) << line;
        EXPECT_EQ(fields[2], "1") << line;  // one segment a card
        Card card;
        card.tag = std::stoi(fields[1]);
        for (int end = 0; end < 2; ++end) {
            for (int axis = 0; axis < 3; ++axis) {
                // End 0 takes fields 3 to 5 and end 1 fields 6 to 8, which leaves field 9 for the
                // radius.
                const std::string& value = fields[static_cast<std::size_t>(3 + 3 * end + axis)];
                card.ends[end] += (axis > 0 ? " " : "") + value;
                card.at[end][axis] = std::stod(value);
            }
        }
        card.radius = std::stod(fields[9]);
        cards.push_back(card);
    }
    return cards;
}

// The sample must build, so a refusal is a test failure. It is reported with ADD_FAILURE because
// the ASSERT macros return no value and cannot be used in a function that does; the empty model
// lets the calling test go on instead of std::get throwing.
NecModel SampleModel(TwistSense sense, const FrequencySweep& sweep) {
    const auto built = BuildNecModel(SampleDesignParameters(), sense, sweep);
    if (const ModelRefusal* refusal = std::get_if<ModelRefusal>(&built)) {
        ADD_FAILURE() << refusal->reason;
        return {};
    }
    return std::get<NecModel>(built);
}

// Ten per cent either side of 137.5 MHz: 123.75 to 151.25 MHz in 40 steps of 0.6875 MHz.
const FrequencySweep kSampleSweep = CentredSweep(137.5, 10.0, 41);

// The dimensions to expect, taken from the design calculation directly and not from the model
// under test.
HelixDesign SampleDesign() {
    DirectRunner runner;
    return ComputeHelixDesign(SampleDesignParameters(), runner);
}

// The tags of the two loops' wires: top halves, helix tubes, bottom tube.
const std::vector<int> kSmallLoopTags = {1, 2, 3, 4, 5};
// Each tag is the small loop's plus 5, in the same order of parts.
const std::vector<int> kLargeLoopTags = {6, 7, 8, 9, 10};

// Two wires join in the deck when their end coordinates agree, so a last digit rounded differently
// on either side would open the loop. Counting the ends at each written point finds such a gap as
// two points with one end each.
TEST(NecModelTest, EverySegmentEndIsJoinedWithTheSameDigits) {
    for (TwistSense sense : {TwistSense::kRightHand, TwistSense::kLeftHand}) {
        const std::vector<Card> cards = WireCards(DeckText(SampleModel(sense, kSampleSweep)));
        std::map<std::string, int> meeting;  // ends written at each point
        for (const Card& card : cards) {
            ++meeting[card.ends[0]];
            ++meeting[card.ends[1]];
        }
        for (const auto& [point, ends] : meeting) {
            // Four top halves at the axis, two ends everywhere else.
            EXPECT_EQ(ends, point == "0.000000 0.000000 0.000000" ? 4 : 2) << point;
        }
        // The loop above checks just the points that exist, so it would pass over an axis written
        // with other digits, such as a minus sign before a zero. This makes sure that the axis
        // point is there.
        EXPECT_EQ(meeting.count("0.000000 0.000000 0.000000"), 1U);
    }
}

// The axis of the feed is the origin and z points up, so the top tubes are at z = 0 and the
// bottoms at minus the loop's height.
TEST(NecModelTest, TheTopTubesLieInOnePlaneAndTheLoopsHangToTheirHeights) {
    const HelixDesign design = SampleDesign();
    const std::vector<Card> cards =
        WireCards(DeckText(SampleModel(TwistSense::kRightHand, kSampleSweep)));
    std::map<int, std::pair<double, double>> heights;  // tag: lowest and highest z
    for (const Card& card : cards) {
        // The first card of a tag starts both limits at its own z. Starting from zero instead
        // would report 0 as the highest point of a bottom tube that never comes near it.
        auto [entry, added] = heights.try_emplace(card.tag, card.at[0][2], card.at[0][2]);
        for (const auto& end : card.at) {
            entry->second.first = std::min(entry->second.first, end[2]);
            entry->second.second = std::max(entry->second.second, end[2]);
        }
    }
    for (int tag : {1, 2, 6, 7}) {
        EXPECT_EQ(heights[tag], std::make_pair(0.0, 0.0)) << tag;
    }
    // The design is in millimetres, the deck in metres.
    const double smallHeight = static_cast<double>(design.smallLoop.heightMm) / 1000.0;
    const double largeHeight = static_cast<double>(design.largeLoop.heightMm) / 1000.0;
    for (int tag : {3, 4}) {
        // The bottom is rounded to six decimals, hence the tolerance; the top is exactly zero and
        // is compared as such.
        EXPECT_NEAR(heights[tag].first, -smallHeight, 1e-6);
        EXPECT_EQ(heights[tag].second, 0.0);
    }
    EXPECT_NEAR(heights[5].first, -smallHeight, 1e-6);
    EXPECT_NEAR(heights[5].second, -smallHeight, 1e-6);
    EXPECT_NEAR(heights[10].first, -largeHeight, 1e-6);
    EXPECT_NEAR(heights[10].second, -largeHeight, 1e-6);
    // The small loop's top tube along x, the large loop's along y.
    for (const Card& card : cards) {
        if (card.tag == 1 || card.tag == 2) {
            EXPECT_EQ(card.at[1][1], 0.0);
        }
        if (card.tag == 6 || card.tag == 7) {
            EXPECT_EQ(card.at[1][0], 0.0);
        }
    }
}

// A half-turn helix's chords fall short of its length by about curvature^2 length^3 / 24
// each: the loop's segments add up to its perimeter less that, and less the rounding of
// the written digits.
TEST(NecModelTest, EachLoopAddsUpToItsPerimeterLessWhatTheChordsCut) {
    const HelixDesign design = SampleDesign();
    const std::vector<Card> cards =
        WireCards(DeckText(SampleModel(TwistSense::kRightHand, kSampleSweep)));
    // The helix tags are listed apart because straight tubes lose nothing to chords, so the
    // shortfall is summed over the helix tubes alone.
    const struct {
        const LoopDimensions* loop;
        std::vector<int> tags;
        std::vector<int> helixTags;
    } loops[] = {{&design.smallLoop, kSmallLoopTags, {3, 4}},
                 {&design.largeLoop, kLargeLoopTags, {8, 9}}};
    for (const auto& item : loops) {
        const double radius = static_cast<double>(item.loop->diameterMm) / 2000.0;
        // The rise for each radian of turn. The tube goes down the loop's height in half a turn,
        // which is pi radians.
        const double pitch = static_cast<double>(item.loop->heightMm) / 1000.0 / std::numbers::pi;
        // The curvature of a helix of radius r and rise p a radian is r / (r^2 + p^2). For the
        // sample's small loop, r = 0.1798 m and p = 0.1772 m give about 2.82 a metre.
        const double curvature = radius / (radius * radius + pitch * pitch);
        double total = 0.0;
        double chordShortfall = 0.0;
        int segments = 0;
        for (const Card& card : cards) {
            if (std::find(item.tags.begin(), item.tags.end(), card.tag) == item.tags.end()) {
                continue;
            }
            ++segments;
            total += card.Length();
            if (std::find(item.helixTags.begin(), item.helixTags.end(), card.tag) !=
                item.helixTags.end()) {
                // The chord's own length stands in for the arc's, as they differ by far less than
                // matters here. At a curvature of 2.82 a metre, a segment of 40 mm falls short by
                // about 0.021 mm, some ten times the rounding allowed for it below.
                chordShortfall += curvature * curvature * std::pow(card.Length(), 3) / 24.0;
            }
        }
        const double perimeter = static_cast<double>(item.loop->perimeterMm) / 1000.0;
        // Half a micrometre on three axes moves an end by at most 0.87 micrometres, and two ends
        // change a length by at most 1.73, which 2 covers.
        const double rounding = segments * 2e-6;  // half a micrometre on each coordinate
        // A sum of zero would mean that no helix card was found and that the comparison below
        // tests less than it says.
        EXPECT_GT(chordShortfall, 0.0);
        EXPECT_NEAR(total, perimeter - chordShortfall, rounding + perimeter * 1e-6);
    }
}

// Three properties are held on each design: no segment is longer than a fortieth of the shortest
// wavelength, segments that meet differ in length by no more than the growth limit, and the four
// at the feed are equal.
TEST(NecModelTest, SegmentsAreShortGradedAndEqualAtTheSources) {
    // The sample, tall thin loops, and loops so small that their top halves hold few segments.
    const struct {
        const char* tube;
        float aspect;
        float mean;
    } designs[] = {{"10", 1.45F, 1.07F}, {"1", 12.0F, 1.07F}, {"1", 1.45F, 0.5F}};
    for (const auto& design : designs) {
        DesignParameters parameters = SampleDesignParameters();
        parameters.tubeSizeText = design.tube;
        parameters.aspectRatio = design.aspect;
        parameters.meanPerimeterRatio = design.mean;
        const auto built = BuildNecModel(parameters, TwistSense::kRightHand, kSampleSweep);
        ASSERT_TRUE(std::holds_alternative<NecModel>(built)) << design.aspect;
        const NecModel& model = std::get<NecModel>(built);
        const std::vector<Card> cards = WireCards(DeckText(model));
        EXPECT_EQ(model.segmentCount, static_cast<int>(cards.size()));
        // The shortest wavelength belongs to the top of the sweep: at 151.25 MHz it is about 1.98
        // m, which puts the limit just under 50 mm. The division by 1000 turns millimetres into
        // metres.
        const double longest = kWavelengthMmTimesMHz / kSampleSweep.highMHz / 1000.0 / 40.0;
        std::map<std::string, std::vector<double>> lengthsAt;  // of the segments at each point
        for (const Card& card : cards) {
            // The slack is for the rounding of written coordinates: a segment made exactly as long
            // as the limit may read back up to about half a micrometre longer.
            EXPECT_LE(card.Length(), longest * (1.0 + 1e-5));
            // Compared exactly, so the radius must be written with enough digits to read back as
            // the same number, even for the 1 mm tube.
            EXPECT_EQ(card.radius, std::stod(design.tube) / 2000.0);
            lengthsAt[card.ends[0]].push_back(card.Length());
            lengthsAt[card.ends[1]].push_back(card.Length());
        }
        for (const auto& [point, lengths] : lengthsAt) {
            const auto [shortest, longestThere] =
                std::minmax_element(lengths.begin(), lengths.end());
            // Taking the longest against the shortest works for the two segments at an ordinary
            // joint and for the four at the axis alike.
            EXPECT_LE(*longestThere / *shortest, kMostSegmentGrowth)
                << point << " aspect " << design.aspect << " mean " << design.mean;
        }
        // The key is the axis, where the four source segments start.
        const std::vector<double>& sources = lengthsAt["0.000000 0.000000 0.000000"];
        ASSERT_EQ(sources.size(), 4U);
        for (double length : sources) {
            // The lengths are equal in the model but are read from rounded coordinates, so they
            // may differ by the rounding.
            EXPECT_NEAR(length, sources.front(), 2e-6);
        }
    }
}

TEST(NecModelTest, TheFeedIsTheFirstSegmentOfEachTopHalfWithHalfTheVoltage) {
    const NecModel model = SampleModel(TwistSense::kRightHand, kSampleSweep);
    const std::vector<Card> cards = WireCards(DeckText(model));
    ASSERT_EQ(model.feed.size(), 4U);
    EXPECT_EQ(model.driveVolts, 1.0);
    const int expectedTags[] = {1, 2, 6, 7};
    const double expectedCoefficients[] = {0.5, -0.5, 0.5, -0.5};
    std::vector<std::string> exCards;
    for (const std::string& line : Lines(DeckText(model))) {
        if (line.starts_with("EX")) {
            exCards.push_back(line);
        }
    }
    ASSERT_EQ(exCards.size(), 4U);
    for (std::size_t index = 0; index < 4; ++index) {
        const FeedSource& source = model.feed[index];
        EXPECT_EQ(source.tag, expectedTags[index]);
        EXPECT_EQ(source.coefficient, expectedCoefficients[index]);
        // The absolute segment number counts the cards: the source's card starts at the axis.
        ASSERT_GE(source.segment, 1);
        // Absolute segment numbers start at 1, the vector at 0.
        const Card& card = cards[static_cast<std::size_t>(source.segment - 1)];
        EXPECT_EQ(card.tag, source.tag);
        EXPECT_EQ(card.ends[0], "0.000000 0.000000 0.000000");
        // The EX card counts segments within the tag, so it says 1 for each source, while
        // source.segment counts through the whole deck.
        EXPECT_EQ(exCards[index], "EX 0 " + std::to_string(source.tag) + " 1 0 " +
                                      (source.coefficient > 0 ? "0.5" : "-0.5") + " 0");
    }
}

// Positive when the wire turns anticlockwise seen from above as it goes from end 1 to end 2.
double TurnSeenFromAbove(const std::vector<Card>& cards, int tag) {
    double turn = 0.0;
    for (const Card& card : cards) {
        if (card.tag == tag) {
            // The cross and dot products of the two ends give the signed angle of one segment
            // about the z axis. Adding up these small angles keeps the direction of a half turn; a
            // single angle from the first end to the last could come out as +180 or -180 for
            // either twist.
            turn += std::atan2(card.at[0][0] * card.at[1][1] - card.at[0][1] * card.at[1][0],
                               card.at[0][0] * card.at[1][0] + card.at[0][1] * card.at[1][1]);
        }
    }
    return turn * 180.0 / std::numbers::pi;
}

// The two senses must differ by the sign of y and nothing else. The handedness of a helix tube and
// the circular polarisation go by opposite names here, so the words are pinned along with the
// geometry.
TEST(NecModelTest, TheTwistFlipsWithTheSenseAsAMirrorImage) {
    const NecModel right = SampleModel(TwistSense::kRightHand, kSampleSweep);
    const NecModel left = SampleModel(TwistSense::kLeftHand, kSampleSweep);
    const std::vector<Card> rightCards = WireCards(DeckText(right));
    const std::vector<Card> leftCards = WireCards(DeckText(left));
    for (int helix : {3, 4, 8, 9}) {  // each runs from the top down
        EXPECT_NEAR(TurnSeenFromAbove(rightCards, helix), 180.0, 1e-6) << helix;
        EXPECT_NEAR(TurnSeenFromAbove(leftCards, helix), -180.0, 1e-6) << helix;
    }
    EXPECT_EQ(right.twistWords,
              "seen from above, going down, each helix tube turns anticlockwise (a left-hand "
              "helix)");
    EXPECT_EQ(left.twistWords,
              "seen from above, going down, each helix tube turns clockwise (a right-hand helix)");
    ASSERT_EQ(rightCards.size(), leftCards.size());
    for (std::size_t index = 0; index < rightCards.size(); ++index) {
        for (int end = 0; end < 2; ++end) {
            // Compared without tolerance: mirrored coordinates are rounded alike and must have the
            // same digits. A zero passes too, since -0.0 equals 0.0.
            EXPECT_EQ(leftCards[index].at[end][0], rightCards[index].at[end][0]);
            EXPECT_EQ(leftCards[index].at[end][1], -rightCards[index].at[end][1]);
            EXPECT_EQ(leftCards[index].at[end][2], rightCards[index].at[end][2]);
        }
    }
    EXPECT_EQ(left.feed.size(), right.feed.size());
}

TEST(NecModelTest, TheDeckHasItsCardsInOrderWithIntegersWithoutPoints) {
    const NecModel model = SampleModel(TwistSense::kRightHand, kSampleSweep);
    const std::vector<std::string> lines = Lines(DeckText(model));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(DeckText(model).back(), '\n');
    // A deck of CM, CM, CE, GW, GW, GE gives CMCEGWGE. A kind of card that comes back after
    // another would show up twice.
    std::string order;  // the mnemonics, each run of one written once
    for (const std::string& line : lines) {
        const std::string mnemonic = line.substr(0, 2);
        if (order.size() < 2 || order.substr(order.size() - 2) != mnemonic) {
            order += mnemonic;
        }
        EXPECT_LE(line.size(), 80U) << line;
        EXPECT_EQ(line.find_first_of("\t\r"), std::string::npos);
    }
    // The comments come first and are closed by CE, the wires are closed by GE, and the load, the
    // excitation and the frequencies must stand before RP, which starts the calculation with what
    // has been set by then.
    EXPECT_EQ(order, "CMCEGWGEGNLDEXFRRPEN");
    // Gives the first line with the mnemonic, so it suits cards that occur once.
    const auto cardOf = [&](const char* mnemonic) {
        return *std::find_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.starts_with(mnemonic); });
    };
    EXPECT_EQ(cardOf("GE"), "GE 0");
    EXPECT_EQ(cardOf("GN"), "GN -1");
    EXPECT_EQ(cardOf("LD"), "LD 5 0 0 0 5.8E7");
    EXPECT_EQ(cardOf("FR"), "FR 0 41 0 0 123.75 0.6875");
    // Twelve digits, not the binary noise of the sums: 131.31 and 0.7295, not
    // 131.31000000000000 and 0.72950000000000004.
    const auto other = BuildNecModel(SampleDesignParameters(), TwistSense::kRightHand,
                                     CentredSweep(145.9, 10.0, 41));
    ASSERT_TRUE(std::holds_alternative<NecModel>(other));
    EXPECT_THAT(DeckText(std::get<NecModel>(other)), HasSubstr("\nFR 0 41 0 0 131.31 0.7295\n"));
    // The steps cover the sphere without repeating a direction in azimuth: 37 polar angles 5
    // degrees apart run from 0 to 180, and 24 azimuths 15 degrees apart run from 0 to 345.
    EXPECT_EQ(cardOf("RP"), "RP 0 37 24 1000 0 0 5 15");
    EXPECT_EQ(lines.back(), "EN");
    // The integer fields of the geometry and control cards.
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = Fields(line);
        // GW has two integers before its coordinates, and comment lines have none. Other cards
        // have up to four, fewer when the card is short: GE 0 has one and EN has none.
        const std::size_t integers =
            line.starts_with("GW")
                ? 2
                : (line.starts_with("C") ? 0 : std::min<std::size_t>(4, fields.size() - 1));
        for (std::size_t index = 1; index <= integers && index < fields.size(); ++index) {
            EXPECT_EQ(fields[index].find_first_not_of("-0123456789"), std::string::npos) << line;
        }
    }
}

// The ratio expected of the small loop follows from the other values: 1.07 less 3.27 % is 1.07 *
// 0.9673 = 1.035011.
TEST(NecModelTest, TheCommentsNameTheDesignTheSenseAndTheTwist) {
    const NecModel model = SampleModel(TwistSense::kRightHand, kSampleSweep);
    std::string comments;
    for (const std::string& line : Lines(DeckText(model))) {
        if (line.starts_with("CM ")) {
            // The comments are wrapped over several CM lines. Dropping the mnemonic and joining
            // with a blank restores a phrase that was broken at a line end.
            comments += line.substr(3) + ' ';
        }
    }
    for (const char* words :
         {"tube 10 mm", "elbow allowance 8 mm", "centre frequency 137.5 MHz", "aspect ratio 1.45",
          "mean perimeter ratio 1.07", "deviation 3.27 %", "small loop: perimeter ratio 1.035011",
          "diameter 359.59848 mm", "height 556.67126 mm", "right-hand circular",
          "seen from above, going down, each helix tube turns anticlockwise"}) {
        EXPECT_THAT(comments, HasSubstr(words));
    }
    const NecModel left = SampleModel(TwistSense::kLeftHand, kSampleSweep);
    EXPECT_THAT(DeckText(left), HasSubstr("left-hand circular"));
}

// The feed's words are the model's own, the same in the deck as in the check's report, and
// the large loop's terminal half turns with the twist.
TEST(NecModelTest, TheFeedWordsAreInTheDeckAndFollowTheTwist) {
    const auto comments = [](const NecModel& model) {
        std::string text;
        for (const std::string& line : Lines(DeckText(model))) {
            if (line.starts_with("CM ")) {
                text += line.substr(3) + ' ';
            }
        }
        return text;
    };
    const NecModel right = SampleModel(TwistSense::kRightHand, kSampleSweep);
    const NecModel left = SampleModel(TwistSense::kLeftHand, kSampleSweep);
    EXPECT_THAT(right.feedWords, HasSubstr("the large loop's top half a quarter turn on from it, "
                                           "anticlockwise seen from above (on +y"));
    EXPECT_THAT(left.feedWords, HasSubstr("the large loop's top half a quarter turn on from it, "
                                          "clockwise seen from above (on -y"));
    EXPECT_THAT(right.twistWords, HasSubstr("anticlockwise"));
    EXPECT_THAT(left.twistWords, HasSubstr("turns clockwise"));
    for (const NecModel* model : {&right, &left}) {
        // The whole text of feedWords is looked for, so the deck cannot word the feed differently
        // from the model.
        EXPECT_THAT(comments(*model), HasSubstr("feed at the axis: " + model->feedWords + ";"));
    }
}

// Each case changes the sample as little as it takes to be refused, and the expected text tells
// which check refused it. The order of the checks matters where a value breaks more than one rule.
TEST(NecModelTest, ValuesThatMakeNoAerialAreRefusedWithTheReason) {
    // Takes a plain function pointer, which a lambda without captures converts to; each call
    // starts from a fresh sample.
    const auto with = [](void (*change)(DesignParameters&)) {
        DesignParameters parameters = SampleDesignParameters();
        change(parameters);
        return parameters;
    };
    const struct {
        // The two ratios move apart with the deviation, the small one as 1 - d and the large one
        // as 1 + d. So +100 % brings the small loop to 0 and -100 % the large one.
        DesignParameters parameters;
        FrequencySweep sweep;
        // A part of the reason, enough to tell the refusals apart. It is a std::string because one
        // case puts it together from pieces.
        std::string reason;
    } cases[] = {
        {with([](DesignParameters& p) { p.tubeSizeText = "3/8 in"; }), kSampleSweep,
         "tube \"3/8 in\": the model needs"},
        // A string of its own, moved in: GCC 12 at -O3 takes the assignment of a one-character
        // literal for an overlapping copy (-Wrestrict).
        {with([](DesignParameters& p) { p.tubeSizeText = std::string("0"); }), kSampleSweep,
         "tube \"0\""},
        {with([](DesignParameters& p) { p.tubeSizeText = "1\n0x\x1b[2J"; }), kSampleSweep,
         "tube \"1\\n0x\\e[2J\": the model needs"},
        {with([](DesignParameters& p) { p.tubeSizeText = "-10"; }), kSampleSweep, "above 0"},
        // A text of a kilobyte is shown cut.
        {with([](DesignParameters& p) { p.tubeSizeText = std::string(1000, '9') + "x"; }),
         kSampleSweep, "tube \"" + std::string(60, '9') + "...\": the model needs"},
        {with([](DesignParameters& p) { p.centreFrequencyMHz = -137.5F; }), kSampleSweep,
         "frequency -137.5 MHz: must be above 0"},
        {with([](DesignParameters& p) { p.aspectRatio = 0.0F; }), kSampleSweep,
         "aspect ratio 0: must be above 0"},
        {with([](DesignParameters& p) { p.aspectRatio = -1.45F; }), kSampleSweep,
         "aspect ratio -1.45"},
        {with([](DesignParameters& p) { p.meanPerimeterRatio = -1.07F; }), kSampleSweep,
         "small loop's perimeter ratio -1.035011: must be above 0"},
        {with([](DesignParameters& p) { p.deviationPercent = 100.0F; }), kSampleSweep,
         "small loop's perimeter ratio 0"},
        {with([](DesignParameters& p) { p.deviationPercent = -100.0F; }), kSampleSweep,
         "large loop's perimeter ratio 0"},
        {with([](DesignParameters& p) { p.tubeSizeText = "180"; }), kSampleSweep,
         "tube 180 mm: does not fit the small loop"},
        {with([](DesignParameters& p) { p.deviationPercent = 0.5F; }), kSampleSweep,
         "bottom tubes, 5.39 mm apart"},
        {with([](DesignParameters& p) {
             p.tubeSizeText = "20";
             // The sweep is given apart from the parameters and has to move with the frequency.
             // Thickness is judged at its top end, 400 MHz plus 10 %, which is the 440 MHz in the
             // reason.
             p.centreFrequencyMHz = 400.0F;
         }),
         CentredSweep(400.0, 10.0, 41), "tube 20 mm: too thick for thin-wire modelling at 440 MHz"},
        // Under a tenth of copper's skin depth at 123.75 MHz, 0.00594 mm.
        {with([](DesignParameters& p) { p.tubeSizeText = "1e-45"; }), kSampleSweep,
         "tube 1.401e-45 mm: too thin for thin-wire modelling at 123.8 MHz"},
        {with([](DesignParameters& p) { p.tubeSizeText = "0.00058"; }), kSampleSweep,
         "tube 0.00058 mm: too thin"},
        {with([](DesignParameters& p) { p.centreFrequencyMHz = 1e-34F; }),
         CentredSweep(1e-34, 10.0, 41), "overflow"},
        {with([](DesignParameters& p) { p.meanPerimeterRatio = 30.0F; }), kSampleSweep,
         "need more than 2000 segments"},
        {SampleDesignParameters(), FrequencySweep{137.5, 137.5, 0}, "sweep 137.5 to 137.5 MHz"},
        {SampleDesignParameters(), FrequencySweep{-1.0, 137.5, 3}, "sweep -1 to 137.5"},
    };
    for (const auto& item : cases) {
        const auto built = BuildNecModel(item.parameters, TwistSense::kRightHand, item.sweep);
        const ModelRefusal* refusal = std::get_if<ModelRefusal>(&built);
        // Ends the test on a model that was built after all, since the lines below dereference the
        // pointer.
        ASSERT_NE(refusal, nullptr) << item.reason;
        EXPECT_THAT(refusal->reason, HasSubstr(item.reason));
        // The reason must stay on one line even when the tube text has a newline in it, which is
        // shown escaped.
        EXPECT_EQ(refusal->reason.find('\n'), std::string::npos);
    }
}

// A micrometre of copper still radiates with its main lobe on the zenith at 123.75 MHz.
TEST(NecModelTest, AThinTubeAboveATenthOfTheSkinDepthIsModelled) {
    DesignParameters thin = SampleDesignParameters();
    // In millimetres. The limit is 0.000594 mm, so this one passes where 0.00058 is refused above.
    thin.tubeSizeText = "0.001";
    EXPECT_TRUE(std::holds_alternative<NecModel>(
        BuildNecModel(thin, TwistSense::kRightHand, kSampleSweep)));
}

// Each design is close to one limit alone, so that exactly one warning comes out and its cause is
// plain.
TEST(NecModelTest, AModelAtItsLimitsWarns) {
    DesignParameters thickForFrequency = SampleDesignParameters();
    thickForFrequency.tubeSizeText = "4";
    thickForFrequency.centreFrequencyMHz = 1000.0F;
    // The bottom tubes move apart as the deviation grows, so 10 % keeps the warning about their
    // distance out of this case.
    thickForFrequency.deviationPercent = 10.0F;
    DesignParameters closeBottoms = SampleDesignParameters();
    // The sample's bottom tubes part by about 10.8 mm for each per cent of deviation. One per cent
    // leaves 10.78 mm, just over the 10 mm tube, so the model is built with a warning; half a per
    // cent leaves 5.39 mm and is refused.
    closeBottoms.deviationPercent = 1.0F;
    DesignParameters tinyLoops = SampleDesignParameters();
    tinyLoops.tubeSizeText = "0.1";
    // Shrinks the loops to a few millimetres, and their segments with them; the thin tube above is
    // needed for such loops to be built at all.
    tinyLoops.meanPerimeterRatio = 0.005F;
    tinyLoops.deviationPercent = 10.0F;
    const struct {
        DesignParameters parameters;
        FrequencySweep sweep;
        const char* warning;
    } cases[] = {
        {tinyLoops, kSampleSweep, "the shortest segment, 0.3769 mm, is under a thousandth"},
        {thickForFrequency, CentredSweep(1000.0, 10.0, 41), "the shortest segment, 5.3"},
        {closeBottoms, kSampleSweep, "the two loops' bottom tubes are 10.78 mm"},
    };
    for (const auto& item : cases) {
        const auto built = BuildNecModel(item.parameters, TwistSense::kRightHand, item.sweep);
        ASSERT_TRUE(std::holds_alternative<NecModel>(built)) << item.warning;
        const std::vector<std::string>& warnings = std::get<NecModel>(built).warnings;
        ASSERT_EQ(warnings.size(), 1U) << item.warning;
        EXPECT_THAT(warnings.front(), StartsWith(item.warning));
    }
    // The sample itself is well inside the limits, so a warning here would mean that a threshold
    // has moved.
    EXPECT_TRUE(SampleModel(TwistSense::kRightHand, kSampleSweep).warnings.empty());
}

TEST(FrequencySweepTest, FrequenciesAreLowPlusIndexSteps) {
    const FrequencySweep sweep{100.0, 110.0, 5};
    // Five points have four steps between them: (110 - 100) / 4 = 2.5.
    EXPECT_EQ(sweep.StepMHz(), 2.5);
    EXPECT_EQ(sweep.FrequencyMHz(0), 100.0);
    EXPECT_EQ(sweep.FrequencyMHz(4), 110.0);
    const FrequencySweep one = CentredSweep(137.5, 10.0, 1);
    EXPECT_EQ(one.points, 1);
    EXPECT_EQ(one.lowMHz, 137.5);
    // A single point has no interval to divide by, so the step is 0 and the point lies at the
    // centre.
    EXPECT_EQ(one.StepMHz(), 0.0);
    const FrequencySweep centred = CentredSweep(137.5, 10.0, 41);
    EXPECT_EQ(centred.lowMHz, 123.75);
    EXPECT_EQ(centred.highMHz, 151.25);
    // Index 20 is the middle of 41 points: 123.75 + 20 * 0.6875 = 137.5. These values are exact in
    // binary, which is why plain equality holds.
    EXPECT_EQ(centred.FrequencyMHz(20), 137.5);
}

}  // namespace
}  // namespace loopcalc
