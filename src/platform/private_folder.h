// A private folder to work in, removed with everything in it whatever happens, and the
// removal of those that a killed process left.
#pragma once

#include <filesystem>
#include <string_view>

namespace loopcalc {

// A folder of its own under TMPDIR (/tmp when TMPDIR is unset or empty), mode 0700, removed
// with everything in it when the object goes. Its name is the prefix, this process's id, '-'
// and six characters of mkdtemp's, so that a folder a killed process left can be told from
// one still in use. Throws std::system_error when it cannot be made.
class PrivateFolder {
  public:
    explicit PrivateFolder(std::string_view namePrefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Removes the private folders of this prefix under TMPDIR that a process of this user left
// when it was killed (SIGKILL leaves no time to clean up): only folders, never a link, of
// this user, whose process no longer exists.
void RemoveStaleFolders(std::string_view namePrefix);

// The folder that TMPDIR names, or /tmp.
std::filesystem::path TemporaryRoot();

}  // namespace loopcalc
