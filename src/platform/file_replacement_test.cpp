#include "platform/file_replacement.h"

#include "support/folder_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace loopcalc {
namespace {

namespace fs = std::filesystem;

using test_support::Contents;
using test_support::Entries;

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

// A link is followed to the file it names whether that file is there yet or not, through a
// chain of links, relative to the folder of each link; the links stay links.
TEST_F(FileReplacementTest, ALinkLiveOrDanglingIsWrittenThroughToItsTarget) {
    fs::create_directories(folder_ / "packs");
    fs::create_symlink("packs/live.pdf", folder_ / "live");
    std::ofstream(folder_ / "packs" / "live.pdf") << "old";
    fs::create_symlink("packs/new.pdf", folder_ / "dangling");
    fs::create_symlink("../chained", folder_ / "packs" / "first");
    fs::create_symlink("packs/final.pdf", folder_ / "chained");
    const struct {
        const char* link;
        fs::path target;
    } cases[] = {
        {"live", folder_ / "packs" / "live.pdf"},
        {"dangling", folder_ / "packs" / "new.pdf"},
        {"packs/first", folder_ / "packs" / "final.pdf"},
    };
    for (const auto& item : cases) {
        std::string whyNot;
        ASSERT_TRUE(ReplaceFile((folder_ / item.link).string(), item.link, whyNot)) << whyNot;
        EXPECT_TRUE(fs::is_symlink(folder_ / item.link)) << item.link;
        EXPECT_EQ(Contents(item.target), item.link);
    }
    EXPECT_EQ(Entries(folder_), (std::vector<std::string>{"chained", "dangling", "live", "packs"}));
    EXPECT_EQ(Entries(folder_ / "packs"),
              (std::vector<std::string>{"final.pdf", "first", "live.pdf", "new.pdf"}));
}

TEST_F(FileReplacementTest, ALinkIntoAMissingFolderOrALoopOfLinksIsRefused) {
    fs::create_symlink("nowhere/new.pdf", folder_ / "into-missing");
    fs::create_symlink("loop-b", folder_ / "loop-a");
    fs::create_symlink("loop-a", folder_ / "loop-b");
    const struct {
        const char* link;
        const char* reason;
    } cases[] = {
        {"into-missing", "No such file or directory"},
        {"loop-a", "Too many levels of symbolic links"},
    };
    for (const auto& item : cases) {
        std::string whyNot;
        EXPECT_FALSE(ReplaceFile((folder_ / item.link).string(), "new", whyNot));
        EXPECT_EQ(whyNot, item.reason);
    }
    EXPECT_EQ(Entries(folder_), (std::vector<std::string>{"into-missing", "loop-a", "loop-b"}));
}

// A FIFO no program reads is refused at once rather than waited on; one that is read gets
// the bytes as they are.
TEST_F(FileReplacementTest, AFifoIsWrittenOnlyWhenAProgramIsReadingIt) {
    const fs::path fifo = folder_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // In a child that an alarm ends, should the write wait after all.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(10);
        std::string whyNot;
        const bool written = ReplaceFile(fifo.string(), "unread", whyNot);
        std::_Exit(!written && whyNot == "no program is reading the pipe" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string whyNot;

    // More than a pipe holds, so that the write must wait for the reader.
    const std::string bytes(1 << 20, 'q');
    std::string received;
    std::thread reader([&] {
        std::ifstream pipe(fifo, std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(pipe), std::istreambuf_iterator<char>());
    });
    // The reader has the FIFO open once a non-blocking writer can open it.
    for (int descriptor = -1; descriptor < 0;) {
        descriptor = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (descriptor >= 0) {
            // Held open, so that the reader sees no end before the bytes come.
            EXPECT_TRUE(ReplaceFile(fifo.string(), bytes, whyNot)) << whyNot;
            ::close(descriptor);
        }
    }
    reader.join();
    EXPECT_EQ(received.size(), bytes.size());
    EXPECT_EQ(received, bytes);
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"pipe"});
}

// Past the file size limit the write fails with SIGXFSZ held: the new file is removed, the
// old one kept, and then the signal ends the process as it would have; where the signal is
// ignored, the write fails with the system's reason.
TEST_F(FileReplacementTest, PastTheFileSizeLimitNothingIsLeftAndTheSignalActs) {
    const fs::path target = folder_ / "pack.pdf";
    for (const bool ignored : {false, true}) {
        std::ofstream(target) << "old";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (ignored) {
                std::signal(SIGXFSZ, SIG_IGN);
            }
            const struct rlimit limit { 4096, 4096 };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const struct rlimit noCore {};  // SIGXFSZ's default action dumps core
            ::setrlimit(RLIMIT_CORE, &noCore);
            std::string whyNot;
            const bool written = ReplaceFile(target.string(), std::string(10000, 'x'), whyNot);
            std::_Exit(!written && whyNot == "File too large" ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        }
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"pack.pdf"});
        EXPECT_EQ(Contents(target), "old");
    }
}

// A file on a read-only file system is refused as such, not as a file without permission:
// in a mount namespace of a child's own (as root), a small file system mounted read-only.
TEST_F(FileReplacementTest, AnExistingFileOnAReadOnlyFileSystemIsNamedAsSuch) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can mount a read-only file system for the test";
    }
    const fs::path mountPoint = folder_ / "ro";
    fs::create_directories(mountPoint);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
            std::_Exit(2);
        }
        std::ofstream(mountPoint / "existing.nec") << "old";
        if (::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            std::_Exit(3);
        }
        std::string existing;
        std::string created;
        const bool wroteExisting =
            ReplaceFile((mountPoint / "existing.nec").string(), "new", existing);
        const bool wroteNew = ReplaceFile((mountPoint / "new.nec").string(), "new", created);
        const bool said = !wroteExisting && !wroteNew && existing == "Read-only file system" &&
                          created == "Read-only file system" &&
                          Contents(mountPoint / "existing.nec") == "old";
        std::_Exit(said ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace loopcalc
