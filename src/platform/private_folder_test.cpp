#include "platform/private_folder.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "support/scratch_folder.h"

namespace loopcalc {
namespace {

namespace fs = std::filesystem;
using test_support::ScopedVariable;
using test_support::ScratchFolder;
using test_support::WriteFile;

TEST(PrivateFolderTest, TheTemporaryRootIsTmpdirOrElseTmp) {
    const ScratchFolder scratch;
    {
        const ScopedVariable tmpdir("TMPDIR", scratch.Path().c_str());
        EXPECT_EQ(TemporaryRoot(), scratch.Path());
    }
    {
        const ScopedVariable tmpdir("TMPDIR", "");
        EXPECT_EQ(TemporaryRoot(), fs::path("/tmp"));
    }
    {
        const ScopedVariable tmpdir("TMPDIR", nullptr);
        EXPECT_EQ(TemporaryRoot(), fs::path("/tmp"));
    }
}

TEST(PrivateFolderTest, APrivateFolderIsTheOwnersAloneAndGoesWithEverythingInIt) {
    const ScratchFolder scratch;
    const ScopedVariable tmpdir("TMPDIR", scratch.Path().c_str());
    const mode_t oldMask = ::umask(0777);
    fs::path made;
    {
        const PrivateFolder folder("unit-");
        ::umask(oldMask);
        made = folder.Path();
        EXPECT_EQ(made.parent_path(), scratch.Path());
        EXPECT_TRUE(
            made.filename().string().starts_with("unit-" + std::to_string(::getpid()) + "-"))
            << made;
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
        fs::create_directories(made / "locked" / "inner");
        WriteFile(made / "locked" / "inner" / "file", "x", fs::perms::owner_read);
        fs::permissions(made / "locked", fs::perms::none);
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::is_empty(scratch.Path()));
}

// The id of a process that has ended and been reaped.
pid_t GonePid() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

// Only a folder of ours whose process is gone is stale; a living process's, another user's,
// a link, a file and a name of another form are left as they are.
TEST(PrivateFolderTest, RemovesOnlyTheFoldersOfProcessesThatAreGone) {
    const ScratchFolder scratch;
    const ScopedVariable tmpdir("TMPDIR", scratch.Path().c_str());
    const std::string gone = std::to_string(GonePid());
    const fs::path root = scratch.Path();
    fs::create_directories(root / ("unit-" + gone + "-aB3xYz") / "inner");
    WriteFile(root / ("unit-" + gone + "-aB3xYz") / "inner" / "file", "x", fs::perms::owner_read);
    const std::vector<fs::path> kept = {
        root / ("unit-" + std::to_string(::getpid()) + "-aB3xYz"),  // a living process's
        root / ("unit-" + gone + "-short"),                         // not mkdtemp's six
        root / ("unit-x" + gone + "-aB3xYz"),                       // no process id
        root / ("other-" + gone + "-aB3xYz"),                       // another prefix
        root / ("unit-" + gone + "-link00"),                        // a link to a folder
        root / ("unit-" + gone + "-file00"),                        // a file
        root / ("unit-" + gone + "-their0"),                        // another user's
    };
    for (std::size_t index = 0; index < 4; ++index) {
        fs::create_directory(kept[index]);
    }
    fs::create_directory(root / "target");
    fs::create_directory_symlink(root / "target", kept[4]);
    WriteFile(kept[5], "x", fs::perms::owner_all);
    fs::create_directory(kept[6]);
    // Only root can give a folder away; as anyone else, the folder stays this user's and
    // the case is not made.
    const bool givenAway = ::chown(kept[6].c_str(), 65534, 65534) == 0;
    if (!givenAway) {
        fs::remove(kept[6]);
    }

    RemoveStaleFolders("unit-");
    EXPECT_FALSE(fs::exists(root / ("unit-" + gone + "-aB3xYz")));
    for (std::size_t index = 0; index < kept.size(); ++index) {
        if (index < 6 || givenAway) {
            EXPECT_TRUE(fs::exists(fs::symlink_status(kept[index]))) << kept[index];
        }
    }
    EXPECT_TRUE(fs::exists(root / "target"));
}

TEST(PrivateFolderTest, APrivateFolderThatCannotBeMadeThrows) {
    const ScratchFolder scratch;
    const ScopedVariable tmpdir("TMPDIR", (scratch.Path() / "missing").c_str());
    EXPECT_THROW(PrivateFolder("unit-"), std::system_error);
}

}  // namespace
}  // namespace loopcalc
