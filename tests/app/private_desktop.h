#pragma once
// What keeps the desktop program under test out of the user's session: a home and XDG folders of
// its own (the toolkit notes every file it opens in the data folder's "recently-used.xbel"), no
// accessibility bridge, and a session bus address that leads nowhere. Without a bus address the
// toolkit would start a bus of its own (dbus-launch) with the accessibility daemons, and they
// would outlive the test.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// The variables for a program (or this process) whose home is dir + "/home".
inline std::map<std::string, std::string> PrivateDesktopEnvironment(const std::string& dir) {
    const std::string home = dir + "/home";
    return {
        {"HOME", home},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_STATE_HOME", home + "/.local/state"},
        {"NO_AT_BRIDGE", "1"},
        {"GTK_A11Y", "none"},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir + "/no-bus"},
    };
}

// The processes whose environment holds the variable assignment (such as "HOME=/tmp/x/home"):
// whatever a program started with it left running.
inline std::vector<pid_t> ProcessesWithVariable(const std::string& assignment) {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    while (dirent* e = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0 || pid == ::getpid()) continue;
        std::ifstream in(std::string("/proc/") + e->d_name + "/environ", std::ios::binary);
        const std::string env((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (env.rfind(assignment + '\0', 0) == 0 || env.find('\0' + assignment + '\0') != std::string::npos)
            found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

// A process's name, as the system shows it.
inline std::string ProcessName(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}
