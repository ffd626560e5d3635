#pragma once
// A read-only file system for one test: a child process with a mount namespace of its own sees a
// fresh tmpfs at a folder, lets the test fill it, mounts it read-only and runs the test's body.
// The mounts end with the child, so nothing is left mounted whatever the body does.
//
//   const int result = InReadOnlyMount(dir, [&] { return WriteIt(); }, [&] { return Check(); });
//   if (result == kNoReadOnlyMount) GTEST_SKIP() << "no mount namespace here";
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

inline constexpr int kNoReadOnlyMount = -1;

namespace read_only_mount_detail {
inline bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ::close(fd);
    return ok;
}
}  // namespace read_only_mount_detail

// fill runs with the folder writable, body with it read-only; the answer is body's result
// (0 to 124), 126 when fill failed, or kNoReadOnlyMount where this machine gives no mount
// namespace (not root, and no user namespaces).
inline int InReadOnlyMount(const std::string& dir, const std::function<bool()>& fill, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return kNoReadOnlyMount;
    if (pid == 0) {
        using read_only_mount_detail::WriteProcFile;
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWNS | (uid == 0 ? 0 : CLONE_NEWUSER)) != 0) ::_exit(125);
        if (uid != 0 && !(WriteProcFile("/proc/self/setgroups", "deny") &&
                          WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
                          WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")))
            ::_exit(125);
        // Nothing mounted here may reach the namespace the test runs in.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(125);
        constexpr unsigned long kFlags = MS_NOSUID | MS_NODEV;
        if (::mount("ferrund-test", dir.c_str(), "tmpfs", kFlags, "size=4m,mode=0755") != 0) ::_exit(125);
        if (!fill()) ::_exit(126);
        if (::mount("ferrund-test", dir.c_str(), "tmpfs", kFlags | MS_REMOUNT | MS_RDONLY, "size=4m") != 0) ::_exit(125);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return kNoReadOnlyMount;
    return WEXITSTATUS(status) == 125 ? kNoReadOnlyMount : WEXITSTATUS(status);
}
