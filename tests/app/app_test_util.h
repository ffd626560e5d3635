#pragma once
// Small helpers of the desktop program's tests: a private folder and file contents.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ferrund-app-test.XXXXXX").string();
        m_path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // The folder with a trailing "/", as the station keeps its export directory.
    std::string Dir() const { return m_path + "/"; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Every name in a folder, hidden ones included, sorted; nothing when there is no folder.
inline std::vector<std::string> FolderEntries(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The id of a process that has ended (a child started and waited for); -1 when none could start.
inline pid_t GoneProcessId() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    return pid > 0 && ::waitpid(pid, nullptr, 0) == pid ? pid : -1;
}

// Every entry below a folder by its path there, links not followed: a file's bytes, "/" for a
// folder, "-> target" for a link.
inline std::map<std::string, std::string> FolderTree(const std::string& dir) {
    std::map<std::string, std::string> tree;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) {
        const std::string path = e.path().lexically_relative(dir).string();
        if (e.is_symlink()) tree[path] = "-> " + std::filesystem::read_symlink(e.path()).string();
        else if (e.is_directory()) tree[path] = "/";
        else tree[path] = ReadFile(e.path().string());
    }
    return tree;
}

// Sets a file's last modification time.
inline void SetModified(const std::string& path, std::time_t when) {
    struct timeval tv[2] = {{when, 0}, {when, 0}};
    ::utimes(path.c_str(), tv);
}

inline constexpr char kPrivateContent[] = "someone's private file";

// Entries of an export directory that are no files of their own: "link.exp", a link to a
// private file "private.exp" in elsewhere (its path is returned; empty on failure), and
// "pipe.exp", a named pipe.
inline std::string PutLinkAndPipe(const TempDir& dir, const TempDir& elsewhere) {
    const std::string secret = elsewhere / "private.exp";
    WriteFile(secret, kPrivateContent);
    ::chmod(secret.c_str(), 0600);
    if (::symlink(secret.c_str(), (dir / "link.exp").c_str()) != 0 || ::mkfifo((dir / "pipe.exp").c_str(), 0600) != 0)
        return {};
    return secret;
}

// Another process that keeps a file open (with the open flags given) until it is stopped.
class FileHolder {
public:
    explicit FileHolder(const std::string& path, int flags = O_RDONLY) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 3, path.c_str(), flags, 0);
        std::string prog = "/bin/sleep", arg = "120";
        char* argv[] = {prog.data(), arg.data(), nullptr};
        if (::posix_spawn(&m_pid, "/bin/sleep", &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The child has the file open once its descriptor shows in /proc.
        const std::string fd = "/proc/" + std::to_string(m_pid) + "/fd/3";
        for (int i = 0; i < 200 && m_pid > 0 && !Exists(fd); ++i) ::usleep(10000);
    }
    ~FileHolder() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool Running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};


// Takes another user's ids in a child process of a root test; false when the system refuses.
inline bool BecomeUser(uid_t uid, gid_t gid) {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0;
}

// Runs fn in a child process under another user's ids (the test must run as root); fn's
// answer, or -1 when the child could not run it.
inline int RunAsUser(uid_t uid, gid_t gid, const std::function<int()>& fn) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) ::_exit(BecomeUser(uid, gid) ? fn() : 125);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 125) return -1;
    return WEXITSTATUS(status);
}

// A program of another user that has a file open for writing until it is stopped; it has
// written a part, and with keepWriting it adds a byte every few milliseconds.
class OtherUserWriter {
public:
    OtherUserWriter(const std::string& path, uid_t uid, gid_t gid, bool keepWriting) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            if (!BecomeUser(uid, gid)) ::_exit(125);
            const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
            if (fd < 0 || ::write(fd, "part", 4) != 4 || ::write(ready[1], "r", 1) != 1) ::_exit(126);
            ::close(ready[1]);
            for (;;) {
                if (keepWriting && ::write(fd, "x", 1) != 1) ::_exit(127);
                ::usleep(2000);
            }
        }
        ::close(ready[1]);
        char c = 0;
        m_ready = m_pid > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~OtherUserWriter() { Stop(); }
    OtherUserWriter(const OtherUserWriter&) = delete;
    OtherUserWriter& operator=(const OtherUserWriter&) = delete;
    bool Ready() const { return m_ready; }
    void Stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};
