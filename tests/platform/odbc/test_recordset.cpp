// Recordsets against real drivers: every value kind written and read back, edits, reruns.
#include "odbc_fixture.h"

namespace {

class OdbcRecordsetTest : public OdbcTest {};

TEST_P(OdbcRecordsetTest, InsertsEveryKindAndReadsItBack) {
    std::string memo(40000, 'm');
    memo.replace(0, 3, "\xC3\xA9t");  // UTF-8 survives the round trip
    // 70000 bytes with the byte i*7, so an offset or a truncated read would change the content.
    std::vector<unsigned char> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    TIMESTAMP_STRUCT when{2020, 1, 5, 13, 45, 30, 0};
    {
        CSampleSet set(&Db());
        // Matching nothing, the set opens empty (BOF and EOF) and is ready for AddNew without
        // reading rows.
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
    // Only the second AddNew row has all four columns NULL, so the count must be exactly 1.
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
    // The length and the bytes are checked separately, so a right length with wrong content still
    // fails.
    EXPECT_EQ(set.m_DATA.m_dwDataLength, bytes.size());
    EXPECT_EQ(set.m_DATA.m_hData, bytes);
    EXPECT_EQ(set.m_OFFSET, "3");
    EXPECT_FALSE(set.IsFieldNull(&set.m_NAME));
    set.DescribeColumns();  // describing an open set keeps the row's NULL flags
    EXPECT_FALSE(set.IsFieldNull(&set.m_NAME));
    set.MoveNext();
    EXPECT_TRUE(set.IsEOF());
}

TEST_P(OdbcRecordsetTest, FetchedTextIsCutToTheBoundWidth) {
    Insert("abcdefghijklmnop");  // 16 characters into a member bound at 10
    // Eleven characters of two bytes each: cutting to 10 characters leaves 20 bytes, whereas
    // cutting to 10 bytes would be only five characters.
    Insert("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    CSampleSet set(&Db());
    ASSERT_TRUE(set.Open());
    std::vector<std::string> names;
    for (; !set.IsEOF(); set.MoveNext()) names.push_back(set.m_NAME);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "abcdefghij");
    EXPECT_EQ(Utf8Length(names[1]), 10u);  // characters, not bytes
    // BoundWidth reports the width a member was bound with, in characters.
    EXPECT_EQ(set.BoundWidth(&set.m_NAME), 10);
    EXPECT_EQ(set.BoundWidth(&set.m_MEMO), 40000);
}

TEST_P(OdbcRecordsetTest, EditChangesOnlyTheFetchedRowAmongIdenticalOnes) {
    // Two rows with equal values, so the counts show the update reached one row and not every row
    // that matches on values.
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

// Another session deletes the row between its reading and its edit: the edit, whether it goes at
// once or held back with others, raises a change made meanwhile rather than going nowhere.
TEST_P(OdbcRecordsetTest, AnEditOfARowAnotherSessionDeletedRaisesAChangeMadeMeanwhile) {
    if (GetParam() == TestBackend::SQLite)
        GTEST_SKIP() << "SQLite lets no other session write between a transaction's read and its edit";
    CDatabase other;
    // A second connection is a separate session, whose delete the first set does not see before
    // its edit.
    other.OpenEx(m_tdb->ConnectionString());
    for (const bool heldBack : {false, true}) {
        SCOPED_TRACE(heldBack ? "held back" : "at once");
        Insert("gone");
        CSampleSet set(&Db());
        set.m_strFilter.AddText("NAME", "gone");
        ASSERT_TRUE(set.Open());
        ASSERT_FALSE(set.IsEOF());
        // Decides whether the edit is sent at Update or held back with others.
        set.SetBatchedEdits(heldBack);
        // The row is deleted after the set read it and before Edit.
        other.ExecuteSQL("DELETE FROM TQ_SAMPLE");
        try {
            set.Edit();
            set.m_MEMO = "edited";
            set.Update();
            // Close is inside the try because a held-back edit may only be sent then, and the test
            // accepts the error from either place.
            set.Close();
            ADD_FAILURE() << "the edit was lost without a word";
        } catch (const CDBException& e) {
            EXPECT_EQ(e.m_strSqlState, kStateChangedMeanwhile);
            EXPECT_EQ(e.m_strError, kTextChangedMeanwhile);
        }
        // Nothing was written back, and each pass inserts "gone" anew before reading it.
        EXPECT_EQ(Count(), 0);
    }
}

TEST_P(OdbcRecordsetTest, SetFieldNullStoresNull) {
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

TEST_P(OdbcRecordsetTest, UpdateOutsideEditOrAddIsAnError) {
    CSampleSet set(&Db());
    ASSERT_TRUE(set.Open());
    // The set is neither in AddNew nor in Edit.
    EXPECT_THROW(set.Update(), CDBException);
}

// A set opened to add rows, with a filter that matches none, runs no query; rows another set
// holds back still go first, as before any statement, and the rows added are stored.
TEST_P(OdbcRecordsetTest, ASetThatMatchesNothingRunsNoQuery) {
    Insert("there");
    CSampleSet held(&Db());
    // Added rows are held back rather than inserted at once, so Pending is non-null until
    // something sends them.
    held.SetInsertBatching(true);
    held.m_strFilter = CFilter::None();
    ASSERT_TRUE(held.Open());
    held.AddNew();
    held.m_NAME = "held";
    ASSERT_TRUE(held.Update());
    ASSERT_NE(Db().Pending(), nullptr);

    CSampleSet set(&Db());
    set.m_strFilter = CFilter::None();
    // StatementsRun counts the statements sent on the connection, which makes "no query"
    // measurable.
    const unsigned long long before = Db().StatementsRun();
    ASSERT_TRUE(set.Open());
    EXPECT_EQ(Db().StatementsRun(), before + 1);  // the held-back row, and no query
    EXPECT_EQ(Db().Pending(), nullptr);
    EXPECT_TRUE(set.IsOpen());
    EXPECT_TRUE(set.IsBOF());
    EXPECT_TRUE(set.IsEOF());
    // A set that ran no query has no cursor to move.
    EXPECT_THROW(set.MoveNext(), CDBException);
    set.AddNew();
    set.m_NAME = "added";
    ASSERT_TRUE(set.Update());
    set.Close();
    held.Close();
    // The held-back row, the row added to the empty set, and the row that was already there were
    // all stored.
    EXPECT_EQ(Db().QueryColumn("SELECT NAME FROM TQ_SAMPLE ORDER BY NAME"),
              (std::vector<std::optional<std::string>>{"added", "held", "there"}));

    // A filter that matches rows runs its query.
    set.m_strFilter = CFilter().AddText("NAME", "there");
    const unsigned long long again = Db().StatementsRun();
    ASSERT_TRUE(set.Open());
    // This time the count grows by at least the query.
    EXPECT_GT(Db().StatementsRun(), again);
    EXPECT_FALSE(set.IsEOF());
    EXPECT_EQ(set.m_NAME, "there");
}

TEST_P(OdbcRecordsetTest, ARunAgainBindsEachRunsOwnValues) {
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
    std::vector<SqlValue> values(4);  // one buffer reused, as the merge's rows are
    for (const Row& r : rows) {
        // The conditional expression picks SetNull or SetText on the same SqlValue each run, so
        // stale text from an earlier run would show.
        r.name.empty() ? values[0].SetNull() : values[0].SetText(r.name);
        r.memo.empty() ? values[1].SetNull() : values[1].SetText(r.memo);
        // The day is 1 + the name's length, so rows differ: "a" gives 2, "bb" gives 3.
        r.when ? values[2].SetTimestamp({2021, 3, static_cast<SQLUSMALLINT>(1 + r.name.size()), 0, 0, 0, 0})
               : values[2].SetNull();
        // The fill byte is '0' + bytes % 10: 5000 gives '0', 3 gives '3', so lengths and contents
        // both vary.
        std::vector<unsigned char> data(r.bytes, static_cast<unsigned char>('0' + r.bytes % 10));
        r.bytes ? values[3].SetBinary(data.data(), data.size()) : values[3].SetNull();
        st.Execute(values);
    }
    CSampleSet set(&Db());
    // The loop assumes the rows come back in insertion order, indexing rows by n.
    ASSERT_TRUE(set.Open());
    size_t n = 0;
    for (; !set.IsEOF(); set.MoveNext(), ++n) {
        // Stops before rows[n] would read past the end if more rows came back than were inserted.
        ASSERT_LT(n, std::size(rows));
        const Row& r = rows[n];
        SCOPED_TRACE(n);
        EXPECT_EQ(set.m_NAME, r.name);
        EXPECT_EQ(set.IsFieldNull(&set.m_NAME), r.name.empty());
        EXPECT_EQ(set.m_MEMO, r.memo);
        EXPECT_EQ(set.IsFieldNull(&set.m_MEMO), r.memo.empty());
        EXPECT_EQ(set.IsFieldNull(&set.m_WHEN), !r.when);
        if (r.when) {
            EXPECT_EQ(set.m_WHEN.day, 1 + r.name.size());
        }
        EXPECT_EQ(set.m_DATA.m_dwDataLength, r.bytes);
        EXPECT_EQ(set.m_DATA.m_hData, std::vector<unsigned char>(r.bytes, static_cast<unsigned char>('0' + r.bytes % 10)));
    }
    EXPECT_EQ(n, std::size(rows));
}

// A set reads each value as the driver gives that column on its own, however the query carries
// the row (on SQLite: texts and numbers in JSON arrays, two of them past 64 columns).
TEST_P(OdbcRecordsetTest, ARowReadsTheSameAsColumnByColumn) {
    const bool pg = GetParam() == TestBackend::PostgreSQL;
    // PostgreSQL names the character function CHR, SQLite CHAR.
    const std::string chr = pg ? "CHR" : "CHAR";
    // 130 columns, which by the comment above is past two blocks of 64.
    const size_t columns = 130;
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
        // Even columns are NUMERIC except C2, which holds the key as text; odd columns are
        // VARCHAR(255).
        cols += (i ? ", C" : "C") + std::to_string(i) + (i % 2 == 0 && i != 2 ? " NUMERIC" : " VARCHAR(255)");
        names += (i ? ", C" : "C") + std::to_string(i);
    }
    Db().ExecuteSQL("CREATE TABLE TQ_WIDE (" + cols + ")");
    const int rows = 4;
    for (int r = 0; r < rows; ++r) {
        std::string values;
        for (size_t i = 0; i < columns; ++i) {
            // The offsets r*7 and r*5 shift the values per row: on PostgreSQL, with 13 numbers, C0
            // of row 1 takes numbers[7].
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
        // The expected values are read column by column with a plain statement on the same key.
        st.Prepare("SELECT " + names + " FROM TQ_WIDE WHERE C2 = ?");
        st.Execute({SqlValue::MakeText(key)});
        ASSERT_TRUE(st.Fetch());
        std::vector<SqlValue> expected;
        // GetText takes 1-based column numbers, hence i + 1.
        for (size_t i = 0; i < columns; ++i) expected.push_back(st.GetText(static_cast<SQLUSMALLINT>(i + 1)));
        // The cursor is closed before the set opens its own query.
        st.CloseCursor();

        CWideSet set(&Db(), columns);
        set.m_strFilter.AddText("C2", key);
        ASSERT_TRUE(set.Open());
        ASSERT_FALSE(set.IsEOF());
        for (size_t i = 0; i < columns; ++i) {
            SCOPED_TRACE("row " + key + ", C" + std::to_string(i));
            EXPECT_EQ(set.IsFieldNull(&set.m_values[i]), expected[i].kind == SqlValue::Null);
            // A NULL reads as an empty field; other values are compared after cutting to 255
            // characters, as a fetched text is cut to its bound width.
            EXPECT_EQ(set.m_values[i], expected[i].kind == SqlValue::Null ? "" : Utf8Left(expected[i].text, 255));
        }
        set.MoveNext();
        // Each key is unique, so the set holds exactly one row.
        EXPECT_TRUE(set.IsEOF());
    }
}

// Runs every test above once for each backend in FERRUND_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Backends, OdbcRecordsetTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
