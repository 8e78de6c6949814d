/*
 * Checks both lookups against real files, folders and links made in a scratch folder. The tables
 * pair a name with the expected path or sentence, and the layouts put an entry that cannot be run
 * ahead of one that can, so that a lookup stopping too early shows up.
 */
#include "platform/program_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/scratch_folder.h"

namespace loopcalc {
namespace {

namespace fs = std::filesystem;
using test_support::ScopedVariable;
using test_support::ScratchFolder;
using test_support::WriteFile;

TEST(ProgramSearchTest, FindsOnlyExecutableFilesAlongTheSearchPath) {
    const ScratchFolder scratch;
    const fs::path first = scratch.Path() / "first";
    const fs::path second = scratch.Path() / "second";
    // A folder passes an X_OK check, so this one, standing earlier on the path than the real
    // program of that name, shows that the file type is tested too.
    fs::create_directories(first / "folder-named-tool");
    fs::create_directories(second);
    // No execute bit for anyone, so that access refuses it even when the tests run as root.
    WriteFile(first / "plain", "data", fs::perms::owner_read | fs::perms::owner_write);
    WriteFile(second / "plain", "#!/bin/sh\n", fs::perms::owner_all);
    WriteFile(second / "tool", "#!/bin/sh\n", fs::perms::owner_all);
    WriteFile(second / "folder-named-tool", "#!/bin/sh\n", fs::perms::owner_all);
    // The doubled colon puts an empty entry between the two folders, which the lookup must step
    // over to reach the second.
    const std::string searchPath = first.string() + "::" + second.string();

    const struct {
        std::string name;
        std::optional<fs::path> found;
    } cases[] = {
        {"tool", second / "tool"},
        {"plain", second / "plain"},  // the one in `first` may not be run
        {"folder-named-tool", second / "folder-named-tool"},
        {"missing", std::nullopt},
        {"", std::nullopt},
        {(second / "tool").string(), second / "tool"},  // a slash: taken as it is
        {(first / "plain").string(), std::nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(FindProgram(item.name, searchPath), item.found) << item.name;
    }
}

TEST(ProgramSearchTest, AnEmptySearchPathEntryDoesNotMeanTheCurrentFolder) {
    const ScratchFolder scratch;
    WriteFile(scratch.Path() / "tool", "#!/bin/sh\n", fs::perms::owner_all);
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process, so it is put back before the expectation is
    // checked and later tests start where this one did. The path searched has an empty entry at
    // its start and another at its end, and either would find the tool if it meant the current
    // folder.
    fs::current_path(scratch.Path());
    const std::optional<fs::path> found = FindProgram("tool", ":/nonexistent:");
    fs::current_path(before);
    EXPECT_EQ(found, std::nullopt);
}

TEST(ProgramSearchTest, SaysWhyAFileOfTheNameOnThePathCannotBeRun) {
    const ScratchFolder scratch;
    // Stands first on the path and holds nothing, so each reason must come from a later folder.
    const fs::path empty = scratch.Path() / "empty";
    const fs::path bad = scratch.Path() / "bad";
    const fs::path good = scratch.Path() / "good";
    for (const fs::path& folder : {empty, bad, good}) {
        fs::create_directories(folder);
    }
    WriteFile(bad / "plain", "data", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(bad / "folder");
    // The target is never created, which leaves the link dangling.
    fs::create_symlink(scratch.Path() / "nowhere", bad / "dangling");
    WriteFile(good / "plain", "#!/bin/sh\n", fs::perms::owner_all);
    const std::string badOnly = empty.string() + ":" + bad.string();

    // The last case has a slash in its name, so its empty search path plays no part.
    const struct {
        std::string name;
        std::string searchPath;
        std::optional<std::string> problem;
    } cases[] = {
        {"plain", badOnly, (bad / "plain").string() + " is not executable"},
        {"folder", badOnly, (bad / "folder").string() + " is a folder"},
        {"dangling", badOnly, (bad / "dangling").string() + " is a link to nothing"},
        {"missing", badOnly, std::nullopt},
        {(bad / "folder").string(), "", (bad / "folder").string() + " is a folder"},
    };
    for (const auto& item : cases) {
        // Checked first because a reason is only meaningful for a name that FindProgram turned
        // down.
        EXPECT_EQ(FindProgram(item.name, item.searchPath), std::nullopt) << item.name;
        EXPECT_EQ(UnrunnableProgram(item.name, item.searchPath), item.problem) << item.name;
    }
    // Passed over on the way to one that runs, as execvp passes it over.
    EXPECT_EQ(FindProgram("plain", bad.string() + ":" + good.string()), good / "plain");
}

}  // namespace
}  // namespace loopcalc
