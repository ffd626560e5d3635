#include "platform/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace tempdir {
namespace {

constexpr char kPrefix[] = "ferrund-";
constexpr size_t kUniqueChars = 6;  // what mkdtemp puts in place of "XXXXXX"

// The folder open for locking; -1 when it cannot be opened as a folder (links are not followed).
int OpenFolder(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }

// Whether path still names the folder open at fd.
bool StillThere(int fd, const std::string& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace

std::string BaseFolder() {
    const char* env = std::getenv("TMPDIR");
    std::string base = (env && *env) ? env : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

bool IsPrivateFolderName(const std::string& name) {
    const size_t prefix = sizeof kPrefix - 1;
    if (name.size() != prefix + kUniqueChars || name.compare(0, prefix, kPrefix) != 0) return false;
    bool letter = false;
    for (size_t i = prefix; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c)) return false;
        letter = letter || std::isalpha(c);
    }
    // All digits is "ferrund-<uid>", the single-instance folder, never an expansion's.
    return letter;
}

ScopedTempDir::ScopedTempDir() {
    // A clean-up of another station may take a folder between its making and its locking:
    // then it is gone, or going, and another one is made.
    for (int attempt = 0; attempt < 8 && m_path.empty(); ++attempt) {
        std::string tmpl = BaseFolder() + "/" + kPrefix + std::string(kUniqueChars, 'X');
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) return;
        const std::string path = buf.data();
        const int fd = OpenFolder(path);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillThere(fd, path)) {
            ::close(fd);
            continue;
        }
        m_path = path;
        m_lock = fd;
    }
}

ScopedTempDir::~ScopedTempDir() {
    // Removed while still locked, so no clean-up counts it as left behind meanwhile.
    if (!m_path.empty()) RemoveTree(m_path);
    if (m_lock >= 0) ::close(m_lock);
}

size_t RemoveLeftTempDirs() {
    const std::string base = BaseFolder();
    std::vector<std::string> names;
    if (DIR* d = ::opendir(base.c_str())) {
        while (dirent* e = ::readdir(d))
            if (IsPrivateFolderName(e->d_name)) names.push_back(e->d_name);
        ::closedir(d);
    }
    size_t removed = 0;
    for (const std::string& name : names) {
        const std::string path = base + "/" + name;
        const int fd = OpenFolder(path);
        if (fd < 0) continue;
        struct stat st {};
        // A lock that is not granted at once belongs to a live process: its folder stays.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            StillThere(fd, path) && RemoveTree(path))
            ++removed;
        ::close(fd);
    }
    return removed;
}

bool RemoveTree(const std::string& path) {
    if (path.empty() || path == "/") return false;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    return !ec;
}

}  // namespace tempdir
