// The database layer against real drivers: SQLite3 ODBC and psqlODBC.
#include "test_db.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

// A small table with one column of each kind the layer binds without the number type.
class CSampleSet : public CRecordset {
public:
    using CRecordset::CRecordset;
    // Bound at width 10 while the column holds 40, so fetching longer names shows the cut to the
    // bound width.
    CString m_NAME;
    CString m_MEMO;
    TIMESTAMP_STRUCT m_WHEN{};
    CLongBinary m_DATA;
    CString m_OFFSET;  // a reserved word as a column name

    CString GetDefaultSQL() override { return "TQ_SAMPLE"; }
    void DoFieldExchange(CFieldExchange* pFX) override {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Text(pFX, "NAME", m_NAME, 10);
        // Width 40000 matches the memo used in the round trip, which stays exactly 40000 bytes.
        RFX_Text(pFX, "MEMO", m_MEMO, 40000);
        RFX_Date(pFX, "WHEN_DONE", m_WHEN);
        RFX_LongBinary(pFX, "DATA", m_DATA);
        // Passed unquoted, while SetUp creates the column through SqlIdentifier, so reading
        // m_OFFSET back works only if the set quotes the reserved word for the backend itself.
        RFX_Text(pFX, "OFFSET", m_OFFSET);
    }
};

class OdbcTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        bool pg = GetParam() == TestBackend::PostgreSQL;
        // PostgreSQL has no BLOB type, so the binary column is BYTEA there.
        Db().ExecuteSQL(std::string("CREATE TABLE TQ_SAMPLE (NAME VARCHAR(40), MEMO TEXT, WHEN_DONE TIMESTAMP, DATA ") +
                        (pg ? "BYTEA" : "BLOB") + ", " + SqlIdentifier("OFFSET", Db().GetBackend()) + " VARCHAR(255))");
    }
    // QueryColumn gives one optional text per row, and COUNT(*) always yields one non-NULL row,
    // which at(0) and the dereference rely on. The params are bound to the ? marks in where.
    int Count(const std::string& where = {}, std::vector<SqlValue> params = {}) {
        auto rows = Db().QueryColumn("SELECT COUNT(*) FROM TQ_SAMPLE" + (where.empty() ? "" : " WHERE " + where), params);
        return std::stoi(*rows.at(0));
    }
    // An empty memo is stored as NULL rather than as an empty text, so rows inserted with a name
    // alone have MEMO IS NULL.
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
    // Three bytes replace three, so the memo stays 40000 bytes, the bound width of m_MEMO, and is
    // not cut.
    memo.replace(0, 3, "\xC3\xA9t");  // UTF-8 survives the round trip
    std::vector<unsigned char> bytes(70000);
    // Because 7 is odd, i * 7 modulo 256 runs through every byte value, NUL included, in each
    // stretch of 256 bytes.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    TIMESTAMP_STRUCT when{2020, 1, 5, 13, 45, 30, 0};
    {
        CSampleSet set(&Db());
        // None() matches no row, so the set opens empty, at both BOF and EOF, and serves only for
        // adding.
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
        // No member is assigned after the first row set them all, yet the count below expects one
        // all-NULL row, so each AddNew must start from NULL fields.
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
    // A two-byte sequence repeated 11 times, 22 bytes in all; the cut must keep 10 whole
    // characters, which is 20 bytes.
    Insert("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    CSampleSet set(&Db());
    ASSERT_TRUE(set.Open());
    std::vector<std::string> names;
    for (; !set.IsEOF(); set.MoveNext()) names.push_back(set.m_NAME);
    ASSERT_EQ(names.size(), 2u);
    // No ORDER BY is given, so the indexes assume rows come back in insertion order.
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
    // One row changed and one untouched shows the update singled out the fetched row, although
    // both rows have equal values in every column.
    EXPECT_EQ(Count("MEMO = ?", {SqlValue::MakeText("changed")}), 1);
    EXPECT_EQ(Count("MEMO = ?", {SqlValue::MakeText("same")}), 1);
}

// Another session deletes the row between its reading and its edit: the edit, whether it goes at
// once or held back with others, raises a change made meanwhile rather than going nowhere.
TEST_P(OdbcTest, AnEditOfARowAnotherSessionDeletedRaisesAChangeMadeMeanwhile) {
    // The case needs a second connection to write between the read and the edit, which the skip
    // message says SQLite does not allow.
    if (GetParam() == TestBackend::SQLite)
        GTEST_SKIP() << "SQLite lets no other session write between a transaction's read and its edit";
    CDatabase other;
    other.OpenEx(m_tdb->ConnectionString());
    // The edit is sent either at once on Update or held back until Close, so the error may come
    // from either call, and both sit inside the try.
    for (const bool heldBack : {false, true}) {
        SCOPED_TRACE(heldBack ? "held back" : "at once");
        Insert("gone");
        CSampleSet set(&Db());
        set.m_strFilter.AddText("NAME", "gone");
        ASSERT_TRUE(set.Open());
        ASSERT_FALSE(set.IsEOF());
        set.SetBatchedEdits(heldBack);
        // The other session removes every row, the fetched one included, before Edit is called.
        other.ExecuteSQL("DELETE FROM TQ_SAMPLE");
        try {
            set.Edit();
            set.m_MEMO = "edited";
            set.Update();
            set.Close();
            ADD_FAILURE() << "the edit was lost without a word";
        } catch (const CDBException& e) {
            EXPECT_EQ(e.m_strSqlState, kStateChangedMeanwhile);
            EXPECT_EQ(e.m_strError, kTextChangedMeanwhile);
        }
        // Neither way may bring the row back, so the table stays empty after each round.
        EXPECT_EQ(Count(), 0);
    }
}

TEST_P(OdbcTest, FilterValuesNeverBecomeSql) {
    // Each value carries a quote, SQL text or a double quote, and bound as a parameter it must
    // match only its own row.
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
            // Fetched names are cut to the bound width of 10 characters, so the longer values
            // compare against their first 10.
            EXPECT_EQ(set.m_NAME, Utf8Left(v, 10));
        }
        EXPECT_EQ(rows, 1) << v;
    }
    // Four hostile rows plus one plain row: the table is intact and no row was added or removed.
    EXPECT_EQ(Count(), 5);
}

TEST_P(OdbcTest, FilterTextFormMatchesKeyFilterWriting) {
    CFilter f;
    f.AddText("UWI", "O'Brien").AddNumber("ID", "12.5");
    // ToString is the readable form, so the quote in O'Brien is not doubled and the number is
    // written bare, while the two values travel separately as Params.
    EXPECT_EQ(f.ToString(), "UWI = 'O'Brien' AND ID = 12.5");
    EXPECT_EQ(f.Params().size(), 2u);
    // None() reads "1 = 2", a condition no row meets.
    EXPECT_EQ(CFilter::None().ToString(), "1 = 2");
    EXPECT_TRUE(CFilter().IsEmpty());
}

// An empty value names what the station stores for it: NULL (and, for a text, an empty text
// another writer left), and binds nothing, so a number column never sees an empty text.
TEST_P(OdbcTest, EmptyFilterValuesMatchTheStoredEmptyValue) {
    Db().ExecuteSQL("CREATE TABLE TQ_EMPTY (NAME VARCHAR(20), DEPTH NUMERIC, TAKEN TIMESTAMP)");
    const TIMESTAMP_STRUCT none{}, day{2020, 1, 5, 0, 0, 0, 0};
    Db().ExecuteSQL("INSERT INTO TQ_EMPTY (NAME, DEPTH, TAKEN) VALUES (NULL, NULL, NULL)");
    // The three rows are (NULL, NULL, NULL), ('', 5, day) and ('x', 6, day).
    Db().ExecuteSQL("INSERT INTO TQ_EMPTY (NAME, DEPTH, TAKEN) VALUES ('', 5, ?)", {SqlValue::MakeTimestamp(day)});
    Db().ExecuteSQL("INSERT INTO TQ_EMPTY (NAME, DEPTH, TAKEN) VALUES ('x', 6, ?)", {SqlValue::MakeTimestamp(day)});
    // params is how many values a filter binds, and rows is how many of the three rows it matches.
    // The empty text matches the NULL row and the '' row, giving 2. An empty number matches only
    // the NULL row. "x" with an empty number binds one value yet matches nothing, since the x row
    // has DEPTH 6.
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
        // ToSql, unlike ToString, writes the form the backend runs, with ? marks for Params.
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
    // The rollback undoes both the insert and the delete made inside the transaction.
    Db().ExecuteSQL("DELETE FROM TQ_SAMPLE WHERE NAME = ?", {SqlValue::MakeText("kept")});
    EXPECT_TRUE(Db().Rollback());
    EXPECT_EQ(Count("NAME = ?", {SqlValue::MakeText("kept")}), 1);
    EXPECT_EQ(Count("NAME = ?", {SqlValue::MakeText("gone")}), 0);

    ASSERT_TRUE(Db().BeginTrans());
    Insert("new");
    EXPECT_TRUE(Db().CommitTrans());
    // "kept" and "new" remain.
    EXPECT_EQ(Count(), 2);
}

// Inner transactions are savepoints: each is all-or-nothing, an error inside one leaves the
// outer one usable, and only the outermost decides what is kept.
TEST_P(OdbcTest, InnerTransactionsAreSavepointsOfTheOutermost) {
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "outer commit" : "outer rollback");
        Db().ExecuteSQL("DELETE FROM TQ_SAMPLE");
        Insert("before");
        ASSERT_TRUE(Db().BeginTrans());
        Insert("a");
        ASSERT_TRUE(Db().BeginTrans());
        // A BeginTrans inside a transaction raises the depth rather than starting a separate
        // transaction.
        EXPECT_EQ(Db().TransactionDepth(), 2);
        Insert("b");
        // Committing at depth 2 ends only that level, and the outer transaction stays open at
        // depth 1.
        EXPECT_TRUE(Db().CommitTrans());
        EXPECT_EQ(Db().TransactionDepth(), 1);
        EXPECT_TRUE(Db().InTransaction());

        ASSERT_TRUE(Db().BeginTrans());
        Insert("c");
        EXPECT_THROW(Db().ExecuteSQL("INSERT INTO NO_SUCH_TABLE (X) VALUES (1)"), CDBException);
        // Rolling back this level drops "c", and the insert that follows must still succeed in the
        // outer transaction.
        EXPECT_TRUE(Db().Rollback());
        Insert("d");  // the failed statement did not spoil the outer transaction

        ASSERT_TRUE(Db().BeginTrans());
        Insert("e");
        ASSERT_TRUE(Db().BeginTrans());
        Insert("f");
        EXPECT_EQ(Db().TransactionDepth(), 3);
        // Rolling back depth 3 drops "f", and the commit after it keeps "e" in the outer
        // transaction.
        EXPECT_TRUE(Db().Rollback());
        EXPECT_TRUE(Db().CommitTrans());
        // Inside the outer transaction the rows are before, a, b, d and e, five in all, because c
        // and f were rolled back.
        EXPECT_EQ(Count(), 5);

        EXPECT_TRUE(commit ? Db().CommitTrans() : Db().Rollback());
        EXPECT_FALSE(Db().InTransaction());
        EXPECT_EQ(Db().TransactionDepth(), 0);
        auto names = Db().QueryColumn("SELECT NAME FROM TQ_SAMPLE ORDER BY NAME");
        // Sorted by NAME, "before" falls between "b" and "d", and an outer rollback discards even
        // the committed inner levels.
        EXPECT_EQ(names, commit ? (std::vector<std::optional<std::string>>{"a", "b", "before", "d", "e"})
                                : (std::vector<std::optional<std::string>>{"before"}));
    }
}

// A scope rolls back whatever way it is left unless committed; a savepoint that cannot be
// returned to makes the outer commit fail instead of keeping the rest.
TEST_P(OdbcTest, TransactionScopesAndALostSavepoint) {
    try {
        CTransactionScope outer(&Db());
        Insert("x");
        {
            CTransactionScope inner(&Db());
            Insert("y");
            // The inner commit ends only its own level, so the outer scope, left by the exception,
            // still rolls back both rows.
            inner.Commit();
        }
        throw std::runtime_error("leaves the scope");
    } catch (const std::runtime_error&) {
    }
    // Neither x nor y survives, and the connection is out of its transaction.
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(Db().InTransaction());
    {
        CTransactionScope outer(&Db());
        Insert("kept");
        outer.Commit();
    }
    EXPECT_EQ(Count(), 1);

    ASSERT_TRUE(Db().BeginTrans());
    Insert("lost");
    ASSERT_TRUE(Db().BeginTrans());
    // The savepoint disappears under the layer (as when the server ends the transaction).
    Db().ExecuteSQL("RELEASE SAVEPOINT s1");
    // Rolling back to the vanished savepoint reports failure as false rather than throwing.
    EXPECT_NO_THROW(EXPECT_FALSE(Db().Rollback()));
    // With a level lost, the outer commit raises and the transaction stays open, so "lost" is not
    // kept with the rest.
    EXPECT_THROW(Db().CommitTrans(), CDBException);
    EXPECT_TRUE(Db().InTransaction());
    Db().Rollback();
    EXPECT_FALSE(Db().InTransaction());
    // Only the row from the committed scope is left.
    EXPECT_EQ(Count(), 1);
}

TEST_P(OdbcTest, ErrorsCarryTheDriverMessageStateAndNativeCode) {
    try {
        Db().ExecuteSQL("SELECT * FROM NO_SUCH_TABLE");
        FAIL() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_FALSE(e.m_strError.empty());
        // SQLSTATE codes are five characters long.
        EXPECT_EQ(e.m_strSqlState.size(), 5u);
        EXPECT_NE(e.m_nNativeError, 0);
        // rfind at position 0 checks that the combined text begins with the state and the native
        // code, followed by Origin.
        EXPECT_EQ(e.m_strStateNativeOrigin.rfind("State:" + e.m_strSqlState + ",Native:" +
                                                     std::to_string(e.m_nNativeError) + ",Origin:",
                                                 0),
                  0u)
            << e.m_strStateNativeOrigin;
    }
}

// The origin is the bracketed names the driver manager's message begins with.
TEST(OdbcErrors, OriginIsTheMessagesBracketedPrefix) {
    CDatabase db;
    try {
        db.OpenEx("DSN=FERRUND_NO_SUCH_SOURCE");
        FAIL() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.m_strSqlState, "IM002");
        // The origin holds only the bracketed prefixes, not the message after them.
        EXPECT_EQ(e.m_strStateNativeOrigin, "State:IM002,Native:" + std::to_string(e.m_nNativeError) +
                                                ",Origin:[unixODBC][Driver Manager]");
    }
    // Errors the layer raises itself have neither code nor origin.
    EXPECT_EQ(CDBException("The database is not open.", "08003").m_strStateNativeOrigin,
              "State:08003,Native:0,Origin:");
}

TEST_P(OdbcTest, SetFieldNullStoresNull) {
    CSampleSet set(&Db());
    set.m_strFilter = CFilter::None();
    ASSERT_TRUE(set.Open());
    set.AddNew();
    set.m_NAME = "n";
    set.m_WHEN = {2019, 2, 3, 0, 0, 0, 0};
    // SetFieldNull wins over the value just assigned, so the row is stored with WHEN_DONE NULL.
    set.SetFieldNull(&set.m_WHEN);
    EXPECT_TRUE(set.IsFieldNull(&set.m_WHEN));
    ASSERT_TRUE(set.Update());
    EXPECT_EQ(Count("NAME = ? AND WHEN_DONE IS NULL", {SqlValue::MakeText("n")}), 1);
}

TEST_P(OdbcTest, UpdateOutsideEditOrAddIsAnError) {
    CSampleSet set(&Db());
    ASSERT_TRUE(set.Open());
    // Open alone neither adds nor edits a row, so Update has nothing to write and raises.
    EXPECT_THROW(set.Update(), CDBException);
}

TEST_P(OdbcTest, ARunAgainBindsEachRunsOwnValues) {
    // One prepared statement run with values that change length, kind and NULL-ness from run to run.
    struct Row {
        std::string name;  // "" = NULL
        std::string memo;  // "" = NULL
        size_t bytes;      // 0 = NULL
        bool when;
    } rows[] = {
        {"a", "short", 3, true},   {"", "", 0, false},         {"bb", std::string(300, 'x'), 5000, true},
        {"c", "s", 1, false},      {"d", std::string(39000, 'y'), 0, true}, {"e", "", 70000, true},
        {"f", "again short", 2, false},
    };
    CStatement st(Db());
    st.Prepare("INSERT INTO TQ_SAMPLE (NAME, MEMO, WHEN_DONE, DATA) VALUES (?, ?, ?, ?)");
    // Reusing the same four values makes each Execute rebind lengths and kinds. For example, the
    // memo shrinks from 39000 characters to NULL, and the data grows from nothing to 70000 bytes.
    std::vector<SqlValue> values(4);  // one buffer reused, as the merge's rows are
    for (const Row& r : rows) {
        r.name.empty() ? values[0].SetNull() : values[0].SetText(r.name);
        r.memo.empty() ? values[1].SetNull() : values[1].SetText(r.memo);
        // The day is 1 plus the name length, so "bb" gives 3 and each row's timestamp can be told
        // apart on reading.
        r.when ? values[2].SetTimestamp({2021, 3, static_cast<SQLUSMALLINT>(1 + r.name.size()), 0, 0, 0, 0})
               : values[2].SetNull();
        // The fill byte comes from the size's last digit, so 5000 bytes are all '0' and 3 bytes
        // are all '3'.
        std::vector<unsigned char> data(r.bytes, static_cast<unsigned char>('0' + r.bytes % 10));
        r.bytes ? values[3].SetBinary(data.data(), data.size()) : values[3].SetNull();
        st.Execute(values);
    }
    CSampleSet set(&Db());
    ASSERT_TRUE(set.Open());
    size_t n = 0;
    // Rows are read back without ORDER BY, in insertion order, and each is checked against its
    // Row.
    for (; !set.IsEOF(); set.MoveNext(), ++n) {
        ASSERT_LT(n, std::size(rows));
        const Row& r = rows[n];
        SCOPED_TRACE(n);
        // A NULL text reads back as an empty string with its NULL flag set.
        EXPECT_EQ(set.m_NAME, r.name);
        EXPECT_EQ(set.IsFieldNull(&set.m_NAME), r.name.empty());
        EXPECT_EQ(set.m_MEMO, r.memo);
        EXPECT_EQ(set.IsFieldNull(&set.m_MEMO), r.memo.empty());
        EXPECT_EQ(set.IsFieldNull(&set.m_WHEN), !r.when);
        if (r.when) {
            EXPECT_EQ(set.m_WHEN.day, 1 + r.name.size());
        }
        // A NULL binary reads back with length 0 and no data.
        EXPECT_EQ(set.m_DATA.m_dwDataLength, r.bytes);
        EXPECT_EQ(set.m_DATA.m_hData, std::vector<unsigned char>(r.bytes, static_cast<unsigned char>('0' + r.bytes % 10)));
    }
    EXPECT_EQ(n, std::size(rows));
}

TEST_P(OdbcTest, HeldBackRowsGoBeforeAnyOtherStatementAndDieWithARollback) {
    auto add = [](CSampleSet& set, int from, int to) {
        for (int i = from; i < to; ++i) {
            set.AddNew();
            set.m_NAME = "n" + std::to_string(i);
            // WHEN is set for i not divisible by 3 and MEMO only for odd i, and the other rows
            // rely on AddNew leaving those fields NULL.
            if (i % 3) set.m_WHEN = {2020, 1, static_cast<SQLUSMALLINT>(1 + i % 28), 0, 0, 0, 0};
            if (i % 2) set.m_MEMO = std::string(static_cast<size_t>(i), 'm');
            set.Update();
        }
    };
    CSampleSet set(&Db());
    set.SetInsertBatching(true);
    set.m_strFilter = CFilter::None();
    ASSERT_TRUE(set.Open());
    Db().BeginTrans();
    add(set, 0, 150);  // two full statements and 22 rows held back
    // The count is another statement, so the held-back rows are sent before it and all 150 are
    // seen, since 150 = 2 × 64 + 22.
    EXPECT_EQ(Count(), 150);
    // Of rows 0 to 149, the 50 with i divisible by 3 lack WHEN, and the 75 with even i lack MEMO.
    EXPECT_EQ(Count("WHEN_DONE IS NULL"), 50);
    EXPECT_EQ(Count("MEMO IS NULL"), 75);
    add(set, 150, 160);
    EXPECT_TRUE(Db().CommitTrans());  // the commit sends them
    EXPECT_EQ(Count(), 160);

    Db().BeginTrans();
    add(set, 160, 170);
    EXPECT_TRUE(Db().Rollback());  // nothing was sent, and nothing is sent later
    // Rows 160 to 169 were dropped along with the rollback.
    EXPECT_EQ(Count(), 160);
    add(set, 170, 175);
    set.Close();  // the close sends what is left
    // The 160 committed rows plus rows 170 to 174 make 165.
    EXPECT_EQ(Count(), 165);
    // 171 is odd, so its row carries 171 'm's as its memo.
    EXPECT_EQ(Count("NAME = ? AND MEMO = ?", {SqlValue::MakeText("n171"), SqlValue::MakeText(std::string(171, 'm'))}), 1);
}

// Any number of text columns, C0, C1, ...
class CWideSet : public CRecordset {
public:
    // Column names are built once and kept as members, so the c_str pointers passed in
    // DoFieldExchange point into strings that live as long as the set.
    CWideSet(CDatabase* db, size_t columns) : CRecordset(db), m_values(columns) {
        for (size_t i = 0; i < columns; ++i) m_names.push_back("C" + std::to_string(i));
    }
    CString GetDefaultSQL() override { return "TQ_WIDE"; }
    void DoFieldExchange(CFieldExchange* pFX) override {
        for (size_t i = 0; i < m_values.size(); ++i) RFX_Text(pFX, m_names[i].c_str(), m_values[i]);
    }
    std::vector<std::string> m_names;
    std::vector<CString> m_values;
};

TEST_P(OdbcTest, HeldBackRowsOfAVeryWideTableGoInStatementsTheDriverTakes) {
    // 64 rows of 130 columns would be more parameters than psqlODBC can have described.
    const size_t columns = 130;
    std::string cols;
    // Every column is VARCHAR(20), long enough for values such as "149/129".
    for (size_t i = 0; i < columns; ++i) cols += (i ? ", C" : "C") + std::to_string(i) + " VARCHAR(20)";
    Db().ExecuteSQL("CREATE TABLE TQ_WIDE (" + cols + ")");
    CWideSet set(&Db(), columns);
    set.SetInsertBatching(true);
    set.m_strFilter = CFilter::None();
    ASSERT_TRUE(set.Open());
    for (int r = 0; r < 150; ++r) {
        set.AddNew();
        for (size_t c = 0; c < columns; ++c) set.m_values[c] = std::to_string(r) + "/" + std::to_string(c);
        set.Update();
    }
    set.Close();
    EXPECT_EQ(*Db().QueryColumn("SELECT COUNT(*) FROM TQ_WIDE").at(0), "150");
    // The last row's last column shows that splitting the rows into several statements kept each
    // value in its own column.
    EXPECT_EQ(*Db().QueryColumn("SELECT C129 FROM TQ_WIDE WHERE C0 = '149/0'").at(0), "149/129");
}

// A set reads each value as the driver gives that column on its own, however the query carries
// the row (on SQLite: texts and numbers in JSON arrays, two of them past 64 columns).
TEST_P(OdbcTest, ARowReadsTheSameAsColumnByColumn) {
    const bool pg = GetParam() == TestBackend::PostgreSQL;
    // The character function is CHR on PostgreSQL and CHAR on SQLite.
    const std::string chr = pg ? "CHR" : "CHAR";
    const size_t columns = 130;
    // NULL is written as the SQL literal, so NUMERIC columns also receive NULLs, and on SQLite a
    // quoted text as well.
    std::vector<std::string> numbers = {"5.0", "1e20", "0.1", "123456789012345678", "-1.5e-300", "33.333333333333336",
                                        "12", "0.30000000000000004", "-0.0", "2.5", "NULL", "1e-7", "-42"};
    std::vector<std::string> texts = {"'x\"y\\z'", "'line' || " + chr + "(10) || 'two' || " + chr + "(9)",
                                      "''", "NULL", "'\xC3\xA9t\xC3\xA9'", chr + "(1) || 'ctl' || " + chr + "(31)",
                                      "'[1,\"a\"]'", "'null'", "'12.50'", "' padded  '", "'back\\\\slash\\u0041'"};
    if (!pg) {
        // Values only SQLite keeps: infinities, and a text the driver reads up to its NUL.
        numbers.insert(numbers.end(), {"9e999", "-9e999", "'abc'"});
        texts.push_back("'before' || CHAR(0) || 'after'");
    }
    std::string cols, names;
    for (size_t i = 0; i < columns; ++i) {
        // Even columns other than C2 are NUMERIC, while odd columns and the key C2 are
        // VARCHAR(255).
        cols += (i ? ", C" : "C") + std::to_string(i) + (i % 2 == 0 && i != 2 ? " NUMERIC" : " VARCHAR(255)");
        names += (i ? ", C" : "C") + std::to_string(i);
    }
    Db().ExecuteSQL("CREATE TABLE TQ_WIDE (" + cols + ")");
    const int rows = 4;
    for (int r = 0; r < rows; ++r) {
        std::string values;
        for (size_t i = 0; i < columns; ++i) {
            // C2 holds the row's key, and the offsets r * 7 and r * 5 rotate the lists so that
            // each row puts different values in each column. For example, on PostgreSQL row 1's C4
            // gets numbers[(4 + 7) % 13], which is "1e-7".
            std::string v = i == 2 ? "'r" + std::to_string(r) + "'"
                            : i % 2 == 0 ? numbers[(i + static_cast<size_t>(r) * 7) % numbers.size()]
                                         : texts[(i + static_cast<size_t>(r) * 5) % texts.size()];
            values += (i ? ", " : "") + v;
        }
        Db().ExecuteSQL("INSERT INTO TQ_WIDE (" + names + ") VALUES (" + values + ")");
    }
    for (int r = 0; r < rows; ++r) {
        const std::string key = "r" + std::to_string(r);
        CStatement st(Db());
        st.Prepare("SELECT " + names + " FROM TQ_WIDE WHERE C2 = ?");
        st.Execute({SqlValue::MakeText(key)});
        ASSERT_TRUE(st.Fetch());
        std::vector<SqlValue> expected;
        // The reference values come from fetching each column as text, by its 1-based number,
        // through a plain statement.
        for (size_t i = 0; i < columns; ++i) expected.push_back(st.GetText(static_cast<SQLUSMALLINT>(i + 1)));
        st.CloseCursor();

        CWideSet set(&Db(), columns);
        set.m_strFilter.AddText("C2", key);
        ASSERT_TRUE(set.Open());
        ASSERT_FALSE(set.IsEOF());
        for (size_t i = 0; i < columns; ++i) {
            SCOPED_TRACE("row " + key + ", C" + std::to_string(i));
            EXPECT_EQ(set.IsFieldNull(&set.m_values[i]), expected[i].kind == SqlValue::Null);
            // The expectation cuts the reference text to 255 characters to match the set's text
            // binding, and a NULL reads as an empty string.
            EXPECT_EQ(set.m_values[i], expected[i].kind == SqlValue::Null ? "" : Utf8Left(expected[i].text, 255));
        }
        set.MoveNext();
        EXPECT_TRUE(set.IsEOF());
    }
}

// Runs every OdbcTest case once for each backend that FERRUND_BACKENDS lists, naming each run with
// PrintBackend.
INSTANTIATE_TEST_SUITE_P(Backends, OdbcTest, FERRUND_BACKENDS, PrintBackend);

// The server ends the session inside a transaction: the rollbacks of the way out report the
// failure and raise nothing, and the connection is out of its transaction afterwards.
TEST(OdbcLostSession, RollbacksOfTheWayOutRaiseNothing) {
    TestDatabase tdb(TestBackend::PostgreSQL);
    CDatabase session;
    session.OpenEx(tdb.ConnectionString());
    session.ExecuteSQL("CREATE TABLE TQ_LOST (NAME VARCHAR(10))");
    // value_or("") turns a NULL into an empty pid, which the assertion below rejects.
    const auto pid = session.QueryColumn("SELECT pg_backend_pid()").at(0).value_or("");
    ASSERT_FALSE(pid.empty());
    auto scoped = [&] {
        CTransactionScope file(&session);
        CTransactionScope section(&session);
        session.ExecuteSQL("INSERT INTO TQ_LOST (NAME) VALUES ('x')");
        // A second connection ends this session's server process while both scopes are open.
        tdb.Db().ExecuteSQL("SELECT pg_terminate_backend(" + pid + ")");
        session.ExecuteSQL("INSERT INTO TQ_LOST (NAME) VALUES ('y')");
    };
    // The second insert fails once the session has ended, and the two scopes' rollbacks on the way
    // out must not raise in its place.
    EXPECT_THROW(scoped(), CDBException);  // the statement's own error, not one of the rollbacks
    EXPECT_FALSE(session.InTransaction());
    EXPECT_EQ(session.TransactionDepth(), 0);
    EXPECT_NO_THROW(session.Close());
}

TEST(OdbcConnect, UnknownDataSourceRaises) {
    TestOdbc::Init();
    CDatabase db;
    // Open must raise for an unknown data source rather than return false, and leave the database
    // closed.
    EXPECT_THROW(db.Open("NO_SUCH_SOURCE", false, false, "ODBC;UID=a;PWD=b"), CDBException);
    EXPECT_FALSE(db.IsOpen());
}

TEST(OdbcConnect, QuotesConnectionValues) {
    EXPECT_EQ(OdbcQuoteValue("plain"), "plain");
    // A value containing a semicolon is wrapped in braces, and any closing brace inside it is
    // doubled.
    EXPECT_EQ(OdbcQuoteValue("a;b"), "{a;b}");
    EXPECT_EQ(OdbcQuoteValue("x}y;"), "{x}}y;}");
}

}  // namespace
