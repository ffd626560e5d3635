// Rows held back and sent in multi-row statements.
#include "odbc_fixture.h"
#include "platform/odbc/json_batch.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include "platform/odbc/row_array_batch.h"

namespace {

class OdbcRowBatchTest : public OdbcTest {};

TEST_P(OdbcRowBatchTest, HeldBackRowsOfAVeryWideTableGoInStatementsTheDriverTakes) {
    // 64 rows of 130 columns would be more parameters than psqlODBC can have described.
    const size_t columns = 130;
    std::string cols;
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
    EXPECT_EQ(*Db().QueryColumn("SELECT C129 FROM TQ_WIDE WHERE C0 = '149/0'").at(0), "149/129");
}

// Inserted rows of more than one statement go in several runs of one statement: on SQLite its
// runs go to the one the library prepared (the driver would parse the whole text again on every
// run, most of a wide statement's time), and each run stores its own rows.
TEST_P(OdbcRowBatchTest, SeveralFullStatementsOfRowsRunOnePreparedStatement) {
    if (GetParam() != TestBackend::SQLite) GTEST_SKIP() << "the library's list of prepared statements is SQLite's";
    const size_t columns = 20;
    std::string cols;
    for (size_t i = 0; i < columns; ++i) cols += (i ? ", C" : "C") + std::to_string(i) + " VARCHAR(20)";
    Db().ExecuteSQL("CREATE TABLE TQ_WIDE (" + cols + ")");
    Db().BeginTrans();
    CWideSet set(&Db(), columns);
    set.SetInsertBatching(true);
    set.m_strFilter = CFilter::None();
    ASSERT_TRUE(set.Open());
    const int rows = 3 * static_cast<int>(CRowBatch::kRows) + 5;
    for (int r = 0; r < rows; ++r) {
        set.AddNew();
        for (size_t c = 0; c < columns; ++c) set.m_values[c] = std::to_string(r) + "/" + std::to_string(c);
        set.Update();
    }
    set.Close();
    Db().CommitTrans();
    EXPECT_EQ(*Db().QueryColumn("SELECT COUNT(DISTINCT C0) FROM TQ_WIDE").at(0), std::to_string(rows));
    EXPECT_EQ(*Db().QueryColumn("SELECT C19 FROM TQ_WIDE WHERE C0 = '150/0'").at(0), "150/19");
    auto runs = Db().QueryColumn("SELECT max(run) FROM sqlite_stmt WHERE sql LIKE '%INSERT INTO TQ_WIDE%'");
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_TRUE(runs[0]) << "the statement that sent the rows is not prepared";
    EXPECT_GE(std::stoi(*runs[0]), 3);
}

// The forms a batch's rows can travel in on this backend; the batch made in each.
enum class Form { Values, Json, RowArray, Arrays };
constexpr Form kForms[] = {Form::Values, Form::Json, Form::RowArray, Form::Arrays};

// The rows of a full batch in a form.
size_t StatementRows(Form form) { return form == Form::Values ? CRowBatch::kRows : CRowBatch::kTextRows; }

std::unique_ptr<CRowBatch> MakeBatch(CDatabase& db, Form form, const std::string& table,
                                     const std::vector<std::string>& names) {
    const std::vector<SqlValue::Kind> kinds(names.size(), SqlValue::Text);
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    const std::string head = "INSERT INTO " + table + " (" + list + ") ";
    if (form == Form::Arrays) {
        auto batch = std::make_unique<CRowBatch>(db, db.Dialect().KeptWriteLead() + head + "VALUES ", kinds, CRowBatch::kRows);
        batch->SetArrayRows(CRowBatch::kTextRows);
        return batch;
    }
    auto batch = std::make_unique<CRowBatch>(db, head + "VALUES ", kinds, CRowBatch::kRows);
    if (form == Form::Values) return batch;
    std::unique_ptr<CBatchText> text;
    std::string source;
    if (form == Form::Json) {
        auto json = std::make_unique<CJsonBatch>(db.Dialect(), kinds);
        source = json->Source(db, table, names, names);
        text = std::move(json);
    } else {
        auto array = std::make_unique<CRowArrayBatch>(db.Dialect(), kinds);
        source = array->Source(db, table, names, names, false);
        text = std::move(array);
    }
    if (source.empty()) return nullptr;  // not a form this backend reads
    batch->SetTextRows(std::move(text), head + source, CRowBatch::kTextRows);
    return batch;
}

// A section of one record pays for one row, not for a whole statement's: the values grow with
// the rows held, in each form the rows travel in, and never past a statement's rows.
TEST_P(OdbcRowBatchTest, ValuesGrowWithTheRowsHeld) {
    const size_t columns = 12;
    std::string cols;
    std::vector<std::string> names;
    for (size_t i = 0; i < columns; ++i) {
        names.push_back("C" + std::to_string(i));
        cols += (i ? ", " : "") + names.back() + " VARCHAR(20)";
    }
    Db().ExecuteSQL("CREATE TABLE TQ_WIDE (" + cols + ")");
    for (Form form : kForms) {
        SCOPED_TRACE(static_cast<int>(form));
        std::unique_ptr<CRowBatch> made = MakeBatch(Db(), form, "TQ_WIDE", names);
        if (!made) continue;  // not a form this backend reads
        CRowBatch& batch = *made;
        const size_t statementRows = StatementRows(form);
        EXPECT_EQ(batch.AllocatedRows(), 0u);
        const auto store = [&](int r) {
            SqlValue* row = batch.NextRow();
            for (size_t c = 0; c < columns; ++c) row[c].SetText(std::to_string(r) + "/" + std::to_string(c));
            batch.RowStored();
        };
        store(0);
        EXPECT_EQ(batch.AllocatedRows(), 1u);
        batch.Send();
        for (int r = 1; r <= 100; ++r) store(r);
        EXPECT_EQ(batch.AllocatedRows(), std::min<size_t>(128, statementRows));
        for (int r = 101; r < 700; ++r) store(r);
        EXPECT_EQ(batch.AllocatedRows(), statementRows);
        batch.Send();
        EXPECT_EQ(*Db().QueryColumn("SELECT COUNT(*) FROM TQ_WIDE").at(0), "700");
        EXPECT_EQ(*Db().QueryColumn("SELECT C11 FROM TQ_WIDE WHERE C0 = '699/0'").at(0), "699/11");
        Db().ExecuteSQL("DELETE FROM TQ_WIDE");
    }
}

void StoreKeyed(CRowBatch& batch, int key, const std::string& value) {
    SqlValue* row = batch.NextRow();
    row[0].SetText(std::to_string(key));
    row[1].SetText(value);
    batch.RowStored();
}

bool NamesUnique(const std::string& text) { return ToUpper(text).find("UNIQUE") != std::string::npos; }

// A full batch goes to the server while the next is held: every statement after it still sees
// every row, each once, whether batches go ahead or in line.
TEST_P(OdbcRowBatchTest, RowsSentAheadAreSeenByTheNextStatementAndStoredOnce) {
    Db().ExecuteSQL("CREATE TABLE TQ_KEYED (K VARCHAR(20) PRIMARY KEY, V VARCHAR(40))");
    for (bool ahead : {true, false})
        for (Form form : kForms) {
            SCOPED_TRACE(std::to_string(ahead) + "/" + std::to_string(static_cast<int>(form)));
            Db().SetSendAhead(ahead);
            std::unique_ptr<CRowBatch> batch = MakeBatch(Db(), form, "TQ_KEYED", {"K", "V"});
            if (!batch) continue;
            const int full = static_cast<int>(StatementRows(form));
            for (int r = 0; r < 2 * full; ++r) StoreKeyed(*batch, r, "v" + std::to_string(r));
            EXPECT_EQ(*Db().QueryColumn("SELECT COUNT(*) FROM TQ_KEYED").at(0), std::to_string(2 * full));
            for (int r = 2 * full; r < 2 * full + 7; ++r) StoreKeyed(*batch, r, "v" + std::to_string(r));
            batch->Send();
            EXPECT_EQ(*Db().QueryColumn("SELECT COUNT(DISTINCT V) FROM TQ_KEYED").at(0), std::to_string(2 * full + 7));
            EXPECT_EQ(*Db().QueryColumn("SELECT V FROM TQ_KEYED WHERE K = ?", {SqlValue::MakeText(std::to_string(full))}).at(0),
                      "v" + std::to_string(full));
            batch.reset();
            Db().ExecuteSQL("DELETE FROM TQ_KEYED");
        }
}

// A row that fails in a batch on its way fails the work with its own error wherever the failure
// comes to light, and never lets the transaction commit; a rollback forgets it.
TEST_P(OdbcRowBatchTest, AFailureOfRowsSentAheadIsRaisedWithTheRowsErrorAndNeverLost) {
    Db().ExecuteSQL("CREATE TABLE TQ_KEYED (K VARCHAR(20) PRIMARY KEY, V VARCHAR(40))");
    Db().SetSendAhead(true);
    enum class Where { NextBatch, Send, OtherStatement, BatchDroppedThenCommit };
    for (Where where : {Where::NextBatch, Where::Send, Where::OtherStatement, Where::BatchDroppedThenCommit})
        for (Form form : kForms) {
            SCOPED_TRACE(std::to_string(static_cast<int>(where)) + "/" + std::to_string(static_cast<int>(form)));
            std::unique_ptr<CRowBatch> batch = MakeBatch(Db(), form, "TQ_KEYED", {"K", "V"});
            if (!batch) continue;
            const int full = static_cast<int>(StatementRows(form));
            ASSERT_TRUE(Db().BeginTrans());
            std::string error;
            try {
                // Row 10 repeats row 3's key; the full batch goes ahead.
                for (int r = 0; r < full; ++r) StoreKeyed(*batch, r == 10 ? 3 : r, "v");
                switch (where) {
                case Where::NextBatch:
                    for (int r = full; r < 2 * full; ++r) StoreKeyed(*batch, r, "v");
                    break;
                case Where::Send: batch->Send(); break;
                case Where::OtherStatement: Db().QueryColumn("SELECT COUNT(*) FROM TQ_SAMPLE"); break;
                case Where::BatchDroppedThenCommit:
                    batch.reset();
                    Db().CommitTrans();
                    break;
                }
            } catch (const CPendingRowsException& e) {
                error = e.m_error.m_strError;
            } catch (const CDBException& e) {
                error = e.m_strError;
            }
            EXPECT_TRUE(NamesUnique(error)) << error;
            batch.reset();
            Db().Rollback();
            EXPECT_FALSE(Db().InTransaction());
            // Nothing of it stays, and nothing of it is raised again.
            EXPECT_EQ(*Db().QueryColumn("SELECT COUNT(*) FROM TQ_KEYED").at(0), "0");
            ASSERT_TRUE(Db().BeginTrans());
            Db().ExecuteSQL("INSERT INTO TQ_KEYED (K, V) VALUES ('a', 'b')");
            EXPECT_TRUE(Db().CommitTrans());
            Db().ExecuteSQL("DELETE FROM TQ_KEYED");
        }
}

// Rows as JSON arrays of their texts, where a text is plain; each row written on a thread other
// than the one that made the text is counted, and a row whose value is "refused" is refused.
class NotingText : public CBatchText {
public:
    NotingText() : CBatchText("[", "]") {}
    std::atomic<int> elsewhere{0};

private:
    bool AppendRow(std::string& text, const SqlValue* row) override {
        if (std::this_thread::get_id() != m_maker) ++elsewhere;
        if (row[1].text == "refused") return false;
        text += "[\"" + row[0].text + "\",\"" + row[1].text + "\"]";
        return true;
    }
    const std::thread::id m_maker = std::this_thread::get_id();
};

// The text of a full batch sent ahead is written on the thread that holds the rows, while the
// batch before it is still on its way, never on the connection's; rows that do not all go in
// one text go in line, the refused one in a statement of its own, every row stored once.
TEST_P(OdbcRowBatchTest, TheTextOfRowsSentAheadIsWrittenWhereTheRowsAreHeld) {
    Db().ExecuteSQL("CREATE TABLE TQ_KEYED (K VARCHAR(20) PRIMARY KEY, V VARCHAR(40))");
    const std::vector<SqlValue::Kind> kinds(2, SqlValue::Text);
    const std::string source = CJsonBatch(Db().Dialect(), kinds).Source(Db(), "TQ_KEYED", {"K", "V"}, {"K", "V"});
    if (source.empty()) GTEST_SKIP() << "the library reads no JSON rows";
    Db().SetSendAhead(true);
    const int full = static_cast<int>(CRowBatch::kTextRows);
    for (int refusedAt : {-1, 5, full + 5}) {
        SCOPED_TRACE(refusedAt);
        const std::string head = "INSERT INTO TQ_KEYED (K, V) ";
        CRowBatch batch(Db(), head + "VALUES ", kinds, CRowBatch::kRows);
        auto text = std::make_unique<NotingText>();
        NotingText& noted = *text;
        batch.SetTextRows(std::move(text), head + source, CRowBatch::kTextRows);
        const int rows = 3 * full + 7;
        for (int r = 0; r < rows; ++r) StoreKeyed(batch, r, r == refusedAt ? "refused" : "v" + std::to_string(r));
        batch.Send();
        EXPECT_EQ(noted.elsewhere, 0);
        EXPECT_EQ(*Db().QueryColumn("SELECT COUNT(DISTINCT V) FROM TQ_KEYED").at(0), std::to_string(rows));
        for (int r : {0, full - 1, full, 2 * full + 1, rows - 1, std::max(refusedAt, 0)})
            EXPECT_EQ(*Db().QueryColumn("SELECT V FROM TQ_KEYED WHERE K = ?", {SqlValue::MakeText(std::to_string(r))}).at(0),
                      r == refusedAt ? "refused" : "v" + std::to_string(r));
        Db().ExecuteSQL("DELETE FROM TQ_KEYED");
    }
}

// Rows in parameter arrays: a row of NULLs, empty texts, numbers, dates and texts longer than the
// others of their column come back as they went; a failing row stops the run with its own error,
// none after it written; and the statement's handle, kept for its text, runs
// one row again when a plain statement of that text takes it.
TEST_P(OdbcRowBatchTest, RowsInParameterArraysAreStoredAsTheyWentAndStopAtAFailingRow) {
    Db().ExecuteSQL("CREATE TABLE TQ_MIXED (K VARCHAR(20) PRIMARY KEY, T VARCHAR(300), N NUMERIC(10,3), D TIMESTAMP)");
    const std::vector<SqlValue::Kind> kinds = {SqlValue::Text, SqlValue::Text, SqlValue::Number, SqlValue::Timestamp};
    const std::string head = Db().Dialect().KeptWriteLead() + "INSERT INTO TQ_MIXED (K, T, N, D) VALUES ";
    const TIMESTAMP_STRUCT date{2021, 3, 4, 5, 6, 7, 0};
    const std::vector<std::vector<SqlValue>> rows = {
        {SqlValue::MakeText("a"), SqlValue::MakeText("short"), SqlValue::MakeNumber("1.5"), SqlValue::MakeTimestamp(date)},
        {SqlValue::MakeText("b"), SqlValue{}, SqlValue{}, SqlValue{}},
        {SqlValue::MakeText("c"), SqlValue::MakeText(std::string(260, 'x')), SqlValue::MakeNumber("-20"), SqlValue{}},
        {SqlValue::MakeText("d"), SqlValue::MakeText(""), SqlValue::MakeNumber("0.125"), SqlValue::MakeTimestamp(date)},
    };
    const auto stored = [&] {
        return Db().QueryColumn("SELECT K || '|' || COALESCE(T, 'null') || '|' || COALESCE(CAST(N AS VARCHAR(20)), 'null') || '|' || "
                                "COALESCE(CAST(D AS VARCHAR(30)), 'null') FROM TQ_MIXED ORDER BY K");
    };
    std::vector<std::optional<std::string>> expected;
    {
        CRowBatch values(Db(), "INSERT INTO TQ_MIXED (K, T, N, D) VALUES ", kinds, CRowBatch::kRows);
        for (const auto& row : rows) {
            std::copy(row.begin(), row.end(), values.NextRow());
            values.RowStored();
        }
        values.Send();
        expected = stored();
        Db().ExecuteSQL("DELETE FROM TQ_MIXED");
    }
    ASSERT_EQ(expected.size(), rows.size());
    const auto arraysBatch = [&] {
        auto batch = std::make_unique<CRowBatch>(Db(), head, kinds, CRowBatch::kRows);
        batch->SetArrayRows(CRowBatch::kTextRows);
        return batch;
    };
    auto arrays = arraysBatch();
    for (const auto& row : rows) {
        std::copy(row.begin(), row.end(), arrays->NextRow());
        arrays->RowStored();
    }
    arrays->Send();
    EXPECT_EQ(stored(), expected);
    arrays.reset();

    CStatement one(Db());
    one.Prepare(head + "(?, ?, ?, ?)");
    one.Execute({SqlValue::MakeText("g"), SqlValue::MakeText("g"), SqlValue{}, SqlValue{}});
    EXPECT_EQ(*Db().QueryColumn("SELECT COUNT(*) FROM TQ_MIXED").at(0), std::to_string(rows.size() + 1));

    // "e" goes in; "a" again fails; "f" after it never runs.
    arrays = arraysBatch();
    for (const char* key : {"e", "a", "f"}) {
        SqlValue* row = arrays->NextRow();
        row[0].SetText(key);
        row[1].SetText(key);
        for (int c : {2, 3}) row[c].SetNull();
        arrays->RowStored();
    }
    std::string error;
    try {
        arrays->Send();
    } catch (const CDBException& e) {
        error = e.m_strError;
    }
    EXPECT_TRUE(NamesUnique(error)) << error;
    // SQLite keeps the rows before the failing one until the rollback; PostgreSQL none of the run.
    EXPECT_EQ(*Db().QueryColumn("SELECT COUNT(*) FROM TQ_MIXED WHERE K = 'f'").at(0), "0");
}

// Rows that would make one run's arrays too large, or whose values change kind within a column,
// go in several runs, each laid out anew: every row is stored as the VALUES statements store it.
TEST_P(OdbcRowBatchTest, RowsBeyondOneRunsArraysGoInSeveralRuns) {
    Db().ExecuteSQL("CREATE TABLE TQ_LONG (K VARCHAR(20) PRIMARY KEY, T VARCHAR(30000), N VARCHAR(20))");
    const std::vector<SqlValue::Kind> kinds = {SqlValue::Text, SqlValue::Text, SqlValue::Number};
    std::vector<SqlValue> values;
    const size_t rows = 300;
    for (size_t r = 0; r < rows; ++r) {
        values.push_back(SqlValue::MakeText("k" + std::to_string(r)));
        values.push_back(SqlValue::MakeText(std::string(r % 7 == 0 ? 20000 : 3, static_cast<char>('a' + r % 26))));
        // Rows 150-199 bind the column as text, the others as numbers.
        values.push_back(r / 50 == 3 ? SqlValue::MakeText("t" + std::to_string(r)) : SqlValue::MakeNumber(std::to_string(r)));
    }
    CColumnArrays arrays(kinds);
    EXPECT_LT(arrays.Lay(values.data(), rows, CRowBatch::kMaxArrayBytes), 150u);
    EXPECT_EQ(arrays.Lay(values.data() + 150 * kinds.size(), rows - 150, SIZE_MAX), 50u);

    const auto send = [&](const std::string& head, bool inArrays) {
        CRowBatch batch(Db(), head + "INSERT INTO TQ_LONG (K, T, N) VALUES ", kinds, CRowBatch::kRows);
        if (inArrays) batch.SetArrayRows(CRowBatch::kTextRows);
        for (size_t r = 0; r < rows; ++r) {
            std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(r * kinds.size()), kinds.size(), batch.NextRow());
            batch.RowStored();
        }
        batch.Send();
        auto stored = Db().QueryColumn("SELECT K || '|' || T || '|' || N FROM TQ_LONG ORDER BY K");
        Db().ExecuteSQL("DELETE FROM TQ_LONG");
        return stored;
    };
    const auto expected = send({}, false);
    ASSERT_EQ(expected.size(), rows);
    EXPECT_EQ(send(Db().Dialect().KeptWriteLead(), true), expected);
}

INSTANTIATE_TEST_SUITE_P(Backends, OdbcRowBatchTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
