// Start-up steps without a window: paths, the units letter, the log file, one instance per user.
#include "app/station/single_instance.h"
#include "app/station/startup.h"
#include "app_test_util.h"

#include <gtest/gtest.h>

namespace {

TEST(Startup, UnitsLetterFromTheDataSourceName) {
    struct {
        const char* dsn;
        const char* units;
    } cases[] = {{"TARNWICK_IMPERIAL", "I"}, {"field Imperial units", "I"}, {"imPERIALx", "I"},
                 {"TARNWICK_LOCAL", "M"},    {"IMPERAL", "M"},             {"", "M"}};
    for (const auto& c : cases) EXPECT_EQ(UnitsLetter(c.dsn), c.units) << c.dsn;
}

// The member always gets one slash appended, even onto a path that already ends in one, so
// "/data/exp/" becomes "/data/exp//"; an empty path stays empty instead of turning into "/".
TEST(Startup, ExportDirectoryGetsItsSlash) {
    EXPECT_EQ(ExportDirectoryMember("/data/exp"), "/data/exp/");
    EXPECT_EQ(ExportDirectoryMember("/data/exp/"), "/data/exp//");
    EXPECT_EQ(ExportDirectoryMember(""), "");
}

// Without a path on the command line, the log is "ferrund.log" in the home folder, joined with
// exactly one slash whether or not home ends in one; a given path is used exactly as it stands.
TEST(Startup, LogPathFromCommandLineOrHome) {
    EXPECT_EQ(LogFilePath("", "/home/op/tarnwick"), "/home/op/tarnwick/ferrund.log");
    EXPECT_EQ(LogFilePath("", "/home/op/tarnwick/"), "/home/op/tarnwick/ferrund.log");
    EXPECT_EQ(LogFilePath("/var/log/station.log", "/home/op/tarnwick"), "/var/log/station.log");
    // Taken as the system passes it: nothing is parsed.
    EXPECT_EQ(CommandLineText({"\"/tmp/a", "b.log\""}), "\"/tmp/a b.log\"");
    // The arguments are joined with single blanks and their quotes are kept, so an empty list
    // gives an empty text.
    EXPECT_EQ(CommandLineText({}), "");
}

// A help option anywhere, even after a log path, gives usage with exit code 0. Any other argument
// that starts with a dash, the lone "-" included, is an unknown option with code 2. Paths with a
// dash elsewhere in them start the program.
TEST(Startup, AnArgumentBeginningWithADashIsNoLogPath) {
    struct {
        std::vector<std::string> args;
        int exitCode;  // -1: the program starts
        const char* firstLine;
    } cases[] = {
        {{"--help"}, 0, "usage: ferrund [LOG-FILE]"},
        {{"-h"}, 0, "usage: ferrund [LOG-FILE]"},
        {{"station.log", "--help"}, 0, "usage: ferrund [LOG-FILE]"},
        {{"-x"}, 2, "ferrund: unknown option \"-x\""},
        {{"--log=a.log"}, 2, "ferrund: unknown option \"--log=a.log\""},
        {{"-"}, 2, "ferrund: unknown option \"-\""},
        {{}, -1, ""},
        {{"./-name.log"}, -1, ""},
        {{"/var/log/a-b.log"}, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CommandLineText(c.args));
        // No value means the program starts, so has_value must agree with exitCode >= 0 before the
        // fields are read.
        const auto usage = UsageInsteadOfStart(c.args);
        ASSERT_EQ(usage.has_value(), c.exitCode >= 0);
        if (!usage) continue;
        EXPECT_EQ(usage->exitCode, c.exitCode);
        // Only the text's first line is compared with the case. The usage line must also appear
        // somewhere, so an unknown-option message carries the usage under it.
        EXPECT_EQ(usage->text.substr(0, usage->text.find('\n')), c.firstLine);
        EXPECT_NE(usage->text.find("usage: ferrund [LOG-FILE]\n"), std::string::npos);
    }
}

// Both files are joined onto a directory that already carries its trailing slash, which is why
// ExecutableDirectory is checked to end in one.
TEST(Startup, FilesBesideTheProgram) {
    EXPECT_EQ(SettingsFilePath("/opt/ferrund/"), "/opt/ferrund/TARNWICK32.INI");
    EXPECT_EQ(HelpFilePath("/opt/ferrund/"), "/opt/ferrund/Manual.chm");
    const CString exe = ExecutableDirectory();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.back(), '/');
    EXPECT_TRUE(Exists(exe));
}

// A file is created empty only when none is there. The second call must leave existing content
// alone, CRLF included, and not truncate it.
TEST(Startup, LogFileIsCreatedWhenMissingAndKeptWhenThere) {
    TempDir dir;
    const std::string log = dir / "ferrund.log";
    ASSERT_TRUE(EnsureLogFile(log));
    EXPECT_EQ(ReadFile(log), "");
    WriteFile(log, "kept\r\n");
    ASSERT_TRUE(EnsureLogFile(log));
    EXPECT_EQ(ReadFile(log), "kept\r\n");
    // A quoted path names a folder that does not exist.
    EXPECT_FALSE(EnsureLogFile("\"" + dir.Path() + "/x\"/ferrund.log"));
}

// The second call checks that folders already in place are no error.
TEST(Startup, HistoryFoldersAreMadeAndExistingOnesAreFine) {
    TempDir dir;
    CreateHistoryFolders(dir.Dir());
    CreateHistoryFolders(dir.Dir());
    EXPECT_TRUE(Exists(dir / "badfiles"));
    EXPECT_TRUE(Exists(dir / "oldfiles"));
}

TEST(Startup, HelpWithoutTheFileCannotStart) {
    TempDir dir;
    EXPECT_FALSE(LaunchHelpFile(dir / "Manual.chm"));
}

// The second instance fails to acquire and leaves a raise request instead. TakeRaiseRequests
// clears what it reports, so asking twice gives true and then false.
TEST(SingleInstance, SecondInstanceAsksTheFirstToRaise) {
    TempDir dir;
    CSingleInstance first(dir.Path());
    ASSERT_TRUE(first.Acquire());
    EXPECT_FALSE(first.TakeRaiseRequests());
    {
        // Scoped so the second instance is gone before the first collects its request.
        CSingleInstance second(dir.Path());
        EXPECT_FALSE(second.Acquire());
        EXPECT_TRUE(second.AskFirstToRaise());
    }
    EXPECT_TRUE(first.TakeRaiseRequests());
    EXPECT_FALSE(first.TakeRaiseRequests());
}

// Destroying the first instance frees the lock for a new one in the same folder, and the socket is
// left readable and writable by its owner only.
TEST(SingleInstance, TheLockGoesWithTheInstance) {
    TempDir dir;
    {
        CSingleInstance first(dir.Path());
        ASSERT_TRUE(first.Acquire());
    }
    CSingleInstance next(dir.Path());
    EXPECT_TRUE(next.Acquire());
    struct stat st {};
    ASSERT_EQ(::stat((dir / kInstanceSocketName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SingleInstance, RuntimeFolderFallsBackToAPrivateOne) {
    TempDir base;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied because setenv and unsetenv may invalidate the pointer that getenv
    // returned.
    std::string keep = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/test-only", 1);
    EXPECT_EQ(CSingleInstance::RuntimeDirectory(nullptr, base.Path()), "/run/user/test-only");
    ::unsetenv("XDG_RUNTIME_DIR");
    CString problem;
    const CString dir = CSingleInstance::RuntimeDirectory(&problem, base.Path());
    // Restored before the first assertion, which could leave the test early; when the variable was
    // unset to begin with, it stays unset.
    if (saved) ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
    EXPECT_EQ(dir, base / ("ferrund-" + std::to_string(::getuid())));
    EXPECT_EQ(problem, "");
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A folder the user owns with wider permissions is tightened back to 0700 and returned unchanged.
TEST(SingleInstance, AFolderOfOursIsMadePrivate) {
    TempDir base;
    const std::string dir = base / "mine";
    ::mkdir(dir.c_str(), 0700);
    ::chmod(dir.c_str(), 0777);
    CString problem;
    EXPECT_EQ(CSingleInstance::PrivateFolder(dir, &problem), dir);
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Both are refused with an empty result, and the problem text names the path in quotes and points
// to XDG_RUNTIME_DIR.
TEST(SingleInstance, AFolderThatIsNotOurOwnPrivateOneIsRefused) {
    TempDir base;
    std::vector<std::string> refused;
    // A link to a folder of ours, and a plain file in the folder's place.
    ::mkdir((base / "real").c_str(), 0700);
    ::symlink((base / "real").c_str(), (base / "link").c_str());
    refused.push_back(base / "link");
    WriteFile(base / "file", "");
    refused.push_back(base / "file");
    for (const std::string& dir : refused) {
        SCOPED_TRACE(dir);
        CString problem;
        EXPECT_EQ(CSingleInstance::PrivateFolder(dir, &problem), "");
        EXPECT_NE(problem.find("\"" + dir + "\""), std::string::npos) << problem;
        EXPECT_NE(problem.find("XDG_RUNTIME_DIR"), std::string::npos) << problem;
    }
}

TEST(SingleInstance, AnotherUsersFolderInTheFallbackPlaceIsRefused) {
    if (::geteuid() == 0) {
        // A folder open to everyone that 'nobody' made where the station of user 65533 looks
        // for its own: a lock planted there would keep that station from starting.
        TempDir base;
        ::chmod(base.Path().c_str(), 0777);
        const std::string theirs = base / "ferrund-65533";
        ::mkdir(theirs.c_str(), 0777);
        ::chmod(theirs.c_str(), 0777);
        // The folder goes to uid 65534 while the station runs as 65533, so it sits where that
        // user's fallback folder would be but belongs to someone else.
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        const int refused = RunAsUser(65533, 65533, [&] {
            ::unsetenv("XDG_RUNTIME_DIR");
            CString problem;
            // The result is 1 only when RuntimeDirectory gives an empty path together with a
            // problem text.
            return CSingleInstance::RuntimeDirectory(&problem, base.Path()).empty() && !problem.empty() ? 1 : 0;
        });
        EXPECT_EQ(refused, 1);
    } else {
        GTEST_SKIP() << "needs root to make a folder that another user owns (this runs as uid " << ::geteuid() << ")";
    }
}

}  // namespace
