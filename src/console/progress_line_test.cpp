#include "console/progress_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

namespace loopcalc {
namespace {

using std::chrono::milliseconds;

constexpr std::string_view kShort = "loopcalc check: 1 of 2 parts done";

TEST(ProgressLineTest, OnATerminalTheCountIsRewrittenInPlaceAndGoesAtTheEnd) {
    std::ostringstream out;
    {
        ProgressLine progress(out, true, "loopcalc check: ", "parts", milliseconds{0});
        progress.Show(9, 13);
        progress.Show(10, 13);
        EXPECT_EQ(out.str(),
                  "\rloopcalc check: 9 of 13 parts done\rloopcalc check: 10 of 13 parts done");
        // Emptied between steps, so that each check sees only the bytes of the call before it.
        out.str("");
        progress.Show(1, 2);  // shorter: what is left of the longer line is blanked
        EXPECT_EQ(out.str(), "\rloopcalc check: 1 of 2 parts done  \b\b");
        out.str("");
        progress.Clear();
        // The blanks after the shorter line are there already.
        EXPECT_EQ(out.str(), "\r" + std::string(kShort.size(), ' ') + "\r");
        out.str("");
        progress.Clear();
        EXPECT_EQ(out.str(), "");
        // Puts a line up again after Clear, so that the destructor has something to take away.
        progress.Show(2, 2);
        out.str("");
    }
    // Gone with the object too.
    EXPECT_EQ(out.str(), "\r" + std::string(kShort.size(), ' ') + "\r");
}

TEST(ProgressLineTest, NothingIsShownBeforeTheDelayOrWhereItIsNoTerminal) {
    const struct {
        bool isTerminal;
        // A minute will not pass during the test, so the first case is held back by the delay; the
        // second has no delay and is held back only by not being a terminal.
        milliseconds delay;
    } cases[] = {{true, milliseconds{60'000}}, {false, milliseconds{0}}};
    for (const auto& item : cases) {
        std::ostringstream out;
        {
            ProgressLine progress(out, item.isTerminal, "x: ", "designs", item.delay);
            progress.Show(1, 5);
            progress.Clear();
            progress.Show(2, 5);
        }
        EXPECT_EQ(out.str(), "") << item.isTerminal;
    }
}

// Long enough that the first count comes before it even on a loaded machine; the line is
// then waited for, with a generous deadline.
TEST(ProgressLineTest, ShowsOnceTheDelayHasPassed) {
    constexpr milliseconds kDelay{1'000};
    std::ostringstream out;
    const auto made = std::chrono::steady_clock::now();
    ProgressLine progress(out, true, "x: ", "designs", kDelay);
    progress.Show(1, 5);
    EXPECT_EQ(out.str(), "");
    const auto giveUp = made + std::chrono::seconds{60};
    while (out.str().empty() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(milliseconds{5});
        const auto asked = std::chrono::steady_clock::now();
        progress.Show(2, 5);
        // Asked and answered within the delay: nothing may show yet.
        if (std::chrono::steady_clock::now() - made < kDelay) {
            EXPECT_EQ(out.str(), "") << (asked - made).count();
        }
    }
    EXPECT_EQ(out.str(), "\rx: 2 of 5 designs done");
}

}  // namespace
}  // namespace loopcalc
