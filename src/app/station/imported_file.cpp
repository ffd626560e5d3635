#include "app/station/imported_file.h"

#include "app/station/export_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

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

RemoveResult RemoveImportedFile(const CString& path, const struct stat& opened, CString* error) {
    auto failed = [error](const std::string& reason) {
        if (error) *error = reason;
        return RemoveResult::Failed;
    };
    const std::string folder = DirectoryOf(path);
    const std::string name = path.substr(path.rfind('/') + 1);
    ScopedFd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) return failed(std::strerror(errno));
    // A folder of its own, so that the file keeps its name aside, however long it is.
    static unsigned counter = 0;
    std::string asideName;
    for (int attempt = 0;; ++attempt) {
        asideName = kMoveAsidePrefix + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        if (::mkdirat(dir.fd, asideName.c_str(), 0700) == 0) break;
        if (errno != EEXIST || attempt == 100) return failed(std::strerror(errno));
    }
    auto dropAside = [&] { ::unlinkat(dir.fd, asideName.c_str(), AT_REMOVEDIR); };
    ScopedFd aside{::openat(dir.fd, asideName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (aside.fd < 0 || !RenameNoReplaceAt(dir.fd, name.c_str(), aside.fd, name.c_str())) {
        const int reason = errno;
        dropAside();
        // Gone already: there is nothing of it to remove, nor another file to keep.
        if (reason == ENOENT) return RemoveResult::NotOurs;
        return failed(std::strerror(reason));
    }
    const std::string kept = "; the file is kept as " + folder + "/" + asideName + "/" + name;
    auto putBack = [&] {
        if (!RenameNoReplaceAt(aside.fd, name.c_str(), dir.fd, name.c_str())) return false;
        dropAside();
        return true;
    };
    struct stat st {};
    if (::fstatat(aside.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && SameFileUnchanged(opened, st)) {
        if (::unlinkat(aside.fd, name.c_str(), 0) == 0) {
            dropAside();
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
