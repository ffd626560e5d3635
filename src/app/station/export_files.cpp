#include "app/station/export_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <tuple>

namespace {

constexpr char kCopyPrefix[] = ".ferrund-copy-";

// A copy written under a name that no export file can have (it does not end in ".exp"),
// in the folder of its destination; removed unless it was renamed over the destination.
class CopyBeside {
public:
    CopyBeside(const std::string& folder, mode_t mode) {
        static unsigned counter = 0;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            m_path = folder + "/" + kCopyPrefix + std::to_string(::getpid()) + "-" + std::to_string(++counter);
            fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, mode);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            error = errno;
            m_path.clear();
        }
    }
    ~CopyBeside() {
        if (fd >= 0) ::close(fd);
        if (!m_path.empty()) ::unlink(m_path.c_str());
    }
    CopyBeside(const CopyBeside&) = delete;
    CopyBeside& operator=(const CopyBeside&) = delete;

    // Syncs the copy, closes it and puts it in the destination's place.
    bool RenameOver(const std::string& destination) {
        if (::fsync(fd) != 0) return false;
        const int f = fd;
        fd = -1;
        if (::close(f) != 0 || ::rename(m_path.c_str(), destination.c_str()) != 0) return false;
        m_path.clear();
        return true;
    }

    int fd = -1;
    int error = 0;  // why fd could not be made

private:
    std::string m_path;
};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A write lease is granted only while no other handle (of any user) has the file open.
// 1: granted and given back; 0: refused because someone has the file open; -1: this station
// may not lease the file (another user's file, or a file system without leases).
int TryWriteLease(int fd) {
    // A lease broken while we hold it raises a signal; SIGIO, the default, would end the process.
    if (::fcntl(fd, F_SETSIG, SIGURG) != 0) return -1;
    if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        return 1;
    }
    return errno == EAGAIN || errno == EBUSY ? 0 : -1;
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool SameFileUnchanged(const struct stat& then, const struct stat& now) {
    return SameFile(then, now) && then.st_size == now.st_size && then.st_mtim.tv_sec == now.st_mtim.tv_sec &&
           then.st_mtim.tv_nsec == now.st_mtim.tv_nsec;
}

CFileLooks::CFileLooks(std::chrono::steady_clock::duration settle, Clock clock)
    : m_settle(settle), m_clock(clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); }) {}

bool CFileLooks::Settled(const CString& path, const struct stat& st) {
    const auto now = m_clock();
    const Signature seen{static_cast<long long>(st.st_dev),     static_cast<long long>(st.st_ino),
                         static_cast<long long>(st.st_size),    st.st_mtim.tv_sec,
                         st.st_mtim.tv_nsec,                    st.st_ctim.tv_sec,
                         st.st_ctim.tv_nsec};
    auto [it, first] = m_looks.emplace(path, Look{seen, now});
    if (first) {
        if (m_looks.size() >= m_forgetAt) ForgetGoneFiles();
        return false;
    }
    if (it->second.signature != seen) {
        it->second = Look{seen, now};
        return false;
    }
    return now - it->second.since >= m_settle;
}

CString CFileLooks::SettleText() const {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(m_settle).count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " milliseconds";
}

void CFileLooks::ForgetGoneFiles() {
    for (auto it = m_looks.begin(); it != m_looks.end();) {
        struct stat st {};
        const bool same = ::lstat(it->first.c_str(), &st) == 0 &&
                          static_cast<long long>(st.st_dev) == it->second.signature[0] &&
                          static_cast<long long>(st.st_ino) == it->second.signature[1];
        it = same ? std::next(it) : m_looks.erase(it);
    }
    m_forgetAt = std::max<size_t>(256, 2 * m_looks.size());
}

CFileLooks& StationFileLooks() {
    static CFileLooks looks;
    return looks;
}

int CheckFileAccess(const CString& path, CString* message, CFileLooks& looks, COpenFiles* passOpenFiles,
                    CString* cause) {
    auto busy = [&](const CString& why) {
        if (message) *message = kFileAccessErrorText;
        if (cause) *cause = why;
        return kFileBusy;
    };
    // Only a regular file that is itself in the folder: a link would lead elsewhere, and
    // opening a device or a pipe may block or act.
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) return busy(std::strerror(errno));
    if (!S_ISREG(entry.st_mode)) return busy(kNotRegularFileText);
    // Non-blocking: a lease someone else holds refuses the open at once instead of holding it.
    constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    ScopedFd f{::open(path.c_str(), O_RDWR | kFlags)};
    // The import only reads the file, and its move writes the folder: another user's file that
    // its owner's mode keeps us from writing is taken once it is at rest.
    const bool writable = f.fd >= 0;
    if (!writable && (errno == EACCES || errno == EPERM)) f.fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (f.fd < 0) return busy(errno == EWOULDBLOCK ? kOpenElsewhereText : std::strerror(errno));
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return busy(std::strerror(errno));
    if (!S_ISREG(st.st_mode) || !SameFile(st, entry)) return busy(kReplacedWhileCheckedText);
    // A read-only file is refused even where the superuser could write it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return busy(kReadOnlyFileText);
    if (::flock(f.fd, LOCK_EX | LOCK_NB) != 0) return busy(kLockedElsewhereText);
    const int lease = TryWriteLease(f.fd);
    if (lease == 0) return busy(kOpenElsewhereText);
    // The lease does not count handles that can only name the file; those the pass saw at its
    // start are looked for again. Without a lease, only a fresh look shows a process that opened
    // the file after the pass looked.
    COpenFiles ownLook;
    COpenFiles& open = passOpenFiles ? *passOpenFiles : ownLook;
    const bool lookAgain = lease < 0 || !passOpenFiles || open.WasOpen(st.st_dev, st.st_ino, f.fd);
    if (lookAgain && open.IsOpenNow(st.st_dev, st.st_ino, f.fd)) return busy(kOpenElsewhereText);
    // Without a lease, or without a handle to write, a writer of another user is out of sight:
    // only a file at rest will do.
    if ((lease < 0 || !writable) && !looks.Settled(path, st))
        return busy(CString(st.st_uid != ::geteuid() ? "Another user's file"
                            : !writable                ? "Read-only for the station"
                                                       : "No lease on this file system") +
                    ": imported once unchanged for " + looks.SettleText());
    return 1;
}

int CheckFileAccess(const CString& path, CString* message, CString* cause) {
    return CheckFileAccess(path, message, StationFileLooks(), nullptr, cause);
}

bool CopyExportFile(const CString& source, const CString& destination, CString* error) {
    ScopedFd in{::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK)};
    if (in.fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    return CopyExportFile(in.fd, destination, error);
}

bool CopyExportFile(int source, const CString& destination, CString* error) {
    // The reason is taken at once: what cleans up afterwards may change errno.
    auto failed = [error](const char* reason = nullptr) {
        if (error) *error = reason ? reason : std::strerror(errno);
        return false;
    };
    struct stat src {};
    if (::fstat(source, &src) != 0) return failed();
    if (!S_ISREG(src.st_mode)) return failed(kNotRegularFileText);
    // The copy may be read by no one whom the original, or the older copy it replaces, keeps out.
    mode_t mode = src.st_mode & 0777;
    struct stat dst {};
    if (::lstat(destination.c_str(), &dst) == 0) {
        // Only an older copy is replaced: never a link, nor what one names.
        if (!S_ISREG(dst.st_mode)) return failed("The destination is not a regular file");
        mode &= dst.st_mode;
    } else if (errno != ENOENT) {
        return failed();
    }
    const std::string folder = DirectoryOf(destination);
    CopyBeside out(folder, mode);
    if (out.fd < 0) return failed(std::strerror(out.error));
    std::vector<char> buf(kCopyChunkBytes);
    for (off_t at = 0;;) {
        ssize_t r = ::pread(source, buf.data(), buf.size(), at);
        if (r < 0) {
            if (errno == EINTR) continue;
            return failed();
        }
        if (r == 0) break;
        at += r;
        const char* p = buf.data();
        size_t left = static_cast<size_t>(r);
        while (left > 0) {
            ssize_t w = ::write(out.fd, p, left);
            if (w < 0) {
                if (errno == EINTR) continue;
                return failed();
            }
            p += w;
            left -= static_cast<size_t>(w);
        }
    }
    // A file written meanwhile would leave a copy of neither its old bytes nor its new ones.
    struct stat after {};
    if (::fstat(source, &after) != 0) return failed();
    if (!SameFileUnchanged(src, after)) return failed("The file changed while it was copied");
    // The copy must be on disk before anyone removes the source.
    if (!out.RenameOver(destination)) return failed();
    ScopedFd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0 && ::fsync(dir.fd) != 0 && errno != EINVAL) return failed();
    return true;
}

void RemoveLeftCopies(const CString& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        // The writer's process is gone.
        const long pid = ProcessOfName(e->d_name, kCopyPrefix);
        if (pid >= 0 && ProcessGone(pid)) ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

long ProcessOfName(const char* name, const char* prefix) {
    const size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0) return -1;
    const char* pid = name + length;
    const char* dash = std::strchr(pid, '-');
    if (!dash || dash == pid || !AllDigits(std::string(pid, dash).c_str()) || !AllDigits(dash + 1)) return -1;
    return std::strtol(pid, nullptr, 10);
}

bool ProcessGone(long pid) {
    return pid <= 0 || pid > std::numeric_limits<pid_t>::max() ||
           (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

bool RenameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to) {
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st {};
    if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(fromDir, from, toDir, to) == 0;
}

bool RemoveExportFile(const CString& path, CString* error) {
    if (::unlink(path.c_str()) == 0) {
        // Make the removal itself durable; failing that changes nothing for the caller.
        ScopedFd dir{::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (dir.fd >= 0) ::fsync(dir.fd);
        return true;
    }
    if (error) *error = std::strerror(errno);
    return false;
}

std::vector<ExportEntry> ListDirectory(const CString& dir, const CString& extension, bool regularFilesOnly,
                                       CString* error) {
    std::vector<ExportEntry> out;
    // No folder named: the current directory is nobody's export directory.
    if (dir.empty()) return out;
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        if (error) *error = std::strerror(errno);
        return out;
    }
    const std::string ext = ToLower(extension);
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) {
            // A share that goes away while it is listed.
            if (errno != 0 && error) *error = std::strerror(errno);
            break;
        }
        std::string name = e->d_name;
        std::string lower = ToLower(name);
        if (!ext.empty() && (lower.size() < ext.size() || lower.compare(lower.size() - ext.size(), ext.size(), ext) != 0))
            continue;
        struct stat st {};
        if (regularFilesOnly && (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)))
            continue;
        out.push_back({name, lower});
    }
    ::closedir(d);
    // Of two exports of one well, the older name must not land last because of the file system.
    // Compared upper-cased, as NTFS orders names ("_" after the letters).
    std::vector<std::pair<std::string, ExportEntry>> keyed;
    keyed.reserve(out.size());
    for (ExportEntry& e : out) keyed.emplace_back(ToUpper(e.name), std::move(e));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second.name) < std::tie(b.first, b.second.name);
    });
    out.clear();
    for (auto& k : keyed) out.push_back(std::move(k.second));
    return out;
}
