// Export files of versions whose record layout of a table carries no field at all: such records
// store nothing, whatever their count and mode, while the section's delete still runs and the next
// section is read from right after them.
#include "import_fixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

class RecordsThatReadNothingTest : public ReaderFixture, public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        CreateSchema(Db(), false);
        // The section after the empty records: a probe that reads one string per record.
        Db().ExecuteSQL("DROP TABLE IF EXISTS TQ_FORMATION");
        Db().ExecuteSQL("CREATE TABLE TQ_FORMATION (UWI VARCHAR(255))");
        m_reader.classes["CFormationSet"] = [this] { return std::make_unique<ProbeSet>("TQ_FORMATION", nullptr, &m_notes); };
        m_reader.m_pDatabase = &Db();
        m_reader.m_strDbKind = "MICROSOFT JET";
        m_reader.m_strDbUnits = "M";
    }

    std::vector<std::optional<std::string>> Column(const std::string& sql) { return Db().QueryColumn(sql); }

    TestReader m_reader;
    RecordingProgress m_progress;
    std::vector<CString> m_notes;
    ScopedRecordingMessageBox m_boxes;
};

TEST_P(RecordsThatReadNothingTest, StoreNoRowAndTheNextSectionFollows) {
    struct Case {
        const char* table;
        const char* wellColumn;  // the column its delete statement names the well by
        const char* version;     // below the version from which its records carry fields
    } cases[] = {
        {"TQ_LITH_INTERBEDS", "UWI", "6.0"},
        {"TQ_CURVE_ANALYSIS", "UWI", "3.2"},
        {"TQ_LAYER_DISPLAY", "PRJ_ID", "9.0.0.5"},
        {"TQ_RCH_FONTS", "UWI", "9.0.0.6"},
        {"TQ_MDT", "UWI", "9.0.0.4"},
        {"TQ_MDT_RUN", "UWI", "8.0"},
        {"TQ_DIP_METER_GROUP", "UWI", "8.0"},
        {"TQ_DIP_METER", "UWI", "9.0.0.0"},
        {"TQ_SIDEWALL_CORE_RUN", "UWI", "5.1.0"},
        {"TQ_SIDEWALL_CORE", "UWI", "5.0"},
        {"TQ_CORE_PERMEABILITY", "UWI", "5.1"},
        {"TQ_GEO_PERMEABILITY", "UWI", "4.0"},
        {"TQ_OIL_STAINS", "UWI", "4.0"},
        {"TQ_MASTER_DIR_SURVEY_GROUP", "UWI", "3.2.4"},
        {"TQ_GRAPHICS", "UWI", "4.0"},
        {"TQ_LINKS", "UWI", "11.0.0.0"},
        {"TQ_CORE_HEADER", "UWI", "4.0"},
        {"TQ_CORE_BOX_DATA", "UWI", "6.0.2.0"},
        {"TQ_CORE_ROW_DATA", "UWI", "1.8"},
    };
    for (const Case& c : cases) {
        for (const char* mode : {"INSERT", "UPDATE"}) {
            SCOPED_TRACE(std::string(c.table) + " " + c.version + " " + mode);
            const std::string table = c.table, column = c.wellColumn;
            Db().ExecuteSQL("DELETE FROM " + table);
            Db().ExecuteSQL("DELETE FROM TQ_FORMATION");
            for (const char* well : {"W1", "W2"})
                Db().ExecuteSQL("INSERT INTO " + table + " (" + column + ") VALUES ('" + well + "')");
            m_notes.clear();

            ExportWriter w;
            w.Header(HeaderOf(c.version));
            w.BeginTable(table, "DELETE FROM " + table + " WHERE " + column + " = 'W1'", mode, 3);
            w.BeginTable("TQ_FORMATION", "DELETE FROM TQ_FORMATION WHERE UWI = 'W1'", mode, 3);
            for (const char* note : {"first", "second", "third"}) w.Str(note);
            w.End();
            PrepareFile(m_reader, w);
            m_reader.m_pProgressDlg = &m_progress;
            CString error;
            ASSERT_EQ(m_reader.ImportFile(false, true, &error), CImportExport::kImported) << error;

            // The well's rows are deleted, the other well's stay, and no row comes in their place.
            EXPECT_THAT(Column("SELECT " + column + " FROM " + table), ElementsAre("W2"));
            // An update section reads each record twice: for its key, then into its row.
            if (std::string(mode) == "UPDATE")
                EXPECT_THAT(m_notes, ElementsAre("first", "first", "second", "second", "third", "third"));
            else
                EXPECT_THAT(m_notes, ElementsAre("first", "second", "third"));
            EXPECT_THAT(Column("SELECT UWI FROM TQ_FORMATION"), ElementsAre("W1", "W1", "W1"));
        }
    }
    EXPECT_TRUE(m_boxes.Empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordsThatReadNothingTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
