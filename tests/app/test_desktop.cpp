// The real program end to end, as a user runs it: connect through the dialog, Start, the log line,
// the file in "oldfiles/", and an exit that leaves no crash report and closes the database.
#ifdef FERRUND_GUI_TESTS

#include "app/core/log_document.h"
#include "app/core/setup_settings.h"
#include "app/tools/well_export.h"
#include "desktop_session.h"
#include "platform/settings.h"
#include "platform/temp_dir.h"
#include "scoped_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr char kArchivePassword[] = "Sample-Pass-1";
constexpr char kFrameTitle[] = "^Draven\\*Holt Ferrund 2018$";
constexpr int kExitLimitMs = 60000;

class DesktopProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display (DISPLAY is unset): the desktop tests need one; scripts/test starts Xvfb.";
        ASSERT_TRUE(m_session.Xdo({"version"})) << "xdotool is missing (scripts/install-deps installs it)";

        CProfile ini(m_session.Path("exe/TARNWICK32.INI"));
        ini.WriteProfileString("General", "Home Directory", m_session.Path("home"));
        ini.WriteProfileString(kSetupSection, "Export File Directory", m_session.Path("export"));
        ini.WriteProfileString(kSetupSection, "Password1",
                               CSetupSettings::ScramblePassword(kArchivePassword, kPasswordConstant1));
        ini.WriteProfileInt(kSetupSection, "Import Interval", 5);
        ini.WriteProfileInt(kSetupSection, "File History", 7);
    }

    std::string Log() const { return ReadFile(LogPath()); }
    std::string LogPath() const { return m_session.Path("home/ferrund.log"); }
    std::string Export(const std::string& name) const { return m_session.Path("export/" + name); }

    void PutExportFile(const std::string& name, const std::string& uwi) {
        WellExport e;
        e.uwi = uwi;
        ziptest::WriteFileBytes(Export(name), WellExportArchive(e));
    }

    static std::string OkLine(const std::string& file) {
        return FormatLogLine(std::tm{}, "ok", file, "", "Sample Log [Tarnwick Sample 1]").substr(19);
    }

    // Starts the program and logs on as a user would: the password typed, Return for Connect.
    void Connect() {
        ASSERT_TRUE(m_session.Start());
        const unsigned long dialog = m_session.WaitForWindow("^Connect Database$");
        ASSERT_NE(dialog, 0u) << m_session.Output();
        ASSERT_TRUE(m_session.Focus(dialog));
        ASSERT_TRUE(m_session.Type("secret"));
        ASSERT_TRUE(m_session.Keys({"Return"}));
        m_frame = m_session.WaitForWindow(kFrameTitle);
        ASSERT_NE(m_frame, 0u) << m_session.Output();
        ASSERT_TRUE(DesktopSession::WaitForFile(LogPath(), [](const std::string& log) {
            return log.find(" Start      ") != std::string::npos;
        })) << m_session.Output();
        ASSERT_TRUE(m_session.Focus(m_frame));
    }

    // Import > Start by its mnemonics.
    static std::vector<std::string> StartKeys() { return {"alt+i", "s"}; }
    // File > Exit by its mnemonics.
    static std::vector<std::string> ExitKeys() { return {"alt+f", "x"}; }

    // Ended by itself with status 0, no crash report, every connection closed, no toolkit complaint.
    void ExpectCleanEnd() {
        const int status = m_session.WaitForExit(kExitLimitMs);
        ASSERT_NE(status, -1) << "the program did not end\n" << m_session.Output();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "wait status " << status << "\n" << m_session.Output();
        EXPECT_FALSE(Exists(m_session.Path("exe/ferrund.TXT"))) << ReadFile(m_session.Path("exe/ferrund.TXT"));
        EXPECT_FALSE(Exists(m_session.Path("exe/ferrund.BAD")));
        auto calls = m_session.SuccessfulOdbcCalls();
        EXPECT_GE(calls["SQLConnect"], 1);
        EXPECT_EQ(calls["SQLDisconnect"], calls["SQLConnect"]) << "a connection was left open";
        EXPECT_THAT(m_session.Output(), Not(HasSubstr("CRITICAL")));
    }

    std::vector<std::string> WellsInDatabase() {
        CDatabase db;
        db.OpenEx("DRIVER=SQLite3;Database=" + m_session.DatabasePath());
        std::vector<std::string> uwis;
        for (const auto& v : db.QueryColumn("SELECT UWI FROM TQ_WELL ORDER BY UWI", {})) uwis.push_back(v.value_or(""));
        return uwis;
    }

    DesktopSession m_session;
    unsigned long m_frame = 0;
};

TEST_F(DesktopProgram, ImportsInNameOrderAndExitsThroughTheMenu) {
    // Written neither in name order nor against it.
    PutExportFile("sample-2.exp", "DESK-2");
    PutExportFile("SAMPLE-1.EXP", "DESK-1");
    PutExportFile("sample-3.exp", "DESK-3");
    Connect();
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(m_session.Keys(StartKeys()));
    EXPECT_TRUE(DesktopSession::WaitForFile(
        LogPath(), [](const std::string& log) { return log.find(OkLine("sample-3.exp")) != std::string::npos; }))
        << Log();
    const std::string log = Log();
    EXPECT_LT(log.find(OkLine("sample-1.exp")), log.find(OkLine("sample-2.exp"))) << log;
    EXPECT_LT(log.find(OkLine("sample-2.exp")), log.find(OkLine("sample-3.exp"))) << log;
    // The line is written first, then the file moves.
    EXPECT_TRUE(DesktopSession::WaitUntil(
        [&] { return Exists(Export("oldfiles/sample-3.exp")) && !Exists(Export("sample-3.exp")); }));

    ASSERT_TRUE(m_session.Keys(ExitKeys()));
    ExpectCleanEnd();
    EXPECT_EQ(WellsInDatabase(), (std::vector<std::string>{"DESK-1", "DESK-2", "DESK-3"}));
}

// A run killed during an import left its expanded stream in clear: the next start removes it,
// and so does every pass (with or without files), while a folder that a live run (here this
// test) holds stays.
TEST_F(DesktopProgram, StartAndPassesRemoveWhatAKilledRunLeftInTheTemporaryFolder) {
    const std::string tmp = m_session.Path("tmp");
    const std::string left = tmp + "/ferrund-k1lled";
    ::mkdir(left.c_str(), 0700);
    WriteFile(left + "/quillmar.dat", "the well's data in clear");
    std::optional<ScopedEnv> here(std::in_place, "TMPDIR", tmp);
    tempdir::ScopedTempDir held;
    here.reset();
    ASSERT_FALSE(held.Path().empty());
    WriteFile(held.Path() + "/quillmar.dat", "a live run's");

    Connect();
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(Exists(left));
    EXPECT_EQ(ReadFile(held.Path() + "/quillmar.dat"), "a live run's");

    // Left by another station of this user that was killed while this one ran.
    ::mkdir(left.c_str(), 0700);
    WriteFile(left + "/quillmar.dat", "the well's data in clear");
    ASSERT_TRUE(m_session.Keys(StartKeys()));
    EXPECT_TRUE(DesktopSession::WaitUntil([&] { return !Exists(left); }));
    EXPECT_EQ(ReadFile(held.Path() + "/quillmar.dat"), "a live run's");
    ASSERT_TRUE(m_session.Keys(ExitKeys()));
    ExpectCleanEnd();
}

TEST_F(DesktopProgram, EndsFromTheWindowsCloseBox) {
    Connect();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(DesktopSession::RequestClose(m_frame));
    ExpectCleanEnd();
    EXPECT_THAT(Log(), HasSubstr(" Start      "));
}

TEST_F(DesktopProgram, ExitDuringAPassEndsTheProgramWhenThePassEnds) {
    // Enough files that the pass is still running when Exit arrives right behind Start.
    constexpr int kFiles = 40;
    std::vector<std::string> names, uwis;
    for (int i = 0; i < kFiles; ++i) {
        char name[32], uwi[32];
        std::snprintf(name, sizeof name, "well-%02d.exp", i);
        std::snprintf(uwi, sizeof uwi, "DESK-%02d", i);
        PutExportFile(name, uwi);
        names.push_back(name);
        uwis.push_back(uwi);
    }
    Connect();
    ASSERT_FALSE(HasFailure());

    std::vector<std::string> keys = StartKeys();
    for (const auto& k : ExitKeys()) keys.push_back(k);
    ASSERT_TRUE(m_session.Keys(keys));
    ExpectCleanEnd();

    // The pass went on to its end: every file imported, logged and moved.
    const std::string log = Log();
    for (const auto& name : names) {
        EXPECT_THAT(log, HasSubstr(OkLine(name)));
        EXPECT_TRUE(Exists(Export("oldfiles/" + name))) << name;
        EXPECT_FALSE(Exists(Export(name))) << name;
    }
    EXPECT_EQ(WellsInDatabase(), uwis);
}

// The program with one argument, without a display: its exit status and what it printed.
struct ProgramRun {
    int status = -1;
    std::string output;
};

ProgramRun RunProgram(const std::string& cwd, const std::string& argument) {
    const std::string out = cwd + "/.output";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::chdir(cwd.c_str()) != 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(127);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::execl(FERRUND_APP_BINARY, FERRUND_APP_BINARY, argument.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ProgramRun run;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.output = ReadFile(out);
    ::unlink(out.c_str());
    return run;
}

TEST(DesktopCommandLine, AnOptionPrintsTheUsageInsteadOfStarting) {
    struct {
        const char* argument;
        int status;
        const char* firstLine;
    } cases[] = {{"--help", 0, "usage: ferrund [LOG-FILE]"}, {"-v", 2, "ferrund: unknown option \"-v\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        TempDir cwd;
        const ProgramRun run = RunProgram(cwd.Path(), c.argument);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(run.output.substr(0, run.output.find('\n')), c.firstLine) << run.output;
        // No log file of that name, and nothing else of a start either.
        EXPECT_TRUE(FolderEntries(cwd.Path()).empty());
    }
}

}  // namespace

#endif  // FERRUND_GUI_TESTS
