/*
 * Implements the file steps of an import on POSIX: an exclusive-access test before a file is read,
 * a copy into a history folder, a removal, and a filtered folder listing. The access test opens
 * and locks the file, then scans /proc for any other descriptor on the same inode. Copies and
 * removals fsync the file and its containing folder.
 */
#include "app/core/export_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Owns one descriptor and closes it on scope exit; -1 means nothing to close, so setting fd to -1
// takes ownership back.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// True only for a non-empty run of ASCII digits: "" and "12a" give false. Picks process IDs and
// descriptor numbers out of /proc.
bool AllDigits(const char* s) {
    if (!*s) return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

// Folder part of a path, for syncing: "a/b.exp" gives "a", "/b.exp" gives "/", "b.exp" gives ".".
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Stats each link under every readable /proc/<pid>/fd and compares device and inode, stopping at
// the first match. When /proc cannot be opened the answer is false.
bool IsOpenElsewhere(unsigned long long dev, unsigned long long ino, int ignoreFd) {
    const std::string self = std::to_string(::getpid());
    DIR* proc = ::opendir("/proc");
    if (!proc) return false;
    bool found = false;
    while (!found) {
        dirent* p = ::readdir(proc);
        if (!p) break;
        if (!AllDigits(p->d_name)) continue;
        const bool isSelf = self == p->d_name;
        std::string fdDir = std::string("/proc/") + p->d_name + "/fd";
        DIR* fds = ::opendir(fdDir.c_str());
        if (!fds) continue;  // gone, or another user's: not ours to see
        while (dirent* f = ::readdir(fds)) {
            if (!AllDigits(f->d_name)) continue;
            int n = std::atoi(f->d_name);
            // In this process, the caller's own descriptor and the one reading this fd folder are
            // skipped, since the search itself holds both.
            if (isSelf && (n == ignoreFd || n == ::dirfd(fds))) continue;
            struct stat st {};
            // stat follows the fd link to the open file; links that vanish or cannot be followed
            // are skipped.
            if (::stat((fdDir + "/" + f->d_name).c_str(), &st) != 0) continue;
            if (static_cast<unsigned long long>(st.st_dev) == dev && static_cast<unsigned long long>(st.st_ino) == ino) {
                found = true;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return found;
}

// Every failed step gives the same busy answer, so a missing file and a locked one look alike to
// the caller.
int CheckFileAccess(const CString& path, CString* message) {
    auto busy = [&] {
        if (message) *message = kFileAccessErrorText;
        return kFileBusy;
    };
    // Opening without O_CREAT refuses a missing file; O_NOCTTY keeps a terminal device from
    // becoming the controlling terminal.
    Fd f{::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) return busy();
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return busy();
    // A read-only file is refused even where the superuser could write it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return busy();
    // LOCK_NB makes a held lock fail at once; the lock goes when f closes on return.
    if (::flock(f.fd, LOCK_EX | LOCK_NB) != 0) return busy();
    if (IsOpenElsewhere(st.st_dev, st.st_ino, f.fd)) return busy();
    return 1;
}

bool CopyExportFile(const CString& source, const CString& destination) {
    Fd in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) return false;
    Fd out{::open(destination.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)};
    if (out.fd < 0) return false;
    if (::flock(out.fd, LOCK_EX | LOCK_NB) != 0) return false;
    // The destination is emptied only once the lock is held.
    if (::ftruncate(out.fd, 0) != 0) return false;
    std::vector<char> buf(kCopyChunkBytes);
    for (;;) {
        ssize_t r = ::read(in.fd, buf.data(), buf.size());
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) break;
        const char* p = buf.data();
        size_t left = static_cast<size_t>(r);
        while (left > 0) {
            ssize_t w = ::write(out.fd, p, left);
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            // write may take fewer bytes than asked; the inner loop sends the rest.
            p += w;
            left -= static_cast<size_t>(w);
        }
    }
    // The copy must be on disk before anyone removes the source.
    if (::fsync(out.fd) != 0) return false;
    // Closed by hand so a failing close answers false; fd is cleared first so the destructor does
    // not close it again.
    int o = out.fd;
    out.fd = -1;
    if (::close(o) != 0) return false;
    Fd dir{::open(DirectoryOf(destination).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    // A folder that cannot be opened, or EINVAL from its fsync, does not count as a failure.
    if (dir.fd >= 0 && ::fsync(dir.fd) != 0 && errno != EINVAL) return false;
    return true;
}

bool RemoveExportFile(const CString& path, CString* error) {
    if (::unlink(path.c_str()) == 0) {
        // Make the removal itself durable; failing that changes nothing for the caller.
        Fd dir{::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (dir.fd >= 0) ::fsync(dir.fd);
        return true;
    }
    if (error) *error = std::strerror(errno);
    return false;
}

std::vector<ExportEntry> ListDirectory(const CString& dir, const CString& extension) {
    std::vector<ExportEntry> out;
    // An empty dir lists the current folder.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return out;
    const std::string ext = ToLower(extension);
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        std::string lower = ToLower(name);
        // "A.EXP" passes with ".exp"; a name shorter than the extension never does.
        if (!ext.empty() && (lower.size() < ext.size() || lower.compare(lower.size() - ext.size(), ext.size(), ext) != 0))
            continue;
        out.push_back({name, lower});
    }
    ::closedir(d);
    return out;
}
