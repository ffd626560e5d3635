#pragma once
// Private temporary folders, "ferrund-" and six letters or digits under $TMPDIR (or /tmp). An
// export is expanded into one in clear, so none may outlive the run that made it: a folder is
// locked (flock on the folder itself) for as long as its process lives, and a folder of this
// user that no process holds locked is what a killed run left behind.
#include <cstddef>
#include <string>

namespace tempdir {

// Where the private folders are made: $TMPDIR, or /tmp; without a trailing "/".
std::string BaseFolder();

// Whether a name is one this station gives its private folders.
bool IsPrivateFolderName(const std::string& name);

// A new private folder (only this user may enter it), locked for the life of the object and
// removed with it.
class ScopedTempDir {
public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;
    // Empty when no folder could be made.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    int m_lock = -1;
};

// Removes every private folder of this user in the base folder that no live process holds:
// what runs killed before their clean-up left, the expanded exports in them included. Folders
// of other users, and anything that is not such a folder, stay. Answers how many went.
size_t RemoveLeftTempDirs();

// Removes the folder and everything in it (symbolic links are not followed).
bool RemoveTree(const std::string& path);

}  // namespace tempdir
