/*
 * Turns a program name into the path of a file that can be run, or into a sentence saying why it
 * cannot. Both public functions try the same candidates in the same order: a name with a slash
 * stands alone, any other is joined to each folder of the search path. The second one tests no
 * execute permission, so its answer holds only after the first has found nothing for the same
 * arguments.
 */
#include "platform/program_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <vector>

namespace loopcalc {

namespace fs = std::filesystem;

namespace {

bool IsExecutableFile(const fs::path& candidate) {
    struct stat status {};
    // stat follows links, so a link to a program counts. The regular-file test is needed because
    // access also grants X_OK on a folder that may be entered.
    return ::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(candidate.c_str(), X_OK) == 0;
}

// The folders of a colon-separated search path; empty entries are skipped, so that the
// current folder never counts.
std::vector<fs::path> SearchFolders(std::string_view searchPath) {
    std::vector<fs::path> folders;
    while (!searchPath.empty()) {
        const std::size_t colon = searchPath.find(':');
        if (const std::string_view folder = searchPath.substr(0, colon); !folder.empty()) {
            folders.emplace_back(folder);
        }
        // With no colon left, npos + 1 would wrap to 0 and hand back the same text for ever.
        // "/a::/b" shrinks to ":/b", "/b" and then nothing, giving /a and /b.
        searchPath =
            colon == std::string_view::npos ? std::string_view{} : searchPath.substr(colon + 1);
    }
    return folders;
}

}  // namespace

std::optional<fs::path> FindProgram(std::string_view name, std::string_view searchPath) {
    if (name.empty()) {
        return std::nullopt;
    }
    if (name.find('/') != std::string_view::npos) {
        const fs::path direct(name);
        return IsExecutableFile(direct) ? std::optional<fs::path>(direct) : std::nullopt;
    }
    for (const fs::path& folder : SearchFolders(searchPath)) {
        const fs::path candidate = folder / name;
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::string> UnrunnableProgram(std::string_view name, std::string_view searchPath) {
    std::vector<fs::path> candidates;
    if (name.find('/') != std::string_view::npos) {
        candidates.emplace_back(name);
    } else if (!name.empty()) {
        for (const fs::path& folder : SearchFolders(searchPath)) {
            candidates.push_back(folder / name);
        }
    }
    for (const fs::path& candidate : candidates) {
        std::error_code failed;
        // Looks at the link itself, so a dangling one still counts as present here; the later
        // status call follows it and finds the target gone.
        const fs::file_status link = fs::symlink_status(candidate, failed);
        if (!fs::exists(link)) {
            continue;
        }
        const fs::file_status target = fs::status(candidate, failed);
        if (!fs::exists(target)) {
            return candidate.string() + " is a link to nothing";
        }
        if (fs::is_directory(target)) {
            return candidate.string() + " is a folder";
        }
        if (!fs::is_regular_file(target)) {
            return candidate.string() + " is not a regular file";
        }
        // Reached by elimination.
        return candidate.string() + " is not executable";
    }
    return std::nullopt;
}

}  // namespace loopcalc
