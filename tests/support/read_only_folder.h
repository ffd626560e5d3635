#pragma once
// A folder that refuses new entries while a ScopedReadOnlyFolder lives. The tests run as root,
// whom a folder's mode does not stop: the folder is made immutable where the file system allows
// it, else its write bits are taken. Refuses() says whether creating an entry now fails, so a
// test can tell when neither works here.
//
//   ScopedReadOnlyFolder locked(home);
//   if (!locked.Refuses()) GTEST_SKIP() << "no read-only folder here";
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

// Sets or clears the immutable flag of a file or folder, which stops even root from changing it;
// false where the file system or the process's rights do not allow it.
inline bool SetImmutableFlag(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

class ScopedReadOnlyFolder {
public:
    explicit ScopedReadOnlyFolder(std::string folder) : m_folder(std::move(folder)) {
        m_immutable = SetImmutableFlag(m_folder, true);
        struct stat st{};
        if (!m_immutable && ::stat(m_folder.c_str(), &st) == 0) {
            m_mode = st.st_mode & 07777;
            ::chmod(m_folder.c_str(), m_mode & ~0222u);
        }
    }
    ~ScopedReadOnlyFolder() {
        if (m_immutable) SetImmutableFlag(m_folder, false);
        else if (m_mode != 0) ::chmod(m_folder.c_str(), m_mode);
    }
    ScopedReadOnlyFolder(const ScopedReadOnlyFolder&) = delete;
    ScopedReadOnlyFolder& operator=(const ScopedReadOnlyFolder&) = delete;

    bool Refuses() const {
        const std::string probe = m_folder + "/.probe";
        if (::mkdir(probe.c_str(), 0700) != 0) return true;
        ::rmdir(probe.c_str());
        return false;
    }

private:
    std::string m_folder;
    bool m_immutable = false;
    mode_t m_mode = 0;
};
