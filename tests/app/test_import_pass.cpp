// One import pass with a stand-in archive reader: password tries, the outcome of each file,
// its log line and where the file ends up.
#include "app/station/import_pass.h"
#include "app_test_util.h"
#include "file_size_limit.h"
#include "log_line.h"
#include "read_only_mount.h"
#include "platform/exceptions.h"
#include "recording_msgbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

namespace {

// Answers per file name from a script; remembers every try.
class ScriptedImporter : public IPassImporter {
public:
    struct Try {
        CString path, password, userId;
    };
    // The result for a file; wrong-password results until the right password is tried.
    std::map<CString, int> results;
    std::map<CString, CString> rightPassword;
    std::map<CString, CString> messages;
    CString cancelOn;  // raising CUserException for this file
    CString throwOn;   // raising another failure for this file
    std::map<CString, EnvironmentFault> faults;  // what Fault answers after a try of the file
    std::vector<Try> tries;
    std::function<void()> afterTry;
    std::function<void(int fd)> onFd;  // told the descriptor of each try

    int ImportFile(const CString& path, int fd, const CString& password, const CString& userId,
                   CString* message) override {
        tries.push_back({path, password, userId});
        if (onFd) onFd(fd);
        if (afterTry) afterTry();
        const CString name = path.substr(path.rfind('/') + 1);
        m_fault = faults.count(name) ? faults[name] : EnvironmentFault::None;
        if (name == cancelOn) throw CUserException();
        if (name == throwOn) throw CArchiveException(CArchiveException::endOfFile, "unexpected end of file");
        if (rightPassword.count(name) && rightPassword[name] != password) {
            *message = "Wrong password. Password may be case sensitive.";
            return -1;
        }
        if (messages.count(name)) *message = messages[name];
        return results.count(name) ? results[name] : 1;
    }
    CString LogName() const override { return "Main Log"; }
    CString WellName() const override { return "Test Well"; }
    EnvironmentFault Fault() const override { return m_fault; }

private:
    EnvironmentFault m_fault = EnvironmentFault::None;
};

// What a descriptor holds from its start.
std::string ReadAll(int fd) {
    std::string bytes(1 << 20, '\0');
    const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
}

class ImportPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_station.m_strExportDir = m_dir.Dir();
        m_station.m_strUserId = "tarnwick";
        m_station.m_strPassword1 = "one";
        m_station.m_strPassword2 = "";
        m_station.m_strPassword3 = "three";
        ::mkdir((m_dir / "oldfiles").c_str(), 0755);
        ::mkdir((m_dir / "badfiles").c_str(), 0755);
        m_hooks.log = [this](const CString& s, const CString& f, const CString& d, const CString& m) {
            m_lines.push_back({s, f, d, m});
        };
        m_hooks.showFile = [this](const CString& p) { m_shown.push_back(p); };
        m_hooks.unmoved = &m_unmoved;
    }

    void Put(const std::string& name, const std::string& content = "export") { WriteFile(m_dir / name, content); }

    bool Run(const std::vector<std::string>& order) {
        std::vector<ExportEntry> files;
        for (const auto& n : order) files.push_back({n, ToLower(n)});
        return RunImportPass(files, PassPasswords(m_station), m_station, m_importer, m_hooks, &m_cancel);
    }

    TempDir m_dir;
    CStation m_station;
    ScriptedImporter m_importer;
    ImportPassHooks m_hooks;
    CUnmovedFiles m_unmoved;
    std::vector<LogLine> m_lines;
    std::vector<CString> m_shown;
    int m_cancel = 0;
};

struct OutcomeCase {
    int status;
    const char* word;
    const char* subfolder;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.status << "->" << c.word; }

class OutcomeTable : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(OutcomeTable, StatusDecidesWordAndFolder) {
    const OutcomeCase& c = GetParam();
    ImportOutcome o = DecideOutcome(c.status, "the message", "Main Log", "Test Well");
    EXPECT_EQ(o.status, c.word);
    EXPECT_EQ(o.subfolder, c.subfolder);
    EXPECT_EQ(o.message, "the message");
    EXPECT_EQ(o.detail, c.status == 1 ? "Main Log [Test Well]" : "");
}

INSTANTIATE_TEST_SUITE_P(Statuses, OutcomeTable,
                         ::testing::Values(OutcomeCase{1, "ok", "oldfiles"}, OutcomeCase{-100, "WAIT", ""},
                                           OutcomeCase{0, "FAILED", "badfiles"}, OutcomeCase{-1, "FAILED", "badfiles"},
                                           OutcomeCase{-2, "FAILED", "badfiles"},
                                           OutcomeCase{-3, "UNKNOWN", "badfiles"},
                                           OutcomeCase{-4, "UNKNOWN", "badfiles"}));

TEST_F(ImportPassTest, ImportedFileIsLoggedInLowerCaseAndMovedUnderItsOwnName) {
    Put("WELL_A.EXP", "payload");
    WriteFile(m_dir / "oldfiles/WELL_A.EXP", "an older copy that is longer than the new one");
    EXPECT_TRUE(Run({"WELL_A.EXP"}));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"ok", "well_a.exp", "Main Log [Test Well]", ""}));
    EXPECT_THAT(FolderEntries(m_dir / "oldfiles"), ElementsAre("WELL_A.EXP"));
    EXPECT_EQ(ReadFile(m_dir / "oldfiles/WELL_A.EXP"), "payload");
    EXPECT_FALSE(Exists(m_dir / "WELL_A.EXP"));
    ASSERT_EQ(m_importer.tries.size(), 1u);
    EXPECT_EQ(m_importer.tries[0].path, m_dir / "WELL_A.EXP");
    EXPECT_EQ(m_importer.tries[0].password, "one");
    EXPECT_EQ(m_importer.tries[0].userId, "tarnwick");
    EXPECT_THAT(m_shown, ElementsAre(m_dir / "WELL_A.EXP"));
}

// Copies left in either history folder by a station killed while copying go with the next
// pass, whether or not it has files; a living station's stay.
TEST_F(ImportPassTest, APassRemovesTheCopiesOfAKilledStation) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string left = ".ferrund-copy-" + std::to_string(gone) + "-7";
    const std::string living = ".ferrund-copy-" + std::to_string(::getppid()) + "-7";
    for (const char* folder : {"oldfiles", "badfiles"})
        for (const std::string& name : {left, living}) WriteFile(m_dir / (std::string(folder) + "/" + name), "part");
    EXPECT_TRUE(Run({}));
    for (const char* folder : {"oldfiles", "badfiles"}) EXPECT_THAT(FolderEntries(m_dir / folder), ElementsAre(living));
    EXPECT_THAT(m_lines, ElementsAre());
}

// A station killed in the middle of a file's removal leaves the file in a folder of its own
// beside the others. The next pass finishes the removal of the file it had copied; a newer
// export renamed over the name during the import, which the removal had found there, goes back
// under its name and is imported.
TEST_F(ImportPassTest, ThePassAfterAKilledRemovalFinishesItOrImportsTheFileItFound) {
    const pid_t gone = GoneProcessId();
    ASSERT_GT(gone, 0);
    const struct {
        const char* what;
        const char* aside;
        std::vector<LogLine> lines;
        const char* copy;  // what "oldfiles/" holds afterwards
    } cases[] = {
        {"the file it copied", "imported",
         {{"MOVED", "well.exp", "", "Interrupted move finished; its copy is in oldfiles directory."}}, "imported"},
        {"a newer export", "newer",
         {{"RESTORED", "well.exp", "", "Put back under its name after an interrupted move."},
          {"ok", "well.exp", "Main Log [Test Well]", ""}},
         "newer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_lines.clear();
        Put("oldfiles/Well.EXP", "imported");
        const std::string aside = m_dir / (".ferrund-moving-" + std::to_string(gone) + "-1");
        ASSERT_EQ(::mkdir(aside.c_str(), 0700), 0);
        WriteFile(aside + "/Well.EXP", c.aside);
        EXPECT_TRUE(RunImportPass(ListExportFiles(m_station.m_strExportDir, m_hooks.log), PassPasswords(m_station),
                                  m_station, m_importer, m_hooks, &m_cancel));
        EXPECT_EQ(m_lines, c.lines);
        EXPECT_EQ(ReadFile(m_dir / "oldfiles/Well.EXP"), c.copy);
        EXPECT_THAT(FolderEntries(m_dir.Path()), ElementsAre("badfiles", "oldfiles"));
    }
}

// Two files whose names differ only in case share their log name, but each keeps its own copy,
// whether they go to the same folder or not, and an older copy of either is replaced by its own file only.
TEST_F(ImportPassTest, CaseTwinsKeepTheirOwnCopies) {
    struct Case {
        const char* name;
        int upperStatus, lowerStatus;
    };
    for (const Case& c : {Case{"both imported", 1, 1}, Case{"both failed", 0, 0}, Case{"one of each", 1, -4}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir / "oldfiles");
        fs::remove_all(m_dir / "badfiles");
        fs::create_directory(m_dir / "oldfiles");
        fs::create_directory(m_dir / "badfiles");
        m_lines.clear();
        Put("WELL.EXP", "upper");
        Put("well.exp", "lower");
        WriteFile(m_dir / "oldfiles/Well.exp", "a third file's copy");
        m_importer.results = {{"WELL.EXP", c.upperStatus}, {"well.exp", c.lowerStatus}};

        EXPECT_TRUE(Run({"WELL.EXP", "well.exp"}));
        ASSERT_EQ(m_lines.size(), 2u);
        EXPECT_EQ(m_lines[0].file, "well.exp");
        EXPECT_EQ(m_lines[1].file, "well.exp");
        const std::string upperFolder = c.upperStatus == 1 ? "oldfiles/" : "badfiles/";
        const std::string lowerFolder = c.lowerStatus == 1 ? "oldfiles/" : "badfiles/";
        EXPECT_EQ(ReadFile(m_dir / (upperFolder + "WELL.EXP")), "upper");
        EXPECT_EQ(ReadFile(m_dir / (lowerFolder + "well.exp")), "lower");
        EXPECT_EQ(ReadFile(m_dir / "oldfiles/Well.exp"), "a third file's copy");
        EXPECT_THAT(FolderEntries(m_dir.Path()), ElementsAre("badfiles", "oldfiles"));
    }
}

TEST_F(ImportPassTest, EveryPasswordIsTriedInOrderThenTheFileFails) {
    Put("locked.exp");
    m_importer.rightPassword["locked.exp"] = "none of them";
    EXPECT_TRUE(Run({"locked.exp"}));
    ASSERT_EQ(m_importer.tries.size(), 3u);
    EXPECT_EQ(m_importer.tries[0].password, "one");
    EXPECT_EQ(m_importer.tries[1].password, "");
    EXPECT_EQ(m_importer.tries[2].password, "three");
    EXPECT_THAT(m_lines,
                ElementsAre(LogLine{"FAILED", "locked.exp", "", "Wrong password. Password may be case sensitive."}));
    EXPECT_TRUE(Exists(m_dir / "badfiles/locked.exp"));
    EXPECT_FALSE(Exists(m_dir / "locked.exp"));
}

TEST_F(ImportPassTest, TheRightPasswordEndsTheTries) {
    Put("third.exp");
    m_importer.rightPassword["third.exp"] = "three";
    EXPECT_TRUE(Run({"third.exp"}));
    EXPECT_EQ(m_importer.tries.size(), 3u);
    EXPECT_EQ(m_lines.at(0).status, "ok");
}

TEST_F(ImportPassTest, BusyFileWaitsWithoutATryAndStays) {
    Put("busy.exp");
    int fd = ::open((m_dir / "busy.exp").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(Run({"busy.exp"}));
    ::close(fd);
    EXPECT_THAT(m_importer.tries, IsEmpty());
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"WAIT", "busy.exp", kOpenElsewhereText, kFileAccessErrorText}));
    EXPECT_TRUE(Exists(m_dir / "busy.exp"));
    EXPECT_FALSE(Exists(m_dir / "badfiles/busy.exp"));
}

// The process table is looked through once for the whole pass, whatever the number of files;
// a file another process holds waits, and is taken at a pass after it is closed.
TEST_F(ImportPassTest, TheProcessTableIsLookedThroughOncePerPass) {
    for (const char* name : {"a.exp", "b.exp", "c.exp", "d.exp"}) Put(name);
    int looks = 0;
    m_hooks.processTableLooked = [&] { ++looks; };
    const LogLine waits{"WAIT", "b.exp", kOpenElsewhereText, kFileAccessErrorText};
    {
        FileHolder holder(m_dir / "b.exp");
        ASSERT_TRUE(holder.Running());
        EXPECT_TRUE(Run({"a.exp", "b.exp", "c.exp", "d.exp"}));
    }
    EXPECT_EQ(looks, 1);
    ASSERT_EQ(m_lines.size(), 4u);
    EXPECT_EQ(m_lines[1], waits);
    std::vector<CString> tried;
    for (const auto& t : m_importer.tries) tried.push_back(t.path.substr(t.path.rfind('/') + 1));
    EXPECT_THAT(tried, ElementsAre("a.exp", "c.exp", "d.exp"));
    EXPECT_THAT(FolderEntries(m_dir / "oldfiles"), ElementsAre("a.exp", "c.exp", "d.exp"));

    // Closed now: the next pass looks once more and takes it.
    m_lines.clear();
    EXPECT_TRUE(Run({"b.exp"}));
    EXPECT_EQ(looks, 2);
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_EQ(m_lines[0].status, "ok");
    EXPECT_TRUE(Exists(m_dir / "oldfiles/b.exp"));
    EXPECT_FALSE(Exists(m_dir / "b.exp"));
}

// A process that opens a file after the pass has looked keeps it from being taken.
TEST_F(ImportPassTest, AFileOpenedAfterThePassLookedWaits) {
    Put("first.exp");
    Put("later.exp");
    std::optional<FileHolder> holder;
    m_importer.afterTry = [&] {
        if (!holder) holder.emplace(m_dir / "later.exp");
    };
    EXPECT_TRUE(Run({"first.exp", "later.exp"}));
    ASSERT_TRUE(holder && holder->Running());
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"ok", "first.exp", "Main Log [Test Well]", ""},
                                     LogLine{"WAIT", "later.exp", kOpenElsewhereText, kFileAccessErrorText}));
    EXPECT_EQ(m_importer.tries.size(), 1u);
    EXPECT_TRUE(Exists(m_dir / "later.exp"));
}

TEST_F(ImportPassTest, UnitsMismatchIsUnknownAndGoesToBadFiles) {
    Put("imperial.exp");
    m_importer.results["imperial.exp"] = -3;
    m_importer.messages["imperial.exp"] = "Import failed due to imcompatible database units.";
    EXPECT_TRUE(Run({"imperial.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"UNKNOWN", "imperial.exp", "",
                                             "Import failed due to imcompatible database units."}));
    EXPECT_TRUE(Exists(m_dir / "badfiles/imperial.exp"));
}

TEST_F(ImportPassTest, ReaderFailureWithoutACodeCountsAsFailed) {
    Put("truncated.exp");
    m_importer.throwOn = "truncated.exp";
    EXPECT_TRUE(Run({"truncated.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"FAILED", "truncated.exp", "", "unexpected end of file"}));
    EXPECT_TRUE(Exists(m_dir / "badfiles/truncated.exp"));
}

TEST_F(ImportPassTest, AFaultOfTheEnvironmentKeepsTheFileWithAWaitLine) {
    for (const char* n : {"locked.exp", "nospace.exp", "good.exp"}) Put(n);
    m_importer.results["locked.exp"] = -4;
    m_importer.messages["locked.exp"] = "[SQLite]database is locked (5)\nError while executing the query";
    m_importer.faults["locked.exp"] = EnvironmentFault::DatabaseBusy;
    m_importer.throwOn = "nospace.exp";
    m_importer.faults["nospace.exp"] = EnvironmentFault::TempFolder;
    // An imported file is imported, whatever a try noted on the way.
    m_importer.faults["good.exp"] = EnvironmentFault::DatabaseBusy;
    EXPECT_TRUE(Run({"locked.exp", "nospace.exp", "good.exp"}));
    EXPECT_THAT(m_lines,
                ElementsAre(LogLine{"WAIT", "locked.exp", "[SQLite]database is locked (5)", "Database busy. Try again later."},
                            LogLine{"WAIT", "nospace.exp", "unexpected end of file",
                                    "Cannot use the temporary folder. Try again later."},
                            LogLine{"ok", "good.exp", "Main Log [Test Well]", ""}));
    EXPECT_TRUE(Exists(m_dir / "locked.exp"));
    EXPECT_TRUE(Exists(m_dir / "nospace.exp"));
    EXPECT_FALSE(Exists(m_dir / "badfiles/locked.exp"));
    EXPECT_FALSE(Exists(m_dir / "badfiles/nospace.exp"));
    EXPECT_TRUE(Exists(m_dir / "oldfiles/good.exp"));
    // Only one try: a password does not mend the surroundings.
    EXPECT_EQ(m_importer.tries.size(), 3u);
}

TEST_F(ImportPassTest, CopyFailuresAreLoggedAndKeepTheFile) {
    Put("good.exp");
    Put("bad.exp");
    m_importer.results["bad.exp"] = 0;
    m_importer.messages["bad.exp"] = "Invalid export file.";
    m_hooks.copy = [](int, const CString&, CString*) { return false; };
    EXPECT_TRUE(Run({"good.exp", "bad.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"ok", "good.exp", "Main Log [Test Well]", ""},
                                     LogLine{"FAILED", "good.exp", "", "Failed to copy file to oldfiles directory"},
                                     LogLine{"FAILED", "bad.exp", "", "Invalid export file."},
                                     LogLine{"FAILED", "bad.exp", "", "Failed to copy file to badfiles directory"}));
    EXPECT_TRUE(Exists(m_dir / "good.exp"));
    EXPECT_TRUE(Exists(m_dir / "bad.exp"));
}

// The move of an imported file fails: a line at every pass while the fault lasts, nothing of
// the copy left anywhere, no second import, and the move once the fault is gone.
enum class MoveFault { FolderFull, FolderFullOverAnOlderCopy, RemovalRefused };

struct MoveFaultCase {
    const char* name;
    MoveFault fault;
    LogLine line;                   // at every pass while the fault lasts
    const char* historyMeanwhile;   // what "oldfiles/WELL_A.EXP" holds meanwhile: nullptr none,
                                    // "" the file's copy, else that older copy
};

void PrintTo(const MoveFaultCase& c, std::ostream* os) { *os << c.name; }

constexpr char kOlderCopy[] = "an older copy of the file";

class MoveFaultTest : public ImportPassTest, public ::testing::WithParamInterface<MoveFaultCase> {};

TEST_P(MoveFaultTest, EveryPassLogsItAndTheFileIsMovedWithoutASecondImport) {
    const MoveFaultCase& c = GetParam();
    const std::string content(4 * kCopyChunkBytes, 'n');
    Put("WELL_A.EXP", content);
    if (c.fault == MoveFault::FolderFullOverAnOlderCopy) WriteFile(m_dir / "oldfiles/WELL_A.EXP", kOlderCopy);
    if (c.fault == MoveFault::RemovalRefused) {
        m_hooks.remove = [](const CString&, const struct stat&, CString* error) {
            *error = "Operation not permitted";
            return RemoveResult::Failed;
        };
    } else {
        // The folder fills up during the copy itself.
        m_hooks.copy = [](int source, const CString& destination, CString* error) {
            ScopedFileSizeLimit full(kCopyChunkBytes + 100);
            return CopyExportFile(source, destination, error);
        };
    }

    EXPECT_TRUE(Run({"WELL_A.EXP"}));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"ok", "well_a.exp", "Main Log [Test Well]", ""}, c.line));
    m_lines.clear();
    EXPECT_TRUE(Run({"WELL_A.EXP"}));
    EXPECT_THAT(m_lines, ElementsAre(c.line));
    EXPECT_EQ(m_importer.tries.size(), 1u);
    EXPECT_THAT(FolderEntries(m_dir.Path()), ElementsAre("WELL_A.EXP", "badfiles", "oldfiles"));
    EXPECT_EQ(ReadFile(m_dir / "WELL_A.EXP"), content);
    EXPECT_THAT(FolderEntries(m_dir / "badfiles"), IsEmpty());
    if (!c.historyMeanwhile) {
        EXPECT_THAT(FolderEntries(m_dir / "oldfiles"), IsEmpty());
    } else {
        EXPECT_THAT(FolderEntries(m_dir / "oldfiles"), ElementsAre("WELL_A.EXP"));
        EXPECT_EQ(ReadFile(m_dir / "oldfiles/WELL_A.EXP"), *c.historyMeanwhile ? c.historyMeanwhile : content);
    }

    m_hooks.copy = {};
    m_hooks.remove = {};
    m_lines.clear();
    EXPECT_TRUE(Run({"WELL_A.EXP"}));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"MOVED", "well_a.exp", "Main Log [Test Well]",
                                             "Imported before. Moved to oldfiles directory."}));
    EXPECT_EQ(m_importer.tries.size(), 1u);
    EXPECT_THAT(FolderEntries(m_dir.Path()), ElementsAre("badfiles", "oldfiles"));
    EXPECT_THAT(FolderEntries(m_dir / "oldfiles"), ElementsAre("WELL_A.EXP"));
    EXPECT_EQ(ReadFile(m_dir / "oldfiles/WELL_A.EXP"), content);
    EXPECT_EQ(m_unmoved.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MoveFaultTest,
    ::testing::Values(
        MoveFaultCase{"FolderFull", MoveFault::FolderFull,
                      LogLine{"FAILED", "well_a.exp", "File too large", "Failed to copy file to oldfiles directory"},
                      nullptr},
        MoveFaultCase{"FolderFullOverAnOlderCopy", MoveFault::FolderFullOverAnOlderCopy,
                      LogLine{"FAILED", "well_a.exp", "File too large", "Failed to copy file to oldfiles directory"},
                      kOlderCopy},
        MoveFaultCase{"RemovalRefused", MoveFault::RemovalRefused,
                      LogLine{"FAILED", "well_a.exp", "Operation not permitted",
                              "Failed to remove file from export directory."},
                      ""}),
    [](const ::testing::TestParamInfo<MoveFaultCase>& info) { return std::string(info.param.name); });

// A file changed or replaced under the same name after its import is another export: it is
// imported again. A file that has gone is forgotten.
TEST_F(ImportPassTest, AFileChangedAfterItsImportIsImportedAgain) {
    m_hooks.copy = [](int, const CString&, CString*) { return false; };
    const std::pair<std::string, std::function<void(const std::string&)>> changes[] = {
        {"replaced.exp",
         [](const std::string& path) {
             WriteFile(path + ".new", "the first export");
             ::rename((path + ".new").c_str(), path.c_str());
         }},
        {"rewritten.exp", [](const std::string& path) { WriteFile(path, "the second export"); }},
        {"touched.exp", [](const std::string& path) { SetModified(path, 1000000000); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        m_importer.tries.clear();
        m_lines.clear();
        Put(name, "the first export");
        EXPECT_TRUE(Run({name}));
        change(m_dir / name);
        EXPECT_TRUE(Run({name}));
        EXPECT_EQ(m_importer.tries.size(), 2u);
        const LogLine ok{"ok", name, "Main Log [Test Well]", ""};
        const LogLine failed{"FAILED", name, "", "Failed to copy file to oldfiles directory"};
        EXPECT_THAT(m_lines, ElementsAre(ok, failed, ok, failed));
    }
    EXPECT_EQ(m_unmoved.Count(), 3u);
    ::unlink((m_dir / "touched.exp").c_str());
    EXPECT_TRUE(Run({}));
    EXPECT_EQ(m_unmoved.Count(), 2u);
}

// A newer export renamed over the file, or the file written anew, while it is imported: the
// outcome line is for what was imported and says so, the copy in the history folder holds the
// bytes that were imported (none when they are gone), and the file now at the name stays for
// the next pass, which imports it.
struct ChangeCase {
    const char* name;
    int status;
    bool renamedOver;  // else written anew in place, longer, as a writer that has begun
    const char* folder;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangedDuringImport : public ImportPassTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedDuringImport, TheFileNowAtTheNameStaysAndOnlyWhatWasImportedMoves) {
    const ChangeCase& c = GetParam();
    const std::string path = m_dir / "well.exp";
    const std::string older(2 * kCopyChunkBytes, 'o'), newer(3 * kCopyChunkBytes, 'n');
    Put("well.exp", older);
    m_importer.results["well.exp"] = c.status;
    std::string read;
    m_importer.onFd = [&](int fd) { read = ReadAll(fd); };
    m_importer.afterTry = [&, changed = false]() mutable {
        if (std::exchange(changed, true)) return;
        if (c.renamedOver) {
            WriteFile(path + ".part", newer);
            ASSERT_EQ(::rename((path + ".part").c_str(), path.c_str()), 0);
        } else {
            WriteFile(path, newer.substr(0, kCopyChunkBytes / 2));
        }
    };
    EXPECT_TRUE(Run({"well.exp"}));
    EXPECT_EQ(read, older);
    const LogLine line = c.status == 1 ? LogLine{"ok", "well.exp", "Main Log [Test Well]", kChangedDuringImportText}
                                       : LogLine{"FAILED", "well.exp", "", kChangedDuringImportText};
    EXPECT_THAT(m_lines, ElementsAre(line));
    EXPECT_EQ(ReadFile(path), c.renamedOver ? newer : newer.substr(0, kCopyChunkBytes / 2));
    if (c.renamedOver) {
        EXPECT_THAT(FolderEntries(m_dir / c.folder), ElementsAre("well.exp"));
        EXPECT_EQ(ReadFile(m_dir / c.folder + "/well.exp"), older);
    } else {
        EXPECT_THAT(FolderEntries(m_dir / c.folder), IsEmpty());
    }
    EXPECT_THAT(FolderEntries(m_dir.Path()), ElementsAre("badfiles", "oldfiles", "well.exp"));
    EXPECT_EQ(m_unmoved.Count(), 0u);

    // The next pass imports what is there now, and moves it.
    if (!c.renamedOver) WriteFile(path, newer);
    m_lines.clear();
    m_importer.results["well.exp"] = 1;
    EXPECT_TRUE(Run({"well.exp"}));
    EXPECT_EQ(read, newer);
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"ok", "well.exp", "Main Log [Test Well]", ""}));
    EXPECT_EQ(m_importer.tries.size(), 2u);
    EXPECT_EQ(ReadFile(m_dir / "oldfiles/well.exp"), newer);
    EXPECT_FALSE(Exists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedDuringImport,
    ::testing::Values(ChangeCase{"RenamedOverAnImportedFile", 1, true, "oldfiles"},
                      ChangeCase{"WrittenAnewInAnImportedFile", 1, false, "oldfiles"},
                      ChangeCase{"RenamedOverAFailedFile", 0, true, "badfiles"},
                      ChangeCase{"WrittenAnewInAFailedFile", 0, false, "badfiles"}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// A file renamed over the name after the access test looked at it, before the pass opened it:
// the file opened is not the file tested, so it waits for the next look instead of being read
// while its writer may still hold it.
TEST_F(ImportPassTest, AFileReplacedBetweenTheAccessTestAndItsOpeningWaits) {
    const std::string path = m_dir / "well.exp";
    Put("well.exp", "the tested export");
    bool swap = true;
    m_hooks.checkAccess = [&](const CString&, CString*, CString*) {
        if (std::exchange(swap, false)) {
            WriteFile(path + ".part", "an export still being written");
            ::rename((path + ".part").c_str(), path.c_str());
        }
        return 1;
    };
    EXPECT_TRUE(Run({"well.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"WAIT", "well.exp", kReplacedWhileCheckedText, kFileAccessErrorText}));
    EXPECT_TRUE(m_importer.tries.empty());
    EXPECT_EQ(ReadFile(path), "an export still being written");

    m_lines.clear();
    EXPECT_TRUE(Run({"well.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"ok", "well.exp", "Main Log [Test Well]", ""}));
    EXPECT_EQ(ReadFile(m_dir / "oldfiles/well.exp"), "an export still being written");
}

// An export folder on a file system mounted read-only: its files could not be moved once
// imported, so they wait, pass after pass, and every line says why.
TEST_F(ImportPassTest, FilesOfAReadOnlyExportFolderWaitWithTheReason) {
    const std::string path = m_dir / "well-00.exp";
    const int result = InReadOnlyMount(
        m_dir.Path(),
        [&] {
            Put("well-00.exp");
            return ::mkdir((m_dir / "oldfiles").c_str(), 0755) == 0 && Exists(path);
        },
        [&] {
            const LogLine waits{"WAIT", "well-00.exp", "Read-only file system", kFileAccessErrorText};
            for (int pass = 0; pass < 2; ++pass) {
                m_lines.clear();
                if (!Run({"well-00.exp"})) return 1;
                if (m_lines != std::vector<LogLine>{waits}) return 2;
            }
            return m_importer.tries.empty() && Exists(path) ? 0 : 3;
        });
    if (result == kNoReadOnlyMount) GTEST_SKIP() << "no mount namespace to mount a read-only file system in";
    EXPECT_EQ(result, 0) << "1: the pass was cancelled; 2: its lines; 3: the file was tried or is gone";
}

// A file changed after its line was written, before its move: one more "WAIT" line says what
// changed, the file now at the name stays, and the history folder has what was imported.
TEST_F(ImportPassTest, AFileChangedAfterItsLineWaitsAndSaysWhatChanged) {
    const std::string path = m_dir / "well.exp";
    const struct {
        bool renamedOver;  // else written to in place
        const char* cause;
        const char* copied;  // what the history folder holds after
    } cases[] = {{true, kReplacedDuringImportText, "imported"}, {false, kWrittenDuringImportText, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        Put("well.exp", "imported");
        ::unlink((m_dir / "oldfiles/well.exp").c_str());
        m_lines.clear();
        m_hooks.log = [&](const CString& s, const CString& f, const CString& d, const CString& m) {
            m_lines.push_back({s, f, d, m});
            if (s != "ok") return;
            if (c.renamedOver) {
                WriteFile(path + ".part", "newer");
                ::rename((path + ".part").c_str(), path.c_str());
            } else {
                std::ofstream(path, std::ios::app) << " and more";
            }
        };
        EXPECT_TRUE(Run({"well.exp"}));
        EXPECT_THAT(m_lines, ElementsAre(LogLine{"ok", "well.exp", "Main Log [Test Well]", ""},
                                         LogLine{"WAIT", "well.exp", c.cause, kChangedDuringImportText}));
        EXPECT_EQ(ReadFile(path), c.renamedOver ? "newer" : "imported and more");
        if (c.copied)
            EXPECT_EQ(ReadFile(m_dir / "oldfiles/well.exp"), c.copied);
        else
            EXPECT_FALSE(Exists(m_dir / "oldfiles/well.exp"));
    }
}

// A lost connection that cannot be opened again, without a reason from the driver: the line
// still says why the files wait.
TEST_F(ImportPassTest, AConnectionThatCannotBeOpenedAgainSaysSo) {
    Put("well.exp");
    m_station.m_pDatabase = std::make_unique<CDynaDatabase>();
    EXPECT_TRUE(Run({"well.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"WAIT", "", kNotReconnectedText, kNoConnectionText}));
    EXPECT_TRUE(m_importer.tries.empty());
    EXPECT_TRUE(Exists(m_dir / "well.exp"));
}

// A file waiting for its move that is replaced before the move is a new export: imported, and
// only then moved.
TEST_F(ImportPassTest, AFileWaitingForItsMoveThatIsReplacedIsImported) {
    Put("held.exp", "the first export");
    m_hooks.copy = [](int, const CString&, CString*) { return false; };
    EXPECT_TRUE(Run({"held.exp"}));
    ASSERT_EQ(m_unmoved.Count(), 1u);
    m_hooks.copy = {};
    // Replaced between the pass's first look and its opening of the file.
    m_hooks.showFile = [&, replaced = false](const CString& path) mutable {
        if (std::exchange(replaced, true)) return;
        WriteFile(path + ".part", "the second export");
        ::rename((path + ".part").c_str(), path.c_str());
    };
    m_lines.clear();
    EXPECT_TRUE(Run({"held.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"ok", "held.exp", "Main Log [Test Well]", ""}));
    EXPECT_EQ(m_importer.tries.size(), 2u);
    EXPECT_EQ(ReadFile(m_dir / "oldfiles/held.exp"), "the second export");
    EXPECT_EQ(m_unmoved.Count(), 0u);
}

// "oldfiles/" or "badfiles/" removed while the station runs is made again before the copy; a
// history folder that cannot be had gets the system's reason in the line, and the file stays.
TEST_F(ImportPassTest, AHistoryFolderThatIsGoneIsMadeAgainOrTheLineSaysWhy) {
    Put("good.exp", "good");
    Put("bad.exp", "bad");
    m_importer.results["bad.exp"] = -2;
    fs::remove_all(m_dir / "oldfiles");
    fs::remove_all(m_dir / "badfiles");
    EXPECT_TRUE(Run({"good.exp", "bad.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"ok", "good.exp", "Main Log [Test Well]", ""},
                                     LogLine{"FAILED", "bad.exp", "", ""}));
    EXPECT_EQ(ReadFile(m_dir / "oldfiles/good.exp"), "good");
    EXPECT_EQ(ReadFile(m_dir / "badfiles/bad.exp"), "bad");
    EXPECT_THAT(FolderEntries(m_dir.Path()), ElementsAre("badfiles", "oldfiles"));

    // A file where the folder should be.
    Put("good.exp", "good");
    Put("bad.exp", "bad");
    fs::remove_all(m_dir / "oldfiles");
    fs::remove_all(m_dir / "badfiles");
    WriteFile(m_dir / "oldfiles", "");
    WriteFile(m_dir / "badfiles", "");
    m_lines.clear();
    EXPECT_TRUE(Run({"good.exp", "bad.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"ok", "good.exp", "Main Log [Test Well]", ""},
                                     LogLine{"FAILED", "good.exp", "Not a directory", kCopyToOldFilesFailedText},
                                     LogLine{"FAILED", "bad.exp", "", ""},
                                     LogLine{"FAILED", "bad.exp", "Not a directory", kCopyToBadFilesFailedText}));
    EXPECT_EQ(ReadFile(m_dir / "good.exp"), "good");
    EXPECT_EQ(ReadFile(m_dir / "bad.exp"), "bad");
}

// The station runs as an ordinary user, and the files are a third user's, in a folder the
// station may write. One it may only read is imported once it has stayed the same for the settle
// time; one it may not read waits, its line naming the reason, at every pass.
TEST_F(ImportPassTest, AnotherUsersFilesAreImportedOnceAtRestOrWaitWithTheReason) {
    if (::geteuid() != 0) GTEST_SKIP() << "runs the station as another user, which needs root";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user 'nobody' to own the files";
    constexpr uid_t kStationUser = 65533;
    constexpr gid_t kStationGroup = 65533;
    ::chmod(m_dir.Path().c_str(), 0755);
    for (const char* folder : {"", "oldfiles", "badfiles"})
        ASSERT_EQ(::chown((m_dir / folder).c_str(), kStationUser, kStationGroup), 0);
    for (const auto& [name, mode] : {std::pair<const char*, mode_t>{"u600.exp", 0600}, {"u644.exp", 0644}}) {
        Put(name, name);
        ASSERT_EQ(::chown((m_dir / name).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(::chmod((m_dir / name).c_str(), mode), 0);
    }
    const int failed = RunAsUser(kStationUser, kStationGroup, [&] {
        std::chrono::steady_clock::time_point now{};
        CFileLooks looks(std::chrono::seconds(30), [&] { return now; });
        m_hooks.looks = &looks;
        std::string read;
        m_importer.onFd = [&](int fd) { read = ReadAll(fd); };
        const LogLine unreadable{"WAIT", "u600.exp", "Permission denied", kFileAccessErrorText};
        if (!Run({"u600.exp", "u644.exp"})) return 10;
        const LogLine settling{"WAIT", "u644.exp", "Another user's file: imported once unchanged for 30 seconds",
                               kFileAccessErrorText};
        if (m_lines != std::vector<LogLine>{unreadable, settling}) return 11;
        now += std::chrono::seconds(30);
        m_lines.clear();
        if (!Run({"u600.exp", "u644.exp"})) return 12;
        if (m_lines != std::vector<LogLine>{unreadable, {"ok", "u644.exp", "Main Log [Test Well]", ""}}) return 13;
        if (read != "u644.exp" || m_importer.tries.size() != 1) return 14;
        return ReadFile(m_dir / "oldfiles/u644.exp") == "u644.exp" && !Exists(m_dir / "u644.exp") &&
                       Exists(m_dir / "u600.exp")
                   ? 0
                   : 15;
    });
    EXPECT_EQ(failed, 0) << "10/12: a pass was cancelled; 11: the first pass's lines; 13: the second pass's lines; "
                            "14: what was read; 15: where the files are";
}

TEST_F(ImportPassTest, AFileWaitingForItsMoveWaitsWhileBusy) {
    Put("held.exp");
    m_hooks.copy = [](int, const CString&, CString*) { return false; };
    EXPECT_TRUE(Run({"held.exp"}));
    m_hooks.copy = {};
    m_lines.clear();
    int fd = ::open((m_dir / "held.exp").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(Run({"held.exp"}));
    ::close(fd);
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"WAIT", "held.exp", kOpenElsewhereText, kFileAccessErrorText}));
    EXPECT_TRUE(Exists(m_dir / "held.exp"));
    m_lines.clear();
    EXPECT_TRUE(Run({"held.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"MOVED", "held.exp", "Main Log [Test Well]",
                                             "Imported before. Moved to oldfiles directory."}));
    EXPECT_EQ(m_importer.tries.size(), 1u);
    EXPECT_TRUE(Exists(m_dir / "oldfiles/held.exp"));
}

TEST_F(ImportPassTest, RemovalFailureIsLoggedAndTheCopyStays) {
    Put("stuck.exp");
    m_hooks.remove = [](const CString&, const struct stat&, CString* error) {
        *error = "Permission denied";
        return RemoveResult::Failed;
    };
    EXPECT_TRUE(Run({"stuck.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"ok", "stuck.exp", "Main Log [Test Well]", ""},
                                     LogLine{"FAILED", "stuck.exp", "Permission denied",
                                             "Failed to remove file from export directory."}));
    EXPECT_TRUE(Exists(m_dir / "stuck.exp"));
    EXPECT_TRUE(Exists(m_dir / "oldfiles/stuck.exp"));
}

TEST_F(ImportPassTest, CancelStopsAfterTheFilesBefore) {
    for (const char* n : {"1.exp", "2.exp", "3.exp", "4.exp", "5.exp"}) Put(n);
    m_importer.cancelOn = "3.exp";
    EXPECT_FALSE(Run({"1.exp", "2.exp", "3.exp", "4.exp", "5.exp"}));
    EXPECT_EQ(m_cancel, 2);
    ASSERT_EQ(m_lines.size(), 2u);
    EXPECT_EQ(m_lines[0].file, "1.exp");
    EXPECT_EQ(m_lines[1].file, "2.exp");
    for (const char* n : {"3.exp", "4.exp", "5.exp"}) EXPECT_TRUE(Exists(m_dir / n)) << n;
    EXPECT_EQ(m_importer.tries.size(), 3u);
}

// A close during the pass: the file being imported finishes, the others stay untried.
TEST_F(ImportPassTest, AStopRequestEndsThePassAfterTheCurrentFile) {
    for (const char* n : {"1.exp", "2.exp", "3.exp", "4.exp"}) Put(n);
    bool stop = false;
    int asked = 0;
    m_hooks.stopRequested = [&] {
        ++asked;
        return stop;
    };
    m_importer.afterTry = [&] { stop = m_importer.tries.back().path.ends_with("2.exp"); };
    EXPECT_TRUE(Run({"1.exp", "2.exp", "3.exp", "4.exp"}));
    EXPECT_EQ(m_cancel, 0);
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"ok", "1.exp", "Main Log [Test Well]", ""},
                                     LogLine{"ok", "2.exp", "Main Log [Test Well]", ""}));
    EXPECT_EQ(m_importer.tries.size(), 2u);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(Exists(m_dir / "oldfiles/2.exp"));
    for (const char* n : {"3.exp", "4.exp"}) EXPECT_TRUE(Exists(m_dir / n)) << n;

    // Asked before the first file as well.
    m_lines.clear();
    EXPECT_TRUE(Run({"3.exp", "4.exp"}));
    EXPECT_THAT(m_lines, IsEmpty());
    EXPECT_EQ(m_importer.tries.size(), 2u);
}

// Nobody watches a pass: a question is not asked and gets a line saying what it kept, any other
// box shows without waiting and its first line goes into the file's outcome line, once.
TEST_F(ImportPassTest, NoBoxWaitsAndEveryBoxIsInTheLog) {
    ScopedRecordingMessageBox boxes;
    boxes.Answers({IDYES, IDYES});
    for (const char* n : {"asks.exp", "refused.exp", "quiet.exp", "busy.exp"}) Put(n);
    const CString refusal = "Export file is of a newer version";
    m_importer.results["refused.exp"] = -4;
    m_importer.messages["refused.exp"] = refusal;
    m_hooks.checkAccess = [](const CString& path, CString* message, CString*) {
        if (!path.ends_with("busy.exp")) return 1;
        *message = "File access error. Try again later.";
        return kFileBusy;
    };
    m_importer.afterTry = [&] {
        const CString path = m_importer.tries.back().path;
        if (path.ends_with("asks.exp")) {
            EXPECT_EQ(AskOrKeep("File exists.... replace?", "Symbol File Import Options", MB_YESNOCANCEL,
                                "Kept the existing file /home/SYMBOL/a.wmf"),
                      IDNO);
            AfxMessageBox("Failed to open /home/Linked_Files/x\nsecond line", MB_OK | MB_ICONERROR);
            AfxMessageBox("Failed to open /home/Linked_Files/x\nsecond line", MB_OK | MB_ICONERROR);
            // A driver's text with Windows line ends: its first line, without the CR.
            AfxMessageBox("Refused the file name \"../y\"\r\nsecond line", MB_OK | MB_ICONERROR);
        }
        if (path.ends_with("refused.exp")) TaskModalMessageBox(nullptr, refusal + "\nPlease update", "Version", MB_OK);
    };
    EXPECT_TRUE(Run({"asks.exp", "refused.exp", "quiet.exp", "busy.exp"}));

    EXPECT_THAT(m_lines,
                ElementsAre(LogLine{"KEPT", "asks.exp", "Kept the existing file /home/SYMBOL/a.wmf",
                                    "Not asked; nothing replaced."},
                            LogLine{"ok", "asks.exp", "Main Log [Test Well]",
                                    "Failed to open /home/Linked_Files/x; Refused the file name \"../y\""},
                            LogLine{"UNKNOWN", "refused.exp", "", refusal},
                            LogLine{"ok", "quiet.exp", "Main Log [Test Well]", ""},
                            LogLine{"WAIT", "busy.exp", "", "File access error. Try again later."}));
    EXPECT_EQ(boxes.PendingAnswers(), 2u);  // nobody was asked
    ASSERT_EQ(boxes.Count(), 4u);
    for (const RecordedBox& box : boxes.Boxes()) EXPECT_TRUE(box.modeless) << box;
    EXPECT_FALSE(BoxesUnattended());  // only while the pass runs
}

TEST_F(ImportPassTest, SetupDuringThePassAppliesToTheRemainingFiles) {
    TempDir other;
    ::mkdir((other / "oldfiles").c_str(), 0755);
    Put("first.exp");
    WriteFile(other / "second.exp", "x");
    // A Setup that the reader's message pumping lets in during the first file.
    m_importer.afterTry = [&] {
        m_station.m_strExportDir = other.Dir();
        m_station.m_strUserId = "changed";
    };
    EXPECT_TRUE(Run({"first.exp", "second.exp"}));
    ASSERT_EQ(m_importer.tries.size(), 2u);
    EXPECT_EQ(m_importer.tries[1].path, other / "second.exp");
    EXPECT_EQ(m_importer.tries[1].userId, "changed");
    EXPECT_TRUE(Exists(other / "oldfiles/second.exp"));
}

TEST_F(ImportPassTest, OnlyRegularFilesOfTheFolderAreImportedOrMoved) {
    TempDir elsewhere;
    const std::string secret = PutLinkAndPipe(m_dir, elsewhere);
    ASSERT_FALSE(secret.empty());
    ::mkdir((m_dir / "folder.exp").c_str(), 0755);
    Put("real.exp");
    ::chmod((m_dir / "real.exp").c_str(), 0640);
    // Whatever the reader would make of them, they would go to "badfiles/".
    for (const char* n : {"link.exp", "pipe.exp", "folder.exp", "real.exp"}) m_importer.results[n] = -2;

    EXPECT_TRUE(RunImportPass(ListExportFiles(m_station.m_strExportDir), PassPasswords(m_station), m_station,
                              m_importer, m_hooks, &m_cancel));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"FAILED", "real.exp", "", ""}));
    ASSERT_EQ(m_importer.tries.size(), 1u);
    EXPECT_EQ(m_importer.tries[0].path, m_dir / "real.exp");
    EXPECT_FALSE(Exists(m_dir / "badfiles/link.exp"));
    EXPECT_FALSE(Exists(m_dir / "badfiles/pipe.exp"));
    EXPECT_EQ(ReadFile(secret), kPrivateContent);
    struct stat st {};
    ASSERT_EQ(::lstat((m_dir / "link.exp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The moved file is no more open than it was.
    ASSERT_EQ(::stat((m_dir / "badfiles/real.exp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ImportPassTest, ALinkSwappedInAfterTheListingIsNotFollowed) {
    TempDir elsewhere;
    WriteFile(elsewhere / "private.exp", kPrivateContent);
    ::symlink((elsewhere / "private.exp").c_str(), (m_dir / "late.exp").c_str());
    EXPECT_TRUE(Run({"late.exp"}));
    EXPECT_THAT(m_importer.tries, IsEmpty());
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"WAIT", "late.exp", kNotRegularFileText, kFileAccessErrorText}));
    EXPECT_FALSE(Exists(m_dir / "oldfiles/late.exp"));
}

// An export directory that cannot be read (a share not mounted) gets one line a pass that names
// it and the reason; a readable one without files, or none set, gets none.
TEST(ImportPassList, AnExportDirectoryThatCannotBeReadSaysWhyOncePerPass) {
    TempDir dir;
    ::mkdir((dir / "empty").c_str(), 0755);
    WriteFile(dir / "plain", "");
    const struct {
        std::string exportDir;
        std::vector<LogLine> lines;
    } cases[] = {
        {dir / "missing/",
         {LogLine{"WAIT", "", dir / "missing: No such file or directory", kExportDirUnreadableText}}},
        {dir / "plain/", {LogLine{"WAIT", "", dir / "plain: Not a directory", kExportDirUnreadableText}}},
        {dir / "empty/", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exportDir);
        std::vector<LogLine> lines;
        const auto files = ListExportFiles(c.exportDir, [&](const CString& s, const CString& f, const CString& d,
                                                            const CString& m) { lines.push_back({s, f, d, m}); });
        EXPECT_THAT(files, IsEmpty());
        EXPECT_EQ(lines, c.lines);
    }
    // A folder the station's user may not read.
    if (::geteuid() == 0) {
        WriteFile(dir / "empty/a.exp", "");
        ::chmod((dir / "empty").c_str(), 0700);
        const int answer = RunAsUser(65533, 65533, [&] {
            std::vector<LogLine> lines;
            ListExportFiles(dir / "empty/", [&](const CString& s, const CString& f, const CString& d,
                                                const CString& m) { lines.push_back({s, f, d, m}); });
            return lines == std::vector<LogLine>{{"WAIT", "", dir / "empty: Permission denied",
                                                  kExportDirUnreadableText}}
                       ? 0
                       : 1;
        });
        EXPECT_EQ(answer, 0) << "a folder the station may not read says so";
    }
}

TEST(ImportPassList, AnEmptyExportDirectoryListsNothingHere) {
    TempDir dir;
    WriteFile(dir / "stray.exp", "");
    const std::string previous = std::filesystem::current_path();
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    const auto files = ListExportFiles("");
    ASSERT_EQ(::chdir(previous.c_str()), 0);
    EXPECT_THAT(files, IsEmpty());
}

TEST(ImportPassList, OnlyExportFilesAreListed) {
    TempDir dir;
    for (const char* n : {"a.exp", "B.EXP", "c.txt"}) WriteFile(dir / n, "");
    std::vector<CString> names;
    for (const auto& e : ListExportFiles(dir.Dir())) names.push_back(e.lowerName);
    EXPECT_THAT(names, ElementsAre("a.exp", "b.exp"));
}

}  // namespace
