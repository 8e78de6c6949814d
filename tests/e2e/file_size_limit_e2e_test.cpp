// The file-size limit (ulimit -f) as the commands that run nec2c meet it: a limit too small
// for their own deck is said in one line and leaves no private folder behind, and a hard limit
// below the engine's output bound is the bound nec2c runs within, not a reason it cannot start.
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"
#include "support/process_limit.h"

namespace loopcalc::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class FileSizeLimitE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) /
                  ("file_size_limit_e2e_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "tmp");
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The command's words after the program: the sample design, less what `command` refuses.
    static std::vector<std::string> Sample(const std::string& command) {
        std::vector<std::string> words = kSampleDesign;
        if (command == "optimise") {
            words.resize(words.size() - 4);  // the search chooses --mean and --deviation
        }
        return words;
    }

    // `words` run under `prlimit --fsize=SOFT:HARD`, as `user` when given (a hard limit binds
    // root only until it raises it again).
    Outcome Limited(const std::string& limit, const std::vector<std::string>& words,
                    uid_t user = 0) {
        std::vector<std::string> all = {"prlimit", "--fsize=" + limit};
        std::string program = LOOPCALC_BINARY;
        if (user != 0) {
            fs::permissions(folder_, fs::perms::others_exec, fs::perm_options::add);
            fs::permissions(folder_ / "tmp", fs::perms::all);
            program = test_support::CopyForAnyUser(LOOPCALC_BINARY, folder_);
            all.insert(all.end(), {"setpriv", "--reuid=" + std::to_string(user),
                                   "--regid=" + std::to_string(user), "--clear-groups"});
        }
        all.insert(all.end(), {"env", "TMPDIR=" + (folder_ / "tmp").string(), program});
        all.insert(all.end(), words.begin(), words.end());
        return RunProgram(all);
    }

    Outcome AsItIs(const std::vector<std::string>& words) {
        std::vector<std::string> all = {"env", "TMPDIR=" + (folder_ / "tmp").string(),
                                        LOOPCALC_BINARY};
        all.insert(all.end(), words.begin(), words.end());
        return RunProgram(all);
    }

    void ExpectNothingLeft() {
        EXPECT_TRUE(fs::is_empty(folder_ / "tmp"))
            << fs::directory_iterator(folder_ / "tmp")->path();
    }

    fs::path folder_;
};

std::vector<std::string> With(std::vector<std::string> words,
                              const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// ulimit -f 1: the deck the command writes for nec2c is larger than that. The command ends
// with status 1 and says why, instead of dying by SIGXFSZ without a word, and its private
// folder is gone.
TEST_F(FileSizeLimitE2eTest, ALimitBelowTheDeckIsSaidAndLeavesNoFolder) {
    const fs::path s1p = folder_ / "built.s1p";
    const Outcome measured = AsItIs(With({"check"}, With(kSampleDesign, {"--s1p", s1p})));
    ASSERT_EQ(measured.exitStatus, 0) << measured.errors;
    for (const std::vector<std::string>& words :
         {With({"check"}, Sample("check")), With({"fit", s1p.string()}, Sample("fit")),
          With({"optimise"}, Sample("optimise"))}) {
        const Outcome limited = Limited("1024:1024", words);
        EXPECT_EQ(limited.signal, 0) << words[0];
        EXPECT_EQ(limited.exitStatus, 1) << words[0] << ": " << limited.errors;
        EXPECT_THAT(limited.errors,
                    StartsWith("loopcalc " + words[0] + ": cannot write the deck for nec2c into "));
        EXPECT_THAT(limited.errors, HasSubstr(": File too large (this process may write files "
                                              "of at most 1024 bytes: ulimit -f)\n"));
        EXPECT_EQ(std::count(limited.errors.begin(), limited.errors.end(), '\n'), 1)
            << limited.errors;
        EXPECT_EQ(limited.output, "") << words[0];
        ExpectNothingLeft();
    }
}

// A hard limit of 2 MB, below the engine's bound for the sample's sweep (about 8 MB) but
// above what nec2c writes for it (about 0.5 MB): the check runs and finds what it finds
// without a limit. At 200 kB nec2c cannot write its output, and the check says so.
TEST_F(FileSizeLimitE2eTest, AHardLimitBelowTheEnginesBoundIsTheBoundNec2cRunsWithin) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can run the check as another user";
    }
    const std::vector<std::string> check = With({"check"}, kSampleDesign);
    const Outcome asItIs = AsItIs(check);
    ASSERT_EQ(asItIs.exitStatus, 0) << asItIs.errors;
    const Outcome roomy = Limited("2000000:2000000", check, test_support::kFileSizeTestUser);
    EXPECT_EQ(roomy.exitStatus, 0) << roomy.errors;
    EXPECT_EQ(roomy.errors, "");
    EXPECT_EQ(roomy.output, asItIs.output);
    ExpectNothingLeft();
    const Outcome tight = Limited("200000:200000", check, test_support::kFileSizeTestUser);
    EXPECT_EQ(tight.exitStatus, 1) << tight.errors;
    EXPECT_EQ(tight.errors,
              "loopcalc check: nec2c was stopped at this process's hard file-size limit "
              "(ulimit -Hf, 200 kB) before it had written its output (about 501 kB)\n");
    ExpectNothingLeft();
}

}  // namespace
}  // namespace loopcalc::e2e
