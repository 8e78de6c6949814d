// A survey stopped for longer than a run may take, and continued: Ctrl+Z stops nec2c with
// loopcalc, neither stop counts against the runs' limits, and the figures come out the same.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "design/sample_design.h"
#include "platform/nec2c_engine.h"
#include "shell/check_command.h"
#include "support/condition_wait.h"

namespace loopcalc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// No run of the survey may take longer than this; each takes a little over half a second on
// an idle machine, so that a loaded one leaves it room.
constexpr std::chrono::milliseconds kRunLimit{15'000};
// Longer than a run may take.
constexpr std::chrono::milliseconds kStopped{16'000};
// How long the test waits for what it waits for.
constexpr std::chrono::seconds kPatience{60};

// Whether every state is a stop ('T').
bool AllStopped(const std::vector<char>& states) {
    return std::all_of(states.begin(), states.end(), [](char state) { return state == 'T'; });
}

std::string FileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The state letter (R, S, T, ...) of each process working in a folder under `root`: the
// scripted engine and what it runs, in their private folders.
std::vector<char> EngineStates(const fs::path& root) {
    std::vector<char> states;
    const std::string prefix = fs::canonical(root).string() + "/";
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", failed)) {
        std::error_code unreadable;
        const fs::path cwd = fs::read_symlink(entry.path() / "cwd", unreadable);
        if (unreadable || !cwd.string().starts_with(prefix)) {
            continue;
        }
        const std::string stat = FileText(entry.path() / "stat");
        if (const std::size_t nameEnd = stat.rfind(')'); nameEnd + 2 < stat.size()) {
            states.push_back(stat[nameEnd + 2]);
        }
    }
    return states;
}

class CheckCommandStopTest : public ::testing::Test {
  protected:
    CheckCommandStopTest() {
        std::string pattern = ::testing::TempDir() + "check_stop_XXXXXX";
        scratch_ = ::mkdtemp(pattern.data());
        fs::create_directories(scratch_ / "tmp");
        // nec2c itself, half a second late each time. One process from start to end: a shell
        // would wait for its `sleep` in a vfork, and a shell waiting so for a stopped child is
        // in the state 'D', not 'T'.
        std::ofstream(scratch_ / "nec2c")
            << "#!/usr/bin/perl\nselect(undef, undef, undef, 0.5);\nexec 'nec2c', @ARGV or die;\n";
        fs::permissions(scratch_ / "nec2c", fs::perms::owner_all);
    }
    ~CheckCommandStopTest() override {
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    struct Survey {
        int status = -1;
        std::string report;
        std::string errors;
    };

    // The survey of three heights two at a time, in a child process in a process group of
    // its own (so that its stop is not the test's); `whileRunning` is given its pid.
    Survey RunSurvey(const std::function<void(pid_t)>& whileRunning) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::setpgid(0, 0);
            std::signal(SIGTSTP, SIG_DFL);
            ::setenv("TMPDIR", (scratch_ / "tmp").c_str(), 1);
            Nec2cEngine engine(kRunLimit, (scratch_ / "nec2c").string());
            std::ostringstream report;
            std::ostringstream errors;
            const int status = RunCheckCommand(
                SampleDesignArguments({"--ground-heights", "1:2:0.5", "--jobs", "2"}), engine,
                report, errors);
            std::ofstream(scratch_ / "report") << report.str();
            std::ofstream(scratch_ / "errors") << errors.str();
            ::_exit(status);
        }
        Survey survey;
        if (child < 0) {
            ADD_FAILURE() << "cannot fork";
            return survey;
        }
        whileRunning(child);
        int status = 0;
        ::kill(child, SIGCONT);  // should the test have failed while it was stopped
        ::waitpid(child, &status, 0);
        survey.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        survey.report = FileText(scratch_ / "report");
        survey.errors = FileText(scratch_ / "errors");
        return survey;
    }

    // Waits until the engine runs, then stops the survey with `signal` for kStopped.
    void StopWhileTheEngineRuns(pid_t survey, int signal) {
        ASSERT_TRUE(test_support::HoldsWithin(
            [&] { return !EngineStates(scratch_ / "tmp").empty(); }, kPatience, 5ms))
            << "the engine never ran";
        ::kill(survey, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(survey, &status, WUNTRACED), survey);
        ASSERT_TRUE(WIFSTOPPED(status)) << status;
        if (signal == SIGTSTP) {
            // The engine stops with loopcalc, moments after it: a process on its way into the
            // stop may still be in a system call ('D') or running.
            std::vector<char> states;
            EXPECT_TRUE(test_support::HoldsWithin(
                [&] {
                    states = EngineStates(scratch_ / "tmp");
                    return AllStopped(states);
                },
                kPatience, 5ms))
                << std::string(states.begin(), states.end());
        }
        std::this_thread::sleep_for(kStopped);
        ::kill(survey, SIGCONT);
    }

    fs::path scratch_;
};

TEST_F(CheckCommandStopTest, AStoppedSurveyGoesOnAsIfItHadNotBeenStopped) {
    const Survey straight = RunSurvey([](pid_t) {});
    ASSERT_EQ(straight.status, 0) << straight.errors;
    ASSERT_NE(straight.report.find("\n   1.5  "), std::string::npos) << straight.report;
    for (const int signal : {SIGTSTP, SIGSTOP}) {
        const Survey stopped =
            RunSurvey([&](pid_t survey) { StopWhileTheEngineRuns(survey, signal); });
        EXPECT_EQ(stopped.status, 0) << signal << ": " << stopped.errors;
        EXPECT_EQ(stopped.errors, straight.errors) << signal;
        EXPECT_EQ(stopped.report, straight.report) << signal;
        EXPECT_TRUE(fs::is_empty(scratch_ / "tmp")) << signal;
    }
}

}  // namespace
}  // namespace loopcalc
