/*
 * Works out start-up paths and values from the running program's location, the command line and
 * the settings, and prepares the log file and the export history folders. It also opens the help
 * file through a detached desktop viewer.
 */
#include "app/station/startup.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

extern char** environ;

CString ExecutableDirectory() {
    char buf[PATH_MAX];
    // readlink writes no terminating NUL, so the length it returns builds the string; failure
    // falls back to the current folder.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string path(buf, static_cast<size_t>(n));
    // Keeping the last "/" makes the result end in "/", so callers can append file names directly.
    return path.substr(0, path.rfind('/') + 1);
}

CString SettingsFilePath(const CString& exeDir) { return exeDir + "TARNWICK32.INI"; }
CString HelpFilePath(const CString& exeDir) { return exeDir + "Manual.chm"; }

CString UnitsLetter(const CString& dataSource) { return Contains(ToUpper(dataSource), "IMPERIAL") ? "I" : "M"; }

CString ExportDirectoryMember(const CString& setting) { return setting.empty() ? setting : setting + "/"; }

// exportDir must already end in "/", as ExportDirectoryMember gives it.
void CreateHistoryFolders(const CString& exportDir) {
    ::mkdir((exportDir + "badfiles").c_str(), 0755);
    ::mkdir((exportDir + "oldfiles").c_str(), 0755);
}

std::optional<CommandLineUsage> UsageInsteadOfStart(const std::vector<std::string>& args) {
    static const char kUsage[] =
        "usage: ferrund [LOG-FILE]\n"
        "Starts the import station. LOG-FILE is the log it writes and shows (default: \"ferrund.log\"\n"
        "in the home directory of the settings file); a name beginning with \"-\" is given as \"./-name\".\n";
    for (const std::string& a : args) {
        // The first argument starting with "-" decides, so "-x --help" reports "-x" as unknown
        // with exit code 2.
        if (a.empty() || a[0] != '-') continue;
        if (a == "--help" || a == "-h") return CommandLineUsage{kUsage, 0};
        return CommandLineUsage{"ferrund: unknown option \"" + a + "\"\n" + kUsage, 2};
    }
    return std::nullopt;
}

CString CommandLineText(const std::vector<std::string>& args) {
    CString out;
    for (const std::string& a : args) {
        if (!out.empty()) out += " ";
        out += a;
    }
    return out;
}

CString LogFilePath(const CString& commandLine, const CString& homeDir) {
    if (!commandLine.empty()) return commandLine;
    return homeDir + (!homeDir.empty() && homeDir.back() == '/' ? "" : "/") + "ferrund.log";
}

bool EnsureLogFile(const CString& path) {
    struct stat st {};
    // An existing log is opened read-only so its contents stay untouched; only a missing one is
    // created, empty.
    int fd = ::stat(path.c_str(), &st) == 0 ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC)
                                             : ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    return ::close(fd) == 0;
}

namespace {
bool OnPath(const std::string& program) {
    const char* path = ::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t b = 0;
    // An empty PATH entry, including one left by a trailing ":", means the current folder; e.g.
    // "/usr/bin:" also tries "./xdg-open".
    while (b <= dirs.size()) {
        size_t e = dirs.find(':', b);
        if (e == std::string::npos) e = dirs.size();
        std::string candidate = (e > b ? dirs.substr(b, e - b) : ".") + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        b = e + 1;
    }
    return false;
}
}  // namespace

bool LaunchHelpFile(const CString& helpPath) {
    struct stat st {};
    if (::stat(helpPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (!OnPath("xdg-open")) return false;
    // Detached through a shell: some viewers stay in the foreground of xdg-open.
    std::string sh = "/bin/sh", c = "-c", script = "xdg-open \"$1\" >/dev/null 2>&1 &", name = "sh";
    std::string arg = helpPath;
    char* argv[] = {sh.data(), c.data(), script.data(), name.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    // The shell backgrounds xdg-open and exits at once, so a zero status says only that it started
    // the viewer command.
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
