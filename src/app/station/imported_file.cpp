#include "app/station/imported_file.h"

#include "app/station/export_files.h"

#include <fcntl.h>
#include <stdio.h>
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

namespace {

// Renames without replacing anything at the new name; false with errno set otherwise. Where the
// file system cannot say so atomically, a name that is taken is not renamed over.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

RemoveResult RemoveImportedFile(const CString& path, const struct stat& opened, CString* error) {
    auto failed = [error](const std::string& reason) {
        if (error) *error = reason;
        return RemoveResult::Failed;
    };
    const std::string folder = DirectoryOf(path);
    static unsigned counter = 0;
    std::string aside;
    for (int attempt = 0;; ++attempt) {
        aside = folder + "/.ferrund-moving-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        if (RenameNoReplace(path, aside)) break;
        // Gone already: there is nothing of it to remove, nor another file to keep.
        if (errno == ENOENT) return RemoveResult::NotOurs;
        if (errno != EEXIST || attempt == 100) return failed(std::strerror(errno));
    }
    struct stat st {};
    if (::lstat(aside.c_str(), &st) == 0 && SameFileUnchanged(opened, st)) {
        CString reason;
        if (RemoveExportFile(aside, &reason)) return RemoveResult::Removed;
        if (RenameNoReplace(aside, path)) return failed(reason);
        return failed(reason + "; the file is kept as " + aside);
    }
    // Another file, or this one changed: it goes back under its name.
    if (RenameNoReplace(aside, path)) return RemoveResult::NotOurs;
    return failed(std::string(std::strerror(errno)) + "; the file is kept as " + aside);
}
