// The exclusive-access test, copies that reach the disk, and listings of the export directory.
#include "app/core/export_files.h"
#include "app_test_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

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

TEST_F(ExportFilesTest, FilesThatCannotBeHadExclusivelyAreBusy) {
    const std::string missing = m_dir / "missing.exp";
    const std::string dir = m_dir / "sub";
    ::mkdir(dir.c_str(), 0755);
    const std::string readOnly = m_dir / "ro.exp";
    WriteFile(readOnly, "x");
    ::chmod(readOnly.c_str(), 0444);
    for (const std::string& path : {missing, dir, readOnly}) {
        SCOPED_TRACE(path);
        CString message;
        EXPECT_EQ(CheckFileAccess(path, &message), kFileBusy);
        EXPECT_EQ(message, "File access error. Try again later.");
    }
    EXPECT_FALSE(Exists(missing));
}

TEST_F(ExportFilesTest, AFileOpenInAnotherProcessIsBusy) {
    const std::string path = m_dir / "held.exp";
    WriteFile(path, "data");
    {
        FileHolder holder(path);
        ASSERT_TRUE(holder.Running());
        EXPECT_EQ(CheckFileAccess(path, nullptr), kFileBusy);
    }
    EXPECT_EQ(CheckFileAccess(path, nullptr), 1);
}

TEST_F(ExportFilesTest, AFileOpenOrLockedHereIsBusy) {
    const std::string path = m_dir / "mine.exp";
    WriteFile(path, "data");
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(CheckFileAccess(path, nullptr), kFileBusy);
    ::close(fd);

    // Locked as well as open: still busy until it is closed.
    fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(CheckFileAccess(path, nullptr), kFileBusy);
    ::close(fd);
    EXPECT_EQ(CheckFileAccess(path, nullptr), 1);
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
