// A section whose records take nothing from the stream (as some tables' records of older versions
// do): a few bytes must not buy thousands of database round trips and junk rows.
#include "db/table_class.h"
#include "export_writer.h"
#include "status_log.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

#define CEMPTYRECORDS_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")        \
    COL(TEXT, REMARK, 255, "")

class CEmptyRecordsBase : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_EMPTY_RECORDS", CEMPTYRECORDS_COLUMNS)
    explicit CEmptyRecordsBase(CDatabase* db) : CExtRecordset(db) { InitColumns(); }
};

// A record reads one string while the stream has any; after that, records read nothing at all.
class CEmptyRecordsSet : public CEmptyRecordsBase {
public:
    using CEmptyRecordsBase::CEmptyRecordsBase;
    void Serialize(CArchive& ar) override {
        m_UWI = m_strUWI;
        m_REMARK = ar.IsAtEnd() ? CString("nothing read") : ar.ReadCString();
        ++m_serializes;
    }
    void BuildKeyFilter() override {
        m_strKeyFilter.Clear();
        m_strKeyFilter.AddText("UWI", m_UWI).AddText("REMARK", m_REMARK);
    }

    int m_serializes = 0;
};

class EmptyRecordsTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        Db().ExecuteSQL("CREATE TABLE TQ_EMPTY_RECORDS (UWI VARCHAR(255), REMARK VARCHAR(255))");
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (auto& v : Db().QueryColumn("SELECT UWI || '/' || REMARK FROM TQ_EMPTY_RECORDS ORDER BY REMARK"))
            out.push_back(v.value_or("<null>"));
        return out;
    }
};

// A record that reads nothing holds nothing of the file and is not stored, in either mode; the
// rest of the count would be the same record again and is not run. Records before it are merged.
TEST_P(EmptyRecordsTest, ARecordThatReadsNothingStoresNothingAndEndsTheSection) {
    struct Case {
        const char* name;
        std::string mode;
        bool deletes;        // the section's delete statement removes the well's rows
        int readingRecords;  // records before the first one that reads nothing
        std::vector<std::string> rows;
    } cases[] = {
        {"insert, from the first record", "INSERT", true, 0, {}},
        {"insert, after two records", "INSERT", true, 2, {"W1/good 0", "W1/good 1"}},
        {"update, from the first record", "UPDATE", true, 0, {}},
        {"update, after two records", "UPDATE", true, 2, {"W1/good 0", "W1/good 1"}},
        // The stored row stays as it is and is not added again.
        {"insert over a row its key names", "INSERT", false, 0, {"W1/nothing read"}},
        {"update of the row its key names", "UPDATE", false, 1, {"W1/good 0", "W1/nothing read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().ExecuteSQL("DELETE FROM TQ_EMPTY_RECORDS");
        Db().ExecuteSQL("INSERT INTO TQ_EMPTY_RECORDS (UWI, REMARK) VALUES ('W1', 'nothing read')");
        ExportWriter w;
        w.BeginTable("TQ_EMPTY_RECORDS", c.deletes ? "DELETE FROM TQ_EMPTY_RECORDS WHERE UWI = 'W1'" : "DELETE",
                     c.mode, 65535);
        for (int i = 0; i < c.readingRecords; ++i) w.Str("good " + std::to_string(i));
        ASSERT_LT(w.Size(), 1024u);
        CArchive ar(w.Bytes());
        ar.ReadCString();  // "[TABLE]"
        ar.ReadCString();  // table name
        CEmptyRecordsSet set(&Db());
        set.m_strVersion = "2016.0.2.0";
        set.m_strUWI = "W1";
        StatusLog status;
        CString error;
        ASSERT_TRUE(set.ImportTable(ar, &status, true, &error)) << error;
        // One read per record (two in the update mode, which reads a record again into its row).
        EXPECT_LE(set.m_serializes, 2 * (c.readingRecords + 1));
        ASSERT_GE(status.texts.size(), 2u);
        EXPECT_EQ(status.texts[status.texts.size() - 2],
                  (c.mode == "UPDATE" ? "Updating" : "Inserting") + std::string(" Record [") +
                      std::to_string(c.readingRecords + 1) + "]...");
        EXPECT_EQ(status.texts.back(), "Loaded successfully.");
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_FALSE(Db().InTransaction());
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, EmptyRecordsTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
