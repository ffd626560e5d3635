// The history clean-up: old files in "oldfiles/" and in the export directory go, with a line each.
#include "app/station/file_history.h"
#include "app_test_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// The fixed instant the now hook returns, so every file age in these tests is measured against one
// clock rather than the wall clock.
constexpr std::time_t kNow = 1700000000;
// Seconds per day: a 7-day history puts the cut-off at 1700000000 - 7 * 86400 = 1699395200.
constexpr std::time_t kDay = 86400;

class FileHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir((m_dir / "oldfiles").c_str(), 0755);
        ::mkdir((m_dir / "badfiles").c_str(), 0755);
        // DeleteOldFiles asks this hook for the time, so the file ages set with Put are exact.
        m_hooks.now = [] { return kNow; };
        // Each log call becomes "status|file|detail|message", so an empty detail shows as "||" in
        // the expected strings.
        m_hooks.log = [this](const CString& s, const CString& f, const CString& d, const CString& m) {
            m_lines.push_back(s + "|" + f + "|" + d + "|" + m);
        };
    }
    // The file is written first and its time set after, since writing would otherwise reset the
    // modification time.
    void Put(const std::string& rel, std::time_t modified) {
        WriteFile(m_dir / rel, "x");
        SetModified(m_dir / rel, modified);
    }
    void Run(int days) { DeleteOldFiles(m_dir.Dir(), days, m_hooks); }

    TempDir m_dir;
    FileHistoryHooks m_hooks;
    std::vector<std::string> m_lines;
};

// The cut-off is now minus days times a day; zero and negative days both give now itself.
TEST(HistoryCutOff, DaysBackAndNegativeAsZero) {
    EXPECT_EQ(HistoryCutOff(kNow, 7), kNow - 7 * kDay);
    EXPECT_EQ(HistoryCutOff(kNow, 0), kNow);
    EXPECT_EQ(HistoryCutOff(kNow, -4), kNow);
}

TEST_F(FileHistoryTest, OnlyFilesOlderThanTheHistoryGo) {
    Put("oldfiles/eight.exp", kNow - 8 * kDay);
    Put("oldfiles/six.exp", kNow - 6 * kDay);
    Put("oldfiles/exact.exp", kNow - 7 * kDay);  // equal to the cut-off counts as old
    // With 7 days, eight.exp and exact.exp are at or before the cut-off and are logged, while
    // six.exp is a day newer and stays.
    Run(7);
    EXPECT_THAT(m_lines, UnorderedElementsAre("DELETED|eight.exp||File too old. Deleted from history.",
                                              "DELETED|exact.exp||File too old. Deleted from history."));
    EXPECT_FALSE(Exists(m_dir / "oldfiles/eight.exp"));
    EXPECT_TRUE(Exists(m_dir / "oldfiles/six.exp"));
}

TEST_F(FileHistoryTest, ExportDirectoryFilesOfAnyKindGoButFoldersStay) {
    Put("WAITING.EXP", kNow - 9 * kDay);
    Put("notes.txt", kNow - 9 * kDay);
    Put("fresh.exp", kNow - kDay);
    Put("badfiles/ancient.exp", kNow - 300 * kDay);
    SetModified(m_dir / "badfiles", kNow - 300 * kDay);
    SetModified(m_dir / "oldfiles", kNow - 300 * kDay);
    Run(7);
    // Names are logged in lower case (WAITING.EXP appears as waiting.exp); the old badfiles
    // content and both old folders are left alone.
    EXPECT_THAT(m_lines, UnorderedElementsAre("DELETED|waiting.exp||File too old. Deleted from export directory.",
                                              "DELETED|notes.txt||File too old. Deleted from export directory."));
    EXPECT_TRUE(Exists(m_dir / "fresh.exp"));
    EXPECT_TRUE(Exists(m_dir / "badfiles/ancient.exp"));
    EXPECT_TRUE(Exists(m_dir / "oldfiles"));
}

TEST_F(FileHistoryTest, HistoryOfZeroTakesEverythingNotInTheFuture) {
    Put("oldfiles/now.exp", kNow);
    Put("never-imported.exp", kNow - 1);
    Put("future.exp", kNow + 60);
    // A cut-off of now takes a file stamped exactly now; a file sixty seconds ahead stays. The
    // ordered match shows history lines come before export directory lines.
    Run(0);
    EXPECT_THAT(m_lines, ElementsAre("DELETED|now.exp||File too old. Deleted from history.",
                                     "DELETED|never-imported.exp||File too old. Deleted from export directory."));
    EXPECT_TRUE(Exists(m_dir / "future.exp"));
}

TEST_F(FileHistoryTest, HistoryListsOnlyExportFiles) {
    Put("oldfiles/keep.txt", kNow - 90 * kDay);
    Run(7);
    // A non-.exp file in oldfiles is neither logged nor removed, however old.
    EXPECT_THAT(m_lines, IsEmpty());
    EXPECT_TRUE(Exists(m_dir / "oldfiles/keep.txt"));
}

TEST_F(FileHistoryTest, FilesInUseAreSkippedSilently) {
    Put("held.exp", kNow - 30 * kDay);
    // The open descriptor makes the file count as in use, and it is closed only after Run.
    int fd = ::open((m_dir / "held.exp").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    Run(7);
    ::close(fd);
    EXPECT_THAT(m_lines, IsEmpty());
    EXPECT_TRUE(Exists(m_dir / "held.exp"));
}

TEST_F(FileHistoryTest, OnlyOldFilesAreTestedForAccess) {
    // The access test scans every process's open files: hundreds of recent files must not pay for it.
    for (int i = 0; i < 300; ++i) Put("oldfiles/recent-" + std::to_string(i) + ".exp", kNow - kDay);
    for (int i = 0; i < 300; ++i) Put("waiting-" + std::to_string(i) + ".exp", kNow - 60);
    Put("oldfiles/old.exp", kNow - 30 * kDay);
    Put("old.exp", kNow - 30 * kDay);
    std::vector<std::string> tested;
    // Records each path the access hook is asked about and answers 1; only the two 30-day-old
    // files may appear, not the 600 recent ones.
    m_hooks.checkAccess = [&](const CString& path) {
        tested.push_back(path);
        return 1;
    };
    Run(7);
    EXPECT_THAT(tested, UnorderedElementsAre(m_dir / "oldfiles/old.exp", m_dir / "old.exp"));
    EXPECT_EQ(m_lines.size(), 2u);
}

TEST_F(FileHistoryTest, LinksAndPipesStayAndWhatTheyPointAtIsUntouched) {
    TempDir elsewhere;
    const std::string secret = PutLinkAndPipe(m_dir, elsewhere);
    ASSERT_FALSE(secret.empty());
    // The link's target is made old as well, so it must survive even though its age alone would
    // qualify.
    SetModified(secret, kNow - 90 * kDay);
    SetModified(m_dir / "pipe.exp", kNow - 90 * kDay);
    Run(7);
    EXPECT_THAT(m_lines, IsEmpty());
    EXPECT_TRUE(Exists(m_dir / "link.exp"));
    EXPECT_TRUE(Exists(m_dir / "pipe.exp"));
    EXPECT_TRUE(Exists(secret));
}

TEST(FileHistoryEmptySetting, TheCurrentDirectoryIsNeverCleaned) {
    TempDir cwd;
    ::mkdir((cwd / "oldfiles").c_str(), 0755);
    for (const char* n : {"oldfiles/imported.exp", "notes.txt", "waiting.exp"}) {
        WriteFile(cwd / n, "x");
        SetModified(cwd / n, kNow - 90 * kDay);
    }
    std::vector<std::string> lines;
    FileHistoryHooks hooks;
    hooks.now = [] { return kNow; };
    // Status and file name only: any line at all would mean the working directory was cleaned.
    hooks.log = [&](const CString& s, const CString& f, const CString&, const CString&) { lines.push_back(s + " " + f); };
    const std::string previous = std::filesystem::current_path();
    // Both working-directory changes are asserted, so a test never goes on from the wrong
    // directory.
    ASSERT_EQ(::chdir(cwd.Path().c_str()), 0);
    DeleteOldFiles("", 7, hooks);
    ASSERT_EQ(::chdir(previous.c_str()), 0);
    EXPECT_THAT(lines, IsEmpty());
    for (const char* n : {"oldfiles/imported.exp", "notes.txt", "waiting.exp"}) EXPECT_TRUE(Exists(cwd / n)) << n;
}

TEST_F(FileHistoryTest, RemovalThatFailsIsLoggedAndTheRestGoOn) {
    Put("a.exp", kNow - 30 * kDay);
    Put("b.exp", kNow - 30 * kDay);
    // Fails only for a.exp with an error text, which becomes the detail field of its FAILED line;
    // other paths are unlinked for real, so b.exp is still deleted.
    m_hooks.remove = [this](const CString& path, CString* error) {
        if (path == m_dir / "a.exp") {
            *error = "Read-only file system";
            return false;
        }
        return ::unlink(path.c_str()) == 0;
    };
    Run(7);
    EXPECT_THAT(m_lines, UnorderedElementsAre("FAILED|a.exp|Read-only file system|Failed to delete old file.",
                                              "DELETED|b.exp||File too old. Deleted from export directory."));
    EXPECT_TRUE(Exists(m_dir / "a.exp"));
}

}  // namespace
