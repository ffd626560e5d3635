// The file a pass imports: opened once, copied from that descriptor, and taken out of the
// export directory only while its name still names it unchanged.
#include "app/station/export_files.h"
#include "app/station/imported_file.h"
#include "app_test_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

class ImportedFileTest : public ::testing::Test {
protected:
    TempDir m_dir;
};

TEST_F(ImportedFileTest, OpensOnlyARegularFileAndSaysWhyNot) {
    WriteFile(m_dir / "a.exp", "data");
    ::symlink((m_dir / "a.exp").c_str(), (m_dir / "link.exp").c_str());
    ::mkdir((m_dir / "folder.exp").c_str(), 0755);
    const struct {
        const char* name;
        const char* error;
    } refused[] = {{"link.exp", "Too many levels of symbolic links"},
                   {"missing.exp", "No such file or directory"},
                   {"folder.exp", "Not a regular file"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        CImportedFile file;
        CString error;
        EXPECT_FALSE(file.Open(m_dir / r.name, &error));
        EXPECT_EQ(error, r.error);
        EXPECT_EQ(file.Fd(), -1);
    }
    CImportedFile file;
    ASSERT_TRUE(file.Open(m_dir / "a.exp", nullptr));
    EXPECT_EQ(file.Opened().st_size, 4);
    EXPECT_TRUE(file.Unchanged());
    EXPECT_TRUE(file.StillAt(m_dir / "a.exp"));
    EXPECT_FALSE(file.StillAt(m_dir / "link.exp"));
}

TEST_F(ImportedFileTest, KnowsWhenItChangedOrItsNameNamesAnotherFile) {
    const std::string path = m_dir / "a.exp";
    WriteFile(path, "data");
    CImportedFile renamedOver, written;
    ASSERT_TRUE(renamedOver.Open(path, nullptr));
    WriteFile(m_dir / "b.exp", "newer");
    ASSERT_EQ(::rename((m_dir / "b.exp").c_str(), path.c_str()), 0);
    EXPECT_TRUE(renamedOver.Unchanged());  // what it holds is still there, under no name
    EXPECT_FALSE(renamedOver.StillAt(path));

    ASSERT_TRUE(written.Open(path, nullptr));
    std::ofstream(path, std::ios::app) << "and more";
    EXPECT_FALSE(written.Unchanged());
    EXPECT_FALSE(written.StillAt(path));
}

// The copy comes from the descriptor, from its start, whatever has been read of it and
// whatever bears its name now.
TEST_F(ImportedFileTest, TheCopyIsOfTheOpenFileFromItsStart) {
    const std::string path = m_dir / "a.exp";
    const std::string content(2 * kCopyChunkBytes + 5, 'a');
    WriteFile(path, content);
    CImportedFile file;
    ASSERT_TRUE(file.Open(path, nullptr));
    ASSERT_EQ(::lseek(file.Fd(), 0, SEEK_END), static_cast<off_t>(content.size()));
    WriteFile(m_dir / "b.exp", "newer");
    ASSERT_EQ(::rename((m_dir / "b.exp").c_str(), path.c_str()), 0);
    CString error;
    ASSERT_TRUE(CopyExportFile(file.Fd(), m_dir / "copy.exp", &error)) << error;
    EXPECT_EQ(ReadFile(m_dir / "copy.exp"), content);
}

// Only the file that was opened, unchanged, is taken out of the folder; anything else under
// its name stays as it is, and nothing is left under another name. A name as long as a folder
// allows is no different.
TEST_F(ImportedFileTest, OnlyTheFileThatWasOpenedIsRemoved) {
    for (const std::string& name : {std::string("a.exp"), std::string(251, 'a') + ".exp"}) {
        SCOPED_TRACE(name.size());
        const std::string path = m_dir / name;
        const struct {
            const char* name;
            std::function<void()> meanwhile;
            RemoveResult result;
            const char* left;  // what the name holds afterwards, or nullptr for nothing
        } cases[] = {
            {"unchanged", [] {}, RemoveResult::Removed, nullptr},
            {"renamed over",
             [&] {
                 WriteFile(m_dir / "b.exp", "newer");
                 ::rename((m_dir / "b.exp").c_str(), path.c_str());
             },
             RemoveResult::NotOurs, "newer"},
            {"written anew", [&] { WriteFile(path, "rewritten"); }, RemoveResult::NotOurs, "rewritten"},
            {"gone", [&] { ::unlink(path.c_str()); }, RemoveResult::NotOurs, nullptr},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            WriteFile(path, "data");
            CImportedFile file;
            ASSERT_TRUE(file.Open(path, nullptr));
            c.meanwhile();
            CString error;
            EXPECT_EQ(RemoveImportedFile(path, file.Opened(), &error), c.result) << error;
            // The folder the removal put it aside in goes with its pass, since nothing is in it.
            DropAsideFolder();
            if (c.left) {
                EXPECT_THAT(FolderEntries(m_dir.Path()), ElementsAre(name));
                EXPECT_EQ(ReadFile(path), c.left);
            } else {
                EXPECT_THAT(FolderEntries(m_dir.Path()), ::testing::IsEmpty());
            }
            ::unlink(path.c_str());
        }
    }
}

// A file an earlier removal left in the folder under the same name (it could not be put back)
// stays there; the next removal of that name puts the file aside in a folder of its own.
TEST_F(ImportedFileTest, AFileLeftAsideUnderItsNameStaysWhenTheNameIsRemovedAgain) {
    const std::string path = m_dir / "a.exp";
    WriteFile(path, "first");
    CImportedFile first;
    ASSERT_TRUE(first.Open(path, nullptr));
    ASSERT_EQ(RemoveImportedFile(path, first.Opened(), nullptr), RemoveResult::Removed);
    const std::vector<std::string> entries = FolderEntries(m_dir.Path());
    ASSERT_EQ(entries.size(), 1u);  // the folder kept for the pass's next removals
    const std::string aside = m_dir / entries[0];
    WriteFile(aside + "/a.exp", "left aside");

    WriteFile(path, "second");
    CImportedFile second;
    ASSERT_TRUE(second.Open(path, nullptr));
    CString error;
    EXPECT_EQ(RemoveImportedFile(path, second.Opened(), &error), RemoveResult::Removed) << error;
    EXPECT_EQ(ReadFile(aside + "/a.exp"), "left aside");
    DropAsideFolder();
    EXPECT_THAT(FolderEntries(m_dir.Path()), ElementsAre(entries[0]));
    ::unlink((aside + "/a.exp").c_str());
    ::rmdir(aside.c_str());
}

}  // namespace
