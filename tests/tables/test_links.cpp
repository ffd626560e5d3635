// Linked files: the file each record carries goes into "Linked_Files" under the home directory.
#include "file_table_fixture.h"

#include "empty_key_term.h"
#include "tables/detail/links.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Builds one link record in file order: UWI, log id, depth, x position, a source path, file name
// and remark, then the file's content as a byte array. An empty content gives an empty byte array.
RecordWriter Link(const std::string& uwi, const std::string& logId, const std::string& file,
                  const std::string& content, const std::string& remark = "core photo") {
    // Captures by value because the returned writer outlives the referenced arguments.
    return [=](ExportWriter& w) {
        // The rows in these tests never hold this written path; they hold the home directory plus
        // /Linked_Files/ instead.
        w.Str(uwi).Str(logId).Num("1234.50").Num("0.25").Str("C:\\Exporter\\Links\\").Str(file).Str(remark);
        w.ByteArray({content.begin(), content.end()});
    };
}

// The fixture supplies m_home, m_work, m_boxes and m_error. EmptyKeyTermTestOf adds
// ExpectEmptyTermKeepsFilledRow, which the last test uses.
class LinksTest : public EmptyKeyTermTestOf<FileTableTest> {};

TEST_P(LinksTest, FileGoesUnderTheHomeDirectoryAndTheRowPointsThere) {
    ASSERT_TRUE(Merge<CLinksSet>("2016.0.2.0", "INSERT", 1, Link("W1", "L1", "photo.jpg", "jpeg bytes"))) << m_error;
    // The depth "1234.50" comes back as 1234.5, so it is stored as a number. The path is m_home
    // joined with /Linked_Files/.
    EXPECT_THAT(Pick(Rows<CLinksSet>(), {"UWI", "LOG_ID", "LINKDEPTH", "LINKXPOS", "LINK_PATH", "LINK_FILE", "LINK_REMARK"}),
                ElementsAre("W1|L1|1234.5|0.25|" + m_home + "/Linked_Files/|photo.jpg|core photo"));
    EXPECT_EQ(ReadText(m_home + "/Linked_Files/photo.jpg"), "jpeg bytes");
    // A successful write shows no message box.
    EXPECT_TRUE(m_boxes.Empty());
}

// Before 12.0.0.0 a record has no fields at all: nothing is read, stored or written.
TEST_P(LinksTest, RecordsOfOlderFilesCarryNothing) {
    ASSERT_TRUE(Merge<CLinksSet>("11.9.9.9", "INSERT", 2, [](ExportWriter&) {})) << m_error;
    EXPECT_THAT(Rows<CLinksSet>(), ::testing::IsEmpty());
    EXPECT_THAT(FilesUnder(m_home), ::testing::IsEmpty());
}

TEST_P(LinksTest, HomeDirectorySetting) {
    struct Case {
        const char* name;
        std::optional<std::string> home;  // nullopt: no key at all
        std::string storedPath;           // "<null>" when nothing is stored
        std::string file;                 // "" when nothing is written
    } cases[] = {
        {"no key", std::nullopt, "<null>", ""},
        {"empty", "", "<null>", ""},
        {"trailing slash", m_home + "/", m_home + "//Linked_Files/", m_home + "/Linked_Files/a.pdf"},
    };
    // Each case clears the table, the Linked_Files folder and the recorded boxes, and points the
    // profile at a new ini file. That way no key or file from an earlier case is seen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Db().ExecuteSQL("DELETE FROM TQ_LINKS");
        std::filesystem::remove_all(m_home + "/Linked_Files");
        m_boxes.Clear();
        AppProfile().SetPath(m_work.Path() + "/" + c.name + ".ini");
        if (c.home) AppProfile().WriteProfileString("General", "Home Directory", *c.home);
        // Both records are merged in every case, but with a valid home only a.pdf has bytes. With
        // the trailing slash the home is joined as written, so the rows hold m_home +
        // "//Linked_Files/", while the file is read back at the single-slash path.
        ASSERT_TRUE(Merge<CLinksSet>("12.0.0.0", "INSERT", 2,
                                     Records({Link("W1", "L1", "a.pdf", "A"), Link("W1", "L2", "b.pdf", "")})))
            << m_error;
        EXPECT_THAT(Pick(Rows<CLinksSet>(), {"LOG_ID", "LINK_PATH"}),
                    ElementsAre("L1|" + c.storedPath, "L2|" + c.storedPath));
        if (c.file.empty()) {
            // Apart from the profile files, nothing may be created anywhere under the work
            // directory.
            for (const auto& f : FilesUnder(m_work.Path())) EXPECT_THAT(f, ::testing::EndsWith(".ini"));
            ASSERT_EQ(m_boxes.Count(), 2u);  // once per record
            // The box is task modal with an OK button and an error icon, and its fixed text
            // carries no record data.
            EXPECT_EQ(m_boxes.Last().text, "Home Directory is invalid!");
            EXPECT_EQ(m_boxes.Last().caption, "INI Error");
            EXPECT_EQ(m_boxes.Last().Buttons(), unsigned(MB_OK));
            EXPECT_EQ(m_boxes.Last().Icon(), unsigned(MB_ICONERROR));
            EXPECT_TRUE(m_boxes.Last().IsTaskModal());
        } else {
            // A record without bytes writes nothing and says nothing.
            EXPECT_EQ(ReadText(c.file), "A");
            EXPECT_THAT(FilesUnder(m_home + "/Linked_Files"), ElementsAre("a.pdf"));
            EXPECT_TRUE(m_boxes.Empty());
        }
    }
}

// A name with ../ parts would land outside Linked_Files. So no file is written in the work
// directory or the home, one box names the file, and the row is still stored.
TEST_P(LinksTest, LinkedFileNameLeadingOutOfTheFolderIsNotWritten) {
    ASSERT_TRUE(Merge<CLinksSet>("2016.0.2.0", "INSERT", 1, Link("W1", "L1", "../../escaped.txt", "x"))) << m_error;
    EXPECT_FALSE(Exists(m_work.Path() + "/escaped.txt"));
    EXPECT_FALSE(Exists(m_home + "/escaped.txt"));
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_THAT(m_boxes.Last().text, HasSubstr("escaped.txt"));
    EXPECT_EQ(Rows<CLinksSet>().size(), 1u);
}

// The key is UWI, LOG_ID and LINKDEPTH. The depth keeps the file's spelling 1234.50 in the text,
// and an empty log id still appears as ''.
TEST_P(LinksTest, KeyFilterAndUpdate) {
    CLinksSet set;
    ReadRecord(set, "2016.0.2.0", Link("W1", "L1", "a.pdf", ""));
    EXPECT_EQ(BuildKeyText(set), "UWI = 'W1' AND LOG_ID = 'L1' AND LINKDEPTH = 1234.50");
    ReadRecord(set, "2016.0.2.0", Link("W1", "", "a.pdf", ""));
    EXPECT_EQ(BuildKeyText(set), "UWI = 'W1' AND LOG_ID = '' AND LINKDEPTH = 1234.50");

    // Three rows share the well. Only the one equal on all three key columns, W1/L1/1234.5, is the
    // target of the update.
    Db().ExecuteSQL("INSERT INTO TQ_LINKS (UWI, LOG_ID, LINKDEPTH, LINK_FILE) VALUES ('W1', 'L1', 1234.5, 'old.pdf'), "
                    "('W1', 'L1', 1300, 'deeper.pdf'), ('W1', 'L2', 1234.5, 'other.pdf')");
    ASSERT_TRUE(Merge<CLinksSet>("2016.0.2.0", "UPDATE", 1, Link("W1", "L1", "new.pdf", "N"))) << m_error;
    // The other two rows keep their values. Their LINK_REMARK stays NULL because the raw insert
    // left it out.
    EXPECT_THAT(Pick(Rows<CLinksSet>(), {"LOG_ID", "LINK_FILE", "LINK_REMARK"}),
                ElementsAre("L1|deeper.pdf|<null>", "L1|new.pdf|core photo", "L2|other.pdf|<null>"));
    EXPECT_EQ(ReadText(m_home + "/Linked_Files/new.pdf"), "N");
}

TEST_P(LinksTest, ALinkWithoutALogLeavesTheLogsLinkAtItsDepthAlone) {
    // The shared check is handed the key column that may be empty, a descriptor column, and a
    // builder taking those two values.
    ExpectEmptyTermKeepsFilledRow<CLinksSet>(
        "LOG_ID", "LINK_REMARK",
        [](const std::string& log, const std::string& remark) { return Link("W1", log, "a.pdf", "", remark); });
}

// Runs each test once per backend in FERRUND_BACKENDS, with names given by PrintBackend.
INSTANTIATE_TEST_SUITE_P(Backends, LinksTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
