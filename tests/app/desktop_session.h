#pragma once
// The real desktop program, started as a user would start it: its own folder (the program, its
// settings file, and where a crash report would go), a home with the log, an export directory, a
// private ODBC configuration with driver-manager tracing, and an X display (Xvfb in CI). The
// windows are driven with simulated input through xdotool.
#ifdef FERRUND_GUI_TESTS

#include "app_test_util.h"

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

class DesktopSession {
public:
    // Copies the program into a private folder and writes the ODBC files; the caller adds the
    // database, the settings and the export files before Start.
    DesktopSession();
    // Ends a program that is still running and removes everything.
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Folders: "exe" (program and settings), "home", "export", "run" (single-instance lock), "tmp"
    // (the program's TMPDIR).
    std::string Path(const std::string& name) const { return m_dir / name; }
    // The driver manager's trace of the program's calls.
    std::string TracePath() const { return m_dir / "trace"; }
    // The SQLite database behind the one data source the connect dialog offers.
    const std::string& DatabasePath() const { return m_db; }
    static constexpr const char* kDataSource = "TARNWICK_DESKTOP";

    bool Start();
    // Waits for the program to end by itself; its wait status, or -1 after the limit (then it is killed).
    int WaitForExit(int limitMs);
    std::string Output() const { return ReadFile(m_dir / "output.txt"); }

    // The visible window whose title matches the pattern (an xdotool name regex), 0 after the limit.
    unsigned long WaitForWindow(const std::string& titlePattern, int limitMs = 30000);
    // xdotool with these arguments; true when it succeeded.
    bool Xdo(const std::vector<std::string>& args, std::string* output = nullptr, int limitMs = 30000);
    // Gives a window the keyboard, then types text or presses keys ("Return", "alt+f", ...).
    bool Focus(unsigned long window);
    bool Type(const std::string& text);
    bool Keys(const std::vector<std::string>& keys);
    // What a window manager sends when the window's close box is pressed.
    static bool RequestClose(unsigned long window);

    // What the program left running after it ended ("name (pid)"), and whether it tried to start
    // a session bus of its own.
    std::vector<std::string> LeftProcesses() const;
    bool TriedToStartABus() const { return Exists(m_dir / "bus-launch-tried"); }

    // Successful calls per ODBC function ("SQLConnect", "SQLDisconnect"...) in the driver manager's trace.
    std::map<std::string, int> SuccessfulOdbcCalls() const;

    // Waits until the condition holds; whether it did within the limit.
    template <class Pred>
    static bool WaitUntil(Pred done, int limitMs = 30000) {
        for (int waited = 0; waited < limitMs; waited += 50) {
            if (done()) return true;
            ::usleep(50000);
        }
        return done();
    }
    // Waits until the file's contents satisfy the predicate.
    template <class Pred>
    static bool WaitForFile(const std::string& path, Pred done, int limitMs = 30000) {
        return WaitUntil([&] { return done(ReadFile(path)); }, limitMs);
    }

private:
    TempDir m_dir;
    std::string m_db;
    pid_t m_pid = -1;
};

#endif  // FERRUND_GUI_TESTS
