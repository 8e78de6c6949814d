#include "platform/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace loopcalc {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class FileReplacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("loopcalc-replace-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(FileReplacementTest, ANewOrAnOldFileHoldsTheBytesAndNothingElseIsLeft) {
    const fs::path target = folder_ / "pack.pdf";
    std::string whyNot;
    for (const std::string& bytes : {std::string("first, longer than the second"),
                                     std::string("second\0with a NUL", 17), std::string()}) {
        ASSERT_TRUE(ReplaceFile(target.string(), bytes, whyNot)) << whyNot;
        EXPECT_EQ(Contents(target), bytes);
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"pack.pdf"});
    }
    // With the permissions of a new file under the umask.
    const fs::path created = folder_ / "new.pdf";
    const mode_t mask = umask(022);
    ASSERT_TRUE(ReplaceFile(created.string(), "x", whyNot));
    umask(mask);
    EXPECT_EQ(fs::status(created).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST_F(FileReplacementTest, AFailureGivesTheSystemsReasonAndLeavesTheFolderAsItWas) {
    std::ofstream(folder_ / "kept") << "old";
    const struct {
        fs::path target;
        const char* reason;
    } cases[] = {
        {folder_ / "missing" / "pack.pdf", "No such file or directory"},
        {folder_, "Is a directory"},
    };
    for (const auto& item : cases) {
        std::string whyNot;
        EXPECT_FALSE(ReplaceFile(item.target.string(), "new", whyNot));
        EXPECT_EQ(whyNot, item.reason);
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"kept"});
        EXPECT_EQ(Contents(folder_ / "kept"), "old");
    }
}

}  // namespace
}  // namespace loopcalc
