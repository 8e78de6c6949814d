/*
 * Makes working folders with unique names, deletes them when their object goes, and sweeps up
 * those whose process has died. The constructor writes its process id into the name and
 * RemoveStaleFolders reads it back, so the two must agree on the format, or stale folders stay
 * behind.
 */
#include "platform/private_folder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace loopcalc {

namespace fs = std::filesystem;

fs::path TemporaryRoot() {
    const char* named = std::getenv("TMPDIR");
    if (named == nullptr || *named == '\0') {
        return "/tmp";
    }
    // Made absolute so that a relative TMPDIR still leads to the same folder after a change of
    // working directory.
    return fs::absolute(named);
}

PrivateFolder::PrivateFolder(std::string_view namePrefix) {
    std::string pattern =
        (TemporaryRoot() / namePrefix).string() + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(),
                                "cannot make a private folder under " + TemporaryRoot().string());
    }
    path_ = pattern;
    // mkdtemp asks for 0700, but a umask may take bits away from the owner too.
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::replace, ignored);
}

PrivateFolder::~PrivateFolder() {
    std::error_code failed;
    fs::remove_all(path_, failed);
    if (!failed) {
        return;
    }
    // A program may have left a folder it took its own permissions from: give them back,
    // then remove again.
    std::error_code ignored;
    for (auto entry = fs::recursive_directory_iterator(
             path_, fs::directory_options::skip_permission_denied, ignored);
         entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
        // is_directory follows links, so without the second test a link would pass its permissions
        // change on to a folder outside this one.
        if (entry->is_directory(ignored) && !entry->is_symlink(ignored)) {
            // The iterator gives a folder before it enters it, so the rights added here let the
            // next increment read what is inside.
            fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path_, ignored);
}

void RemoveStaleFolders(std::string_view namePrefix) {
    const uid_t self = ::geteuid();
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator(TemporaryRoot(), failed)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(namePrefix)) {
            continue;
        }
        // prefix, pid, '-', the six characters mkdtemp chose.
        const std::string_view rest = std::string_view(name).substr(namePrefix.size());
        const std::size_t dash = rest.find('-');
        // With the prefix "unit-", "unit-4711-aB3xYz" leaves "4711-aB3xYz": 11 characters, dash at
        // 4, and 11 - 4 - 1 = 6.
        if (dash == std::string_view::npos || rest.size() - dash - 1 != 6) {
            continue;
        }
        pid_t owner = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, owner);
        // The digits must fill the whole part before the dash. Zero and negative numbers are
        // turned away because kill would take them for process groups.
        if (error != std::errc{} || end != rest.data() + dash || owner <= 0) {
            continue;
        }
        struct stat status {};
        if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != self) {
            continue;
        }
        // A process that exists (ours or, for EPERM, another user's) keeps its folder.
        if (::kill(owner, 0) == 0 || errno != ESRCH) {
            continue;
        }
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

}  // namespace loopcalc
