// Percent fills (current and old record layouts, the held lines the archive reader takes over)
// and percent layers.
#include "import/import_fixture.h"
#include "table_fixture.h"
#include "tables/detail/percent_fill_layer.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::initializer_list<const char*> kFillColumns = {"ID", "LOG_ID", "BG_COLOR_RED",
                                                       "BG_COLOR_GREEN", "BG_COLOR_BLUE", "FG_COLOR_RED",
                                                       "FG_COLOR_GREEN", "FG_COLOR_BLUE", "PATTERN",
                                                       "GRADIENT"};

// An old-layout record: ID, an unused field, BG red, green, blue, FG red, green, blue, pattern, gradient.
RecordWriter OldFill(std::vector<std::string> fields) { return Fields(std::move(fields)); }

// The sets are kept by the tests, so the held lines can be looked at.
class PercentTest : public TableTest {};

TEST_P(PercentTest, CurrentFillRecordIsARow) {
    for (const char* version : {"7.1", "7.1.0.0", "2016.0.2.0"}) {
        SCOPED_TRACE(version);
        Db().ExecuteSQL("DELETE FROM TQ_PERCENT_FILL");
        CPercentFillSet set;
        set.SetHeaderLogName("Header Log");
        ASSERT_TRUE(Merge(set, version, "INSERT", 1, Fields({"5", "LOGX", "1", "2", "3", "4", "5", "6", "P", "G"})))
            << m_error;
        EXPECT_THAT(Pick(Rows<CPercentFillSet>(), kFillColumns), ElementsAre("5|LOGX|1|2|3|4|5|6|P|G"));
        EXPECT_THAT(set.GetLegacyRows(), IsEmpty());
    }
}

// Before 7.1 a record becomes one held line, in either mode, and no row.
TEST_P(PercentTest, OldFillRecordsBecomeHeldLines) {
    const RecordWriter records = Records({
        OldFill({"7", "x", "255", "128", "0", "10", "20", "30", "P1", "G1"}),
        OldFill({"8", "x", "007", "12.50", "", "1", "2", "3", "a|b", ""}),  // texts as carried, "|" unprotected
    });
    for (const char* version : {"7.0", "7.0.0.5", "7.0.1.0", "7.0.9.9", "6.5.2", "1.92"}) {
        for (const char* mode : {"INSERT", "UPDATE"}) {
            SCOPED_TRACE(std::string(version) + " " + mode);
            Db().ExecuteSQL("DELETE FROM TQ_PERCENT_FILL");
            CPercentFillSet set;
            set.SetHeaderLogName("L");
            ASSERT_TRUE(Merge(set, version, mode, 2, records)) << m_error;
            EXPECT_THAT(set.GetLegacyRows(), ElementsAre("0|128|255|30|20|10|G1|7|P1|L", "|12.50|007|3|2|1||8|a|b|L"));
            EXPECT_THAT(Rows<CPercentFillSet>(), IsEmpty());
        }
    }
}

// The merge keeps the table's rows for the files whose records the set holds, by the same rule:
// a delete naming the well runs only for files of the current layout.
TEST_P(PercentTest, OldLayoutFilesKeepTheTablesRows) {
    const std::string statement = "DELETE FROM TQ_PERCENT_FILL WHERE LOG_ID = 'UWI-LOG'";
    struct Case {
        const char* version;
        bool kept;
    };
    for (const Case c : {Case{"7.0", true}, Case{"7.0.0.5", true}, Case{"7.0.1.0", true}, Case{"7.0.9.9", true},
                         Case{"7.1", false}, Case{"2016.0.2.0", false}}) {
        SCOPED_TRACE(c.version);
        Db().ExecuteSQL("DELETE FROM TQ_PERCENT_FILL");
        Db().ExecuteSQL("INSERT INTO TQ_PERCENT_FILL (ID, LOG_ID) VALUES ('1', 'UWI-LOG')");
        CPercentFillSet set;
        ASSERT_TRUE(Merge(set, c.version, "INSERT", 0, Records({}), statement)) << m_error;
        EXPECT_EQ(Rows<CPercentFillSet>().size(), c.kept ? 1u : 0u);
    }
}

// The unused second field is found nowhere, and the row keeps nothing of the record.
TEST(PercentFillRecord, OldRecordLeavesEveryColumnEmpty) {
    CPercentFillSet set;
    set.SetHeaderLogName("L");
    set.m_LOG_ID = "before";
    ReadRecord(set, "7.0", OldFill({"7", "x", "255", "128", "0", "10", "20", "30", "P1", "G1"}));
    EXPECT_EQ(set.m_ID, "");
    EXPECT_EQ(set.m_LOG_ID, "");
    EXPECT_EQ(set.m_PATTERN, "");
    EXPECT_EQ(set.m_GRADIENT, "");
    for (const CFixedNumber* n : {&set.m_BG_COLOR_RED, &set.m_BG_COLOR_GREEN, &set.m_BG_COLOR_BLUE, &set.m_FG_COLOR_RED,
                                  &set.m_FG_COLOR_GREEN, &set.m_FG_COLOR_BLUE}) {
        EXPECT_EQ(n->m_strText, "");
        EXPECT_EQ(n->m_nPrecision, 0);
    }
    ASSERT_EQ(set.GetLegacyRows().size(), 1u);
    EXPECT_EQ(set.GetLegacyRows()[0].find('x'), CString::npos);
    EXPECT_FALSE(set.ShouldInsert());

    CPercentFillSet current;
    current.m_strVersion = "7.1";
    EXPECT_TRUE(current.ShouldInsert());
}

class PercentReaderTest : public ReaderFixture, public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        // The project section is a probe over a table of its own shape.
        Db().ExecuteSQL("DROP TABLE IF EXISTS TQ_PROJECT");
        Db().ExecuteSQL("CREATE TABLE TQ_PROJECT (UWI VARCHAR(255))");
        m_reader.m_pDatabase = &Db();
        m_reader.m_strDbKind = "MICROSOFT JET";
        m_reader.m_strDbUnits = "M";
        m_reader.m_pProgressDlg = &m_progress;
        m_reader.classes["CProjectSet"] = [] { return std::make_unique<ProbeSet>("TQ_PROJECT", nullptr); };
    }

    int Import(const std::string& version, const RecordWriter& fills, uint16_t count) {
        ExportWriter w;
        ExportHeader h = HeaderOf(version);
        h.logName = "Log L";
        w.Header(h);
        w.BeginTable("TQ_PERCENT_FILL", "DELETE", "INSERT", count);
        fills(w);
        w.BeginTable("TQ_PROJECT", "DELETE", "INSERT", 0);
        w.End();
        PrepareFile(m_reader, w);
        m_error.clear();
        return m_reader.ImportFile(false, true, &m_error);
    }

    TestReader m_reader;
    RecordingProgress m_progress;
};

// The reader takes the held lines and stores them after the project, with the header's log name.
TEST_P(PercentReaderTest, HeldLinesReachTheTableAfterTheProject) {
    ASSERT_EQ(Import("7.0", Records({OldFill({"7", "x", "255", "128", "0", "10", "20", "30", "P1", "G1"}),
                                     OldFill({"", "x", "1", "2", "3", "4", "5", "6", "P2", "G2"})}),
                     2),
              CImportExport::kImported)
        << m_error;
    // A record without an ID is not stored.
    EXPECT_THAT(Pick(Rows<CPercentFillSet>(), kFillColumns), ElementsAre("7|Log L|255|128|0|10|20|30|P1|G1"));
}

INSTANTIATE_TEST_SUITE_P(Backends, PercentTest, FERRUND_BACKENDS, PrintBackend);
INSTANTIATE_TEST_SUITE_P(Backends, PercentReaderTest, FERRUND_BACKENDS, PrintBackend);

// ---- percent layers ----

class PercentLayerTest : public TableTest {};

TEST_P(PercentLayerTest, LayersStoreAndUpdateByWellAndID) {
    ASSERT_TRUE(Merge<CPercentSet>("1.92", "INSERT", 2,
                                   Records({Fields({"L1", "W1", "100.50", "200", "40"}),
                                            Fields({"L2", "W1", "200", "250.125", "60"})})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CPercentSet>(), {"ID", "UWI", "TOP_DEPTH", "BASE_DEPTH", "PCTVAL"}),
                ElementsAre("L1|W1|100.5|200|40", "L2|W1|200|250.125|60"));

    // An update finds L2 by well and ID; a record without an ID is added.
    ASSERT_TRUE(Merge<CPercentSet>("2016.0.2.0", "UPDATE", 2,
                                   Records({Fields({"L2", "W1", "210", "260", "70"}),
                                            Fields({"", "W1", "1", "2", "3"})})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CPercentSet>(), {"ID", "UWI", "TOP_DEPTH", "BASE_DEPTH", "PCTVAL"}),
                ElementsAre("<null>|W1|1|2|3", "L1|W1|100.5|200|40", "L2|W1|210|260|70"));
}

TEST(PercentLayerKeys, KeyFilter) {
    struct Case {
        std::vector<std::string> fields;
        const char* key;
    } cases[] = {
        {{"L1", "W1", "1", "2", "3"}, "UWI = 'W1' AND ID = 'L1'"},
        {{"O'B", "W'1", "1", "2", "3"}, "UWI = 'W'1' AND ID = 'O'B'"},
        {{"", "W1", "1", "2", "3"}, ""},
    };
    for (const auto& c : cases) {
        CPercentSet set;
        ReadRecord(set, "2016.0.2.0", Fields(c.fields));
        EXPECT_EQ(BuildKeyText(set), c.key);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, PercentLayerTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
