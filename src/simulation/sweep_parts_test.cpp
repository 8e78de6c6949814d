/*
 * Checks the split, the decks, the joining and the error paths without starting nec2c.
 * RecordingEngine takes the place of the real engine: it keeps the decks and job count that
 * SimulateSweep hands it and answers with a canned reply, so a test can look at both what went in
 * and what came out. Sample supplies the 41-point model those runs share, while the joining tests
 * call JoinedOutput directly on fixture texts.
 */
#include "simulation/sweep_parts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "design/sample_design.h"
#include "simulation/nec_fixtures.h"
#include "support/text_lines.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;

// Each case gives the points, the parts asked for and the sizes expected. For 41 in 15 the limit
// is 41 / 3 = 13 parts, and 41 = 13 * 3 + 2 makes the first two hold 4. One point divides to 0
// parts, which is raised to 1, and 0 parts asked for also gives 1.
TEST(SweepPartsTest, SplitsIntoContiguousPartsOfAFewFrequenciesAtLeast) {
    const struct {
        int points;
        int parts;
        std::vector<int> sizes;
    } cases[] = {
        {41, 15, {4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},  // no part below three
        {41, 4, {11, 10, 10, 10}},
        {41, 1, {41}},
        {41, 0, {41}},
        {7, 3, {4, 3}},
        {5, 8, {5}},  // too few for two parts
        {3, 2, {3}},
        {1, 4, {1}},
    };
    for (const auto& item : cases) {
        const FrequencySweep sweep = CentredSweep(137.5, 10.0, item.points);
        const std::vector<SweepPart> parts = SplitSweep(sweep, item.parts);
        std::vector<int> sizes;
        int next = 0;
        for (const SweepPart& part : parts) {
            sizes.push_back(part.sweep.points);
            EXPECT_EQ(part.firstIndex, next) << item.points << " in " << item.parts;
            for (int index = 0; index < part.sweep.points; ++index) {
                // A part works out its inner frequencies from its own ends and point count, so
                // rounding may differ slightly from the whole sweep's. Its low end is copied
                // straight from the whole sweep, hence the exact comparison below.
                EXPECT_NEAR(part.sweep.FrequencyMHz(index), sweep.FrequencyMHz(next + index), 1e-12)
                    << item.points << " in " << item.parts;
            }
            EXPECT_EQ(part.sweep.lowMHz, sweep.FrequencyMHz(next));
            next += part.sweep.points;
        }
        EXPECT_EQ(sizes, item.sizes) << item.points << " in " << item.parts;
    }
}

using test_support::Lines;

// Replies to every deck with the same nec2c output, and keeps the decks.
class RecordingEngine final : public NecEngine {
  public:
    RecordingEngine(bool sideBySide, EngineBatch reply)
        : sideBySide_(sideBySide), reply_(std::move(reply)) {}
    void SetTimeLimit(std::chrono::milliseconds /*limit*/) override {}
    EngineRun Run(const std::string& /*deck*/) override { return {}; }
    EngineBatch RunAll(const std::vector<std::string>& given, int jobsGiven) override {
        decks = given;
        jobs = jobsGiven;
        EngineBatch batch = reply_;
        // A reply with a failure goes back as it stands, as its outputs may be empty and front()
        // needs at least one. Otherwise the first output is repeated so that there is one for each
        // deck.
        if (!batch.failure) {
            batch.outputs.assign(given.size(), reply_.outputs.front());
        }
        return batch;
    }
    bool RunsSideBySide() const override { return sideBySide_; }

    std::vector<std::string> decks;
    int jobs = 0;

  private:
    bool sideBySide_;
    EngineBatch reply_;
};

// Members are initialised in the order they are declared, so parameters and sweep must stay above
// model, which is built from both. The sweep runs 10 percent either side of 137.5, from 123.75 to
// 151.25 MHz, and its 41 points give steps of 27.5 / 40 = 0.6875.
struct Sample {
    DesignParameters parameters = SampleDesignParameters();
    FrequencySweep sweep = CentredSweep(137.5, 10.0, 41);
    NecModel model = std::get<NecModel>(BuildNecModel(parameters, TwistSense::kRightHand, sweep));
};

// The parts' decks are the whole model's but for the FR card, whose step is the whole's; a
// part's own model is the same aerial, its segments not following the sweep.
TEST(SweepPartsTest, EachPartsDeckIsTheWholeModelsWithItsOwnFrequencies) {
    const Sample sample;
    RecordingEngine engine(true, {{ReadNecFixture("z_dipole.out")}, std::nullopt});
    const auto output = SimulateSweep(sample.model, engine, 4);
    ASSERT_TRUE(std::holds_alternative<NecOutput>(output));
    EXPECT_EQ(engine.jobs, 4);
    ASSERT_EQ(engine.decks.size(), 4U);
    const std::vector<std::string> whole = Lines(DeckText(sample.model));
    const auto frCard = std::find_if(whole.begin(), whole.end(), [](const std::string& line) {
        return line.starts_with("FR ");
    });
    ASSERT_NE(frCard, whole.end());
    EXPECT_EQ(*frCard, "FR 0 41 0 0 123.75 0.6875");
    // Each start is the whole's plus the points before it times the step: the second is 123.75 +
    // 11 * 0.6875 = 131.3125, the third 123.75 + 21 * 0.6875 = 138.1875. A wrong offset or a
    // repeated boundary frequency would show here.
    const std::vector<std::string> wanted = {
        "FR 0 11 0 0 123.75 0.6875", "FR 0 10 0 0 131.3125 0.6875", "FR 0 10 0 0 138.1875 0.6875",
        "FR 0 10 0 0 145.0625 0.6875"};
    for (std::size_t part = 0; part < wanted.size(); ++part) {
        std::vector<std::string> expected = whole;
        // frCard points into whole, not into the copy, so its offset is used to swap the one line
        // that should differ.
        expected[static_cast<std::size_t>(frCard - whole.begin())] = wanted[part];
        EXPECT_EQ(Lines(engine.decks[part]), expected) << part;
    }
    // PartDecks reuses the whole model's geometry. Building a model afresh for the first part
    // alone must give the same segment count, or that reuse would change the aerial.
    const auto lowest = BuildNecModel(sample.parameters, TwistSense::kRightHand,
                                      SplitSweep(sample.sweep, 4).front().sweep);
    EXPECT_EQ(std::get<NecModel>(lowest).segmentCount, sample.model.segmentCount);
    // Two frequencies in the fixture, for each of the four parts.
    EXPECT_EQ(std::get<NecOutput>(output).frequencies.size(), 8U);
}

TEST(SweepPartsTest, AnEngineThatRunsOneAfterAnotherGetsTheWholeDeck) {
    const Sample sample;
    RecordingEngine engine(false, {{ReadNecFixture("z_dipole.out")}, std::nullopt});
    // 41 points would allow 8 parts, so the count of 1 comes from the engine's answer alone.
    EXPECT_EQ(SweepPartCount(sample.sweep, engine, 8), 1);
    const auto output = SimulateSweep(sample.model, engine, 8);
    ASSERT_TRUE(std::holds_alternative<NecOutput>(output));
    EXPECT_EQ(engine.decks, std::vector<std::string>{DeckText(sample.model)});
}

TEST(SweepPartsTest, TheBatchsFailureIsTheProblem) {
    const Sample sample;
    // The reply carries no outputs, so the test also relies on SimulateSweep returning before it
    // tries to join them.
    RecordingEngine engine(
        true, {{}, EngineRun{EngineRun::Outcome::kInterrupted, "", "nec2c was stopped", SIGHUP}});
    const auto output = SimulateSweep(sample.model, engine, 3);
    ASSERT_TRUE(std::holds_alternative<CheckProblem>(output));
    EXPECT_EQ(std::get<CheckProblem>(output).reason, "nec2c was stopped");
    EXPECT_EQ(std::get<CheckProblem>(output).interruptingSignal, SIGHUP);
}

TEST(SweepPartsTest, JoinsThePartsOutputsInTheirOrder) {
    const std::string dipole = ReadNecFixture("z_dipole.out");
    const NecOutput alone = std::get<NecOutput>(ReadNecOutput(dipole));
    const NecOutput crossed =
        std::get<NecOutput>(ReadNecOutput(ReadNecFixture("crossed_dipoles.out")));
    // A different output sits between two equal ones, so that the joined list can be compared with
    // each part's frequencies in turn.
    const auto joined = JoinedOutput({dipole, ReadNecFixture("crossed_dipoles.out"), dipole});
    ASSERT_TRUE(std::holds_alternative<NecOutput>(joined));
    const NecOutput& output = std::get<NecOutput>(joined);
    // Segments come from the first part only; adding up all three parts' tables would give too
    // many.
    EXPECT_EQ(output.segments.size(), alone.segments.size());
    std::vector<double> frequencies;
    for (const FrequencyOutput& block : output.frequencies) {
        frequencies.push_back(block.printedFrequencyMHz);
    }
    std::vector<double> expected;
    for (const NecOutput* part : {&alone, &crossed, &alone}) {
        for (const FrequencyOutput& block : part->frequencies) {
            expected.push_back(block.printedFrequencyMHz);
        }
    }
    EXPECT_EQ(frequencies, expected);
}

TEST(SweepPartsTest, AnUnreadablePartIsNamed) {
    const std::string dipole = ReadNecFixture("z_dipole.out");
    const auto joined = JoinedOutput({dipole, "no tables here\n", dipole});
    ASSERT_TRUE(std::holds_alternative<OutputProblem>(joined));
    // Parts are counted from 1 in the message, so index 1 reads as part 2. The readable parts on
    // either side do not rescue the result.
    EXPECT_THAT(std::get<OutputProblem>(joined).reason, ::testing::StartsWith("part 2 of 3: "));
    const auto alone = JoinedOutput({"no tables here\n"});
    ASSERT_TRUE(std::holds_alternative<OutputProblem>(alone));
    // A single output gets no part prefix, so its reason must match the reader's own word for
    // word.
    EXPECT_EQ(std::get<OutputProblem>(alone).reason,
              std::get<OutputProblem>(ReadNecOutput("no tables here\n")).reason);
}

}  // namespace
}  // namespace loopcalc
