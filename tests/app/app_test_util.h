#pragma once
// Small helpers of the desktop program's tests: a private folder and file contents.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/ferrund-app-test.XXXXXX";
        m_path = ::mkdtemp(tmpl);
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

// Sets a file's last modification time.
inline void SetModified(const std::string& path, std::time_t when) {
    struct timeval tv[2] = {{when, 0}, {when, 0}};
    ::utimes(path.c_str(), tv);
}

// Another process that keeps a file open until it is stopped.
class FileHolder {
public:
    explicit FileHolder(const std::string& path) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 3, path.c_str(), O_RDONLY, 0);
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

