#include "app/station/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
bool MakeAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}
}  // namespace

CString CSingleInstance::RuntimeDirectory(CString* problem, const CString& fallbackBase) {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg) return xdg;
    return PrivateFolder(fallbackBase + "/ferrund-" + std::to_string(::getuid()), problem);
}

CString CSingleInstance::PrivateFolder(const CString& dir, CString* problem) {
    ::mkdir(dir.c_str(), 0700);
    // Only a private folder of our own will do: in anyone else's, a planted lock would keep the
    // station from starting.
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
        if ((st.st_mode & 077) != 0) ::chmod(dir.c_str(), 0700);
        if (::lstat(dir.c_str(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return dir;
    }
    if (problem)
        *problem = "The folder \"" + dir +
                   "\" for the single-instance lock belongs to another user, others may write to it, or it is not a "
                   "folder, so the station does not start. Remove it, or set XDG_RUNTIME_DIR to a folder of your own.";
    return {};
}

CSingleInstance::CSingleInstance(CString dir) : m_dir(std::move(dir)) {}

CSingleInstance::~CSingleInstance() {
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        ::unlink((m_dir + "/" + kInstanceSocketName).c_str());
    }
    if (m_lockFd >= 0) ::close(m_lockFd);
}

bool CSingleInstance::Acquire() {
    if (m_lockFd >= 0) return true;
    const std::string lockPath = m_dir + "/" + kInstanceLockName;
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;  // no place for a lock: better one station too many than none
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;

    // The lock is ours, so any socket left here belongs to an instance that is gone.
    const std::string sockPath = m_dir + "/" + kInstanceSocketName;
    ::unlink(sockPath.c_str());
    sockaddr_un addr{};
    if (!MakeAddress(sockPath, addr)) return true;
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return true;
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 4) != 0) {
        ::close(s);
        return true;
    }
    ::chmod(sockPath.c_str(), 0600);
    m_listenFd = s;
    return true;
}

bool CSingleInstance::AskFirstToRaise() const {
    sockaddr_un addr{};
    if (!MakeAddress(m_dir + "/" + kInstanceSocketName, addr)) return false;
    // The first instance may still be starting; give it a moment to listen.
    for (int attempt = 0; attempt < 20; ++attempt) {
        int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0) return false;
        if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            const size_t n = std::strlen(kRaiseRequest);
            bool ok = ::send(s, kRaiseRequest, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
            ::close(s);
            return ok;
        }
        ::close(s);
        ::usleep(100 * 1000);
    }
    return false;
}

bool CSingleInstance::TakeRaiseRequests() {
    if (m_listenFd < 0) return false;
    bool raise = false;
    for (;;) {
        int c = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) break;
        // The request is one short line; wait briefly for it rather than block the window.
        pollfd p{c, POLLIN, 0};
        char buf[16] = {};
        if (::poll(&p, 1, 200) > 0) {
            ssize_t n = ::recv(c, buf, sizeof buf - 1, 0);
            if (n > 0 && std::strncmp(buf, kRaiseRequest, std::strlen(kRaiseRequest)) == 0) raise = true;
        }
        ::close(c);
    }
    return raise;
}
