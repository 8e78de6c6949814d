#include "optimise/design_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace loopcalc {
namespace {

double Square(double x) {
    return x * x;
}

// A landscape of figures over the box, as smooth as the engine's near an optimum.
struct Landscape {
    // Becomes part of the parameterised tests' names, after characters other than letters and
    // digits are replaced.
    std::string name;
    std::function<double(double mean, double deviation, double aspect)> axialRatioDb;
    std::function<double(double mean, double deviation, double aspect)> swr;
    // Where the main lobe leaves the zenith, or the model refuses the design.
    std::function<bool(double mean, double deviation)> lobeOff = [](double, double) {
        return false;
    };
    std::function<bool(double mean, double deviation)> refused = [](double, double) {
        return false;
    };
};

// The same design gives exactly the same figures at each call, which lets the tests compare with
// EXPECT_EQ. The single precision values are widened first, so the figures belong to the typed
// float and not to the decimal it stands for: 1.09F is not quite 1.09.
DesignFigures FiguresAt(const Landscape& landscape, const TypedDesign& design) {
    const auto mean = static_cast<double>(design.mean);
    const auto deviation = static_cast<double>(design.deviation);
    const auto aspect = static_cast<double>(design.aspect);
    DesignFigures figures;
    if (landscape.refused(mean, deviation)) {
        // A refused design keeps the default figures, whose SWR of 0 would pass any limit; only
        // modelled being false marks it as unusable.
        return figures;
    }
    figures.modelled = true;
    figures.axialRatioDb = landscape.axialRatioDb(mean, deviation, aspect);
    figures.swr = landscape.swr(mean, deviation, aspect);
    figures.lobeAtZenith = !landscape.lobeOff(mean, deviation);
    // The excess is a flat 1 dB wherever the lobe is off, so it tells the search that a design is
    // out but not which way leads back.
    figures.lobeExcessDb = figures.lobeAtZenith ? 0.0 : 1.0;
    // Well above 0, so the hand is as asked wherever the model accepts the design, and no test
    // here turns on it.
    figures.senseMarginDb = 20.0;
    return figures;
}

// The deviation at which the bottom tubes touch falls as the loops grow.
SearchBox Box(double leastAspect = 1.45, double mostAspect = 1.45) {
    SearchBox box;
    box.leastAspect = leastAspect;
    box.mostAspect = mostAspect;
    box.touchingDeviation = [](double mean, double aspect) { return 1.0 / (mean * aspect); };
    return box;
}

// A service that keeps what it was asked: every design once. Side by side, it runs each task
// in a thread of its own; otherwise one after another. Its `failAt`-th design fails.
struct CountingService final : DesignService {
    CountingService(const Landscape& landscapeIn, SearchBox boxIn, bool sideBySideIn = true)
        : landscape(landscapeIn), box(std::move(boxIn)), sideBySide(sideBySideIn) {}

    std::optional<DesignFigures> Evaluate(const TypedDesign& design) override {
        const std::lock_guard lock(mutex);
        if (++calls == failAt) {
            return std::nullopt;
        }
        if (!seen.insert({design.mean, design.deviation, design.aspect}).second) {
            ++repeats;
        }
        if (static_cast<double>(design.deviation) <=
            box.touchingDeviation(static_cast<double>(design.mean),
                                  static_cast<double>(design.aspect))) {
            ++belowTouching;
        }
        return FiguresAt(landscape, design);
    }

    bool RunTasks(const std::vector<std::function<void()>>& tasks,
                  const std::function<void()>& answered) override {
        mostTasks = std::max(mostTasks, tasks.size());
        if (sideBySide) {
            std::vector<std::thread> threads;
            for (const std::function<void()>& task : tasks) {
                threads.emplace_back(task);
            }
            for (std::thread& thread : threads) {
                thread.join();
            }
        } else {
            for (const std::function<void()>& task : tasks) {
                task();
            }
        }
        answered();
        return calls < failAt || failAt == 0;
    }

    const Landscape& landscape;
    SearchBox box;
    bool sideBySide = true;
    int failAt = 0;
    std::mutex mutex;
    std::set<std::tuple<float, float, float>> seen;
    int repeats = 0;
    int calls = 0;
    std::size_t mostTasks = 0;
    int belowTouching = 0;
};

// The best design of the fine grid that meets the limit: +infinity when none does.
double FineGridBest(const Landscape& landscape, const SearchBox& box, double maxSwr) {
    double best = std::numeric_limits<double>::infinity();
    for (const TypedDesign& design : GridDesigns(box, 0.002, 0.1, 0.01)) {
        const DesignFigures figures = FiguresAt(landscape, design);
        if (MeetsLimit(figures, maxSwr)) {
            best = std::min(best, figures.axialRatioDb);
        }
    }
    return best;
}

// SWR lowest at (1.05, 4), circularity best at (1.09, 3.3): the limits cost circularity.
const Landscape kTradeOff{
    "trade-off",
    [](double m, double d, double) {
        return 0.02 + 60.0 * Square(m - 1.09) + 0.05 * Square(d - 3.3);
    },
    [](double m, double d, double) {
        // At the circularity optimum the SWR is 1.05 + 30 x 0.04² + 0.02 x 0.7² = 1.108. A limit
        // of 1.1 therefore shuts the optimum out, while limits from 1.2 up leave it within reach.
        return 1.05 + 30.0 * Square(m - 1.05) + 0.02 * Square(d - 4.0);
    },
};

// A shallow local minimum of the axial ratio where the grid is coarse and the true one
// elsewhere.
const Landscape kTwoBasins{
    "two basins",
    [](double m, double d, double) {
        // The shallow basin bottoms out at 0.8 dB at (1.0, 9), the deep one at 0.1 dB at (1.17,
        // 2.2). The deep one is far narrower: one unit of deviation off its centre costs 4 dB,
        // against 0.3 dB in the shallow one. Both bottoms have an SWR under 1.5, so a search that
        // settles in the wrong basin misses the 0.01 dB tolerance by far.
        const double shallow = 0.8 + 30.0 * (Square(m - 1.0) + 0.01 * Square(d - 9.0));
        const double deep = 0.1 + 200.0 * (Square(m - 1.17) + 0.02 * Square(d - 2.2));
        return std::min(shallow, deep);
    },
    [](double m, double, double) { return 1.1 + 2.0 * std::abs(m - 1.1); },
};

// The best circularity lies beyond the top of the mean's range.
const Landscape kAtTheEdge{
    "at the edge",
    [](double m, double d, double) { return 0.3 + 5.0 * Square(m - 1.4) + 0.05 * Square(d - 6.0); },
    [](double, double d, double) { return 1.2 + 0.01 * d; },
};

// The aspect ratio moves the trade-off: circularity best at aspect 1.2.
const Landscape kAspect{
    "aspect",
    [](double m, double d, double a) {
        return 0.05 + 50.0 * Square(m - 1.08) + 0.05 * Square(d - 3.5) + 2.0 * Square(a - 1.2);
    },
    [](double m, double d, double a) {
        // At the best circularity, (1.08, 3.5, 1.2), the SWR is 1.05 + 0.04 + 0.02 + 0.048 =
        // 1.158, so the limit of 1.2 used below leaves that point open and the search must find
        // the aspect of 1.2 itself.
        return 1.05 + 25.0 * Square(m - 1.04) + 0.02 * Square(d - 4.5) + 0.3 * Square(a - 1.6);
    },
};

// Where the main lobe leaves the zenith and where the model refuses, the search must not go,
// however good the figures there look.
const Landscape kForbidden{
    "forbidden",
    [](double m, double d, double) {
        // The lowest value, 0.05 dB at (1.2, 8), is barred twice over. The best allowed design is
        // the corner (1.15, 7), with 0.05 + 0.05 + 0.05 = 0.15 dB.
        return 0.05 + 20.0 * Square(m - 1.2) + 0.05 * Square(d - 8.0);
    },
    [](double, double, double) { return 1.3; },
    [](double m, double) { return m > 1.15; },
    [](double, double d) { return d > 7.0; },
};

// Equal aspects fix the aspect ratio; otherwise the search is free between them.
struct SearchCase {
    const Landscape* landscape;
    double leastAspect;
    double mostAspect;
    double maxSwr;
};

class SearchAgainstGridTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchAgainstGridTest, ChoosesATypedDesignAtLeastAsGoodAsTheFineGrid) {
    const SearchCase& c = GetParam();
    const SearchBox box = Box(c.leastAspect, c.mostAspect);
    CountingService evaluator(*c.landscape, box);
    const SearchOutcome outcome = SearchDesigns(box, {c.maxSwr}, evaluator);
    ASSERT_FALSE(outcome.failed);
    ASSERT_EQ(outcome.limits.size(), 1U);
    const LimitChoice& choice = outcome.limits.front();
    const double gridBest = FineGridBest(*c.landscape, box, c.maxSwr);
    ASSERT_TRUE(std::isfinite(gridBest));
    ASSERT_TRUE(choice.met);
    // The figures are those of the rounded design itself, and it meets the limit.
    const DesignFigures again = FiguresAt(*c.landscape, choice.design);
    EXPECT_EQ(choice.figures.axialRatioDb, again.axialRatioDb);
    EXPECT_EQ(choice.figures.swr, again.swr);
    EXPECT_TRUE(MeetsLimit(again, c.maxSwr));
    EXPECT_LE(choice.figures.axialRatioDb, gridBest + 0.01) << c.landscape->name;
    // Typed values: 4 decimals of the mean, 2 of the deviation and of a free aspect.
    EXPECT_EQ(choice.design.mean, TypedValue(static_cast<double>(choice.design.mean), 4));
    EXPECT_EQ(choice.design.deviation, TypedValue(static_cast<double>(choice.design.deviation), 2));
    if (c.mostAspect > c.leastAspect) {
        EXPECT_EQ(choice.design.aspect, TypedValue(static_cast<double>(choice.design.aspect), 2));
    } else {
        EXPECT_EQ(choice.design.aspect, static_cast<float>(c.leastAspect));
    }
    // In the box.
    EXPECT_GE(choice.design.mean, 0.95F);
    EXPECT_LE(choice.design.mean, 1.25F);
    EXPECT_LE(choice.design.deviation, 15.0F);
    EXPECT_GE(choice.design.aspect, static_cast<float>(c.leastAspect));
    EXPECT_LE(choice.design.aspect, static_cast<float>(c.mostAspect));
    // Each design once, side by side, never where the tubes touch.
    EXPECT_EQ(evaluator.repeats, 0);
    EXPECT_EQ(outcome.designsEvaluated, static_cast<int>(evaluator.seen.size()));
    EXPECT_GT(evaluator.mostTasks, 1U);
    EXPECT_EQ(evaluator.belowTouching, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Landscapes, SearchAgainstGridTest,
    ::testing::Values(
        SearchCase{&kTradeOff, 1.45, 1.45, 1.1}, SearchCase{&kTradeOff, 1.45, 1.45, 1.2},
        SearchCase{&kTradeOff, 1.45, 1.45, 1.5},
        SearchCase{&kTradeOff, 1.45, 1.45, 2.0},  // the limit does not bind
        SearchCase{&kTwoBasins, 1.45, 1.45, 1.5}, SearchCase{&kAtTheEdge, 1.45, 1.45, 1.5},
        SearchCase{&kForbidden, 1.45, 1.45, 1.5}, SearchCase{&kAspect, 1.0, 2.2, 1.2}),
    [](const ::testing::TestParamInfo<SearchCase>& param) {
        // GoogleTest accepts only letters, digits and underscores here, and needs distinct names.
        // "trade-off" at 1.1 becomes trade_off_swr_11. The limit is cut to one decimal, so the
        // same landscape at 1.1 and 1.15 would clash.
        std::string name = param.param.landscape->name + "_swr_" +
                           std::to_string(static_cast<int>(param.param.maxSwr * 10.0));
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST(SearchDesignsTest, EachLimitGetsItsOwnChoiceAndALowerLimitCostsCircularity) {
    const SearchBox box = Box();
    CountingService evaluator(kTradeOff, box);
    const std::vector<double> limits(std::begin(kTradeOffLimits), std::end(kTradeOffLimits));
    const SearchOutcome outcome = SearchDesigns(box, limits, evaluator);
    ASSERT_EQ(outcome.limits.size(), limits.size());
    for (std::size_t index = 0; index < limits.size(); ++index) {
        const LimitChoice& choice = outcome.limits[index];
        EXPECT_EQ(choice.maxSwr, limits[index]);
        ASSERT_TRUE(choice.met);
        EXPECT_LE(choice.figures.swr, limits[index]);
        EXPECT_LE(choice.figures.axialRatioDb, FineGridBest(kTradeOff, box, limits[index]) + 0.01);
        if (index > 0) {
            EXPECT_LE(choice.figures.axialRatioDb, outcome.limits[index - 1].figures.axialRatioDb);
        }
    }
    EXPECT_EQ(evaluator.repeats, 0);
}

TEST(SearchDesignsTest, ALimitNoDesignMeetsGivesTheLowestSwrFound) {
    const SearchBox box = Box();
    CountingService evaluator(kTradeOff, box);
    const SearchOutcome outcome = SearchDesigns(box, {1.02, 1.5}, evaluator);
    ASSERT_FALSE(outcome.failed);
    EXPECT_FALSE(outcome.limits[0].met);
    EXPECT_TRUE(outcome.limits[1].met);
    // The lowest SWR of the landscape is 1.05 at mean 1.05, deviation 4.
    EXPECT_NEAR(static_cast<double>(outcome.lowestSwrDesign.mean), 1.05, 0.005);
    EXPECT_NEAR(static_cast<double>(outcome.lowestSwrDesign.deviation), 4.0, 0.6);
    EXPECT_LT(outcome.lowestSwrFigures.swr, 1.0505);
    EXPECT_EQ(outcome.limits[0].design, outcome.lowestSwrDesign);
}

// What a search chose, in words that compare exactly.
std::string OutcomeText(const SearchOutcome& outcome) {
    std::ostringstream text;
    // 17 significant digits tell any two different doubles apart, so equal texts mean equal
    // figures.
    text.precision(17);
    text << (outcome.failed ? "failed" : "done") << ' ' << outcome.designsEvaluated;
    for (const LimitChoice& choice : outcome.limits) {
        text << " | " << choice.maxSwr << ' ' << choice.met << ' ' << choice.design.mean << ' '
             << choice.design.deviation << ' ' << choice.design.aspect << ' '
             << choice.figures.axialRatioDb << ' ' << choice.figures.swr;
    }
    return text.str();
}

// In the grid, in a search and in the typed designs at the end: nothing is asked for after
// the failure.
TEST(SearchDesignsTest, AFailingEvaluatorEndsTheSearch) {
    CountingService whole(kTradeOff, Box(), false);
    ASSERT_FALSE(SearchDesigns(Box(), {1.2, 1.5}, whole).failed);
    for (const int failAt : {1, 100, 300, whole.calls}) {
        CountingService evaluator(kTradeOff, Box(), false);
        evaluator.failAt = failAt;
        const SearchOutcome outcome = SearchDesigns(Box(), {1.2, 1.5}, evaluator);
        EXPECT_TRUE(outcome.failed) << failAt;
        EXPECT_EQ(evaluator.calls, failAt);
    }
}

// Side by side or one after another, the search chooses the same: each search's designs
// depend on its own figures alone.
TEST(SearchDesignsTest, SideBySideTheSearchChoosesAsOneAfterAnother) {
    const std::vector<double> limits(std::begin(kTradeOffLimits), std::end(kTradeOffLimits));
    CountingService inTurn(kTradeOff, Box(), false);
    CountingService sideBySide(kTradeOff, Box(), true);
    EXPECT_EQ(OutcomeText(SearchDesigns(Box(), limits, sideBySide)),
              OutcomeText(SearchDesigns(Box(), limits, inTurn)));
    EXPECT_EQ(sideBySide.repeats, 0);
    // Every search of every limit at once.
    EXPECT_GE(sideBySide.mostTasks, 3 * limits.size());
}

TEST(SearchDesignsTest, ProgressCountsTheDesignsUpToTheMost) {
    const SearchBox box = Box();
    CountingService evaluator(kTradeOff, box);
    SearchSettings settings;
    std::vector<std::pair<int, int>> reports;
    settings.progress = [&](int done, int most) { reports.emplace_back(done, most); };
    const SearchOutcome outcome = SearchDesigns(box, {1.5}, evaluator, settings);
    ASSERT_GE(reports.size(), 3U);
    for (std::size_t index = 0; index < reports.size(); ++index) {
        EXPECT_LE(reports[index].first, reports[index].second);
        if (index > 0) {
            EXPECT_GE(reports[index].first, reports[index - 1].first);
        }
    }
    EXPECT_EQ(reports.back().first, outcome.designsEvaluated);
}

struct TypedCase {
    double value;
    int decimals;
    float typed;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside TypedCase; without it
// a failing case prints as raw bytes.
void PrintTo(const TypedCase& c, std::ostream* out) {
    *out << c.value << " to " << c.decimals << " decimals";
}

class TypedValueTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedValueTest, RoundsAsTheTextAPersonTypesReads) {
    // An exact comparison: the result must be the very float the compiler reads from the decimal
    // literal, not merely one close to it.
    EXPECT_EQ(TypedValue(GetParam().value, GetParam().decimals), GetParam().typed);
}

// 1.08615001 and 3.205001 lie just past the midpoint and must round up. The midpoints themselves
// have no exact binary form, so their rounding would depend on how they are stored. 14.999 carries
// over into the whole number.
INSTANTIATE_TEST_SUITE_P(Values, TypedValueTest,
                         ::testing::Values(TypedCase{1.08614, 4, 1.0861F},
                                           TypedCase{1.08615001, 4, 1.0862F},
                                           TypedCase{3.2049, 2, 3.2F},
                                           TypedCase{3.205001, 2, 3.21F}, TypedCase{0.95, 4, 0.95F},
                                           TypedCase{14.999, 2, 15.0F},
                                           TypedCase{1.4449, 2, 1.44F}));

TEST(GridDesignsTest, StepsOverTheBoxFromJustPastTheTouchingPoint) {
    SearchBox box = Box();
    box.leastMean = 1.0;
    box.mostMean = 1.01;
    box.mostDeviation = 1.0;
    // The aspect step is left at its default, which has no effect while the aspect is fixed.
    const std::vector<TypedDesign> grid = GridDesigns(box, 0.002, 0.1);
    std::set<float> means;
    for (const TypedDesign& design : grid) {
        means.insert(design.mean);
        EXPECT_GT(static_cast<double>(design.deviation),
                  box.touchingDeviation(static_cast<double>(design.mean), 1.45));
        EXPECT_LE(design.deviation, 1.0F);
        EXPECT_EQ(design.aspect, 1.45F);
    }
    // Compared as exact floats, so error built up by adding steps would show; both ends of the
    // range belong to the grid.
    EXPECT_EQ(means, (std::set<float>{1.0F, 1.002F, 1.004F, 1.006F, 1.008F, 1.01F}));
    // Touching at 1 / (1.0 x 1.45) = 0.69 %: 0.7, 0.8, 0.9, 1.0 for the first mean.
    EXPECT_EQ(grid.front().deviation, 0.7F);
    // The greatest deviation, 1.0, is included, or the count would be 3.
    EXPECT_EQ(std::count_if(grid.begin(), grid.end(),
                            [](const TypedDesign& d) { return d.mean == 1.0F; }),
              4);
}

}  // namespace
}  // namespace loopcalc
