// Update sections whose records are read ahead and their keys looked up together: every section
// ends as it ends when each record looks its key up on its own.
#include "db/key_batch.h"
#include "db/table_class.h"
#include "export_writer.h"
#include "status_log.h"
#include "recording_msgbox.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

#define CKEYEDROWS_COLUMNS(COL)  \
    COL(TEXT, UWI, 255, "")      \
    COL(NUMBER, ID, 0, "")       \
    COL(TEXT, REMARK, 255, "")

// The table has a column the set does not bind, SEED: it tells which stored row a record edited.
class CKeyedRowsSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_KEYED_ROWS", CKEYEDROWS_COLUMNS)
    explicit CKeyedRowsSet(CDatabase* db, bool ahead) : CExtRecordset(db), m_ahead(ahead) { InitColumns(); }

    // Records of the well "W2" carry no REMARK: an edit keeps the stored one.
    void Serialize(CArchive& ar) override {
        ReadBoundFields(ar, 0, 2);
        if (m_UWI != "W2") ReadBoundFields(ar, 2, 3);
        ++m_reads;
        if (m_onRead) m_onRead(m_reads);
    }
    // Records of the well "none" have no key; an empty ID is a key of another shape.
    void BuildKeyFilter() override {
        m_strKeyFilter.Clear();
        if (m_UWI != "none") m_strKeyFilter.AddText("UWI", m_UWI).AddNumber("ID", m_ID.m_strText);
    }
    bool ReadsAheadFreely() const override { return m_ahead; }
    void OnRecordImported(CArchive&) override { m_imported.push_back(m_REMARK); }
    // The set's queries: the one on opening, then one each key looked up on its own.
    bool Open(unsigned openType = useDefault, const char* sql = nullptr, unsigned options = 0) override {
        ++m_opens;
        return CExtRecordset::Open(openType, sql, options);
    }

    bool m_ahead;
    int m_opens = 0;
    int m_reads = 0;
    std::function<void(int)> m_onRead;
    std::vector<std::string> m_imported;
};

struct Rec {
    std::string uwi, id, remark;
};
struct Stored {
    std::string uwi, id, remark, seed;
};

// What a section leaves: the table's rows as "UWI/ID/REMARK/SEED" (sorted), the status lines, the
// records that reached OnRecordImported, and the error.
struct Outcome {
    std::vector<std::string> rows, status, imported;
    std::string error;
};

class KeyBatchTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        Db().ExecuteSQL("CREATE TABLE TQ_KEYED_ROWS (UWI VARCHAR(255), ID NUMERIC, REMARK VARCHAR(255), SEED VARCHAR(40))");
        Db().ExecuteSQL("CREATE INDEX TQ_KEYED_ROWS_KEY ON TQ_KEYED_ROWS (UWI, ID)");
    }

    void Seed(const std::vector<Stored>& rows) {
        Db().BeginTrans();
        Db().ExecuteSQL("DELETE FROM TQ_KEYED_ROWS");
        for (const Stored& r : rows)
            Db().ExecuteSQL("INSERT INTO TQ_KEYED_ROWS (UWI, ID, REMARK, SEED) VALUES (?, ?, ?, ?)",
                            {SqlValue::MakeText(r.uwi), SqlValue::MakeNumber(r.id), SqlValue::MakeText(r.remark),
                             SqlValue::MakeText(r.seed)});
        Db().CommitTrans();
    }

    std::vector<std::string> Rows() {
        auto col = Db().QueryColumn(
            "SELECT UWI || '/' || COALESCE(CAST(ID AS VARCHAR(20)), '') || '/' || COALESCE(REMARK, '') || '/' || "
            "COALESCE(SEED, '-') FROM TQ_KEYED_ROWS");
        std::vector<std::string> out;
        for (auto& v : col) out.push_back(v.value_or("<null>"));
        std::sort(out.begin(), out.end());
        return out;
    }

    // `cut`: bytes left off the section's end, a stream that ends within its last record.
    Outcome Merge(CKeyedRowsSet& set, const std::vector<Rec>& recs, size_t cut = 0) {
        ExportWriter w;
        w.BeginTable("TQ_KEYED_ROWS", "DELETE", "UPDATE", static_cast<uint16_t>(recs.size()));
        for (const Rec& r : recs) {
            w.Str(r.uwi).Num(r.id);
            if (r.uwi != "W2") w.Str(r.remark);
        }
        std::vector<unsigned char> bytes = w.Bytes();
        bytes.resize(bytes.size() - cut);
        CArchive ar(bytes);
        ar.ReadCString();  // "[TABLE]"
        ar.ReadCString();  // table name
        set.m_strVersion = "2016.0.2.0";
        set.m_strUWI = "W1";
        StatusLog status;
        CString error;
        Outcome out;
        try {
            if (!set.ImportTable(ar, &status, true, &error)) out.error = error.empty() ? "failed" : error;
        } catch (const CArchiveException&) {
            out.error = "the stream ended";
        }
        out.rows = Rows();
        out.status = status.texts;
        out.imported = set.m_imported;
        return out;
    }

    ScopedRecordingMessageBox m_boxes;
};

std::string Numbered(const std::string& prefix, int n) {
    std::string digits = std::to_string(n);
    return prefix + std::string(5 - std::min<size_t>(5, digits.size()), '0') + digits;
}

TEST_P(KeyBatchTest, SectionsEndAsWhenEachRecordLooksItsKeyUpAlone) {
    struct Case {
        const char* name;
        std::vector<Stored> stored;
        std::vector<Rec> records;
        std::vector<std::string> expected;  // empty: not spelled out
        int aheadOpens = 1;                 // queries of the set read ahead: the opening alone
        int readsAgain = 0;                 // records read once more over the stored row
    };
    std::vector<Case> cases = {
        {"records of one key in a batch take its rows in the stable order; the one left over is added",
         {{"W1", "1", "old-b", "s-b"}, {"W1", "1", "old-a", "s-a"}, {"W1", "2", "untouched", "s-2"}},
         {{"W1", "1", "r1"}, {"W1", "1", "r2"}, {"W1", "1", "r3"}},
         {"W1/1/r1/s-a", "W1/1/r2/s-b", "W1/1/r3/-", "W1/2/untouched/s-2"}},
        {"keys of different shapes in one batch",
         {{"W1", "", "old", "s-null"}, {"W1", "2", "old", "s-2"}},
         {{"W1", "", "n1"}, {"W1", "2", "x"}, {"W1", "", "n2"}, {"W1", "2", "y"}},
         {"W1//n1/s-null", "W1//n2/-", "W1/2/x/s-2", "W1/2/y/-"}},
        {"a key that names no row, and records without a key, are added",
         {{"W1", "3", "old", "s-3"}, {"none", "5", "old", "s-none"}},
         {{"W9", "1", "a"}, {"none", "5", "b"}, {"W1", "3", "c"}, {"W9", "1", "d"}},
         {"W1/3/c/s-3", "W9/1/a/-", "W9/1/d/-", "none/5/b/-", "none/5/old/s-none"}},
    };
    // Keys met again after a batch boundary: one whose second row waits, one that named no row.
    Case boundary{"a key repeated across a batch boundary", {{"W1", "1", "old-a", "s-a"}, {"W1", "1", "old-b", "s-b"}}, {}, {}};
    boundary.records.push_back({"W1", "1", "first"});
    for (int i = 2; i <= static_cast<int>(KeyBatch::kRecords); ++i) boundary.records.push_back({"W1", std::to_string(100 + i), "f"});
    boundary.records.push_back({"W1", "1", "again"});
    boundary.records.push_back({"W1", "102", "g"});
    boundary.records.push_back({"W1", "1", "third"});
    boundary.expected = {"W1/1/again/s-b", "W1/1/first/s-a", "W1/1/third/-", "W1/102/g/-"};
    for (int i = 2; i <= static_cast<int>(KeyBatch::kRecords); ++i) boundary.expected.push_back("W1/" + std::to_string(100 + i) + "/f/-");
    std::sort(boundary.expected.begin(), boundary.expected.end());
    cases.push_back(boundary);
    // A key of more rows than a lookup keeps: the records take them all, in turn.
    // Once the rows kept are taken, the key is looked up on its own.
    Case many{"a key of more rows than a lookup keeps", {}, {}, {}, 2};
    const int stored = static_cast<int>(SectionRows::kQueued) + 10;
    for (int i = 0; i < stored; ++i) many.stored.push_back({"W1", "1", Numbered("old-", i), Numbered("s-", i)});
    for (int i = 0; i < stored - 5; ++i) many.records.push_back({"W1", "1", Numbered("new-", i)});
    for (int i = 0; i < stored; ++i)
        many.expected.push_back("W1/1/" + (i < stored - 5 ? Numbered("new-", i) : Numbered("old-", i)) + "/" + Numbered("s-", i));
    cases.push_back(many);
    // Records that leave a column out need the stored rows' values: those of the batch where the
    // first of them shows are read once more over their rows, and later batches read the rows
    // with their keys.
    Case partial{"records that leave a column out keep its stored value", {{"W1", "1", "old", "s-w1"}}, {}, {}};
    const int partialRecords = static_cast<int>(KeyBatch::kRecords) + 5;
    partial.records.push_back({"W1", "1", "a"});
    partial.expected.push_back("W1/1/a/s-w1");
    for (int i = 1; i <= partialRecords + 1; ++i) {
        partial.stored.push_back({"W2", std::to_string(i), Numbered("old-", i), Numbered("s-", i)});
        if (i <= partialRecords) partial.records.push_back({"W2", std::to_string(i), "not carried"});
        partial.expected.push_back("W2/" + std::to_string(i) + "/" + Numbered("old-", i) + "/" + Numbered("s-", i));
    }
    partial.records.push_back({"W1", "2", "added"});
    partial.expected.push_back("W1/2/added/-");
    std::sort(partial.expected.begin(), partial.expected.end());
    partial.readsAgain = static_cast<int>(KeyBatch::kRecords) - 1;
    cases.push_back(partial);
    // Records that leave a column out and take a key's rows in turn, the key met again after a
    // batch boundary: its next row is kept with its values then.
    Case turns{"records that leave a column out take a key's rows in turn", {{"W2", "1", "old-b", "s-b"}, {"W2", "1", "old-a", "s-a"}}, {}, {}};
    turns.records.push_back({"W2", "1", "x"});
    for (int i = 2; i <= static_cast<int>(KeyBatch::kRecords); ++i) turns.records.push_back({"W1", std::to_string(100 + i), "f"});
    turns.records.push_back({"W2", "1", "x"});
    turns.records.push_back({"W2", "1", "x"});
    turns.expected = {"W2/1//-", "W2/1/old-a/s-a", "W2/1/old-b/s-b"};
    for (int i = 2; i <= static_cast<int>(KeyBatch::kRecords); ++i) turns.expected.push_back("W1/" + std::to_string(100 + i) + "/f/-");
    std::sort(turns.expected.begin(), turns.expected.end());
    turns.readsAgain = 1;
    cases.push_back(turns);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seed(c.stored);
        CKeyedRowsSet alone(&Db(), false);
        const Outcome expected = Merge(alone, c.records);
        EXPECT_EQ(expected.error, "");
        if (!c.expected.empty()) {
            EXPECT_EQ(expected.rows, c.expected);
        }

        // The edits held back go on their way after each lookup in line, or on the connection's
        // own thread while the next records are read.
        for (bool sendAhead : {false, true}) {
            SCOPED_TRACE(sendAhead ? "edits sent ahead" : "edits sent in line");
            Db().SetSendAhead(sendAhead);
            Seed(c.stored);
            CKeyedRowsSet ahead(&Db(), true);
            const Outcome batched = Merge(ahead, c.records);
            Db().SetSendAhead(std::nullopt);
            EXPECT_EQ(batched.error, expected.error);
            EXPECT_EQ(batched.rows, expected.rows);
            EXPECT_EQ(batched.status, expected.status);
            EXPECT_EQ(batched.imported, expected.imported);
            // Each record is read ahead in place of the reading for its key, then read to be written.
            EXPECT_EQ(ahead.m_reads, alone.m_reads + c.readsAgain);
            EXPECT_EQ(alone.m_reads, 2 * static_cast<int>(c.records.size()));
            EXPECT_EQ(ahead.m_opens, c.aheadOpens);
            EXPECT_GT(alone.m_opens, ahead.m_opens);
        }
    }
}

TEST_P(KeyBatchTest, ARowAnotherSessionChangesAfterTheLookupStillRaisesTheChange) {
    if (GetParam() == TestBackend::SQLite)
        GTEST_SKIP() << "SQLite lets no other session write between a transaction's read and its edit";
    CDatabase other;
    other.OpenEx(m_tdb->ConnectionString());
    // The third record carries every column, or leaves one out, so that its row is read when
    // it is written.
    for (const std::string well : {"W1", "W2"}) {
        SCOPED_TRACE(well);
        Seed({{"W1", "1", "old", "s-1"}, {"W1", "2", "old", "s-2"}, {well, "3", "old", "s-3"}});
        CKeyedRowsSet set(&Db(), true);
        // The three records are read ahead and their keys looked up; then, as the first is read
        // again, another session changes the row the third takes.
        set.m_onRead = [&](int read) {
            if (read == 4) other.ExecuteSQL("UPDATE TQ_KEYED_ROWS SET SEED = 'other' WHERE ID = 3");
        };
        const Outcome out = Merge(set, {{"W1", "1", "a"}, {"W1", "2", "b"}, {well, "3", "c"}});
        EXPECT_EQ(out.error, kTextChangedMeanwhile);
        EXPECT_EQ(out.rows, (std::vector<std::string>{"W1/1/old/s-1", "W1/2/old/s-2", well + "/3/old/other"}));
        EXPECT_FALSE(Db().InTransaction());
    }
}

TEST_P(KeyBatchTest, AStreamEndingWithinARecordReadAheadFailsAtThatRecord) {
    const std::vector<Stored> stored = {{"W1", "1", "old", "s-1"}};
    const std::vector<Rec> records = {{"W1", "1", "a"}, {"W1", "2", "b"}, {"W1", "3", "long enough to cut"}};
    Seed(stored);
    CKeyedRowsSet alone(&Db(), false);
    const Outcome expected = Merge(alone, records, 5);
    EXPECT_EQ(expected.error, "the stream ended");
    EXPECT_EQ(expected.rows, (std::vector<std::string>{"W1/1/old/s-1"}));
    EXPECT_EQ(expected.status.back(), "Updating Record [3]...");

    CKeyedRowsSet ahead(&Db(), true);
    const Outcome batched = Merge(ahead, records, 5);
    EXPECT_EQ(batched.error, expected.error);
    EXPECT_EQ(batched.rows, expected.rows);
    EXPECT_EQ(batched.status, expected.status);
    EXPECT_FALSE(Db().InTransaction());
}

INSTANTIATE_TEST_SUITE_P(Backends, KeyBatchTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
