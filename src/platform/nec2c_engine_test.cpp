/*
 * Drives the engine both with the real nec2c, which must be on PATH, and with small shell scripts
 * that take its place, and judges it by the outcome, the message and the output it hands back. A
 * deck goes in through Run, RunAll or a DeckQueue served by RunQueued; what comes out is compared
 * as text, or parsed first where the figures matter. The fixture owns a scratch folder with two
 * parts, one for the engine's private folders and one for the scripts and their logs. TMPDIR and
 * PATH belong to the whole process, so they are set before the engine is made and put back
 * afterwards.
 */
#include "platform/nec2c_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/nec2c_output_size.h"
#include "simulation/deck_queue.h"
#include "simulation/nec_output.h"
#include "simulation/radiation_figures.h"
#include "support/process_limit.h"

namespace loopcalc {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using ::testing::HasSubstr;

// Each test points TMPDIR at a folder of its own, to see that every run leaves it empty.
class Nec2cEngineTest : public ::testing::Test {
  protected:
    Nec2cEngineTest() {
        std::string pattern = ::testing::TempDir() + "nec2c_engine_XXXXXX";
        // mkdtemp fills in the six X's in the string's own buffer and returns a pointer to it,
        // hence a writable string and not a literal.
        scratch_ = ::mkdtemp(pattern.data());
        fs::create_directories(tmpdir());
        fs::create_directories(fakes());
        // Copied before the setenv below, which may overwrite what getenv points to.
        if (const char* old = std::getenv("TMPDIR")) {
            oldTmpdir_ = old;
        }
        ::setenv("TMPDIR", tmpdir().c_str(), 1);
    }
    // Puts TMPDIR back as it was found; a variable that was not set is removed again, since an
    // empty one is not the same thing.
    ~Nec2cEngineTest() override {
        if (oldTmpdir_) {
            ::setenv("TMPDIR", oldTmpdir_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        // With an error code remove_all reports a failure instead of throwing, and an exception
        // leaving a destructor would end the test program.
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    // The two folders lie side by side, so that scripts and the logs they write never count as
    // something a run left in TMPDIR.
    fs::path tmpdir() const { return scratch_ / "tmp"; }
    fs::path fakes() const { return scratch_ / "fakes"; }

    // A shell script standing in for nec2c, for faults the real one cannot produce at will.
    std::string FakeEngine(const std::string& name, const std::string& script) const {
        // The engine passes "-imodel.nec" and "-omodel.out" as the two arguments, so a script gets
        // at the file names with ${1#-i} and ${2#-o}. They are relative names and are found in the
        // run's private folder.
        const fs::path path = fakes() / name;
        // The temporary stream is closed at the end of this statement, so the script is whole on
        // disk before it is made executable and run.
        std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
        fs::permissions(path, fs::perms::owner_all);
        // The full path has slashes in it, so the engine takes it as it stands and does not search
        // PATH.
        return path.string();
    }

    bool TmpdirIsEmpty() const { return fs::is_empty(tmpdir()); }

  private:
    fs::path scratch_;
    // Empty when TMPDIR was not set at the start, which the destructor must tell from a value.
    std::optional<std::string> oldTmpdir_;
};

// A 1 m wire in 7 segments, fed at segment 4, its middle. FR asks for two frequencies, 140 and 145
// MHz; RP for three thetas (0, 45, 90) at two phis (0, 90). DipoleDeckAt searches for the FR line
// word for word, and the flood test's 15 kB and 235 kB come from this deck's expected output, so a
// change here must be carried over to both.
constexpr const char* kDipoleDeck =
    "CM half-wave dipole along z\n"
    "CE\n"
    "GW 1 7 0 0 -0.5 0 0 0.5 0.001\n"
    "GE 0\n"
    "FR 0 2 0 0 140 5\n"
    "EX 0 1 4 0 1 0\n"
    "RP 0 3 2 1000 0 0 45 90\n"
    "EN\n";

TEST_F(Nec2cEngineTest, ReturnsTheOutputOfARunThatFinished) {
    const EngineRun run = Nec2cEngine().Run(kDipoleDeck);
    ASSERT_EQ(run.outcome, EngineRun::Outcome::kFinished) << run.message;
    const auto read = ReadNecOutput(run.output);
    // The text after << is evaluated only when the assertion fails; with a NecOutput in the
    // variant, std::get<OutputProblem> would throw.
    ASSERT_TRUE(std::holds_alternative<NecOutput>(read)) << std::get<OutputProblem>(read).reason;
    // 140 and 145 MHz, the two steps of the deck's FR card.
    EXPECT_EQ(std::get<NecOutput>(read).frequencies.size(), 2U);
    EXPECT_TRUE(TmpdirIsEmpty());
}

TEST_F(Nec2cEngineTest, GivesTheEngineTheDeckAsItIsAndReadsBackItsOutputFile) {
    // The fake copies its input file to its output file.
    const std::string program = FakeEngine("copy", R"(cp "${1#-i}" "${2#-o}")");
    // A shell would expand $(this) and the backquotes if the deck ever passed through a command
    // line; it must arrive byte for byte through the file.
    const std::string deck = "CM any text, even $(this) and `that`\nCE\nEN\n";
    const EngineRun run = Nec2cEngine(milliseconds{10'000}, program).Run(deck);
    ASSERT_EQ(run.outcome, EngineRun::Outcome::kFinished) << run.message;
    EXPECT_EQ(run.output, deck);
    EXPECT_TRUE(TmpdirIsEmpty());
}

// A name without a slash is looked up on PATH. Not being there at all gives kNotInstalled and the
// hint, whereas something there that cannot be run gives kFailed, as a later test shows. The
// private folder is made before the program is tried, so it has to go in this case too.
TEST_F(Nec2cEngineTest, SaysHowToInstallAMissingEngine) {
    const EngineRun run = Nec2cEngine(kNec2cTimeLimit, "loopcalc-no-such-nec2c").Run(kDipoleDeck);
    EXPECT_EQ(run.outcome, EngineRun::Outcome::kNotInstalled);
    EXPECT_EQ(run.message, "nec2c is not installed; on Debian: apt-get install nec2c");
    EXPECT_TRUE(TmpdirIsEmpty());
}

TEST_F(Nec2cEngineTest, ADeckTheEngineRejectsFailsWithItsOwnWords) {
    // Each entry of words must occur somewhere in the message. Quoted lines start with a newline
    // and two spaces, as FailureMessage sets them, so an entry with two such lines also proves
    // that they are trimmed, adjacent and in order. In the first case "GW 1.0" has its point as
    // the fifth character, the CHAR. 5 of the expected text.
    const struct {
        const char* name;
        std::string deck;
        std::vector<std::string> words;
    } cases[] = {
        {"point in an integer field",
         "CM x\nCE\nGW 1.0 7 0 0 -0.5 0 0 0.5 0.001\nGE 0\nFR 0 1 0 0 140 0\nEX 0 1 4 0 1 0\n"
         "XQ\nEN\n",
         {"nec2c stopped with exit status 255; its last words:",
          "\n  GEOMETRY DATA CARD \"GW\" ERROR:\n"
          "  NON-NUMERICAL CHARACTER '.' IN INTEGER FIELD AT CHAR. 5"}},
        {"source on a missing tag",
         "CM x\nCE\nGW 1 7 0 0 -0.5 0 0 0.5 0.001\nGE 0\nFR 0 1 0 0 140 0\nEX 0 9 4 0 1 0\n"
         "XQ\nEN\n",
         {"exit status 255", "NO SEGMENT HAS AN ITAG OF 9"}},
        {"comment without CE",
         "CM x\nGW 1 7 0 0 -0.5 0 0 0.5 0.001\nGE 0\nEN\n",
         {"exit status 252", "ERROR: INCORRECT LABEL FOR A COMMENT CARD"}},
        {"wire without segments",
         "CM x\nCE\nGW 1 0 0 0 -0.5 0 0 0.5 0.001\nGE 0\nFR 0 1 0 0 140 0\nEX 0 1 4 0 1 0\n"
         "XQ\nEN\n",
         {"exit status 8", "\n  nec2c: floating point exception"}},
    };
    for (const auto& item : cases) {
        const EngineRun run = Nec2cEngine().Run(item.deck);
        EXPECT_EQ(run.outcome, EngineRun::Outcome::kFailed) << item.name;
        for (const std::string& words : item.words) {
            EXPECT_THAT(run.message, HasSubstr(words)) << item.name;
        }
        EXPECT_TRUE(TmpdirIsEmpty()) << item.name;
    }
}

TEST_F(Nec2cEngineTest, AnEngineThatNeverFinishesIsStoppedAtTheTimeLimit) {
    // A wire of zero length sends nec2c into an endless loop.
    const std::string deck =
        "CM x\nCE\nGW 1 5 0 0 0 0 0 0 0.001\nGE 0\nFR 0 1 0 0 140 0\nEX 0 1 3 0 1 0\nXQ\nEN\n";
    // The constructor's limit is both the shortest limit and the one in force until SetTimeLimit
    // is called, so 500 ms holds here and is printed as 500 / 1000 = 0.5 s.
    const EngineRun run = Nec2cEngine(milliseconds{500}).Run(deck);
    EXPECT_EQ(run.outcome, EngineRun::Outcome::kFailed);
    EXPECT_THAT(run.message, HasSubstr("nec2c did not finish within 0.5 s and was stopped"));
    EXPECT_TRUE(TmpdirIsEmpty());
}

TEST_F(Nec2cEngineTest, AtTheTimeLimitThePartialOutputIsNotQuotedAsTheReason) {
    // The script writes a line to the output file before it hangs, which FailureMessage would
    // quote after any other ending. The exec turns the shell itself into sleep, so there is a
    // single process to stop.
    const EngineRun run =
        Nec2cEngine(milliseconds{500},
                    FakeEngine("slow", R"(echo 'FREQUENCY 140 MHZ' > "${2#-o}"; exec sleep 30)"))
            .Run(kDipoleDeck);
    EXPECT_EQ(run.outcome, EngineRun::Outcome::kFailed);
    // The whole message is compared, not a part of it, so a quoted line of the partial output
    // would show.
    EXPECT_EQ(run.message,
              "nec2c did not finish within 0.5 s and was stopped, without a word of explanation");
    EXPECT_TRUE(TmpdirIsEmpty());
}

TEST_F(Nec2cEngineTest, FaultsOnlyAFakeEngineShows) {
    // The first two cases exit with status 0 and fail because the output is missing or empty. The
    // last two leave text in the output file but do not end with status 0, so that text is quoted
    // as the last words instead of being returned as a result. The nested a/b/c shows that the
    // private folder is removed with whatever the program made in it.
    const struct {
        const char* name;
        std::string script;
        std::string words;
    } cases[] = {
        {"no output file", "exit 0", "nec2c finished but wrote no output, without a word"},
        {"empty output file", R"(: > "${2#-o}"; echo 'disk trouble' >&2)",
         "nec2c finished but wrote no output; its last words:\n  disk trouble"},
        {"killed", R"(echo 'half a line' > "${2#-o}"; kill -SEGV $$)",
         "nec2c was killed by signal 11 (Segmentation fault); its last words:\n  half a line"},
        {"leaves files and folders behind",
         R"(mkdir -p a/b; echo x > a/b/c; echo x > "${2#-o}"; exit 3)",
         "nec2c stopped with exit status 3; its last words:\n  x"},
    };
    for (const auto& item : cases) {
        const EngineRun run =
            Nec2cEngine(milliseconds{10'000}, FakeEngine("fake", item.script)).Run(kDipoleDeck);
        EXPECT_EQ(run.outcome, EngineRun::Outcome::kFailed) << item.name;
        EXPECT_THAT(run.message, HasSubstr(item.words)) << item.name;
        EXPECT_TRUE(TmpdirIsEmpty()) << item.name;
    }
}

TEST_F(Nec2cEngineTest, APrivateFolderThatCannotBeMadeIsAFailure) {
    ::setenv("TMPDIR", (tmpdir() / "missing").c_str(), 1);
    // The constructor, which clears stale folders, meets the missing TMPDIR first and must get
    // past it; the failure then comes from making the run's own folder, whose exception is turned
    // into a kFailed run.
    const EngineRun run = Nec2cEngine().Run(kDipoleDeck);
    EXPECT_EQ(run.outcome, EngineRun::Outcome::kFailed);
    EXPECT_THAT(run.message, HasSubstr("cannot make a private folder under"));
}

// The SENSE column of nec2c's pattern row at this theta (phi 0).
std::string PrintedSense(const std::string& output, const std::string& theta) {
    // Splits each line at white space and returns the eighth word of the first row that fits.
    // Theta is compared as text, so it must be given just as nec2c prints it: "180.00", not "180".
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) {
            words.push_back(word);
        }
        // The count of twelve words is checked first: it passes over headings and other tables,
        // and makes the indexes below valid for short or blank lines.
        if (words.size() == 12 && words[0] == theta && words[1] == "0.00") {
            return words[7];
        }
    }
    // Equal to neither "RIGHT" nor "LEFT", so a row that is not found fails the caller's
    // comparison.
    return "";
}

// Two crossed half-wave dipoles 20 mm apart, the x one fed with 1 V, the y one with a
// quarter period of phase: the known case that fixes both the hand convention and the time
// convention (exp(+j omega t)) of the figures.
TEST_F(Nec2cEngineTest, CrossedDipolesInQuadratureRadiateTheHandTheFormulasSay) {
    // With exp(+j omega t) a drive of -j lags by a quarter period: the field points along x first
    // and along y a quarter period later. Turning from x to y is right-handed for a wave going up
    // and left-handed for the same turn going down, so zenith and nadir always have opposite
    // hands.
    const struct {
        const char* yVolts;  // imaginary part of the y dipole's drive
        bool rightToZenith;
    } cases[] = {{"-1", true}, {"1", false}};
    for (const auto& item : cases) {
        // Both dipoles have 21 segments and are fed at the eleventh, the middle one. The two EX
        // cards give the drive as real and imaginary parts, 1 + 0j for x and 0 + yVolts j for y.
        // RP asks for theta 0 and 180 alone.
        const std::string deck = std::string("CM crossed dipoles in quadrature\nCE\n") +
                                 "GW 1 21 -0.5 0 0 0.5 0 0 0.001\n"
                                 "GW 2 21 0 -0.5 0.02 0 0.5 0.02 0.001\n"
                                 "GE 0\nLD 5 0 0 0 5.8E7\nFR 0 1 0 0 140 0\n"
                                 "EX 0 1 11 0 1 0\nEX 0 2 11 0 0 " +
                                 item.yVolts + "\nRP 0 2 1 1000 0 0 180 0\nEN\n";
        const EngineRun run = Nec2cEngine().Run(deck);
        ASSERT_EQ(run.outcome, EngineRun::Outcome::kFinished) << run.message;
        const auto read = ReadNecOutput(run.output);
        ASSERT_TRUE(std::holds_alternative<NecOutput>(read))
            << std::get<OutputProblem>(read).reason;
        const std::vector<PatternPoint>& pattern = std::get<NecOutput>(read).frequencies[0].pattern;
        // Guards the two indexes below: the points come in the order of theta, zenith first.
        ASSERT_EQ(pattern.size(), 2U);
        const CircularGain zenith = CircularGainOf(pattern[0]);
        const CircularGain nadir = CircularGainOf(pattern[1]);
        const double zenithWanted = item.rightToZenith ? zenith.rhcpDbic : zenith.lhcpDbic;
        const double zenithOther = item.rightToZenith ? zenith.lhcpDbic : zenith.rhcpDbic;
        const double nadirWanted = item.rightToZenith ? nadir.lhcpDbic : nadir.rhcpDbic;
        const double nadirOther = item.rightToZenith ? nadir.rhcpDbic : nadir.lhcpDbic;
        // The 20 mm between the dipoles keep the hands from being pure. At 140 MHz the wavelength
        // is 2.141 m, so the spacing adds 0.02 / 2.141 * 360 = 3.36 degrees to the quarter period.
        // The unwanted hand is then tan(1.68 degrees) = 0.0293 of the wanted one, or 30.7 dB below
        // it: 2.10 - 30.7 = -28.6 dBic. The same angle gives the axis ratio checked below, tan(45
        // - 1.68 degrees) = 0.943.
        EXPECT_NEAR(zenithWanted, 2.10, 0.02) << item.yVolts;
        EXPECT_NEAR(zenithOther, -28.6, 0.2) << item.yVolts;
        EXPECT_NEAR(nadirWanted, 2.10, 0.02) << item.yVolts;
        EXPECT_NEAR(nadirOther, -28.6, 0.2) << item.yVolts;
        // nec2c prints minor over major axis 0.9430: AR = 0.51 dB.
        EXPECT_NEAR(zenith.axialRatioDb, -20 * std::log10(0.9430), 0.005) << item.yVolts;
        // nec2c's own word for the sense is checked beside the computed gains, so that a mistake
        // in CircularGainOf cannot pass by agreeing with itself.
        EXPECT_EQ(PrintedSense(run.output, "0.00"), item.rightToZenith ? "RIGHT" : "LEFT");
        EXPECT_EQ(PrintedSense(run.output, "180.00"), item.rightToZenith ? "LEFT" : "RIGHT");
        // Part of the property names, since a second value recorded under the same key would
        // replace the first.
        const std::string hand = item.rightToZenith ? "lagging_y" : "leading_y";
        RecordProperty(hand + "_zenith_rhcp_dbic", std::to_string(zenith.rhcpDbic));
        RecordProperty(hand + "_zenith_lhcp_dbic", std::to_string(zenith.lhcpDbic));
        RecordProperty(hand + "_nadir_rhcp_dbic", std::to_string(nadir.rhcpDbic));
        RecordProperty(hand + "_nadir_lhcp_dbic", std::to_string(nadir.lhcpDbic));
        RecordProperty(hand + "_zenith_axial_ratio_db", std::to_string(zenith.axialRatioDb));
    }
    EXPECT_TRUE(TmpdirIsEmpty());
}

// The dipole deck at another frequency, so that each output is told from the others.
std::string DipoleDeckAt(int megahertz) {
    std::string deck = kDipoleDeck;
    const std::size_t at = deck.find("FR 0 2 0 0 140 5");
    // 16 is the length of the FR text searched for above, and the two must change together. For
    // 120 the card becomes "FR 0 1 0 0 120 0": a single frequency. Were the text not found,
    // replace would throw out_of_range instead of returning the deck unchanged.
    return deck.replace(at, 16, "FR 0 1 0 0 " + std::to_string(megahertz) + " 0");
}

// nec2c's output less the lines that time the run (the matrix fill and factor, the total),
// which differ from one run of the same deck to the next.
std::string WithoutTimings(const std::string& output) {
    // Lines are put together again with a newline after each, the last included, so two outputs
    // compare equal whether or not they ended in one. This works only if both sides go through
    // here.
    std::istringstream lines(output);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" msec") == std::string::npos) {
            kept.append(line).append(1, '\n');
        }
    }
    return kept;
}

TEST_F(Nec2cEngineTest, ABatchGivesEachDecksOutputInTheOrderOfTheDecks) {
    std::vector<std::string> decks;
    // Five decks with three at once: runs may end in another order than they began, and the
    // frequency in each output shows whether an answer went to the wrong deck.
    for (const int megahertz : {120, 130, 140, 150, 160}) {
        decks.push_back(DipoleDeckAt(megahertz));
    }
    Nec2cEngine engine;
    const EngineBatch batch = engine.RunAll(decks, 3);
    ASSERT_FALSE(batch.failure) << batch.failure->message;
    ASSERT_EQ(batch.outputs.size(), decks.size());
    for (std::size_t index = 0; index < decks.size(); ++index) {
        const EngineRun alone = engine.Run(decks[index]);
        ASSERT_EQ(alone.outcome, EngineRun::Outcome::kFinished) << alone.message;
        EXPECT_EQ(WithoutTimings(batch.outputs[index]), WithoutTimings(alone.output)) << index;
    }
    EXPECT_TRUE(TmpdirIsEmpty());
}

TEST_F(Nec2cEngineTest, AFailingRunStopsTheBatchAndIsTheOneReported) {
    // Fails on the deck marked FAIL; any other keeps running for a minute, its pid noted.
    const std::string program =
        FakeEngine("one-fails",
                   "if grep -q FAIL \"${1#-i}\"; then sleep 0.3; echo 'BAD CARD' >&2; exit 7; fi\n"
                   "echo $$ >> " +
                       (fakes() / "pids").string() + "\nexec sleep 60");
    // With four at once the first four decks start, the failing one among them, and the fifth has
    // to wait for room that the failure never lets it have.
    const std::vector<std::string> decks{"CM a\n", "CM b\n", "CM FAIL\n", "CM c\n", "CM d\n"};
    const EngineBatch batch = Nec2cEngine(milliseconds{60'000}, program).RunAll(decks, 4);
    ASSERT_TRUE(batch.failure);
    EXPECT_EQ(batch.failure->outcome, EngineRun::Outcome::kFailed);
    EXPECT_EQ(batch.failure->message,
              "nec2c stopped with exit status 7; its last words:\n  BAD CARD");
    EXPECT_TRUE(batch.outputs.empty());
    std::ifstream pids(fakes() / "pids");
    int sleepers = 0;
    for (pid_t pid = 0; pids >> pid; ++sleepers) {
        // Signal 0 sends nothing and asks only whether the pid exists. A killed child that nobody
        // has waited for still exists, so this holds only once the engine has reaped it.
        EXPECT_NE(::kill(pid, 0), 0) << pid;  // reaped: gone
    }
    EXPECT_EQ(sleepers, 3);  // the fifth never started
    EXPECT_TRUE(TmpdirIsEmpty());
}

// Decks asked for from several threads: each thread gets its own deck's output, and a deck
// asked for while a slow one runs starts as soon as there is room, not once the slow one ends.
TEST_F(Nec2cEngineTest, AQueuedDeckStartsAsSoonAsThereIsRoom) {
    // The slow deck takes 4 s and a quick one about 0.1 s, so with two at once the three quick
    // ones should be over long before it.
    const std::string program = FakeEngine(
        "copy-slow-or-quick",
        R"(if grep -q SLOW "${1#-i}"; then sleep 4; else sleep 0.1; fi; cp "${1#-i}" "${2#-o}")");
    Nec2cEngine engine(milliseconds{10'000}, program);
    DeckQueue queue;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    EngineRun slow;
    Clock::duration slowTook{};
    std::vector<EngineRun> quick;
    Clock::duration quickTook{};
    std::thread slowAsker([&] {
        slow = queue.Run("CM SLOW\n");
        slowTook = Clock::now() - started;
    });
    std::thread quickAsker([&] {
        // The next deck is asked for only when the one before has its answer. The engine therefore
        // sees an empty queue while the slow run is still going, and must notice the new deck
        // without waiting for that run to end.
        for (const char* deck : {"CM one\n", "CM two\n", "CM three\n"}) {
            quick.push_back(queue.Run(deck));
        }
        quickTook = Clock::now() - started;
    });
    // RunQueued returns only when the queue is closed and empty or a run has failed, and it keeps
    // this thread busy, so another thread has to close the queue. It waits for both askers first,
    // as they may still ask until then.
    std::thread closer([&] {
        slowAsker.join();
        quickAsker.join();
        queue.Close();
    });
    const std::optional<EngineRun> failure = engine.RunQueued(queue, 2);
    // Follows the joins of both askers, so what they wrote can be read below without a lock.
    closer.join();
    ASSERT_FALSE(failure) << failure->message;
    EXPECT_EQ(slow.output, "CM SLOW\n");
    ASSERT_EQ(quick.size(), 3U);
    EXPECT_EQ(quick[0].output, "CM one\n");
    EXPECT_EQ(quick[1].output, "CM two\n");
    EXPECT_EQ(quick[2].output, "CM three\n");
    EXPECT_GE(slowTook, milliseconds{4'000});
    EXPECT_LT(quickTook, slowTook);  // the three one after another beside the slow one
    EXPECT_TRUE(TmpdirIsEmpty());
}

// The first run that fails stops the engine: it is returned, every deck waiting gets it, and
// so does a deck asked for after it.
TEST_F(Nec2cEngineTest, AFailingQueuedRunIsEveryAskersAnswer) {
    const std::string program =
        FakeEngine("fails-on-mark",
                   "if grep -q FAIL \"${1#-i}\"; then echo 'BAD CARD' >&2; exit 7; fi\n"
                   "exec sleep 60");
    Nec2cEngine engine(milliseconds{60'000}, program);
    DeckQueue queue;
    // Sized before the threads start, so that each writes to an element of its own and the vector
    // never moves under them.
    std::vector<EngineRun> answers(4);
    std::vector<std::thread> askers;
    for (std::size_t index = 0; index < answers.size(); ++index) {
        // The index is captured by value, as the loop variable has moved on by the time the thread
        // reads it.
        askers.emplace_back(
            [&, index] { answers[index] = queue.Run(index == 2 ? "CM FAIL\n" : "CM sleeps\n"); });
    }
    // The queue is never closed here: the failure alone must end the runs and release the askers,
    // three of which would otherwise wait on decks that sleep for a minute.
    const std::optional<EngineRun> failure = engine.RunQueued(queue, 4);
    for (std::thread& asker : askers) {
        asker.join();
    }
    ASSERT_TRUE(failure);
    const std::string said = "nec2c stopped with exit status 7; its last words:\n  BAD CARD";
    EXPECT_EQ(failure->message, said);
    for (const EngineRun& answer : answers) {
        EXPECT_EQ(answer.outcome, EngineRun::Outcome::kFailed);
        EXPECT_EQ(answer.message, said);
    }
    // No engine serves the queue any more, so this returns only because the queue keeps the
    // failure and answers with it at once.
    EXPECT_EQ(queue.Run("CM later\n").message, said);
    EXPECT_TRUE(TmpdirIsEmpty());
}

// Progress is told the same way whichever way the decks come: as each run finishes, of the
// decks asked for so far.
TEST_F(Nec2cEngineTest, QueuedAndBatchedRunsTellTheirProgressAlike) {
    Nec2cEngine engine(milliseconds{10'000}, FakeEngine("copy", R"(cp "${1#-i}" "${2#-o}")"));
    std::vector<std::pair<std::size_t, std::size_t>> told;
    engine.SetProgress(
        [&](std::size_t done, std::size_t total) { told.emplace_back(done, total); });
    // The total is 3 from the first report on, because in both halves the decks have all been
    // asked for and the queue closed before the first run starts.
    const std::vector<std::pair<std::size_t, std::size_t>> three{{1, 3}, {2, 3}, {3, 3}};
    const EngineBatch batch = engine.RunAll({"CM a\n", "CM b\n", "CM c\n"}, 2);
    ASSERT_FALSE(batch.failure) << batch.failure->message;
    EXPECT_EQ(told, three);

    told.clear();
    DeckQueue queue;
    for (const char* deck : {"CM a\n", "CM b\n", "CM c\n"}) {
        // The ticket is dropped on purpose: this half looks at the progress, not at the answers.
        queue.Ask(deck);
    }
    queue.Close();
    const std::optional<EngineRun> failure = engine.RunQueued(queue, 2);
    ASSERT_FALSE(failure) << failure->message;
    EXPECT_EQ(told, three);
    EXPECT_TRUE(TmpdirIsEmpty());
}

// A deck larger than this process may write (ulimit -f) is a failure that says so, not a
// SIGXFSZ that ends the process; its folder is gone.
TEST_F(Nec2cEngineTest, ADeckPastTheFileSizeLimitIsAFailureThatSaysSo) {
    // The limit is lowered in a child, because a hard limit once lowered cannot be raised again
    // without privilege and would bind the tests that follow.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The deck is over 200 bytes long, so a first write can store 100 of them and the next
        // one, at the limit, gets EFBIG. It is that second write which raises SIGXFSZ.
        const struct rlimit limit { 100, 100 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const struct rlimit noCore {};  // SIGXFSZ's default action dumps core
        ::setrlimit(RLIMIT_CORE, &noCore);
        const EngineRun run = Nec2cEngine().Run(kDipoleDeck + std::string(200, '\n'));
        const bool said = run.outcome == EngineRun::Outcome::kFailed &&
                          run.message.starts_with("cannot write the deck for nec2c into ") &&
                          run.message.ends_with(
                              ": File too large (this process may write files "
                              "of at most 100 bytes: ulimit -f)");
        // Ends the child at once, without destructors or exit handlers: returning would run the
        // fixture's clean-up and the remaining tests a second time. The exit status carries the
        // verdict, since a failed expectation in the child would not reach the parent.
        std::_Exit(said ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells a child killed by a signal, which is what a SIGXFSZ let through would do, from one
    // that ended by itself with a wrong message.
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(TmpdirIsEmpty());
}

// Each run has the limit from its own start: one at a time, the three take at least 3 s, past
// the limit of any one of them, and finish; one that never ends is stopped at its own, and the
// run after it never starts.
TEST_F(Nec2cEngineTest, EachRunHasItsOwnLimitAndTheBatchNone) {
    const fs::path started = fakes() / "started";
    // Logs the first line of its deck before anything else, so the file lists the runs that
    // started, in order, whether or not they finished.
    const std::string program = FakeEngine(
        "slow-copy", "head -n 1 \"${1#-i}\" >> " + started.string() +
                         R"(; if grep -q HANG "${1#-i}"; then exec sleep 60; fi; sleep 1; )"
                         R"(cp "${1#-i}" "${2#-o}")");
    Nec2cEngine engine(milliseconds{2'500}, program);
    const std::vector<std::string> decks{"CM a\n", "CM b\n", "CM c\n"};
    const EngineBatch inTurn = engine.RunAll(decks, 1);
    ASSERT_FALSE(inTurn.failure) << inTurn.failure->message;
    EXPECT_EQ(inTurn.outputs, decks);

    // The script appends, so the first batch's lines must go before the second batch is logged.
    fs::remove(started);
    const auto began = std::chrono::steady_clock::now();
    const EngineBatch hung = engine.RunAll({"CM a\n", "CM HANG\n", "CM c\n"}, 1);
    const auto took = std::chrono::steady_clock::now() - began;
    ASSERT_TRUE(hung.failure);
    EXPECT_EQ(hung.failure->message,
              "nec2c did not finish within 2.5 s and was stopped, without a word of explanation");
    // 1 s for "CM a" and 2.5 s for the hanging deck. A limit counted from the start of the batch
    // would have ended it after 2.5 s in all.
    EXPECT_GE(took, milliseconds{3'500});  // the first, then the whole limit of the second
    std::ifstream log(started);
    const std::string runs{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    EXPECT_EQ(runs, "CM a\nCM HANG\n");
    EXPECT_TRUE(TmpdirIsEmpty());
}

// No run is given less than the engine's shortest limit, however quick its estimate.
TEST_F(Nec2cEngineTest, ALimitBelowTheShortestIsRaisedToIt) {
    Nec2cEngine engine(milliseconds{1'500}, FakeEngine("sleeper", "exec sleep 60"));
    // The longer of 1500 and 100 ms stays in force, hence 1.5 s below. The later call with 1700 is
    // again measured against the shortest limit and gives 1.7 s.
    engine.SetTimeLimit(milliseconds{100});
    EXPECT_EQ(engine.Run(kDipoleDeck).message,
              "nec2c did not finish within 1.5 s and was stopped, without a word of explanation");
    engine.SetTimeLimit(milliseconds{1'700});
    EXPECT_EQ(engine.Run(kDipoleDeck).message,
              "nec2c did not finish within 1.7 s and was stopped, without a word of explanation");
}

// An engine that floods its output file is stopped as it passes sixteen times what the deck
// makes nec2c write, and none of it is read; within the bound, all of it is.
TEST_F(Nec2cEngineTest, AFloodOfOutputIsAFailureAndIsNotRead) {
    const std::uintmax_t most = kMostOutputOverExpected * ExpectedNec2cOutputBytes(kDipoleDeck);
    const struct {
        std::uintmax_t bytes;
        bool fails;
    } cases[] = {{200'000'000, true}, {most + 1, true}, {most, false}};
    // The last two cases lie on either side of the bound. The file may grow to most + 1 bytes, so
    // that one byte too many is seen in its size; in that case the script ends normally with
    // status 0 and the run still fails, since the size is judged before the exit status.
    for (const auto& item : cases) {
        const std::string program = FakeEngine(
            "flood", "yes FLOOD | head -c " + std::to_string(item.bytes) + " > \"${2#-o}\"");
        const EngineRun run = Nec2cEngine(milliseconds{60'000}, program).Run(kDipoleDeck);
        if (item.fails) {
            EXPECT_EQ(run.outcome, EngineRun::Outcome::kFailed) << item.bytes;
            // Both sizes are rounded to the nearest kB on their own, which is why 16 * 15 is not
            // 235: an expected 14,700 bytes, say, prints as 15 kB and its sixteenfold, 235,200, as
            // 235 kB.
            EXPECT_EQ(run.message,
                      "nec2c wrote more than 235 kB of output where 15 kB was "
                      "expected, and was stopped; its output is not read");
        } else {
            ASSERT_EQ(run.outcome, EngineRun::Outcome::kFinished) << run.message;
            EXPECT_EQ(run.output.size(), most);
        }
        EXPECT_TRUE(TmpdirIsEmpty());
    }
}

// With room for two processes, batches asked to run four at once run two, all their runs
// finish, and the engine warns of it once.
TEST_F(Nec2cEngineTest, WithRoomForFewerProcessesTheBatchesGoOnAndSaySoOnce) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can run a test process as another user with a process limit";
    }
    // One process a run (sh becomes python3), a third of a second each.
    const std::string program =
        FakeEngine("copy",
                   "exec python3 -c 'import shutil, sys, time; time.sleep(0.3); "
                   "shutil.copy(sys.argv[1][2:], sys.argv[2][2:])' \"$@\"");
    // The test's user must reach the engine and write its folders.
    fs::permissions(tmpdir().parent_path(), fs::perms::owner_all | fs::perms::others_exec);
    // mkdtemp makes the scratch folder for its owner alone. The other user needs execute
    // permission on each folder along the path, and on the script read permission as well, because
    // sh opens it to read it.
    fs::permissions(fakes(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(program,
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // The private folders are made in here by the test's user, who must therefore own the folder.
    ASSERT_EQ(
        ::chown(tmpdir().c_str(), test_support::kEngineTestUser, test_support::kEngineTestUser), 0);
    const std::vector<std::string> decks{"CM a\n", "CM b\n", "CM c\n", "CM d\n"};
    const std::string said = test_support::AsUserWithRoomFor(test_support::kEngineTestUser, 2, [&] {
        Nec2cEngine engine(milliseconds{10'000}, program);
        std::string warnings;
        engine.SetWarning([&](const std::string& line) { warnings += line + "\n"; });
        std::string outcome;
        // The first batch finds that there is room for two and warns. The engine remembers it, so
        // the second starts with min(4, 2) = 2 at once and has nothing new to say. A new engine
        // for each batch would warn twice.
        for (int batch = 0; batch < 2; ++batch) {
            const EngineBatch ran = engine.RunAll(decks, 4);
            // Gives the failure's message, "ok " or "wrong " for each batch, so that the one
            // string handed back shows what went wrong.
            outcome += ran.failure ? ran.failure->message : ran.outputs == decks ? "ok " : "wrong ";
        }
        return outcome + warnings;
    });
    EXPECT_EQ(said,
              "ok ok the system has no room for more processes (Resource temporarily "
              "unavailable): nec2c runs 2 at once\n");
    EXPECT_TRUE(TmpdirIsEmpty());
}

TEST_F(Nec2cEngineTest, AnEngineOnThePathThatCannotBeRunIsReportedAsSuch) {
    const struct {
        const char* name;
        // Puts the faulty entry at the path given, which the engine then finds under the name
        // nec2c.
        std::function<void(const fs::path&)> make;
        const char* words;
    } cases[] = {
        {"not executable",
         [](const fs::path& path) {
             std::ofstream(path) << "#!/bin/sh\n";
             fs::permissions(path, fs::perms::owner_read);
         },
         " is not executable"},
        {"folder", [](const fs::path& path) { fs::create_directory(path); }, " is a folder"},
        {"dangling link",
         [](const fs::path& path) { fs::create_symlink(path.parent_path() / "gone", path); },
         " is a link to nothing"},
    };
    const char* oldPath = std::getenv("PATH");
    // Copied, because the pointer from getenv need not outlive the setenv in the loop.
    const std::string keptPath = oldPath != nullptr ? oldPath : "";
    for (const auto& item : cases) {
        // A folder for each case, as the entry must be called nec2c in all of them. PATH names
        // this folder alone during the run, so that an installed nec2c cannot be found instead.
        const fs::path folder = fakes() / item.name;
        fs::create_directories(folder);
        item.make(folder / "nec2c");
        ::setenv("PATH", folder.c_str(), 1);
        const EngineRun run = Nec2cEngine().Run(kDipoleDeck);
        ::setenv("PATH", keptPath.c_str(), 1);
        EXPECT_EQ(run.outcome, EngineRun::Outcome::kFailed) << item.name;
        EXPECT_EQ(run.message, "nec2c cannot be run: " + (folder / "nec2c").string() + item.words)
            << item.name;
        EXPECT_TRUE(TmpdirIsEmpty()) << item.name;
    }
}

TEST_F(Nec2cEngineTest, TheEnginesLastWordsAreCutToTheirEnd) {
    const struct {
        const char* name;
        std::string script;
        std::string lastWords;
    } cases[] = {
        {"one long line", "head -c 60000 /dev/zero | tr '\\0' x >&2; echo ' END' >&2; exit 1",
         "x END"},
        {"many lines", "seq 1 5000 >&2; exit 1", "\n  5000"},
    };
    for (const auto& item : cases) {
        const EngineRun run =
            Nec2cEngine(milliseconds{10'000}, FakeEngine("flood", item.script)).Run(kDipoleDeck);
        EXPECT_EQ(run.outcome, EngineRun::Outcome::kFailed) << item.name;
        // The long line is cut to its last 2048 bytes. With the 49 characters up to "last words:"
        // and the 6 of the newline, indent and dots, that makes 2103 at most.
        EXPECT_LE(run.message.size(), 2200U) << item.name;
        EXPECT_TRUE(run.message.ends_with(item.lastWords)) << item.name;
        // Of the 5000 numbers the last 18 are quoted, 4983 to 5000; two more lines could come from
        // an output file, which these scripts do not write.
        EXPECT_LE(std::count(run.message.begin(), run.message.end(), '\n'), 20) << item.name;
    }
    EXPECT_TRUE(TmpdirIsEmpty());
}

}  // namespace
}  // namespace loopcalc
