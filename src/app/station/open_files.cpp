/*
 * Finds which files the visible processes hold open by listing each numeric entry under /proc,
 * then each descriptor under its fd folder, and examining the file a descriptor leads to.
 * LookThrough does the walk and hands each file's device and inode pair to a callback until it
 * answers true. WasOpen walks only at its first call and keeps the pairs in a set for later calls,
 * while IsOpenNow walks again on every call and stops at the first match.
 */
#include "app/station/open_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

bool AllDigits(const char* s) {
    // An empty name is not a number.
    if (!*s) return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

COpenFiles::COpenFiles(std::function<void()> looked) : m_looked(std::move(looked)) {}

void COpenFiles::LookThrough(int ignoreFd, const std::function<bool(const Key&)>& found) {
    // Told before the walk, even when /proc cannot be opened.
    if (m_looked) m_looked();
    const std::string self = std::to_string(::getpid());
    DIR* proc = ::opendir("/proc");
    if (!proc) return;
    bool done = false;
    while (!done) {
        dirent* p = ::readdir(proc);
        if (!p) break;
        if (!AllDigits(p->d_name)) continue;
        const bool isSelf = self == p->d_name;
        const std::string fdDir = std::string("/proc/") + p->d_name + "/fd";
        DIR* fds = ::opendir(fdDir.c_str());
        if (!fds) continue;  // gone, or another user's: not ours to see
        while (dirent* f = ::readdir(fds)) {
            if (!AllDigits(f->d_name)) continue;
            const int n = std::atoi(f->d_name);
            // In this process, the asker's own descriptor is left out, and so is the one opened to
            // list the fd folder, which would otherwise be found too.
            if (isSelf && (n == ignoreFd || n == ::dirfd(fds))) continue;
            struct stat st {};
            // Without AT_SYMLINK_NOFOLLOW the descriptor's entry is followed to the open file
            // itself, so st describes that file and not the link.
            if (::fstatat(::dirfd(fds), f->d_name, &st, 0) != 0) continue;
            if (found({static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)})) {
                done = true;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
}

bool COpenFiles::WasOpen(dev_t dev, ino_t ino, int ignoreFd) {
    // Only the first call walks the table, so the ignoreFd of later calls plays no part in the
    // answer.
    if (!m_scanned) {
        m_scanned = true;
        LookThrough(ignoreFd, [this](const Key& k) {
            m_open.insert(k);
            return false;
        });
    }
    return m_open.count({static_cast<unsigned long long>(dev), static_cast<unsigned long long>(ino)}) != 0;
}

bool COpenFiles::IsOpenNow(dev_t dev, ino_t ino, int ignoreFd) {
    const Key file{static_cast<unsigned long long>(dev), static_cast<unsigned long long>(ino)};
    bool open = false;
    // The assignment's value ends the walk at the first matching descriptor.
    LookThrough(ignoreFd, [&](const Key& k) { return open = k == file; });
    return open;
}
