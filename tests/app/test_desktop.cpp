// The real program end to end, as a user runs it: connect through the dialog, Start, the log line,
// the file in "oldfiles/", and an exit that leaves no crash report and closes the database.
#ifdef FERRUND_GUI_TESTS

#include "app/station/log_document.h"
#include "app/station/setup_settings.h"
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

#include <algorithm>
#include <optional>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr char kArchivePassword[] = "Sample-Pass-1";
constexpr char kFrameTitle[] = "^Draven\\*Holt Ferrund 2018$";
constexpr int kExitLimitMs = 60000;

std::vector<unsigned char> BytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// A staged well symbol of well "W1" without its first picture: the pass shows a box that names the file.
ExportWriter StagedSymbolWithoutItsPicture(const std::string& file) {
    ExportWriter staged;
    staged.Header(ExportHeader{}).BeginTable("TQ_WELL_SYMBOL_STAGING", "[RETAIN]", "INSERT", 1);
    staged.Str("W1").Str("cri").Str("fos").Str("Crinoid").Str(file).Num("100").Num("30").Num("20");
    staged.Str("n").Num("100").Num("120").Str("c").Str("y").Str("y").Str("white").Str("wmf").Str("YES");
    staged.ByteArray({}).ByteArray(BytesOf("second copy")).End();
    return staged;
}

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

    // A log line without its time.
    static std::string Line(const std::string& status, const std::string& file, const std::string& message,
                            const std::string& detail) {
        return FormatLogLine(std::tm{}, status, file, message, detail).substr(19);
    }
    static std::string OkLine(const std::string& file) {
        return Line("ok", file, "", "Sample Log [Tarnwick Sample 1]");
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

    // Ended by itself with status 0, no crash report, every connection closed, no toolkit complaint,
    // and nothing of it still running (nor a bus it tried to start).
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
        EXPECT_FALSE(m_session.TriedToStartABus());
        std::vector<std::string> left;
        DesktopSession::WaitUntil([&] { return (left = m_session.LeftProcesses()).empty(); }, 3000);
        EXPECT_THAT(left, ::testing::IsEmpty()) << "left running after the program ended";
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

// Exit during a pass of slow files: the program ends once the file under way is imported; the
// files after it were not looked at and wait for the next start.
TEST_F(DesktopProgram, ExitDuringAPassEndsTheProgramAfterTheCurrentFile) {
    constexpr int kFiles = 5;
    constexpr uint16_t kWells = 5000;
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        names.push_back("well-" + std::to_string(i) + ".exp");
        WellExport e;
        e.uwi = "DESK-" + std::to_string(i);
        ziptest::WriteFileBytes(Export(names.back()), WellExportArchive(e, kWells));
    }
    Connect();
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(m_session.Keys(StartKeys()));
    ASSERT_NE(m_session.WaitForWindow("^Importing\\.\\.\\.$", 10000), 0u);
    ASSERT_TRUE(m_session.Focus(m_frame));
    ASSERT_TRUE(m_session.Keys(ExitKeys()));
    ExpectCleanEnd();

    const std::string log = Log();
    size_t imported = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const bool logged = log.find(" " + names[i] + " ") != std::string::npos;
        if (logged) {
            EXPECT_EQ(imported, i) << names[i] << " was imported after a file that was not";
            EXPECT_THAT(log, HasSubstr(OkLine(names[i])));
            ++imported;
        }
        EXPECT_EQ(Exists(Export("oldfiles/" + names[i])), logged) << names[i];
        EXPECT_NE(Exists(Export(names[i])), logged) << names[i];
    }
    EXPECT_GE(imported, 1u);
    EXPECT_LT(imported, names.size()) << "the pass went on after the Exit";
    EXPECT_EQ(WellsInDatabase().size(), imported * kWells);
}

// Ctrl+W and Ctrl+F4 leave the only log window open: its timer runs the passes, and Start in its
// menu still imports.
TEST_F(DesktopProgram, TheOnlyLogWindowStaysOpenAndStartStillImports) {
    PutExportFile("after.exp", "DESK-A");
    Connect();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(m_session.Keys({"ctrl+w", "ctrl+F4"}));
    ::usleep(500000);
    ASSERT_TRUE(m_session.Focus(m_frame));
    ASSERT_TRUE(m_session.Keys(StartKeys()));
    EXPECT_TRUE(DesktopSession::WaitForFile(
        LogPath(), [](const std::string& log) { return log.find(OkLine("after.exp")) != std::string::npos; }, 10000))
        << Log();
    ASSERT_TRUE(m_session.Keys(ExitKeys()));
    ExpectCleanEnd();
    EXPECT_EQ(WellsInDatabase(), std::vector<std::string>{"DESK-A"});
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

// A timer-driven pass over files that each showed a box that waited for a person: nothing waits
// now. The pass reaches the last file while the boxes that always show are still open, a
// question keeps the existing file and says so, and every outcome line says why.
TEST_F(DesktopProgram, ATimerDrivenPassWaitsOnNoBoxAndLogsEveryCase) {
    CProfile(m_session.Path("exe/TARNWICK32.INI")).WriteProfileInt(kSetupSection, "Import Interval", 1);
    const std::string home = m_session.Path("home");
    auto put = [&](const std::string& name, const ExportWriter& w) {
        ziptest::WriteFileBytes(Export(name), ExportArchive(w.Bytes(), kArchivePassword));
    };
    ExportHeader newer;
    newer.version = "2017.0.0.0";
    put("newer.exp", ExportWriter().Header(newer).Str("[END]"));
    ExportHeader beta;
    beta.version = "7.0.0.0";
    beta.description = "nightly [BETA] build";
    put("beta.exp", ExportWriter().Header(beta).Str("[END]"));

    // A second export of a symbol whose picture changed since.
    std::filesystem::create_directories(home + "/SYMBOL");
    WriteFile(home + "/SYMBOL/SHALE.WMF", "the picture of the first export");
    ExportWriter symbol;
    symbol.Header(ExportHeader{}).BeginTable("TQ_SYMBOL", "[RETAIN]", "INSERT", 1);
    symbol.Str("sh").Str("lith").Str("Shale").Str("SHALE.WMF").Num("200").Num("50").Num("21").Str("y");
    symbol.Num("200").Num("240").Str("c").Str("y").Str("x").Str("white").Str("wmf").Str("U1");
    symbol.ByteArray(BytesOf("a changed picture")).ByteArray(BytesOf("a changed picture")).End();
    put("symbol.exp", symbol);

    put("staged.exp", StagedSymbolWithoutItsPicture("CRINOID.WMF"));

    // A linked file whose name leads out of its folder.
    ExportWriter link;
    link.Header(ExportHeader{}).BeginTable("TQ_LINKS", "[RETAIN]", "INSERT", 1);
    link.Str("W1").Str("L1").Num("1234.5").Num("0.25").Str("C:\\Links\\").Str("../escape.txt").Str("photo");
    link.ByteArray(BytesOf("link bytes")).End();
    put("link.exp", link);
    PutExportFile("good.exp", "DESK-1");

    Connect();
    ASSERT_FALSE(HasFailure());
    const std::string newerReason =
        "Export file is of a newer version, or a restricted BETA file. Importing this file will CORRUPT the database.";
    const std::string kept = "Kept the existing file " + home + "/SYMBOL/SHALE.WMF; the EXP file's copy differs";
    const std::string stagedText = "Failed to write file " + home + "/SYMBOL/W1/CRINOID.WMF. Not found in EXP file";
    const std::vector<std::string> expected = {
        Line("UNKNOWN", "newer.exp", newerReason, ""),
        Line("ok", "beta.exp", "Warning: The following file was created during BETA development.",
             "Main Log [Test Well]"),
        Line("KEPT", "symbol.exp", "Not asked; nothing replaced.", kept),
        Line("ok", "symbol.exp", "", "Main Log [Test Well]"),
        Line("ok", "staged.exp", stagedText, "Main Log [Test Well]"),
        OkLine("good.exp"),
    };
    // The timer's first tick comes a minute after the start.
    ASSERT_TRUE(DesktopSession::WaitForFile(
        LogPath(),
        [&](const std::string& log) {
            return std::all_of(expected.begin(), expected.end(),
                               [&](const std::string& l) { return log.find(l) != std::string::npos; }) &&
                   log.find(" link.exp ") != std::string::npos;
        },
        150000))
        << Log() << m_session.Output();
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("ok         link.exp             Refused the file name \"../escape.txt\""));
    // The question's line comes before its file's outcome line.
    EXPECT_LT(log.find(expected[2]), log.find(expected[3]));
    EXPECT_EQ(ReadFile(home + "/SYMBOL/SHALE.WMF"), "the picture of the first export");
    EXPECT_FALSE(Exists(home + "/escape.txt"));
    EXPECT_TRUE(Exists(Export("badfiles/newer.exp")));
    for (const char* name : {"beta.exp", "symbol.exp", "staged.exp", "link.exp", "good.exp"})
        EXPECT_TRUE(Exists(Export(std::string("oldfiles/") + name))) << name;
    EXPECT_EQ(WellsInDatabase(), std::vector<std::string>{"DESK-1"});

    // The boxes that always show are open still, after the pass; the question never showed.
    // (A search fails when a window, such as the closing progress window, goes meanwhile.)
    for (const char* caption : {"^Version Error: 2016.0.2.0  restricted$", "^BETA EXP FILE WARNING$"})
        EXPECT_TRUE(DesktopSession::WaitUntil([&] { return m_session.WaitForWindow(caption, 1000) != 0; }, 10000))
            << caption << "\n" << log << m_session.Output();
    EXPECT_EQ(m_session.WaitForWindow("^Symbol File Import Options$", 1000), 0u);

    // They go with the main window: Exit ends the program.
    ASSERT_TRUE(m_session.Focus(m_frame));
    ASSERT_TRUE(m_session.Keys(ExitKeys()));
    ExpectCleanEnd();
}

// A pass over many files whose boxes differ leaves one window per caption, not one per box,
// while the log has every file's line.
TEST_F(DesktopProgram, APassOfManyBoxesLeavesOneWindowPerCaption) {
    auto put = [&](const std::string& name, const ExportWriter& w) {
        ziptest::WriteFileBytes(Export(name), ExportArchive(w.Bytes(), kArchivePassword));
    };
    const std::string home = m_session.Path("home");
    const std::string newerReason =
        "Export file is of a newer version, or a restricted BETA file. Importing this file will CORRUPT the database.";
    std::vector<std::string> expected;
    for (int i = 1; i <= 9; ++i) {
        ExportHeader newer;
        newer.version = "2017.0.0." + std::to_string(i);
        const std::string name = "newer-" + std::to_string(i) + ".exp";
        put(name, ExportWriter().Header(newer).Str("[END]"));
        expected.push_back(Line("UNKNOWN", name, newerReason, ""));
    }
    for (int i = 1; i <= 3; ++i) {
        const std::string picture = "CRINOID" + std::to_string(i) + ".WMF";
        const std::string name = "staged-" + std::to_string(i) + ".exp";
        put(name, StagedSymbolWithoutItsPicture(picture));
        expected.push_back(Line("ok", name, "Failed to write file " + home + "/SYMBOL/W1/" + picture +
                                                ". Not found in EXP file",
                                "Main Log [Test Well]"));
    }
    Connect();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(m_session.Keys(StartKeys()));
    ASSERT_TRUE(DesktopSession::WaitForFile(LogPath(), [&](const std::string& log) {
        return std::all_of(expected.begin(), expected.end(),
                           [&](const std::string& l) { return log.find(l) != std::string::npos; });
    })) << Log() << m_session.Output();

    auto windows = [&](const std::string& caption) {
        std::string found;
        if (!m_session.Xdo({"search", "--onlyvisible", "--name", caption}, &found, 5000)) return 0L;
        return static_cast<long>(std::count(found.begin(), found.end(), '\n'));
    };
    for (const char* caption : {"^Version Error: 2016\\.0\\.2\\.0  restricted$", "^Import Error - User Defined Symbols$"}) {
        EXPECT_TRUE(DesktopSession::WaitUntil([&] { return windows(caption) > 0; }, 10000)) << caption;
        ::usleep(500000);  // any window more would be up by now
        EXPECT_EQ(windows(caption), 1) << caption;
    }

    // They go with the main window: Exit ends the program.
    ASSERT_TRUE(m_session.Focus(m_frame));
    ASSERT_TRUE(m_session.Keys(ExitKeys()));
    ExpectCleanEnd();
}

// One long section: the menu answers while it runs (Stop writes its line before the section
// ends), and an Exit from the menu, or a close request without a window manager, ends the
// program once the pass has imported every row.
class LongSectionProgram : public DesktopProgram, public ::testing::WithParamInterface<bool> {};

TEST_P(LongSectionProgram, AnswersDuringTheSectionAndEndsAfterThePass) {
    const bool closeBox = GetParam();
    constexpr uint16_t kWells = 30000;
    WellExport e;
    e.uwi = "LONG";
    ziptest::WriteFileBytes(Export("long.exp"), WellExportArchive(e, kWells));
    Connect();
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(m_session.Keys(StartKeys()));
    ASSERT_NE(m_session.WaitForWindow("^Importing\\.\\.\\.$", 10000), 0u);
    // Import > Stop, while the records go in.
    ASSERT_TRUE(m_session.Focus(m_frame));
    ASSERT_TRUE(m_session.Keys({"F10", "Right", "Right", "Right", "Down", "Down", "Return"}));
    const auto stopped = [](const std::string& log) { return log.find(" Stop      ") != std::string::npos; };
    EXPECT_TRUE(DesktopSession::WaitForFile(LogPath(), stopped, 3000)) << Log();
    EXPECT_THAT(Log(), Not(HasSubstr(" long.exp "))) << "the pass ended before the menu answered: make it longer";

    if (closeBox) {
        ASSERT_TRUE(DesktopSession::RequestClose(m_frame));
    } else {
        ASSERT_TRUE(m_session.Focus(m_frame));
        ASSERT_TRUE(m_session.Keys(ExitKeys()));
    }
    ExpectCleanEnd();
    EXPECT_THAT(Log(), HasSubstr(OkLine("long.exp")));
    EXPECT_EQ(WellsInDatabase().size(), kWells);
    EXPECT_TRUE(Exists(Export("oldfiles/long.exp")));
}

// Cancel in the progress window while a long section runs: the pass ends within moments, the
// file stays for a later pass with no line, and none of its rows is in the database.
TEST_F(DesktopProgram, CancelDuringALongSectionLeavesNoneOfTheFile) {
    WellExport e;
    e.uwi = "LONG";
    ziptest::WriteFileBytes(Export("long.exp"), WellExportArchive(e, 30000));
    Connect();
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(m_session.Keys(StartKeys()));
    const unsigned long progress = m_session.WaitForWindow("^Importing\\.\\.\\.$", 10000);
    ASSERT_NE(progress, 0u);
    ::usleep(1000000);  // well inside the section
    ASSERT_TRUE(m_session.Focus(progress));
    ASSERT_TRUE(m_session.Keys({"Escape"}));
    EXPECT_TRUE(DesktopSession::WaitUntil(
        [&] { return !m_session.Xdo({"search", "--onlyvisible", "--name", "^Importing\\.\\.\\.$"}); }, 3000))
        << "the pass did not end at the cancel";

    ASSERT_TRUE(m_session.Focus(m_frame));
    ASSERT_TRUE(m_session.Keys(ExitKeys()));
    ExpectCleanEnd();
    // Looked at once the program has ended: a pass that went on would have finished the file.
    EXPECT_THAT(Log(), Not(HasSubstr(" long.exp ")));
    EXPECT_TRUE(Exists(Export("long.exp")));
    EXPECT_THAT(WellsInDatabase(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ends, LongSectionProgram, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "CloseRequest" : "MenuExit");
                         });

}  // namespace

#endif  // FERRUND_GUI_TESTS
