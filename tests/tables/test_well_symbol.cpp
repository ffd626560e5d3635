// A well's staged symbols with their per-well picture files, and the well-symbol rows made from them.
#include "file_table_fixture.h"
#include "tables/detail/well_symbol.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Field values of one staged record that a test may change. The two picture texts differ so that
// the SYMBOL and SYMBOLM copies can be told apart on disk.
struct StagedRecord {
    std::string uwi = "W1";
    std::string shortForm = "crin";
    std::string category = "fossil";
    std::string file = "CRINOID.WMF";
    std::string picture = "picture";
    std::string pictureM = "picture-m";
};

// Returns a writer, capturing `r` by value so it outlives the caller's struct. It emits the 17
// columns as five texts, six numeric fields and six texts, then the SYMBOL picture and then the
// SYMBOLM picture as byte arrays.
RecordWriter Staged(const StagedRecord& r) {
    return [r](ExportWriter& w) {
        w.Str(r.uwi).Str(r.shortForm).Str(r.category).Str("Crinoid").Str(r.file);
        w.Num("100").Num("30").Num("20").Str("n").Num("100").Num("120");
        w.Str("c").Str("y").Str("y").Str("white").Str("wmf").Str("YES");
        w.ByteArray({r.picture.begin(), r.picture.end()});
        w.ByteArray({r.pictureM.begin(), r.pictureM.end()});
    };
}

class WellSymbolTest : public FileTableTest {
protected:
    // Both picture folders live under the fixture's m_home, so FilesUnder(m_home) lists everything
    // the staging set writes.
    std::string Dir() const { return m_home + "/SYMBOL"; }
    std::string MDir() const { return m_home + "/SYMBOLM"; }
    // Each merge hands the staging set both folders before it reads any record.
    bool MergeStaged(const std::string& version, uint16_t count, const RecordWriter& records) {
        return MergeWith<CWellSymbolStagingSet>(
            [this](CWellSymbolStagingSet& s) { s.SetSymbolFolders(Dir(), MDir()); }, version, "INSERT", count, records);
    }
};

// Every version carries all 17 fields and both pictures; the folder is the record's UWI.
TEST_P(WellSymbolTest, StagingRecordsWritePicturesIntoTheirWellsFolders) {
    // Both versions must give the same rows and files. The table is emptied on each pass; the
    // files from the first pass are rewritten under the same names, so the listing stays at four.
    for (const char* version : {"5.0", "2016.0.2.0"}) {
        SCOPED_TRACE(version);
        Db().ExecuteSQL("DELETE FROM TQ_WELL_SYMBOL_STAGING");
        StagedRecord other;
        other.uwi = "W2";
        // The trailing space and tab are dropped. The row stores "OTHER.WMF" and the file is
        // written under that trimmed name.
        other.file = "OTHER.WMF \t";
        ASSERT_TRUE(MergeStaged(version, 2, Records({Staged({}), Staged(other)}))) << m_error;
        EXPECT_THAT(Pick(Rows<CWellSymbolStagingSet>(),
                         {"UWI", "SHORT_FORM", "CATEGORY", "LONG_FORM", "FILENAME", "ORIGINAL_SCALE", "WIDTH",
                          "HEIGHT", "REPEATABLE", "MIN_SCREEN_SCALE", "MIN_PRINTER_SCALE", "ALIGNMENT", "SCALING_X",
                          "SCALING_Y", "BACKGROUND_COLOR", "SYMBOL_TYPE", "WELL_SPECIFIC"}),
                    ElementsAre("W1|crin|fossil|Crinoid|CRINOID.WMF|100|30|20|n|100|120|c|y|y|white|wmf|YES",
                                "W2|crin|fossil|Crinoid|OTHER.WMF|100|30|20|n|100|120|c|y|y|white|wmf|YES"));
        // Appending '|' in SQL exposes trailing whitespace in the stored value, which the Pick
        // comparison above would not show.
        EXPECT_EQ(Db().QueryColumn("SELECT FILENAME || '|' FROM TQ_WELL_SYMBOL_STAGING WHERE UWI = 'W2'"),
                  (std::vector<std::optional<std::string>>{"OTHER.WMF|"}));
        EXPECT_THAT(FilesUnder(m_home), ElementsAre("SYMBOL/W1/CRINOID.WMF", "SYMBOL/W2/OTHER.WMF",
                                                    "SYMBOLM/W1/CRINOID.WMF", "SYMBOLM/W2/OTHER.WMF"));
        EXPECT_EQ(ReadText(Dir() + "/W1/CRINOID.WMF"), "picture");
        EXPECT_EQ(ReadText(MDir() + "/W1/CRINOID.WMF"), "picture-m");
        // Writing every picture succeeded, so no message box was shown.
        EXPECT_TRUE(m_boxes.Empty());
    }
}

// Only a first copy that cannot be written is told, once per record; the row is stored anyway.
TEST_P(WellSymbolTest, FirstCopyThatCannotBeWrittenIsToldOnce) {
    // W1 has an empty first picture and W2 an empty second one. Only W1's missing SYMBOL copy
    // raises a box. W2's missing SYMBOLM copy writes no file and shows nothing.
    StagedRecord noFirst;
    noFirst.picture = "";
    StagedRecord noSecond;
    noSecond.uwi = "W2";
    noSecond.pictureM = "";
    ASSERT_TRUE(MergeStaged("2016.0.2.0", 2, Records({Staged(noFirst), Staged(noSecond)}))) << m_error;
    ASSERT_EQ(m_boxes.Count(), 1u);
    // The box names the full path that could not be written.
    EXPECT_EQ(m_boxes.Last().text, "Failed to write file " + Dir() + "/W1/CRINOID.WMF. Not found in EXP file");
    EXPECT_EQ(m_boxes.Last().caption, "Import Error - User Defined Symbols");
    // The box has a single OK button, no icon, and is task-modal.
    EXPECT_EQ(m_boxes.Last().Buttons(), unsigned(MB_OK));
    EXPECT_EQ(m_boxes.Last().Icon(), 0u);
    EXPECT_TRUE(m_boxes.Last().IsTaskModal());
    // Each record still writes the copy that it has.
    EXPECT_THAT(FilesUnder(m_home), ElementsAre("SYMBOL/W2/CRINOID.WMF", "SYMBOLM/W1/CRINOID.WMF"));
    EXPECT_THAT(Pick(Rows<CWellSymbolStagingSet>(), {"UWI"}), ElementsAre("W1", "W2"));
}

// A UWI that names no folder of the well's own (the shared folder itself, a parent) or a file
// name that is not a plain name writes nothing anywhere; the row is stored and the box says why.
TEST_P(WellSymbolTest, UwiOrFileNameOutsideTheWellsFolderWritesNothing) {
    std::vector<RecordWriter> records;
    // Eight UWIs: empty, dot forms, parent references, a doubled slash and an absolute path. Each
    // record is otherwise the default.
    for (const char* uwi : {"", ".", "./", "..", "../..", "W1/..", "a//b", "/tmp/x"}) {
        StagedRecord r;
        r.uwi = uwi;
        records.push_back(Staged(r));
    }
    // Six file names: empty, dots, a climb out of the folder, a name with a subfolder and one with
    // a backslash.
    for (const char* file : {"", ".", "..", "../../../escaped.wmf", "W2/OTHER.WMF", "sub\\x.wmf"}) {
        StagedRecord r;
        r.file = file;
        records.push_back(Staged(r));
    }
    ASSERT_TRUE(MergeStaged("2016.0.2.0", static_cast<uint16_t>(records.size()), Records(records))) << m_error;
    // Nothing is written under the whole work folder apart from its settings.ini.
    EXPECT_THAT(FilesUnder(m_work.Path()), ElementsAre("settings.ini"));
    // There is exactly one box per refused record.
    ASSERT_EQ(m_boxes.Count(), records.size());
    for (const auto& box : m_boxes.Boxes()) {
        EXPECT_THAT(box.text, ::testing::HasSubstr("Refused its UWI or file name"));
        EXPECT_EQ(box.caption, "Import Error - User Defined Symbols");
    }
    // Every record still becomes a row.
    EXPECT_EQ(Rows<CWellSymbolStagingSet>().size(), records.size());
}

// Runs without a database or the fixture, on a temporary folder.
TEST(WellSymbolFiles, LoadAndRemoveThePerWellPictures) {
    tempdir::ScopedTempDir work;
    const std::string dir = work.Path() + "/SYMBOL", mdir = work.Path() + "/SYMBOLM";
    // A folder named A.WMF.d inside W1 is used later to show that removal leaves folders alone.
    std::filesystem::create_directories(dir + "/W1/A.WMF.d");
    std::filesystem::create_directories(mdir + "/W1");
    std::ofstream(dir + "/W1/A.WMF") << "well";
    std::ofstream(mdir + "/W1/A.WMF") << "well-m";
    // A shared copy sits directly in SYMBOL, outside any well's folder.
    std::ofstream(dir + "/A.WMF") << "shared";
    auto text = [](const CByteArray& b) { return std::string(b.begin(), b.end()); };

    CWellSymbolStagingSet set;
    set.SetSymbolFolders(dir, mdir);
    set.m_UWI = "W1";
    set.m_FILENAME = "A.WMF";
    // With true, both arrays are filled from the W1 subfolders of their own folders.
    set.LoadSymbolFiles(true);
    EXPECT_EQ(text(set.m_arrSymbolFile), "well");
    EXPECT_EQ(text(set.m_arrSymbolMFile), "well-m");
    // With false, the first picture comes from the shared SYMBOL folder. No A.WMF lies directly in
    // SYMBOLM, and the second array ends up empty.
    set.LoadSymbolFiles(false);
    EXPECT_EQ(text(set.m_arrSymbolFile), "shared");
    EXPECT_THAT(set.m_arrSymbolMFile, IsEmpty());

    // RemoveSymbolFile deletes only the well's SYMBOL copy. The SYMBOLM copy stays until
    // RemoveSymbolMFile is called.
    set.RemoveSymbolFile();
    EXPECT_FALSE(std::filesystem::exists(dir + "/W1/A.WMF"));
    EXPECT_TRUE(std::filesystem::exists(mdir + "/W1/A.WMF"));
    set.RemoveSymbolMFile();
    EXPECT_FALSE(std::filesystem::exists(mdir + "/W1/A.WMF"));
    // Nothing left to delete: nothing happens. A folder of that name is no picture file.
    set.RemoveSymbolFile();
    set.m_FILENAME = "A.WMF.d";
    set.RemoveSymbolFile();
    EXPECT_TRUE(std::filesystem::exists(dir + "/W1/A.WMF.d"));
    // The shared copy survives every removal above.
    EXPECT_TRUE(std::filesystem::exists(dir + "/A.WMF"));
}

// CopyFromStaging takes the given UWI, or keeps the staging row's UWI when given "" (the stored
// row shows W1). It copies WIDTH's text, value and precision together.
TEST_P(WellSymbolTest, WellSymbolRowCopiedFromAStagingRow) {
    CWellSymbolStagingSet staging;
    ReadRecord(staging, "2016.0.2.0", Staged({}));
    staging.m_FILENAME = "CRINOID.WMF  ";
    staging.m_WIDTH.SetText("30.5");
    staging.m_WIDTH.SetPrecision(1);

    CWellSymbolSet copy;
    copy.CopyFromStaging(staging, "OTHER");
    EXPECT_EQ(copy.m_UWI, "OTHER");
    EXPECT_EQ(copy.m_WIDTH.m_strText, "30.5");
    EXPECT_DOUBLE_EQ(copy.m_WIDTH.m_dValue, 30.5);
    EXPECT_EQ(copy.m_WIDTH.m_nPrecision, 1);

    CWellSymbolSet symbol(&Db());
    // Opens with no filter, and the table is empty, so AddNew starts the first row.
    symbol.m_strFilter = CFilter::None();
    ASSERT_TRUE(symbol.Open(CRecordset::snapshot));
    EXPECT_TRUE(symbol.IsEOF());
    symbol.AddNew();
    symbol.CopyFromStaging(staging, "");
    ASSERT_TRUE(symbol.Update());
    symbol.Close();
    EXPECT_EQ(Db().QueryColumn("SELECT FILENAME || '|' FROM TQ_WELL_SYMBOL"),
              (std::vector<std::optional<std::string>>{"CRINOID.WMF|"}));
    auto rows = Rows<CWellSymbolSet>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Pick(rows[0], {"UWI", "LONG_FORM", "SHORT_FORM", "CATEGORY", "FILENAME", "ORIGINAL_SCALE", "WIDTH",
                             "HEIGHT", "REPEATABLE", "MIN_SCREEN_SCALE", "MIN_PRINTER_SCALE", "ALIGNMENT", "SCALING_X",
                             "SCALING_Y", "BACKGROUND_COLOR", "SYMBOL_TYPE"}),
              "W1|Crinoid|crin|fossil|CRINOID.WMF|100|30.5|20|n|100|120|c|y|y|white|wmf");
}

INSTANTIATE_TEST_SUITE_P(Backends, WellSymbolTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
