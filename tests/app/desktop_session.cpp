/*
 * Runs the desktop program as a child in a private folder for GUI tests. The constructor lays out
 * the folder, copies the binary, adds a failing bus launcher stub, writes ODBC settings with
 * tracing turned on, and creates the schema in a new SQLite file. Start then spawns the program
 * with its own environment, and tests drive its windows through xdotool and X client messages.
 * Finally, the trace is read to count successful ODBC calls. The destructor kills the program and
 * any process left with this session's HOME.
 */
#ifdef FERRUND_GUI_TESTS

#include "desktop_session.h"

#include "db/schema.h"
#include "private_desktop.h"
#include "test_db.h"

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

namespace {

// Returns pointers into strings with a closing nullptr, as posix_spawn needs, so strings must stay
// alive and unchanged until the spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Waits for a child; its wait status, or -1 when it is still running after the limit.
int WaitFor(pid_t pid, int limitMs) {
    // Polls every 20 ms without blocking, so a 1000 ms limit gives about 50 checks. A waitpid
    // error also ends in -1 once the limit passes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        if (std::chrono::steady_clock::now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Reaps the child after SIGKILL so that no zombie stays behind.
void Kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

DesktopSession::DesktopSession() {
    // Every folder gets mode 0700.
    for (const char* d : {"exe", "home", "export", "run", "odbc", "tmp", "bin"}) ::mkdir((m_dir / d).c_str(), 0700);
    std::error_code ec;
    std::filesystem::copy_file(FERRUND_APP_BINARY, m_dir / "exe/ferrund", ec);
    // Found first where the system has no bus launcher of its own: it notes that it was tried.
    const std::string launcher = m_dir / "bin/dbus-launch";
    // The stub writes its arguments to bus-launch-tried and exits with 1. Start puts bin first on
    // PATH, so this stub is found before any other dbus-launch.
    WriteFile(launcher, "#!/bin/sh\necho \"$*\" >> '" + m_dir / "bus-launch-tried" + "'\nexit 1\n");
    ::chmod(launcher.c_str(), 0700);

    // The installed drivers, and a trace of every call the program makes through the driver manager.
    // The driver manager keeps only 63 characters of the trace file's path and writes elsewhere
    // when it is longer, so the name is short.
    const std::string odbc = m_dir / "odbc";
    // ADD_FAILURE records a test failure but lets the setup go on.
    if (TracePath().size() > 63) ADD_FAILURE() << "the trace path is too long for the driver manager: " << TracePath();
    // The system's driver list is kept so that the SQLite3 driver resolves, and the appended
    // [ODBC] section turns on tracing.
    WriteFile(odbc + "/odbcinst.ini",
              ReadFile("/etc/odbcinst.ini") + "\n[ODBC]\nTrace=Yes\nTraceFile=" + TracePath() + "\n");
    m_db = m_dir / "tarnwick.sqlite";
    WriteFile(odbc + "/odbc.ini", std::string("[") + kDataSource + "]\nDescription=Tarnwick desktop test\n" +
                                      "Driver=SQLite3\nDatabase=" + m_db + "\n");
    // An empty user file, which ODBCINI points to, so no data sources of the test user's own show
    // up.
    WriteFile(odbc + "/user-odbc.ini", "");

    // The schema is created before Start, in the same file that the data source names.
    TestOdbc::Init();
    CDatabase db;
    db.OpenEx("DRIVER=SQLite3;Database=" + m_db);
    CreateSchema(db, true);
}

DesktopSession::~DesktopSession() {
    // A session that Start never launched, or that WaitForExit has ended, has m_pid -1 and skips
    // this.
    if (m_pid > 0) Kill(m_pid);
    // Whatever it left goes too; the test has said so already.
    for (pid_t pid : ProcessesWithVariable("HOME=" + Path("home"))) ::kill(pid, SIGKILL);
}

// Each entry reads "name (pid)" for a process whose environment still holds this session's HOME.
std::vector<std::string> DesktopSession::LeftProcesses() const {
    std::vector<std::string> left;
    for (pid_t pid : ProcessesWithVariable("HOME=" + Path("home")))
        left.push_back(ProcessName(pid) + " (" + std::to_string(pid) + ")");
    return left;
}

bool DesktopSession::Start() {
    std::vector<std::string> env;
    // std::map::insert does not overwrite keys already present, so values set by
    // PrivateDesktopEnvironment win over these.
    std::map<std::string, std::string> own = PrivateDesktopEnvironment(m_dir.Path());
    own.insert({
        {"XDG_RUNTIME_DIR", m_dir / "run"},
        {"TMPDIR", m_dir / "tmp"},
        {"ODBCSYSINI", m_dir / "odbc"},
        {"ODBCINI", m_dir / "odbc/user-odbc.ini"},
        {"PATH", m_dir / "bin" + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")},
    });
    // Inherited entries whose key is in own are dropped. For example, the parent's PATH is
    // replaced by "<dir>/bin:" followed by that same PATH. An entry without '=' is compared whole.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!own.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [key, value] : own) env.push_back(key + "=" + value);
    std::vector<std::string> args = {m_dir / "exe/ferrund"};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = m_dir / "output.txt";
    // File actions run in order, so stdout must be opened on output.txt before the dup2 sends
    // stderr to the same file.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    auto argv = Pointers(args);
    auto envp = Pointers(env);
    // posix_spawn does not search PATH, so argv[0] has to be the full path of the copied binary.
    const int rc = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // m_pid is reset because its value is not relied on after a failed spawn.
    if (rc != 0) m_pid = -1;
    return m_pid > 0;
}

int DesktopSession::WaitForExit(int limitMs) {
    // Returns -1 when nothing runs, including a second call, since m_pid is cleared below.
    if (m_pid <= 0) return -1;
    const int status = WaitFor(m_pid, limitMs);
    // A program that outlives the limit is killed, and -1 is returned; otherwise the raw wait
    // status is returned for WIFEXITED and WEXITSTATUS.
    if (status == -1) Kill(m_pid);
    m_pid = -1;
    return status;
}

// Runs xdotool through posix_spawnp, which searches PATH, with the test's own environment rather
// than the program's. Its stdout overwrites xdotool.out on each call and is returned even on
// failure. The result is true only for exit code 0 within the limit.
bool DesktopSession::Xdo(const std::vector<std::string>& args, std::string* output, int limitMs) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string out = m_dir / "xdotool.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    auto ptrs = Pointers(argv);
    const int rc = ::posix_spawnp(&pid, "xdotool", &actions, nullptr, ptrs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    const int status = WaitFor(pid, limitMs);
    if (status == -1) Kill(pid);
    if (output) *output = ReadFile(out);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

unsigned long DesktopSession::WaitForWindow(const std::string& titlePattern, int limitMs) {
    std::string found;
    // The --sync option makes xdotool wait until a visible window title matches. strtoul stops at
    // the first newline, so "41943047\n" gives 41943047, and with several matches the first one is
    // taken. Failure or a timeout gives 0.
    if (!Xdo({"search", "--sync", "--onlyvisible", "--name", titlePattern}, &found, limitMs)) return 0;
    return std::strtoul(found.c_str(), nullptr, 10);
}

bool DesktopSession::Focus(unsigned long window) { return Xdo({"windowfocus", "--sync", std::to_string(window)}); }

// Sends keystrokes 20 ms apart; Keys below uses 50 ms between key presses.
bool DesktopSession::Type(const std::string& text) { return Xdo({"type", "--delay", "20", text}); }

bool DesktopSession::Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"key", "--delay", "50"};
    args.insert(args.end(), keys.begin(), keys.end());
    return Xdo(args);
}

// Sends the WM_DELETE_WINDOW message on its own display connection and flushes it before closing.
// True means only that XSendEvent accepted the event, not that the window closed.
bool DesktopSession::RequestClose(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}

std::map<std::string, int> DesktopSession::SuccessfulOdbcCalls() const {
    // Each call shows as a header line "[ODBC][pid][time][SQLConnect.c][line]" before its entry and
    // again before its exit, "Exit:[SQL_SUCCESS]".
    std::map<std::string, int> calls;
    // Captures the source name without ".c": a header "[ODBC][4321][12.5][SQLConnect.c][88]" gives
    // "SQLConnect".
    const std::regex header(R"(^\[ODBC\]\[\d+\]\[[\d.]+\]\[(\w+)\.c\]\[\d+\])");
    std::istringstream in(ReadFile(TracePath()));
    std::string line, function;
    std::smatch m;
    while (std::getline(in, line)) {
        // Both the entry header and the exit header set function, and only exit lines are counted,
        // so each call counts once. The unclosed "[SQL_SUCCESS" also matches
        // SQL_SUCCESS_WITH_INFO.
        if (std::regex_search(line, m, header)) function = m[1];
        else if (line.find("Exit:[SQL_SUCCESS") != std::string::npos && !function.empty()) ++calls[function];
    }
    return calls;
}

#endif  // FERRUND_GUI_TESTS
