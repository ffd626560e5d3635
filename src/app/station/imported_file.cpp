#include "app/station/imported_file.h"

#include "app/station/export_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

bool CImportedFile::Open(const CString& path, CString* error) {
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    const char* refused = ::fstat(fd, &m_opened) != 0   ? std::strerror(errno)
                          : !S_ISREG(m_opened.st_mode) ? "Not a regular file"
                                                       : nullptr;
    if (refused) {
        if (error) *error = refused;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void CImportedFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool CImportedFile::Unchanged() const {
    struct stat now {};
    return m_fd >= 0 && ::fstat(m_fd, &now) == 0 && SameFileUnchanged(m_opened, now);
}

bool CImportedFile::StillAt(const CString& path) const {
    struct stat now {};
    return Unchanged() && ::lstat(path.c_str(), &now) == 0 && SameFileUnchanged(m_opened, now);
}

namespace {

// The folder this process last put a file aside in. Later removals in the same export folder use
// it too, so a removal makes no folder of its own, until the pass ends.
struct AsideFolder {
    std::string folder, name;
};
AsideFolder& CurrentAside() {
    static AsideFolder current;
    return current;
}

// Opens this process's aside folder in dir (the export folder `folder`), made anew when `fresh`
// or when there is none; -1 with errno set when none can be had.
int OpenAside(int dir, const std::string& folder, bool fresh, std::string& name) {
    constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    AsideFolder& current = CurrentAside();
    static unsigned counter = 0;
    if (!fresh && current.folder == folder) {
        ScopedFd fd{::openat(dir, current.name.c_str(), kFolderFlags)};
        struct stat st {};
        if (fd.fd >= 0 && ::fstat(fd.fd, &st) == 0 && st.st_uid == ::geteuid()) {
            name = current.name;
            return std::exchange(fd.fd, -1);
        }
    }
    for (int attempt = 0;; ++attempt) {
        name = kMoveAsidePrefix + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        if (::mkdirat(dir, name.c_str(), 0700) == 0) break;
        if (errno != EEXIST || attempt == 100) return -1;
    }
    current = {folder, name};
    return ::openat(dir, name.c_str(), kFolderFlags);
}

}  // namespace

void DropAsideFolder() {
    AsideFolder& current = CurrentAside();
    // One that still holds a file stays for a pass's settling.
    if (!current.name.empty()) ::rmdir((current.folder + "/" + current.name).c_str());
    current = {};
}

RemoveResult RemoveImportedFile(const CString& path, const struct stat& opened, CString* error) {
    auto failed = [error](const std::string& reason) {
        if (error) *error = reason;
        return RemoveResult::Failed;
    };
    const std::string folder = DirectoryOf(path);
    const std::string name = path.substr(path.rfind('/') + 1);
    ScopedFd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) return failed(std::strerror(errno));
    // A folder of the station's, so that the file keeps its name aside, however long it is.
    std::string asideName;
    ScopedFd aside{OpenAside(dir.fd, folder, false, asideName)};
    bool isAside = aside.fd >= 0 && RenameNoReplaceAt(dir.fd, name.c_str(), aside.fd, name.c_str());
    if (!isAside && aside.fd >= 0 && errno == EEXIST) {
        // A file an earlier removal could not put back has that name there.
        aside.Reset(OpenAside(dir.fd, folder, true, asideName));
        isAside = aside.fd >= 0 && RenameNoReplaceAt(dir.fd, name.c_str(), aside.fd, name.c_str());
    }
    if (!isAside) {
        // Gone already: there is nothing of it to remove, nor another file to keep.
        if (errno == ENOENT) return RemoveResult::NotOurs;
        return failed(std::strerror(errno));
    }
    const std::string kept = "; the file is kept as " + folder + "/" + asideName + "/" + name;
    auto putBack = [&] { return RenameNoReplaceAt(aside.fd, name.c_str(), dir.fd, name.c_str()); };
    struct stat st {};
    if (::fstatat(aside.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && SameFileUnchanged(opened, st)) {
        if (::unlinkat(aside.fd, name.c_str(), 0) == 0) {
            // The name left the export directory with the rename: that is what must last.
            ::fsync(dir.fd);
            return RemoveResult::Removed;
        }
        const std::string reason = std::strerror(errno);
        if (putBack()) return failed(reason);
        return failed(reason + kept);
    }
    // Another file, or this one changed: it goes back under its name.
    if (putBack()) return RemoveResult::NotOurs;
    return failed(std::strerror(errno) + kept);
}
