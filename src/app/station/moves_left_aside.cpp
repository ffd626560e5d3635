#include "app/station/moves_left_aside.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names in a folder that begin with prefix (never "." or "..") whose entries, not followed,
// keep says to take.
std::vector<std::string> NamesIn(int folder, const char* prefix,
                                 const std::function<bool(const char*, const struct stat&)>& keep) {
    const size_t prefixLength = std::strlen(prefix);
    std::vector<std::string> names;
    const int fd = ::openat(folder, ".", kFolderFlags);
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0) ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        // A look at each of the export folder's files would cost more than the listing.
        if (std::strncmp(e->d_name, prefix, prefixLength) != 0) continue;
        struct stat st {};
        if (::fstatat(folder, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && keep(e->d_name, st))
            names.emplace_back(e->d_name);
    }
    ::closedir(d);
    return names;
}

bool ReadAt(int fd, char* into, size_t count, off_t at) {
    while (count > 0) {
        const ssize_t r = ::pread(fd, into, count, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        into += r;
        count -= static_cast<size_t>(r);
        at += r;
    }
    return true;
}

// Whether the regular files a (in folder aDir) and b (in bDir) hold the same bytes.
bool SameBytes(int aDir, const std::string& a, int bDir, const std::string& b) {
    ScopedFd fa{::openat(aDir, a.c_str(), kReadFlags)}, fb{::openat(bDir, b.c_str(), kReadFlags)};
    struct stat sa {}, sb {};
    if (fa.fd < 0 || fb.fd < 0 || ::fstat(fa.fd, &sa) != 0 || ::fstat(fb.fd, &sb) != 0 || !S_ISREG(sa.st_mode) ||
        !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    std::vector<char> ba(kCopyChunkBytes), bb(kCopyChunkBytes);
    for (off_t at = 0; at < sa.st_size;) {
        const size_t n = static_cast<size_t>(std::min<off_t>(sa.st_size - at, static_cast<off_t>(ba.size())));
        if (!ReadAt(fa.fd, ba.data(), n, at) || !ReadAt(fb.fd, bb.data(), n, at) ||
            std::memcmp(ba.data(), bb.data(), n) != 0)
            return false;
        at += static_cast<off_t>(n);
    }
    return true;
}

// The history folder whose copy of the file holds its bytes: the move had got that far.
const char* CopiedTo(int exportDir, int aside, const std::string& name) {
    for (const char* folder : {"oldfiles", "badfiles"})
        if (SameBytes(aside, name, exportDir, std::string(folder) + "/" + name)) return folder;
    return nullptr;
}

void SettleFile(int exportDir, const CString& exportPath, int aside, const std::string& asideName,
                const std::string& name, const PassLog& log) {
    const CString lower = ToLower(name);
    int reason = 0;
    if (const char* folder = CopiedTo(exportDir, aside, name)) {
        if (::unlinkat(aside, name.c_str(), 0) == 0) {
            log(kMovedStatus, lower, "",
                std::strcmp(folder, "oldfiles") == 0 ? kAsideInOldFilesText : kAsideInBadFilesText);
            return;
        }
        reason = errno;
    } else if (RenameNoReplaceAt(aside, name.c_str(), exportDir, name.c_str())) {
        log(kRestoredStatus, lower, "", kAsideRestoredText);
        return;
    } else {
        reason = errno;
        // Another file has its name now: neither may replace the other.
        for (int n = 1; reason == EEXIST && n <= 100; ++n) {
            const std::string kept = name + ".kept" + (n == 1 ? "" : "-" + std::to_string(n));
            if (RenameNoReplaceAt(aside, name.c_str(), exportDir, kept.c_str())) {
                log(kKeptStatus, lower, kept, kAsideKeptText);
                return;
            }
            reason = errno;
        }
    }
    log(kWaitStatus, lower, exportPath + asideName + "/" + name + ": " + std::strerror(reason), kAsideStuckText);
}

// The folders moves left in dir; with onlyEnded, those whose process is gone or is this one
// (no move of this process is under way between passes).
std::vector<std::string> AsideFolders(int dir, bool onlyEnded) {
    const long self = ::getpid();
    return NamesIn(dir, kMoveAsidePrefix, [self, onlyEnded](const char* name, const struct stat& st) {
        const long pid = ProcessOfName(name, kMoveAsidePrefix);
        return S_ISDIR(st.st_mode) && pid >= 0 && (!onlyEnded || pid == self || ProcessGone(pid));
    });
}

}  // namespace

void SettleMovesLeftAside(const CString& exportDir, const PassLog& log) {
    if (exportDir.empty()) return;
    // A folder that cannot be read is the listing's to report.
    ScopedFd dir{::open(exportDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) return;
    const std::vector<std::string> leftovers = AsideFolders(dir.fd, true);
    for (const std::string& asideName : leftovers) {
        ScopedFd aside{::openat(dir.fd, asideName.c_str(), kFolderFlags)};
        if (aside.fd < 0) {
            // Another user's, say: what it holds would be out of every pass's sight.
            const int reason = errno;
            if (reason != ENOENT)
                log(kWaitStatus, "", exportDir + asideName + ": " + std::strerror(reason), kAsideStuckText);
            continue;
        }
        const auto files =
            NamesIn(aside.fd, "", [](const char*, const struct stat& st) { return S_ISREG(st.st_mode); });
        for (const std::string& name : files) SettleFile(dir.fd, exportDir, aside.fd, asideName, name, log);
        // Whatever else is in it keeps it.
        ::unlinkat(dir.fd, asideName.c_str(), AT_REMOVEDIR);
    }
    if (!leftovers.empty()) ::fsync(dir.fd);
}

std::set<std::string> NamesLeftAside(const CString& exportDir) {
    std::set<std::string> names;
    if (exportDir.empty()) return names;
    ScopedFd dir{::open(exportDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) return names;
    for (const std::string& asideName : AsideFolders(dir.fd, false)) {
        ScopedFd aside{::openat(dir.fd, asideName.c_str(), kFolderFlags)};
        if (aside.fd < 0) continue;
        for (std::string& name : NamesIn(aside.fd, "", [](const char*, const struct stat&) { return true; }))
            names.insert(std::move(name));
    }
    return names;
}
