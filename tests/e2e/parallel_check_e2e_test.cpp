// `loopcalc check` with its sweep split into parts, one nec2c each, side by side: the figures
// equal those of one run to the last printed digit; a signal or a failing part stops every
// nec2c at once and leaves nothing behind; progress shows on a terminal only.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "support/process_limit.h"
#include "tmux_harness.h"

namespace {

namespace fs = std::filesystem;

using loopcalc::e2e::Eventually;
using loopcalc::e2e::Outcome;
using loopcalc::e2e::RunProgram;
using loopcalc::e2e::TmuxSession;
using namespace std::chrono_literals;

using loopcalc::e2e::kSampleDesign;

// The same design with loops of ten wavelengths: 883 segments, nearly a second a frequency.
std::vector<std::string> SlowDesign() {
    std::vector<std::string> design = kSampleDesign;
    design[9] = "10";
    return design;
}

// Slower still: about a second for each frequency on an idle machine, so that the shorter of
// two parts ends well past the progress line's delay and well before the longer.
std::vector<std::string> SlowerDesign() {
    std::vector<std::string> design = kSampleDesign;
    design[9] = "16";
    return design;
}

std::string FileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::optional<fs::path> OnPath(const std::string& name) {
    std::istringstream folders(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

// The processes working in a folder under `root` (nec2c runs in its private folder).
std::vector<pid_t> ProcessesWorkingUnder(const fs::path& root) {
    std::vector<pid_t> found;
    std::error_code failed;
    const std::string prefix = fs::canonical(root).string() + "/";
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", failed)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code unreadable;
        const fs::path cwd = fs::read_symlink(entry.path() / "cwd", unreadable);
        if (!unreadable && cwd.string().starts_with(prefix)) {
            found.push_back(std::stoi(name));
        }
    }
    return found;
}

class ParallelCheckE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) /
                  ("parallel_check_e2e_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "tmp");
        fs::create_directories(folder_ / "bin");
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The check of the design with these options, TMPDIR our own, PATH as given or as it is.
    Outcome Check(const std::vector<std::string>& design, const std::vector<std::string>& extra,
                  const std::string& path = "",
                  const std::function<void(pid_t)>& whileRunning = {}) {
        std::vector<std::string> words = {"env", "TMPDIR=" + (folder_ / "tmp").string()};
        if (!path.empty()) {
            words.push_back("PATH=" + path);
        }
        words.push_back(LOOPCALC_BINARY);
        words.push_back("check");
        words.insert(words.end(), design.begin(), design.end());
        words.insert(words.end(), extra.begin(), extra.end());
        return RunProgram(words, whileRunning);
    }

    // An nec2c in our bin folder, run by sh.
    std::string FakeEngine(const std::string& script) {
        std::ofstream(folder_ / "bin" / "nec2c") << "#!/bin/sh\n" << script << "\n";
        fs::permissions(folder_ / "bin" / "nec2c", fs::perms::owner_all);
        return (folder_ / "bin").string() + ":/usr/bin:/bin";
    }

    void ExpectNothingLeft() {
        EXPECT_TRUE(fs::is_empty(folder_ / "tmp"))
            << fs::directory_iterator(folder_ / "tmp")->path();
    }

    fs::path folder_;
};

// The real nec2c, each run's FR card noted on the way, so that the parts are seen to run.
TEST_F(ParallelCheckE2eTest, TheSplitSweepGivesTheFiguresOfOneRunToTheLastDigit) {
    const std::optional<fs::path> nec2c = OnPath("nec2c");
    ASSERT_TRUE(nec2c) << "nec2c is not installed";
    const fs::path log = folder_ / "cards";
    const std::string path = FakeEngine("grep '^FR' \"${1#-i}\" >> '" + log.string() + "'\nexec '" +
                                        nec2c->string() + "' \"$@\"");
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> jobs;
        std::size_t partsOfTheLast;
    } cases[] = {
        {{}, {"1", "4", "13"}, 13},
        {{"--json"}, {"1", "7"}, 7},
        {{"--points", "9", "--span", "4", "--sense", "lhcp", "--impedance", "75"}, {"1", "3"}, 3},
        {{"--points", "11", "--json"}, {"1", "2", "5"}, 3},  // no part of fewer than three
        {{"--tune", "swr", "--json"}, {"1", "6"}, 6},
    };
    for (const auto& item : cases) {
        std::string single;
        for (const std::string& jobs : item.jobs) {
            std::vector<std::string> options = item.options;
            options.insert(options.end(), {"--jobs", jobs});
            fs::remove(log);
            const Outcome outcome = Check(kSampleDesign, options, path);
            ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
            EXPECT_EQ(outcome.errors, "");
            if (jobs == "1") {
                single = outcome.output;
            } else {
                EXPECT_EQ(outcome.output, single) << "--jobs " << jobs << " " << options[0];
            }
            ExpectNothingLeft();
        }
        // The last run's parts (for --tune, those of its last check).
        std::istringstream cards(FileText(log));
        std::vector<std::string> lines;
        for (std::string line; std::getline(cards, line);) {
            lines.push_back(line);
        }
        const bool tuned = !item.options.empty() && item.options[0] == "--tune";
        EXPECT_EQ(tuned ? lines.size() % item.partsOfTheLast : lines.size(),
                  tuned ? 0U : item.partsOfTheLast)
            << FileText(log);
    }
}

TEST_F(ParallelCheckE2eTest, JobsOutsideOneTo1024OrNotInDigitsAreRefused) {
    for (const std::string jobs : {"0", "-2", "1.5", "2.0", "four", "3x", "1025", "5000"}) {
        const Outcome outcome = Check(kSampleDesign, {"--jobs", jobs});
        EXPECT_EQ(outcome.exitStatus, 2) << jobs;
        EXPECT_EQ(outcome.errors, "loopcalc check: --jobs \"" + jobs +
                                      "\": must be a whole number from 1 to 1024 (see loopcalc "
                                      "check --help)\n")
            << jobs;
        EXPECT_EQ(outcome.output, "");
    }
}

// An nec2c on PATH that is there but cannot be run is named, not taken for a missing one.
TEST_F(ParallelCheckE2eTest, AnEngineThatCannotBeRunIsNamed) {
    const fs::path engine = folder_ / "bin" / "nec2c";
    const struct {
        const char* name;
        std::function<void()> make;
        const char* words;
    } cases[] = {
        {"folder", [&] { fs::create_directory(engine); }, " is a folder"},
        {"not executable",
         [&] {
             std::ofstream(engine) << "#!/bin/sh\n";
             fs::permissions(engine, fs::perms::owner_read | fs::perms::owner_write);
         },
         " is not executable"},
        {"dangling link", [&] { fs::create_symlink(folder_ / "gone", engine); },
         " is a link to nothing"},
    };
    for (const auto& item : cases) {
        fs::remove_all(engine);
        item.make();
        const Outcome outcome =
            Check(kSampleDesign, {}, (folder_ / "bin").string() + ":/nonexistent");
        EXPECT_EQ(outcome.exitStatus, 1) << item.name;
        EXPECT_EQ(outcome.errors,
                  "loopcalc check: nec2c cannot be run: " + engine.string() + item.words + "\n")
            << item.name;
        ExpectNothingLeft();
    }
}

// Ctrl+C, kill or a closed terminal while the real nec2c works on three parts: all three are
// stopped, every folder removed, and the check ends by the signal.
TEST_F(ParallelCheckE2eTest, ASignalStopsEveryPartAndLeavesNothing) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::vector<pid_t> engines;
        const Outcome outcome = Check(SlowDesign(), {"--jobs", "3"}, "", [&](pid_t check) {
            Eventually(
                [&] {
                    engines = ProcessesWorkingUnder(folder_ / "tmp");
                    return engines.size() == 3;
                },
                20s);
            ::kill(check, signal);
        });
        EXPECT_EQ(outcome.signal, signal) << outcome.errors;
        EXPECT_EQ(engines.size(), 3U);
        for (const pid_t engine : engines) {
            EXPECT_NE(::kill(engine, 0), 0) << "nec2c " << engine << " is still running";
            ::kill(engine, SIGKILL);  // should the test fail, not left running
        }
        ExpectNothingLeft();
    }
}

// A check killed outright (SIGKILL) cannot clean up: its nec2c runs die with it, and the next
// check removes the folders they leave.
TEST_F(ParallelCheckE2eTest, TheFoldersOfACheckKilledOutrightGoWithTheNextCheck) {
    std::vector<pid_t> engines;
    // Nine frequencies: three parts at most, all of them running at once.
    const Outcome killed =
        Check(SlowDesign(), {"--jobs", "3", "--points", "9"}, "", [&](pid_t check) {
            Eventually(
                [&] {
                    engines = ProcessesWorkingUnder(folder_ / "tmp");
                    return engines.size() == 3;
                },
                20s);
            ::kill(check, SIGKILL);
        });
    EXPECT_EQ(killed.signal, SIGKILL);
    EXPECT_TRUE(Eventually([&] { return ProcessesWorkingUnder(folder_ / "tmp").empty(); }, 10s));
    for (const pid_t engine : engines) {
        ::kill(engine, SIGKILL);  // should the test fail, not left running
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "tmp"), fs::directory_iterator()), 3);
    const Outcome next = Check(kSampleDesign, {"--points", "3"});
    EXPECT_EQ(next.exitStatus, 0) << next.errors;
    ExpectNothingLeft();
}

// A model that takes long is announced with the time of its parts side by side (13 parts of 3
// or 4 frequencies of 1763 segments, so that its progress moves, about 10 s each, two at once:
// seven rounds of the largest), and stopped here once two have started.
TEST_F(ParallelCheckE2eTest, ALongCheckIsAnnouncedWithTheTimeOfItsParts) {
    std::vector<std::string> design = kSampleDesign;
    design[9] = "20";
    std::vector<pid_t> engines;
    const Outcome outcome = Check(design, {"--jobs", "2"}, "", [&](pid_t check) {
        Eventually(
            [&] {
                engines = ProcessesWorkingUnder(folder_ / "tmp");
                return engines.size() == 2;
            },
            20s);
        ::kill(check, SIGTERM);
    });
    EXPECT_EQ(outcome.signal, SIGTERM);
    EXPECT_NE(outcome.errors.find("loopcalc check: warning: nec2c will take about 70 s for 1763 "
                                  "segments at 41 frequencies in 13 parts, 2 at once\n"),
              std::string::npos)
        << outcome.errors;
    for (const pid_t engine : engines) {
        EXPECT_NE(::kill(engine, 0), 0) << "nec2c " << engine << " is still running";
        ::kill(engine, SIGKILL);
    }
    ExpectNothingLeft();
}

// The second of three parts fails: the check says why at once, each line of it, the engine's
// own words among them, the command's, and the two others, which would run for a minute, are
// stopped.
TEST_F(ParallelCheckE2eTest, AFailingPartStopsTheOthersAndIsReported) {
    const fs::path pids = folder_ / "pids";
    // 41 frequencies in three parts: the second starts at 123.75 + 14 x 0.6875 MHz.
    const std::string path = FakeEngine(
        "if grep -q '^FR 0 14 0 0 133.375 ' \"${1#-i}\"; then sleep 0.3; "
        "echo 'PART TWO FAILED' >&2; exit 3; fi\n"
        "echo $$ >> '" +
        pids.string() + "'\nexec sleep 60");
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = Check(kSampleDesign, {"--jobs", "3"}, path);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.errors,
              "loopcalc check: nec2c stopped with exit status 3; its last words:\n"
              "loopcalc check:   PART TWO FAILED\n");
    EXPECT_EQ(outcome.output, "");
    std::istringstream sleepers(FileText(pids));
    int count = 0;
    for (pid_t sleeper = 0; sleepers >> sleeper; ++count) {
        EXPECT_NE(::kill(sleeper, 0), 0) << "part " << sleeper << " is still running";
        ::kill(sleeper, SIGKILL);
    }
    EXPECT_EQ(count, 2);
    ExpectNothingLeft();
}

// An engine that floods its output (200 MB) is stopped at a bound from what the model asks
// for; the check says so, and never holds the flood: its peak memory stays under 100 MB.
TEST_F(ParallelCheckE2eTest, AFloodingEngineIsStoppedAndNotHeldInMemory) {
    const std::string path =
        FakeEngine("yes 'FLOOD FLOOD FLOOD' | head -c 200000000 > \"${2#-o}\"");
    const std::vector<std::string> cases[] = {{"--jobs", "1"},
                                              {"--ground-heights", "1:3:0.5", "--jobs", "2"}};
    for (const std::vector<std::string>& options : cases) {
        const Outcome outcome = Check(kSampleDesign, options, path);
        EXPECT_EQ(outcome.exitStatus, 1) << options[0];
        EXPECT_NE(outcome.errors.find("loopcalc check: nec2c wrote more than "), std::string::npos)
            << outcome.errors;
        EXPECT_NE(outcome.errors.find(" was expected, and was stopped; its output is not read"),
                  std::string::npos)
            << outcome.errors;
        EXPECT_GT(outcome.peakKilobytes, 0);
        EXPECT_LT(outcome.peakKilobytes, 100'000) << options[0];
        ExpectNothingLeft();
    }
}

// As a user of its own with room for two processes besides the check, four parts asked to run
// at once run two at a time, with one warning and the figures of the check as it is; with room
// for none, the check fails with the limit in words.
TEST_F(ParallelCheckE2eTest, WithRoomForFewerProcessesTheCheckGoesOnAndSaysSoOnce) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can run the check as another user with a process limit";
    }
    fs::permissions(folder_, fs::perms::others_exec, fs::perm_options::add);
    ASSERT_EQ(::chown((folder_ / "tmp").c_str(), test_support::kCheckTestUser,
                      test_support::kCheckTestUser),
              0);
    const std::vector<std::string> options = {"--points", "13", "--jobs", "4"};
    const auto limited = [&](rlim_t room) {
        std::vector<std::string> words = {
            "prlimit",
            "--nproc=" +
                std::to_string(test_support::ProcessesOf(test_support::kCheckTestUser) + 1 + room),
            "setpriv",
            "--reuid=" + std::to_string(test_support::kCheckTestUser),
            "--regid=" + std::to_string(test_support::kCheckTestUser),
            "--clear-groups",
            "env",
            "TMPDIR=" + (folder_ / "tmp").string(),
            test_support::CopyForAnyUser(LOOPCALC_BINARY, folder_),
            "check"};
        words.insert(words.end(), kSampleDesign.begin(), kSampleDesign.end());
        words.insert(words.end(), options.begin(), options.end());
        return RunProgram(words);
    };
    const Outcome asItIs = Check(kSampleDesign, options);
    ASSERT_EQ(asItIs.exitStatus, 0) << asItIs.errors;
    const Outcome two = limited(2);
    EXPECT_EQ(two.exitStatus, 0) << two.errors;
    EXPECT_EQ(two.errors,
              "loopcalc check: warning: the system has no room for more processes (Resource "
              "temporarily unavailable): nec2c runs 2 at once\n");
    EXPECT_EQ(two.output, asItIs.output);
    const Outcome none = limited(0);
    EXPECT_EQ(none.exitStatus, 1);
    EXPECT_EQ(none.errors.rfind("loopcalc check: nec2c could not be started: no process could "
                                "be started: Resource temporarily unavailable (the limit of "
                                "processes for this user, ulimit -u, is ",
                                0),
              0U)
        << none.errors;
    ExpectNothingLeft();
}

// Two parts, of four and three frequencies: once the shorter is done, past a second, the
// terminal shows it, and the line is gone when the check ends. Into a pipe, nothing.
TEST_F(ParallelCheckE2eTest, ProgressShowsOnATerminalOnlyAndGoesAtTheEnd) {
    std::string command = "exec " + TmuxSession::Quoted(TmuxSession::Program()) + " check";
    for (const std::string& word : SlowerDesign()) {
        command += ' ' + TmuxSession::Quoted(word);
    }
    command += " --points 7 --jobs 2 > report.txt";
    TmuxSession session = TmuxSession::ShellCommand(command);
    EXPECT_TRUE(session.WaitForText("loopcalc check: 1 of 2 parts done", 60s));
    EXPECT_EQ(session.WaitForExit(60s), 0);
    for (const std::string& row : session.Screen()) {
        EXPECT_EQ(row.find("parts done"), std::string::npos) << row;
    }
    EXPECT_NE(session.ReadFile("report.txt").find("Verdict"), std::string::npos);

    const Outcome piped = Check(SlowerDesign(), {"--points", "7", "--jobs", "2"});
    EXPECT_EQ(piped.exitStatus, 0) << piped.errors;
    EXPECT_EQ(piped.errors.find("parts done"), std::string::npos) << piped.errors;
    EXPECT_EQ(piped.errors.find('\r'), std::string::npos) << piped.errors;
    ExpectNothingLeft();
}

}  // namespace
