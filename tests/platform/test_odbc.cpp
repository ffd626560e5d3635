// The database layer against real drivers: SQLite3 ODBC and psqlODBC.
#include "test_db.h"

#include <gtest/gtest.h>

namespace {

// A small table with one column of each kind the layer binds without the number type.
class CSampleSet : public CRecordset {
public:
    using CRecordset::CRecordset;
    CString m_NAME;
    CString m_MEMO;
    TIMESTAMP_STRUCT m_WHEN{};
    CLongBinary m_DATA;
    CString m_OFFSET;  // a reserved word as a column name

    CString GetDefaultSQL() override { return "TQ_SAMPLE"; }
    void DoFieldExchange(CFieldExchange* pFX) override {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Text(pFX, "NAME", m_NAME, 10);
        RFX_Text(pFX, "MEMO", m_MEMO, 40000);
        RFX_Date(pFX, "WHEN_DONE", m_WHEN);
        RFX_LongBinary(pFX, "DATA", m_DATA);
        RFX_Text(pFX, "OFFSET", m_OFFSET);
    }
};

class OdbcTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        bool pg = GetParam() == TestBackend::PostgreSQL;
        Db().ExecuteSQL(std::string("CREATE TABLE TQ_SAMPLE (NAME VARCHAR(40), MEMO TEXT, WHEN_DONE TIMESTAMP, DATA ") +
                        (pg ? "BYTEA" : "BLOB") + ", " + SqlIdentifier("OFFSET", Db().GetBackend()) + " VARCHAR(255))");
    }
    int Count(const std::string& where = {}, std::vector<SqlValue> params = {}) {
        auto rows = Db().QueryColumn("SELECT COUNT(*) FROM TQ_SAMPLE" + (where.empty() ? "" : " WHERE " + where), params);
        return std::stoi(*rows.at(0));
    }
    void Insert(const std::string& name, const std::string& memo = {}) {
        Db().ExecuteSQL("INSERT INTO TQ_SAMPLE (NAME, MEMO) VALUES (?, ?)",
                        {SqlValue::MakeText(name), memo.empty() ? SqlValue::MakeNull() : SqlValue::MakeText(memo)});
    }
};

TEST_P(OdbcTest, DetectsBackend) {
    EXPECT_EQ(Db().GetBackend(), GetParam() == TestBackend::SQLite ? Backend::SQLite : Backend::PostgreSQL);
    EXPECT_TRUE(Db().CanTransact());
}

TEST_P(OdbcTest, InsertsEveryKindAndReadsItBack) {
    std::string memo(40000, 'm');
    memo.replace(0, 3, "\xC3\xA9t");  // UTF-8 survives the round trip
    std::vector<unsigned char> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    TIMESTAMP_STRUCT when{2020, 1, 5, 13, 45, 30, 0};
    {
        CSampleSet set(&Db());
        set.m_strFilter = CFilter::None();
        ASSERT_TRUE(set.Open());
        EXPECT_TRUE(set.IsBOF());
        EXPECT_TRUE(set.IsEOF());
        set.AddNew();
        set.m_NAME = "well";
        set.m_MEMO = memo;
        set.m_WHEN = when;
        set.m_DATA.SetData(bytes.data(), bytes.size());
        set.m_OFFSET = "3";
        ASSERT_TRUE(set.Update());
        set.AddNew();  // a row of NULLs
        ASSERT_TRUE(set.Update());
    }
    EXPECT_EQ(Count("NAME IS NULL AND MEMO IS NULL AND WHEN_DONE IS NULL AND DATA IS NULL"), 1);

    CSampleSet set(&Db());
    set.m_strFilter.AddText("NAME", "well");
    ASSERT_TRUE(set.Open());
    ASSERT_FALSE(set.IsEOF());
    EXPECT_EQ(set.m_NAME, "well");
    EXPECT_EQ(set.m_MEMO, memo);
    EXPECT_EQ(set.m_WHEN.year, 2020);
    EXPECT_EQ(set.m_WHEN.day, 5);
    EXPECT_EQ(set.m_WHEN.minute, 45);
    EXPECT_EQ(set.m_DATA.m_dwDataLength, bytes.size());
    EXPECT_EQ(set.m_DATA.m_hData, bytes);
    EXPECT_EQ(set.m_OFFSET, "3");
    EXPECT_FALSE(set.IsFieldNull(&set.m_NAME));
    set.DescribeColumns();  // describing an open set keeps the row's NULL flags
    EXPECT_FALSE(set.IsFieldNull(&set.m_NAME));
    set.MoveNext();
    EXPECT_TRUE(set.IsEOF());
}

TEST_P(OdbcTest, FetchedTextIsCutToTheBoundWidth) {
    Insert("abcdefghijklmnop");  // 16 characters into a member bound at 10
    Insert("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    CSampleSet set(&Db());
    ASSERT_TRUE(set.Open());
    std::vector<std::string> names;
    for (; !set.IsEOF(); set.MoveNext()) names.push_back(set.m_NAME);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "abcdefghij");
    EXPECT_EQ(Utf8Length(names[1]), 10u);  // characters, not bytes
    EXPECT_EQ(set.BoundWidth(&set.m_NAME), 10);
    EXPECT_EQ(set.BoundWidth(&set.m_MEMO), 40000);
}

TEST_P(OdbcTest, EditChangesOnlyTheFetchedRowAmongIdenticalOnes) {
    Insert("twin", "same");
    Insert("twin", "same");
    CSampleSet set(&Db());
    set.m_strFilter.AddText("NAME", "twin");
    ASSERT_TRUE(set.Open());
    ASSERT_FALSE(set.IsEOF());
    set.Edit();
    set.m_MEMO = "changed";
    ASSERT_TRUE(set.Update());
    EXPECT_EQ(Count("MEMO = ?", {SqlValue::MakeText("changed")}), 1);
    EXPECT_EQ(Count("MEMO = ?", {SqlValue::MakeText("same")}), 1);
}

TEST_P(OdbcTest, FilterValuesNeverBecomeSql) {
    const std::vector<std::string> hostile = {"O'Brien", "0 OR 1=1", "x'; DROP TABLE TQ_SAMPLE; --", "a\"b"};
    for (const auto& v : hostile) Insert(v);
    Insert("plain");
    for (const auto& v : hostile) {
        CSampleSet set(&Db());
        set.m_strFilter.AddText("NAME", v);
        ASSERT_TRUE(set.Open()) << v;
        int rows = 0;
        for (; !set.IsEOF(); set.MoveNext()) {
            ++rows;
            EXPECT_EQ(set.m_NAME, Utf8Left(v, 10));
        }
        EXPECT_EQ(rows, 1) << v;
    }
    EXPECT_EQ(Count(), 5);
}

TEST_P(OdbcTest, FilterTextFormMatchesKeyFilterWriting) {
    CFilter f;
    f.AddText("UWI", "O'Brien").AddNumber("ID", "12.5");
    EXPECT_EQ(f.ToString(), "UWI = 'O'Brien' AND ID = 12.5");
    EXPECT_EQ(f.Params().size(), 2u);
    EXPECT_EQ(CFilter::None().ToString(), "1 = 2");
    EXPECT_TRUE(CFilter().IsEmpty());
}

// An empty value names what the station stores for it: NULL (and, for a text, an empty text
// another writer left), and binds nothing, so a number column never sees an empty text.
TEST_P(OdbcTest, EmptyFilterValuesMatchTheStoredEmptyValue) {
    Db().ExecuteSQL("CREATE TABLE TQ_EMPTY (NAME VARCHAR(20), DEPTH NUMERIC, TAKEN TIMESTAMP)");
    const TIMESTAMP_STRUCT none{}, day{2020, 1, 5, 0, 0, 0, 0};
    Db().ExecuteSQL("INSERT INTO TQ_EMPTY (NAME, DEPTH, TAKEN) VALUES (NULL, NULL, NULL)");
    Db().ExecuteSQL("INSERT INTO TQ_EMPTY (NAME, DEPTH, TAKEN) VALUES ('', 5, ?)", {SqlValue::MakeTimestamp(day)});
    Db().ExecuteSQL("INSERT INTO TQ_EMPTY (NAME, DEPTH, TAKEN) VALUES ('x', 6, ?)", {SqlValue::MakeTimestamp(day)});
    struct Case {
        const char* name;
        CFilter filter;
        size_t params;
        int rows;
    } cases[] = {
        {"empty text", CFilter().AddText("NAME", ""), 0, 2},
        {"empty number", CFilter().AddNumber("DEPTH", ""), 0, 1},
        {"empty number as text", CFilter().AddNumberText("DEPTH", ""), 0, 1},
        {"number as text", CFilter().AddNumberText("DEPTH", "5"), 1, 1},
        {"empty date", CFilter().AddTimestamp("TAKEN", none, ""), 0, 1},
        {"text and empty number", CFilter().AddText("NAME", "x").AddNumber("DEPTH", ""), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.filter.Params().size(), c.params);
        auto rows = Db().QueryColumn("SELECT COUNT(*) FROM TQ_EMPTY WHERE " + c.filter.ToSql(Db().GetBackend()),
                                     c.filter.Params());
        EXPECT_EQ(std::stoi(*rows.at(0)), c.rows);
    }
    // The text form stays what a person reads.
    EXPECT_EQ(CFilter().AddText("NAME", "").AddNumber("DEPTH", "").AddNumberText("TYPE", "").ToString(),
              "NAME = '' AND DEPTH =  AND TYPE = ''");
}

TEST_P(OdbcTest, RollbackUndoesAndCommitKeeps) {
    Insert("kept");
    ASSERT_TRUE(Db().BeginTrans());
    Insert("gone");
    Db().ExecuteSQL("DELETE FROM TQ_SAMPLE WHERE NAME = ?", {SqlValue::MakeText("kept")});
    EXPECT_TRUE(Db().Rollback());
    EXPECT_EQ(Count("NAME = ?", {SqlValue::MakeText("kept")}), 1);
    EXPECT_EQ(Count("NAME = ?", {SqlValue::MakeText("gone")}), 0);

    ASSERT_TRUE(Db().BeginTrans());
    Insert("new");
    EXPECT_TRUE(Db().CommitTrans());
    EXPECT_EQ(Count(), 2);
}

TEST_P(OdbcTest, ErrorsCarryTheDriverMessageAndState) {
    try {
        Db().ExecuteSQL("SELECT * FROM NO_SUCH_TABLE");
        FAIL() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_FALSE(e.m_strError.empty());
        EXPECT_EQ(e.m_strSqlState.size(), 5u);
    }
}

TEST_P(OdbcTest, SetFieldNullStoresNull) {
    CSampleSet set(&Db());
    set.m_strFilter = CFilter::None();
    ASSERT_TRUE(set.Open());
    set.AddNew();
    set.m_NAME = "n";
    set.m_WHEN = {2019, 2, 3, 0, 0, 0, 0};
    set.SetFieldNull(&set.m_WHEN);
    EXPECT_TRUE(set.IsFieldNull(&set.m_WHEN));
    ASSERT_TRUE(set.Update());
    EXPECT_EQ(Count("NAME = ? AND WHEN_DONE IS NULL", {SqlValue::MakeText("n")}), 1);
}

TEST_P(OdbcTest, UpdateOutsideEditOrAddIsAnError) {
    CSampleSet set(&Db());
    ASSERT_TRUE(set.Open());
    EXPECT_THROW(set.Update(), CDBException);
}

INSTANTIATE_TEST_SUITE_P(Backends, OdbcTest, FERRUND_BACKENDS, PrintBackend);

TEST(OdbcConnect, UnknownDataSourceRaises) {
    TestOdbc::Init();
    CDatabase db;
    EXPECT_THROW(db.Open("NO_SUCH_SOURCE", false, false, "ODBC;UID=a;PWD=b"), CDBException);
    EXPECT_FALSE(db.IsOpen());
}

TEST(OdbcConnect, QuotesConnectionValues) {
    EXPECT_EQ(OdbcQuoteValue("plain"), "plain");
    EXPECT_EQ(OdbcQuoteValue("a;b"), "{a;b}");
    EXPECT_EQ(OdbcQuoteValue("x}y;"), "{x}}y;}");
}

}  // namespace
