// The exclusive-access test, copies that reach the disk, and listings of the export directory.
#include "app/station/export_files.h"
#include "app_test_util.h"
#include "file_size_limit.h"
#include "read_only_mount.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <optional>
#include <thread>

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

class ExportFilesTest : public ::testing::Test {
protected:
    TempDir m_dir;
};

TEST_F(ExportFilesTest, AFreeRegularFileIsAvailable) {
    const std::string path = m_dir / "a.exp";
    WriteFile(path, "data");
    CString message = "untouched";
    EXPECT_EQ(CheckFileAccess(path, &message), 1);
    EXPECT_EQ(message, "untouched");
    // The test leaves nothing behind: the file can be had again at once.
    EXPECT_EQ(CheckFileAccess(path, nullptr), 1);
}

TEST_F(ExportFilesTest, FilesThatCannotBeHadExclusivelyAreBusyAndSayWhy) {
    const std::string missing = m_dir / "missing.exp";
    const std::string dir = m_dir / "sub";
    ::mkdir(dir.c_str(), 0755);
    const std::string readOnly = m_dir / "ro.exp";
    WriteFile(readOnly, "x");
    ::chmod(readOnly.c_str(), 0444);
    const std::string link = m_dir / "link.exp";
    ASSERT_EQ(::symlink(readOnly.c_str(), link.c_str()), 0);
    const struct {
        std::string path;
        const char* cause;
    } cases[] = {{missing, "No such file or directory"},
                 {dir, kNotRegularFileText},
                 {link, kNotRegularFileText},
                 {readOnly, kReadOnlyFileText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CString message, cause;
        EXPECT_EQ(CheckFileAccess(c.path, &message, &cause), kFileBusy);
        EXPECT_EQ(message, "File access error. Try again later.");
        EXPECT_EQ(cause, c.cause);
    }
    EXPECT_FALSE(Exists(missing));
}

// An export folder on a file system mounted read-only (a share, say): its files wait, since
// none could be moved once imported, and their lines say why.
TEST_F(ExportFilesTest, AFileOnAReadOnlyFileSystemIsBusyWithTheSystemsReason) {
    const std::string folder = m_dir / "share";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/well-00.exp";
    const int result = InReadOnlyMount(
        folder,
        [&] {
            WriteFile(path, "data");
            return Exists(path);
        },
        [&] {
            CString message, cause;
            if (CheckFileAccess(path, &message, &cause) != kFileBusy) return 1;
            if (message != kFileAccessErrorText) return 2;
            return cause == "Read-only file system" ? 0 : 3;
        });
    if (result == kNoReadOnlyMount) GTEST_SKIP() << "no mount namespace to mount a read-only file system in";
    EXPECT_EQ(result, 0) << "1: the file was taken; 2: the message; 3: the reason";
}

TEST_F(ExportFilesTest, AFileOpenInAnotherProcessIsBusy) {
    const std::string path = m_dir / "held.exp";
    WriteFile(path, "data");
    // A reader, and a handle that only names the file (which no lease shows).
    for (int flags : {O_RDONLY, O_PATH}) {
        SCOPED_TRACE(flags);
        {
            FileHolder holder(path, flags);
            ASSERT_TRUE(holder.Running());
            CString cause;
            EXPECT_EQ(CheckFileAccess(path, nullptr, &cause), kFileBusy);
            EXPECT_EQ(cause, kOpenElsewhereText);
        }
        EXPECT_EQ(CheckFileAccess(path, nullptr), 1);
    }
}

// What another process has open when a pass first looks through the process table, and at the
// file's turn later in the pass: only the handles at the file's turn decide.
struct HandleCase {
    const char* name;
    int atLook;  // open flags of the handle then, or -1 for none
    int atTurn;  // the same handle when equal, else a new one (or none)
    int expected;
    int looks;  // through the whole process table, the pass's own look included
};

void PrintTo(const HandleCase& c, std::ostream* os) { *os << c.name; }

class HandleDuringThePass : public ExportFilesTest, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(HandleDuringThePass, OnlyTheHandlesAtTheFilesTurnDecide) {
    const HandleCase& c = GetParam();
    const std::string first = m_dir / "first.exp";
    const std::string path = m_dir / "later.exp";
    WriteFile(first, "data");
    WriteFile(path, "data");
    int looks = 0;
    COpenFiles openFiles([&] { ++looks; });
    CFileLooks settled{std::chrono::seconds(0)};
    std::optional<FileHolder> holder;
    if (c.atLook >= 0) holder.emplace(path, c.atLook);
    // The pass's first file makes its one look.
    ASSERT_EQ(CheckFileAccess(first, nullptr, settled, &openFiles), 1);
    ASSERT_EQ(looks, 1);
    if (c.atTurn != c.atLook) {
        holder.reset();
        if (c.atTurn >= 0) holder.emplace(path, c.atTurn);
    }
    ASSERT_TRUE(!holder || holder->Running());
    EXPECT_EQ(CheckFileAccess(path, nullptr, settled, &openFiles), c.expected);
    EXPECT_EQ(looks, c.looks);
}

INSTANTIATE_TEST_SUITE_P(
    Handles, HandleDuringThePass,
    ::testing::Values(HandleCase{"NeverOpen", -1, -1, 1, 1},
                      // The lease shows a reader that came after the look, and one still there.
                      HandleCase{"OpenedAfterTheLook", -1, O_RDONLY, kFileBusy, 1},
                      HandleCase{"OpenAllAlong", O_RDONLY, O_RDONLY, kFileBusy, 1},
                      // Seen at the look but closed since: looked for again, and taken.
                      HandleCase{"ClosedSinceTheLook", O_RDONLY, -1, 1, 2},
                      // A handle that only names the file escapes the lease; the look catches it.
                      HandleCase{"PathHandleAllAlong", O_PATH, O_PATH, kFileBusy, 2},
                      HandleCase{"PathHandleClosedSinceTheLook", O_PATH, -1, 1, 2}),
    [](const ::testing::TestParamInfo<HandleCase>& info) { return std::string(info.param.name); });

TEST_F(ExportFilesTest, AFileOpenOrLockedHereIsBusy) {
    const std::string path = m_dir / "mine.exp";
    WriteFile(path, "data");
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    CString cause;
    EXPECT_EQ(CheckFileAccess(path, nullptr, &cause), kFileBusy);
    EXPECT_EQ(cause, kOpenElsewhereText);
    ::close(fd);

    // Locked as well as open: still busy until it is closed.
    fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(CheckFileAccess(path, nullptr, &cause), kFileBusy);
    EXPECT_EQ(cause, kLockedElsewhereText);
    ::close(fd);
    EXPECT_EQ(CheckFileAccess(path, nullptr), 1);
}

TEST_F(ExportFilesTest, LinksPipesAndDevicesAreNeverTaken) {
    TempDir elsewhere;
    const std::string secret = PutLinkAndPipe(m_dir, elsewhere);
    ASSERT_FALSE(secret.empty());
    // Opening a pipe for reading and writing does not block, so only a refusal ends this at once.
    for (const std::string& path : {m_dir / "link.exp", m_dir / "pipe.exp", std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(CheckFileAccess(path, nullptr), kFileBusy);
    }
    EXPECT_EQ(CheckFileAccess(secret, nullptr), 1);  // the file itself is free
}

TEST_F(ExportFilesTest, ListingOfRegularFilesLeavesOutEverythingElse) {
    WriteFile(m_dir / "real.exp", "x");
    ::mkdir((m_dir / "folder.exp").c_str(), 0755);
    ::symlink((m_dir / "real.exp").c_str(), (m_dir / "link.exp").c_str());
    ::mkfifo((m_dir / "pipe.exp").c_str(), 0666);
    std::vector<CString> names;
    for (const ExportEntry& e : ListDirectory(m_dir.Dir(), ".exp", true)) names.push_back(e.name);
    EXPECT_THAT(names, UnorderedElementsAre("real.exp"));
    EXPECT_EQ(ListDirectory(m_dir.Dir(), ".exp").size(), 4u);
    // No folder named: the current directory is not listed in its place.
    EXPECT_TRUE(ListDirectory("", "").empty());
}

TEST_F(ExportFilesTest, ListingIsInNameOrderWithoutRegardToCase) {
    // Created neither in name order nor against it, so no folder's own order passes by chance.
    for (const char* name : {"well_2.EXP", "b.exp", "WELL_10.exp", "A.exp", "wella.exp", "a.exp", "well_1.exp"})
        WriteFile(m_dir / name, "");
    std::vector<CString> names;
    for (const ExportEntry& e : ListDirectory(m_dir.Dir(), ".exp", true)) names.push_back(e.name);
    // Upper-cased, "_" comes after the letters and "." before the digits; names equal but for
    // case keep one order too.
    EXPECT_THAT(names, ElementsAre("A.exp", "a.exp", "b.exp", "wella.exp", "well_1.exp", "WELL_10.exp", "well_2.EXP"));
}

TEST_F(ExportFilesTest, CopyIsNoMoreOpenThanItsOriginal) {
    struct {
        mode_t source;
        int existing;  // mode of a destination already there, or -1
        mode_t copy;
    } cases[] = {{0600, -1, 0600}, {0640, -1, 0640}, {0600, 0666, 0600}, {0640, 0604, 0600}, {0644, 0600, 0600}};
    const mode_t previousMask = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " over " + std::to_string(c.existing));
        const std::string source = m_dir / "source.exp", copy = m_dir / "copy.exp";
        ::unlink(copy.c_str());
        WriteFile(source, "content");
        ::chmod(source.c_str(), c.source);
        if (c.existing >= 0) {
            WriteFile(copy, "old");
            ::chmod(copy.c_str(), static_cast<mode_t>(c.existing));
        }
        ASSERT_TRUE(CopyExportFile(source, copy));
        struct stat st {};
        ASSERT_EQ(::stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.copy);
        EXPECT_EQ(ReadFile(copy), "content");
    }
    ::umask(previousMask);
}

TEST_F(ExportFilesTest, CopyFollowsNoLinkAtEitherEnd) {
    TempDir elsewhere;
    const std::string outside = elsewhere / "outside.exp";
    WriteFile(outside, "outside");
    WriteFile(m_dir / "a.exp", "a");
    ::symlink(outside.c_str(), (m_dir / "link.exp").c_str());
    ::symlink(outside.c_str(), (m_dir / "planted.exp").c_str());
    EXPECT_FALSE(CopyExportFile(m_dir / "link.exp", m_dir / "copy.exp"));
    EXPECT_FALSE(Exists(m_dir / "copy.exp"));
    EXPECT_FALSE(CopyExportFile(m_dir / "a.exp", m_dir / "planted.exp"));
    EXPECT_EQ(ReadFile(outside), "outside");
    EXPECT_THAT(FolderEntries(m_dir.Path()), ElementsAre("a.exp", "link.exp", "planted.exp"));
}

// A clock the test moves by hand.
struct ManualClock {
    std::chrono::steady_clock::time_point now{};
    CFileLooks::Clock Fn() {
        return [this] { return now; };
    }
};

TEST_F(ExportFilesTest, AFileSettlesOnlyAfterStayingTheSameForTheSettleTime) {
    ManualClock clock;
    CFileLooks looks(std::chrono::seconds(30), clock.Fn());
    const std::string path = m_dir / "a.exp";
    WriteFile(path, "part");
    auto look = [&] {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return looks.Settled(path, st);
    };
    EXPECT_FALSE(look());  // never seen before
    clock.now += std::chrono::seconds(29);
    EXPECT_FALSE(look());
    clock.now += std::chrono::seconds(1);
    EXPECT_TRUE(look());
    // It grows: the wait starts again from this look.
    WriteFile(path, "part and more");
    clock.now += std::chrono::seconds(60);
    EXPECT_FALSE(look());
    clock.now += std::chrono::seconds(30);
    EXPECT_TRUE(look());
    // Touched without growing counts as a change as well.
    SetModified(path, 1000000000);
    clock.now += std::chrono::seconds(60);
    EXPECT_FALSE(look());
}

TEST_F(ExportFilesTest, LooksAtFilesThatHaveGoneAreForgotten) {
    CFileLooks looks(std::chrono::seconds(30));
    struct stat st {};
    WriteFile(m_dir / "kept.exp", "x");
    ::stat((m_dir / "kept.exp").c_str(), &st);
    looks.Settled(m_dir / "kept.exp", st);
    for (int i = 0; i < 300; ++i) looks.Settled(m_dir / ("gone-" + std::to_string(i) + ".exp"), st);
    EXPECT_LT(looks.Remembered(), 100u);
    EXPECT_GE(looks.Remembered(), 1u);
}

// The station and the writer run as two users other than root, so the station can see
// neither the writer's open files nor lease a file it does not own.
class BusyByAnotherUser : public ExportFilesTest {
protected:
    static constexpr uid_t kStationUser = 65533;
    static constexpr gid_t kStationGroup = 65533;

    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "runs the writer and the station as two other users, which needs root (this runs as uid "
                         << ::geteuid() << ")";
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "no user 'nobody' to run the writer";
        m_writerUid = nobody->pw_uid;
        m_writerGid = nobody->pw_gid;
        ::chmod(m_dir.Path().c_str(), 0755);
        m_path = m_dir / "arriving.exp";
        WriteFile(m_path, "");
        ::chmod(m_path.c_str(), 0666);
    }

    // Two looks by the station, gapMs apart, with a settle time of settleMs: bit 0 set when
    // the first answered busy, bit 1 when the second did.
    int TwoLooks(int settleMs, int gapMs) {
        return RunAsUser(kStationUser, kStationGroup, [&] {
            CFileLooks looks{std::chrono::milliseconds(settleMs)};
            const bool first = CheckFileAccess(m_path, nullptr, looks) == kFileBusy;
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
            const bool second = CheckFileAccess(m_path, nullptr, looks) == kFileBusy;
            return (first ? 1 : 0) | (second ? 2 : 0);
        });
    }

    uid_t m_writerUid = 0;
    gid_t m_writerGid = 0;
    std::string m_path;
};

TEST_F(BusyByAnotherUser, AFileStillBeingWrittenIsBusyAndTakenOnceAtRest) {
    ASSERT_EQ(::chown(m_path.c_str(), m_writerUid, m_writerGid), 0);
    {
        OtherUserWriter writer(m_path, m_writerUid, m_writerGid, true);
        ASSERT_TRUE(writer.Ready());
        EXPECT_EQ(TwoLooks(100, 400), 3) << "a file another user's program is writing was taken";
    }
    // The writer is done: busy at the first look, taken once it has stayed the same.
    EXPECT_EQ(TwoLooks(100, 400), 1);
    EXPECT_EQ(ReadFile(m_path).substr(0, 4), "part");
}

TEST_F(BusyByAnotherUser, AFileTheStationOwnsIsBusyWhileAnyoneHasItOpenForWriting) {
    ASSERT_EQ(::chown(m_path.c_str(), kStationUser, kStationGroup), 0);
    {
        // An idle writer: the file does not change, yet the lease shows it open.
        OtherUserWriter writer(m_path, m_writerUid, m_writerGid, false);
        ASSERT_TRUE(writer.Ready());
        EXPECT_EQ(TwoLooks(0, 50), 3);
    }
    // No one has it open: taken at the first look, no settling needed.
    EXPECT_EQ(TwoLooks(0, 0), 0);
}

// Another user's file whose mode lets the station only read it: busy while its owner writes it,
// taken once it has stayed the same; one the station cannot read at all is busy with the reason.
TEST_F(BusyByAnotherUser, AFileTheStationMayOnlyReadIsTakenOnceAtRest) {
    ASSERT_EQ(::chown(m_path.c_str(), m_writerUid, m_writerGid), 0);
    ASSERT_EQ(::chmod(m_path.c_str(), 0644), 0);
    {
        OtherUserWriter writer(m_path, m_writerUid, m_writerGid, true);
        ASSERT_TRUE(writer.Ready());
        EXPECT_EQ(TwoLooks(100, 400), 3) << "a file its owner is writing was taken";
    }
    EXPECT_EQ(TwoLooks(100, 400), 1);

    ASSERT_EQ(::chmod(m_path.c_str(), 0600), 0);
    const int unreadable = RunAsUser(kStationUser, kStationGroup, [&] {
        CFileLooks looks{std::chrono::seconds(0)};
        CString message, cause;
        const int first = CheckFileAccess(m_path, &message, looks, nullptr, &cause);
        const int second = CheckFileAccess(m_path, nullptr, looks);
        return first == kFileBusy && second == kFileBusy && message == kFileAccessErrorText &&
                       cause == "Permission denied"
                   ? 0
                   : 1;
    });
    EXPECT_EQ(unreadable, 0) << "a file the station cannot read is busy, with the reason";
}

// A file that waits for the settle time says what it waits for, and why the station cannot see
// its writers.
TEST_F(BusyByAnotherUser, AFileWaitingToSettleSaysWhatItWaitsFor) {
    const struct {
        bool station;  // owned by the station's user, else by the writer's
        mode_t mode;
        const char* cause;
    } cases[] = {{false, 0666, "Another user's file: imported once unchanged for 100 milliseconds"},
                 {false, 0644, "Another user's file: imported once unchanged for 100 milliseconds"},
                 {true, 0464, "Read-only for the station: imported once unchanged for 100 milliseconds"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        ASSERT_EQ(::chown(m_path.c_str(), c.station ? kStationUser : m_writerUid, c.station ? kStationGroup : m_writerGid),
                  0);
        ASSERT_EQ(::chmod(m_path.c_str(), c.mode), 0);
        const int result = RunAsUser(kStationUser, kStationGroup, [&] {
            CFileLooks looks{std::chrono::milliseconds(100)};
            CString message, cause;
            if (CheckFileAccess(m_path, &message, looks, nullptr, &cause) != kFileBusy) return 1;
            return message == kFileAccessErrorText && cause == c.cause ? 0 : 2;
        });
        EXPECT_EQ(result, 0) << "1: taken at the first look; 2: the message or the reason";
    }
}

// A file the station may not lease: after the pass's look, only a fresh look at the file's
// turn shows a process (of the station's own user) that opened it since.
TEST_F(BusyByAnotherUser, AFileTheStationCannotLeaseIsLookedForAgainAtItsTurn) {
    ASSERT_EQ(::chown(m_path.c_str(), m_writerUid, m_writerGid), 0);
    const std::string first = m_dir / "first.exp";
    WriteFile(first, "data");
    ASSERT_EQ(::chown(first.c_str(), kStationUser, kStationGroup), 0);
    const int seen = RunAsUser(kStationUser, kStationGroup, [&] {
        int looks = 0;
        COpenFiles openFiles([&] { ++looks; });
        CFileLooks settled{std::chrono::seconds(0)};
        // The first look at the file notes it; from then on it counts as at rest.
        if (CheckFileAccess(first, nullptr, settled, &openFiles) != 1 || looks != 1) return 10;
        if (CheckFileAccess(m_path, nullptr, settled, &openFiles) != kFileBusy) return 11;
        int answer = 0;
        {
            FileHolder reader(m_path);
            if (!reader.Running()) return 12;
            answer |= CheckFileAccess(m_path, nullptr, settled, &openFiles) == kFileBusy ? 1 : 0;
        }
        answer |= CheckFileAccess(m_path, nullptr, settled, &openFiles) == 1 ? 2 : 0;
        return looks == 4 ? answer : 13;
    });
    EXPECT_EQ(seen, 3) << "1: busy while the reader had it open, 2: taken once it closed";
}

TEST_F(ExportFilesTest, CopyIsExactInChunksAndOverwrites) {
    std::string content;
    for (size_t i = 0; i < 2 * kCopyChunkBytes + 17; ++i) content += static_cast<char>(i * 31 % 251);
    const std::string source = m_dir / "big.exp";
    const std::string destination = m_dir / "copy.exp";
    WriteFile(source, content);
    WriteFile(destination, std::string(3 * kCopyChunkBytes, 'o'));  // longer than the copy
    ASSERT_TRUE(CopyExportFile(source, destination));
    EXPECT_EQ(ReadFile(destination), content);
    EXPECT_EQ(ReadFile(source), content);
}

TEST_F(ExportFilesTest, CopyFailsWithoutASourceOrAWritableDestination) {
    EXPECT_FALSE(CopyExportFile(m_dir / "none.exp", m_dir / "out.exp"));
    EXPECT_FALSE(Exists(m_dir / "out.exp"));
    WriteFile(m_dir / "in.exp", "x");
    EXPECT_FALSE(CopyExportFile(m_dir / "in.exp", m_dir / "no-such-dir/out.exp"));
    // A folder where the copy should go is no older copy to replace.
    ::mkdir((m_dir / "taken.exp").c_str(), 0755);
    EXPECT_FALSE(CopyExportFile(m_dir / "in.exp", m_dir / "taken.exp"));
    EXPECT_THAT(FolderEntries(m_dir.Path()), ElementsAre("in.exp", "taken.exp"));
}

// A folder that fills up during the copy: nothing of the copy is left, not even under another
// name, and an older copy stays whole until a copy that fits replaces it.
TEST_F(ExportFilesTest, ACopyThatDoesNotFitLeavesNothingBehind) {
    std::string content;
    for (size_t i = 0; i < 3 * kCopyChunkBytes; ++i) content += static_cast<char>('a' + i % 26);
    const std::string source = m_dir / "in.exp";
    WriteFile(source, content);
    const std::string history = m_dir / "oldfiles";
    ::mkdir(history.c_str(), 0755);
    const std::string destination = history + "/in.exp";
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "over an older copy" : "no older copy");
        if (older) WriteFile(destination, "the older copy");
        {
            ScopedFileSizeLimit full(kCopyChunkBytes + 100);
            EXPECT_FALSE(CopyExportFile(source, destination));
        }
        EXPECT_EQ(FolderEntries(history), older ? std::vector<std::string>{"in.exp"} : std::vector<std::string>{});
        if (older) {
            EXPECT_EQ(ReadFile(destination), "the older copy");
        }
    }
    ASSERT_TRUE(CopyExportFile(source, destination));
    EXPECT_EQ(ReadFile(destination), content);
    EXPECT_THAT(FolderEntries(history), ElementsAre("in.exp"));
    EXPECT_EQ(ReadFile(source), content);
}

// A station killed while copying leaves its part-written copy; the clean-up of the folder
// removes it, but never one a living process is still writing. A copy reads no folder: the
// folders hold the whole history, and the pass cleans them once.
TEST_F(ExportFilesTest, ACopyLeftByAKilledStationIsRemovedByTheFoldersCleanUp) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string history = m_dir / "oldfiles";
    ::mkdir(history.c_str(), 0755);
    const std::string left = ".ferrund-copy-" + std::to_string(gone) + "-1";
    const std::string living = ".ferrund-copy-" + std::to_string(::getppid()) + "-1";
    for (const std::string& name : {left, living, std::string(".ferrund-copy-notes")}) WriteFile(history + "/" + name, "part");
    WriteFile(m_dir / "in.exp", "whole");
    ASSERT_TRUE(CopyExportFile(m_dir / "in.exp", history + "/in.exp"));
    EXPECT_THAT(FolderEntries(history), UnorderedElementsAre(".ferrund-copy-notes", left, living, "in.exp"));
    RemoveLeftCopies(history);
    EXPECT_THAT(FolderEntries(history), UnorderedElementsAre(".ferrund-copy-notes", living, "in.exp"));
    RemoveLeftCopies(m_dir / "no-such-folder");
}

TEST_F(ExportFilesTest, RemovalFailureSaysWhy) {
    CString error;
    EXPECT_FALSE(RemoveExportFile(m_dir / "none.exp", &error));
    EXPECT_FALSE(error.empty());
    WriteFile(m_dir / "x.exp", "x");
    EXPECT_TRUE(RemoveExportFile(m_dir / "x.exp", &error));
    EXPECT_FALSE(Exists(m_dir / "x.exp"));
}

TEST_F(ExportFilesTest, ListingMatchesTheExtensionInAnyCase) {
    for (const char* name : {"WELL_A.EXP", "b.exp", "c.Exp", "notes.txt", "d.exp.bak"}) WriteFile(m_dir / name, "");
    ::mkdir((m_dir / "oldfiles").c_str(), 0755);
    std::vector<std::pair<CString, CString>> got;
    for (const ExportEntry& e : ListDirectory(m_dir.Dir(), ".exp")) got.emplace_back(e.name, e.lowerName);
    EXPECT_THAT(got, UnorderedElementsAre(std::pair<CString, CString>{"WELL_A.EXP", "well_a.exp"},
                                          std::pair<CString, CString>{"b.exp", "b.exp"},
                                          std::pair<CString, CString>{"c.Exp", "c.exp"}));
    std::vector<CString> all;
    for (const ExportEntry& e : ListDirectory(m_dir.Dir(), "")) all.push_back(e.name);
    EXPECT_EQ(all.size(), 8u);  // five files, "oldfiles", "." and ".."
}

}  // namespace
