// The table recordset base, the table-class pattern, the schema and the start-up check.
#include "db/schema.h"
#include "db/system_setup.h"
#include "db/table_class.h"
#include "platform/quit.h"
#include "recording_msgbox.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

#define CNUMBERS_COLUMNS(COL)          \
    COL(TEXT, NAME, 20, "")            \
    COL(NUMBER, DEPTH, 2, "")          \
    COL(NUMBER, COUNT_NO, 0, "-1")     \
    COL(NUMTEXT, SEQ_NO, 0, "")        \
    COL(DATE, TAKEN, 0, "")

class CNumbersSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_NUMBERS", CNUMBERS_COLUMNS)
    explicit CNumbersSet(CDatabase* db) : CExtRecordset(db) { InitColumns(); }
    void OnNewRecord() override { ++m_newRecords; }
    int m_newRecords = 0;
};

// ------------------------------------------------------------------ the pattern

TEST(TableClassPattern, OneListGivesMembersInitialValuesAndBinding) {
    CNumbersSet set(nullptr);
    EXPECT_EQ(set.m_nFields, 5);
    EXPECT_EQ(set.GetDefaultSQL(), "TQ_NUMBERS");
    EXPECT_EQ(set.GetDefaultConnect(), "ODBC;DSN=TARNWICK;");
    EXPECT_EQ(set.m_DEPTH.m_strText, "");
    EXPECT_EQ(set.m_DEPTH.m_nPrecision, 2);
    EXPECT_EQ(set.m_COUNT_NO.m_strText, "-1");
    const auto& cols = set.DescribeColumns();
    ASSERT_EQ(cols.size(), 5u);
    EXPECT_EQ(cols[1].name, "DEPTH");
    EXPECT_EQ(cols[1].kind, CFieldExchange::kNumber);
    EXPECT_EQ(cols[1].size, 2);
    EXPECT_EQ(cols[3].kind, CFieldExchange::kNumberAsText);
    EXPECT_EQ(cols[0].member, &set.m_NAME);
}

TEST(TableClassPattern, OpenWithoutConnectionAnswersFalse) {
    CNumbersSet set(nullptr);
    EXPECT_FALSE(set.Open());
}

TEST(TableClassPattern, SetFieldNullForAllFieldsRunsOnNewRecordWhateverTheFlag) {
    CNumbersSet set(nullptr);
    set.SetFieldNull(nullptr, false);
    EXPECT_EQ(set.m_newRecords, 1);
    set.SetFieldNull(nullptr, true);
    EXPECT_EQ(set.m_newRecords, 2);
    set.SetFieldNull(&set.m_TAKEN, true);
    EXPECT_EQ(set.m_newRecords, 2);
}

TEST(TableClassPattern, XYBinaryStartsWithAnEmptyBlock) {
    CXYBinary b;
    EXPECT_TRUE(b.HasBlock());
    EXPECT_EQ(b.m_hData.size(), 16u);
    EXPECT_EQ(b.m_dwDataLength, 0u);
    b.FreeData();
    EXPECT_FALSE(b.HasBlock());
}

// Every registered class binds exactly the columns the schema file lists for it.
TEST(TableClassPattern, RegisteredClassesMatchTheColumnsFile) {
    std::ifstream in(std::string(FERRUND_TEST_DATA_DIR) + "/schema/columns.tsv");
    ASSERT_TRUE(in) << "columns.tsv not found";
    struct Row {
        std::string column, kind, size;
    };
    std::map<std::string, std::vector<Row>> expected;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t')) f.push_back(cell);
        f.resize(7);
        expected[f[1]].push_back({f[3], f[4], f[5]});
    }
    // Every class the file lists is built and registered.
    for (const auto& [className, rows] : expected) {
        EXPECT_NE(CTableRegistry::ByClass(className), nullptr) << className << " is not registered";
    }
    const char* kinds[] = {"text", "number", "number_as_text", "timestamp", "long_binary"};
    ASSERT_FALSE(CTableRegistry::All().empty());
    for (const auto& e : CTableRegistry::All()) {
        SCOPED_TRACE(e.className);
        ASSERT_TRUE(expected.count(e.className)) << "class not in columns.tsv";
        auto set = e.create(nullptr);
        const auto& cols = set->DescribeColumns();
        const auto& rows = expected[e.className];
        ASSERT_EQ(cols.size(), rows.size());
        EXPECT_EQ(set->m_nFields, static_cast<int>(rows.size()));
        if (e.isTable) {
            EXPECT_EQ(set->GetDefaultSQL(), e.tableName);
        }
        for (size_t i = 0; i < cols.size(); ++i) {
            SCOPED_TRACE(rows[i].column);
            EXPECT_EQ(cols[i].name, rows[i].column);
            EXPECT_EQ(kinds[cols[i].kind], rows[i].kind);
            if (cols[i].kind != CFieldExchange::kTimestamp && cols[i].kind != CFieldExchange::kLongBinary) {
                EXPECT_EQ(std::to_string(cols[i].size), rows[i].size);
            }
        }
    }
}

// ------------------------------------------------------------------ against the databases

class RecordsetTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        Db().ExecuteSQL("CREATE TABLE TQ_NUMBERS (NAME VARCHAR(20), DEPTH NUMERIC, COUNT_NO NUMERIC, SEQ_NO NUMERIC, "
                        "TAKEN TIMESTAMP)");
    }
    void Insert(const std::string& name, const std::string& depth) {
        CNumbersSet set(&Db());
        set.m_strFilter = CFilter::None();
        ASSERT_TRUE(set.Open());
        set.AddNew();
        set.m_NAME = name;
        set.m_DEPTH.m_strText = depth;
        ASSERT_TRUE(set.Update());
    }
    // Each row of the table as one text of the columns' stored values (on SQLite with their
    // storage classes), in the given order.
    std::vector<std::optional<std::string>> Stored(const std::string& table, const std::vector<std::string>& columns,
                                                   const std::string& order) {
        const bool pg = Db().GetBackend() == Backend::PostgreSQL;
        std::string row;
        for (const std::string& col : columns)
            row += (row.empty() ? "" : " || '|' || ") +
                   (pg ? "COALESCE(CAST(" + col + " AS VARCHAR), '<null>')" : "typeof(" + col + ") || ':' || quote(" + col + ")");
        return Db().QueryColumn("SELECT " + row + " FROM " + table + " ORDER BY " + order);
    }
};

TEST_P(RecordsetTest, NumbersTravelAsTextAndComeBackTrimmed) {
    struct Case {
        std::string stored, fetched;
    } cases[] = {{"12.500", "12.5"}, {"3.140", "3.14"}, {"100", "100"}, {"7.000", "7"}, {"-0.5", "-0.5"}, {"", ""}};
    for (const auto& c : cases) Insert("n" + c.stored, c.stored);
    for (const auto& c : cases) {
        CNumbersSet set(&Db());
        set.m_strFilter.AddText("NAME", "n" + c.stored);
        ASSERT_TRUE(set.Open());
        ASSERT_FALSE(set.IsEOF()) << c.stored;
        EXPECT_EQ(set.m_DEPTH.m_strText, c.fetched) << c.stored;
        EXPECT_EQ(set.IsFieldNull(&set.m_DEPTH), c.stored.empty());
        if (!c.stored.empty()) {
            EXPECT_DOUBLE_EQ(set.m_DEPTH.GetValue(-999), std::stod(c.stored));
        }
    }
    // An empty number is stored as NULL, not as zero or an empty text.
    auto nulls = Db().QueryColumn("SELECT COUNT(*) FROM TQ_NUMBERS WHERE DEPTH IS NULL");
    EXPECT_EQ(*nulls.at(0), "1");
}

TEST_P(RecordsetTest, NumberFilterFindsItsRow) {
    Insert("a", "12.5");
    Insert("b", "13");
    CNumbersSet set(&Db());
    set.m_strFilter.AddNumber("DEPTH", "12.50");
    ASSERT_TRUE(set.Open());
    ASSERT_FALSE(set.IsEOF());
    EXPECT_EQ(set.m_NAME, "a");
    set.MoveNext();
    EXPECT_TRUE(set.IsEOF());
}

TEST_P(RecordsetTest, ConnectionAskingForDynasetsOpensDynasets) {
    CDynaDatabase dyna;
    dyna.OpenEx(m_tdb->ConnectionString());
    CNumbersSet set(&dyna);
    dyna.m_bDynaset = true;
    ASSERT_TRUE(set.Open(CRecordset::snapshot));
    EXPECT_EQ(set.GetOpenType(), static_cast<unsigned>(CRecordset::dynaset));
    set.Close();
    dyna.m_bDynaset = false;
    ASSERT_TRUE(set.Open(CRecordset::snapshot));
    EXPECT_EQ(set.GetOpenType(), static_cast<unsigned>(CRecordset::snapshot));
}

TEST_P(RecordsetTest, AddNewStartsEveryFieldEmptyAndRunsOnNewRecord) {
    Insert("full", "5.5");
    CNumbersSet set(&Db());
    ASSERT_TRUE(set.Open());
    ASSERT_EQ(set.m_NAME, "full");
    int before = set.m_newRecords;
    set.AddNew();
    EXPECT_EQ(set.m_newRecords, before + 1);
    EXPECT_EQ(set.m_NAME, "");
    EXPECT_EQ(set.m_DEPTH.m_strText, "");
    EXPECT_TRUE(set.IsFieldNull(&set.m_TAKEN));
}

// An open set opened again with another key, of the same shape or not, reads and edits that
// key's rows only, as a set opened afresh would.
TEST_P(RecordsetTest, OpeningAgainWithAnotherKeyReadsAndEditsThatKeysRows) {
    Insert("a", "1");
    Insert("b", "2");
    Insert("", "3");
    struct Case {
        std::string name, depth, edited;  // depth empty: the key finds no row
    } cases[] = {{"a", "1", "10"}, {"b", "2", "20"}, {"z", "", ""}, {"", "3", "30"}, {"b", "20", "21"}, {"a", "10", "11"}};
    CNumbersSet set(&Db());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set.m_strFilter.Clear().AddText("NAME", c.name);
        ASSERT_TRUE(set.Open());
        if (c.depth.empty()) {
            EXPECT_TRUE(set.IsEOF());
            continue;
        }
        ASSERT_FALSE(set.IsEOF());
        EXPECT_EQ(set.m_NAME, c.name);
        EXPECT_EQ(set.m_DEPTH.m_strText, c.depth);
        set.Edit();
        set.m_DEPTH.m_strText = c.edited;
        ASSERT_TRUE(set.Update());
        set.MoveNext();
        EXPECT_TRUE(set.IsEOF());
    }
    set.Close();
    std::vector<std::optional<std::string>> depths = {"11", "21", "30"};
    EXPECT_EQ(Db().QueryColumn("SELECT DEPTH FROM TQ_NUMBERS ORDER BY DEPTH"), depths);
}

// Rows added while their locators are wanted go several to a statement and report, when sent,
// the locator each really has: more rows than one statement takes, on a table of its own rowids
// too (SQLite), where a row's rowid is what the row says.
TEST_P(RecordsetTest, AddedRowsReportTheirOwnLocators) {
    const bool sqlite = GetParam() == TestBackend::SQLite;
    std::vector<std::string> creates = {""};
    if (sqlite) creates.push_back("CREATE TABLE TQ_NUMBERS (SEQ_NO INTEGER PRIMARY KEY, NAME VARCHAR(20), "
                                  "DEPTH NUMERIC, COUNT_NO NUMERIC, TAKEN TIMESTAMP)");
    for (const std::string& create : creates) {
        SCOPED_TRACE(create.empty() ? "plain table" : create);
        if (!create.empty()) {
            Db().ExecuteSQL("DROP TABLE TQ_NUMBERS");
            Db().ExecuteSQL(create);
        }
        Insert("stored", "1");
        std::vector<std::string> reported;
        CNumbersSet set(&Db());
        set.m_strFilter = CFilter::None();
        set.SetInsertBatching(true);
        ASSERT_TRUE(set.Open());
        set.m_bLocateAdded = true;
        set.SetBatchedEdits(true, [&reported](const SqlValue& locator) { reported.push_back(locator.text); });
        const int rows = static_cast<int>(CRowBatch::kRows) + 6;
        for (int i = 0; i < rows; ++i) {
            set.AddNew();
            set.m_NAME = "n" + std::to_string(i);
            // Rowids of the row's own, out of order and below the stored row's.
            set.m_SEQ_NO.m_strText = std::to_string((i * 37) % rows + 1000 * (i % 2));
            ASSERT_TRUE(set.Update());
        }
        set.Close();
        const std::string locator = sqlite ? "rowid" : "CAST(ctid AS VARCHAR)";
        std::vector<std::string> actual;
        for (const auto& v : Db().QueryColumn("SELECT " + locator + " FROM TQ_NUMBERS WHERE NAME <> 'stored'"))
            actual.push_back(v.value_or(""));
        std::sort(reported.begin(), reported.end());
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(reported, actual);
        EXPECT_EQ(actual.size(), static_cast<size_t>(rows));
        Db().ExecuteSQL("DELETE FROM TQ_NUMBERS");
    }
}

// Each locator reported is the one of the row added in that place, over more rows than one
// statement takes: the rows keep their order on the way to the table.
TEST_P(RecordsetTest, AddedRowsReportTheirLocatorsInTheOrderAdded) {
    const size_t rows = CRowBatch::kTextRows + CRowBatch::kRows + 3;
    std::vector<SqlValue> reported;
    {
        CNumbersSet set(&Db());
        set.m_strFilter = CFilter::None();
        set.SetInsertBatching(true);
        ASSERT_TRUE(set.Open());
        set.m_bLocateAdded = true;
        set.SetBatchedEdits(true, [&reported](const SqlValue& locator) { reported.push_back(locator); });
        for (size_t i = 0; i < rows; ++i) {
            set.AddNew();
            set.m_NAME = "n" + std::to_string(i);
            set.m_DEPTH.m_strText = std::to_string(i);
            ASSERT_TRUE(set.Update());
        }
        set.Close();
    }
    ASSERT_EQ(reported.size(), rows);
    const std::string query = "SELECT NAME FROM TQ_NUMBERS WHERE " + Db().Dialect().LocatorCondition();
    for (size_t i = 0; i < rows; ++i)
        ASSERT_EQ(Db().QueryColumn(query, {reported[i]}), (std::vector<std::optional<std::string>>{"n" + std::to_string(i)}))
            << "row " << i;
}

#define CEDITKINDS_COLUMNS(COL)        \
    COL(TEXT, NAME, 20, "")            \
    COL(TEXT, NOTE, 255, "")           \
    COL(NUMBER, DEPTH, 2, "")          \
    COL(NUMTEXT, SEQ_NO, 0, "")        \
    COL(DATE, TAKEN, 0, "")            \
    COL(LONGBIN, PICTURE, 0, "")

class CEditKindsBase : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_EDIT_KINDS", CEDITKINDS_COLUMNS)
    explicit CEditKindsBase(CDatabase* db) : CExtRecordset(db) { InitColumns(); }
};

// A set's columns under any table name.
template <class Base>
class CRenamedSet : public Base {
public:
    CRenamedSet(CDatabase* db, const char* table) : Base(db), m_table(table) {}
    CString GetDefaultSQL() override { return m_table; }
    const char* m_table;
};
using CEditKindsSet = CRenamedSet<CEditKindsBase>;

// Opens the set, edits every row with the values of its case (a row named "r<i>" takes case i),
// anything further through `more`, and closes the set, which sends what it held back.
template <class Set, class Case>
void EditEveryRow(Set& set, const std::vector<Case>& cases, const std::function<void(Set&, const Case&)>& more = {}) {
    ASSERT_TRUE(set.Open());
    for (; !set.IsEOF(); set.MoveNext()) {
        const Case& c = cases.at(std::stoul(set.m_NAME.substr(1)));
        set.Edit();
        set.m_NOTE = c.note;
        set.m_DEPTH.m_strText = c.depth;
        set.m_SEQ_NO.m_strText = c.seq;
        set.m_TAKEN = c.taken;
        if (more) more(set, c);
        ASSERT_TRUE(set.Update());
    }
    set.Close();
}

// Edits held back and sent several at a time store every kind of value exactly as an edit sent
// on its own does: texts a JSON text would have to escape, numbers, NULLs, dates, binaries.
TEST_P(RecordsetTest, HeldBackEditsStoreWhatAnEditOnItsOwnStores) {
    struct Case {
        std::string note, depth, seq;
        TIMESTAMP_STRUCT taken;
        std::vector<unsigned char> picture;
    };
    const std::vector<Case> cases = {
        {"he said \"hi\" \\ back\\\\slash", "1.50", "0012", {2021, 2, 3, 4, 5, 6, 7000000}, {0, 1, 2, 255}},
        {"tab\tnew line\ncontrol\x01\x1f end", "", "", {}, {}},
        {"Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93", "-0.25", "7", {1999, 12, 31, 23, 59, 59, 0}, {42}},
        {"[1, 2]", "12345678901234567890.5", "0", {2020, 1, 1, 0, 0, 0, 0}, {}},
        {"null", "100", "", {}, std::vector<unsigned char>(300, 7)},
        {"", "0", "3", {2000, 6, 15, 12, 0, 0, 999000000}, {}},
        {"007", "3.14159", "", {}, {1}},
    };
    const bool pg = Db().GetBackend() == Backend::PostgreSQL;
    auto stored = [&](const std::string& table) {
        return Stored(table, {"NOTE", "DEPTH", "SEQ_NO", "TAKEN", "PICTURE"}, "NAME");
    };
    for (const char* table : {"TQ_EDIT_ONE", "TQ_EDIT_HELD"}) {
        Db().ExecuteSQL(std::string("CREATE TABLE ") + table +
                        " (NAME VARCHAR(20), NOTE VARCHAR(255), DEPTH NUMERIC, SEQ_NO NUMERIC, TAKEN TIMESTAMP, PICTURE " +
                        (pg ? "BYTEA" : "BLOB") + ")");
        for (size_t i = 0; i < cases.size(); ++i)
            Db().ExecuteSQL(std::string("INSERT INTO ") + table + " (NAME, NOTE, DEPTH) VALUES (?, 'old', 1)",
                            {SqlValue::MakeText("r" + std::to_string(i))});
        CEditKindsSet set(&Db(), table);
        set.SetBatchedEdits(std::string(table) == "TQ_EDIT_HELD");
        // Held back, every edit goes in one statement when the set closes.
        EditEveryRow<CEditKindsSet, Case>(set, cases, [](CEditKindsSet& edited, const Case& c) {
            if (c.picture.empty())
                edited.m_PICTURE.Release();
            else
                edited.m_PICTURE.SetData(c.picture.data(), c.picture.size());
        });
        if (HasFatalFailure()) return;
    }
    const auto one = stored("TQ_EDIT_ONE");
    ASSERT_EQ(one.size(), cases.size());
    EXPECT_EQ(stored("TQ_EDIT_HELD"), one);
    EXPECT_EQ(Db().QueryColumn("SELECT COUNT(*) FROM TQ_EDIT_HELD WHERE NOTE = 'old' OR DEPTH = 1").at(0), "0");
}

#define CEDITTEXTS_COLUMNS(COL)        \
    COL(TEXT, NAME, 20, "")            \
    COL(TEXT, NOTE, 10000000, "")      \
    COL(NUMBER, DEPTH, 2, "")          \
    COL(NUMTEXT, SEQ_NO, 0, "")        \
    COL(DATE, TAKEN, 0, "")

// Without a binary column, whose values a JSON batch cannot carry on every backend.
class CEditTextsBase : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_EDIT_TEXTS", CEDITTEXTS_COLUMNS)
    explicit CEditTextsBase(CDatabase* db) : CExtRecordset(db) { InitColumns(); }
};

using CEditTextsSet = CRenamedSet<CEditTextsBase>;

// Held-back edits of texts, numbers and dates store what an edit sent on its own stores, where
// the backend sends them as one JSON text too, rows that cannot travel that way (a text with a
// NUL, a row too long for one text) among them.
TEST_P(RecordsetTest, HeldBackEditsOfTextsNumbersAndDatesStoreWhatAnEditOnItsOwnStores) {
    struct Case {
        std::string note, depth, seq;
        TIMESTAMP_STRUCT taken;
    };
    const bool pg = Db().GetBackend() == Backend::PostgreSQL;
    std::vector<Case> cases = {
        {"he said \"hi\" \\ back\\\\slash 'quoted'", "1.50", "0012", {2021, 2, 3, 4, 5, 6, 7000000}},
        {"tab\tnew line\ncontrol\x01\x1f\x7f end\r", "", "", {}},
        {"Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93 \xf0\x9f\x98\x80 \\u00e9", "-0.25", "7", {1999, 12, 31, 23, 59, 59, 0}},
        {"[1, 2]", "12345678901234567890.5", "0", {2020, 1, 1, 0, 0, 0, 0}},
        {"null", "100", "", {}},
        {"", "0", "3", {2000, 6, 15, 12, 0, 0, 999000000}},
        {"007", "3.14159", "", {1, 1, 1, 0, 0, 0, 0}},
        {"12.50", "0.1", "-42", {2024, 2, 29, 0, 0, 0, 1000000}},
        {std::string(9u << 20, 'z'), "2.5", "1", {}},  // too long for one batch text
    };
    // The SQLite driver takes a text up to its NUL; the server refuses one.
    if (!pg) cases.push_back({std::string("before\0after", 12), "5", "", {}});
    for (int i = 0; i < 150; ++i)  // more rows than one text carries
        cases.push_back({"row " + std::to_string(i) + " \xc3\xa9\"", std::to_string(i) + ".25", std::to_string(i), {}});
    auto stored = [&](const std::string& table) { return Stored(table, {"NOTE", "DEPTH", "SEQ_NO", "TAKEN"}, "SEQ"); };
    for (const char* table : {"TQ_EDIT_ONE", "TQ_EDIT_HELD"}) {
        Db().ExecuteSQL(std::string("CREATE TABLE ") + table +
                        " (SEQ INTEGER, NAME VARCHAR(20), NOTE TEXT, DEPTH NUMERIC, SEQ_NO NUMERIC, TAKEN TIMESTAMP)");
        for (size_t i = 0; i < cases.size(); ++i)
            Db().ExecuteSQL(std::string("INSERT INTO ") + table + " (SEQ, NAME, NOTE, DEPTH) VALUES (?, ?, 'old', 1)",
                            {SqlValue::MakeNumber(std::to_string(i)), SqlValue::MakeText("r" + std::to_string(i))});
        CEditTextsSet set(&Db(), table);
        set.SetBatchedEdits(std::string(table) == "TQ_EDIT_HELD");
        EditEveryRow(set, cases);
        if (HasFatalFailure()) return;
    }
    const auto one = stored("TQ_EDIT_ONE");
    ASSERT_EQ(one.size(), cases.size());
    const auto held = stored("TQ_EDIT_HELD");
    ASSERT_EQ(held.size(), one.size());
    for (size_t i = 0; i < one.size(); ++i) EXPECT_EQ(held[i], one[i]) << "row " << i;
    EXPECT_EQ(Db().QueryColumn("SELECT COUNT(*) FROM TQ_EDIT_HELD WHERE NOTE = 'old' OR DEPTH = 1").at(0), "0");
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordsetTest, FERRUND_BACKENDS, PrintBackend);

// ------------------------------------------------------------------ schema and start-up check

class StartupCheckTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        ResetQuitRequest();
    }
    ScopedRecordingMessageBox m_boxes;
};

TEST_P(StartupCheckTest, SchemaCommandGivesADatabaseTheCheckAccepts) {
    CreateSchema(Db(), false);
    EXPECT_TRUE(CheckDatabaseVersion(&Db()));
    EXPECT_EQ(m_boxes.Count(), 0u);
    EXPECT_FALSE(QuitRequested());
    // Every registered table exists and is empty but for the setup row.
    for (const auto& e : CTableRegistry::All()) {
        if (!e.isTable) continue;
        auto rows = Db().QueryColumn("SELECT COUNT(*) FROM " + e.tableName);
        EXPECT_EQ(*rows.at(0), e.tableName == "TQ_SYSTEM_SETUP" ? "1" : "0") << e.tableName;
    }
}

// The columns of an index, in its order ("" for none).
std::vector<std::string> IndexColumns(CDatabase& db, const std::string& index) {
    std::string sql =
        db.GetBackend() == Backend::SQLite
            ? "SELECT name FROM pragma_index_info(?) ORDER BY seqno"
            : "SELECT UPPER(a.attname) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
              "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
              "WHERE c.relname = LOWER(?) AND c.relnamespace = current_schema()::regnamespace "
              "ORDER BY array_position(i.indkey::int2[], a.attnum)";
    std::vector<std::string> out;
    for (auto& v : db.QueryColumn(sql, {SqlValue::MakeText(index)})) out.push_back(v.value_or(""));
    return out;
}

TEST_P(StartupCheckTest, SchemaIndexesEachTableOnTheColumnsItsKeyBuilderNames) {
    CreateSchema(Db(), false);
    std::map<std::string, std::vector<std::string>> keys;
    for (const auto& e : CTableRegistry::All()) {
        if (!e.isTable) continue;
        auto set = e.create(nullptr);
        keys[e.tableName] = KeyColumns(*set);
        EXPECT_EQ(IndexColumns(Db(), e.tableName + "_KEY"), keys[e.tableName]) << e.tableName;
    }
    // A few keys as their tables' rules state them (a table without a key gets no index, above).
    EXPECT_EQ(keys.at("TQ_WELL"), (std::vector<std::string>{"UWI"}));
    EXPECT_EQ(keys.at("TQ_BIT_RECORD"), (std::vector<std::string>{"UWI", "BIT_NO"}));
    EXPECT_EQ(keys.at("TQ_DIRECTIONAL_SURVEY_POINT"), (std::vector<std::string>{"UWI", "DIR_SURVEY_ID", "MEASURED_DEPTH"}));
    EXPECT_EQ(keys.at("TQ_DIGITAL_CURVE_DATA"), (std::vector<std::string>{"UWI", "CURVE_ID", "DEPTH"}));
}

TEST_P(StartupCheckTest, SchemaRunAgainCreatesOnlyWhatIsMissing) {
    size_t tables = 0, indexes = 0;
    for (const auto& sql : SchemaStatements(Db().Dialect())) ++(sql.rfind("CREATE TABLE ", 0) == 0 ? tables : indexes);
    const SchemaChanges first = CreateSchema(Db(), false);
    EXPECT_EQ(first.tableCount, tables);
    EXPECT_EQ(first.indexCount, indexes);
    EXPECT_EQ(first.tables.size(), tables);
    EXPECT_EQ(first.indexes.size(), indexes);
    EXPECT_TRUE(first.setupRow);

    // A second run finds everything and changes nothing (no "already exists" failure).
    const SchemaChanges second = CreateSchema(Db(), false);
    EXPECT_TRUE(second.Nothing());
    EXPECT_EQ(second.tableCount, first.tableCount);
    EXPECT_EQ(second.indexCount, first.indexCount);

    // One table, another table's index and the setup row gone: only these come back, and the
    // rows of the other tables stay.
    Db().ExecuteSQL("INSERT INTO TQ_WELL (UWI, WELL_NAME) VALUES ('KEEP-1', 'Kept')");
    Db().ExecuteSQL("DROP TABLE TQ_BIT_RECORD");
    Db().ExecuteSQL("DROP INDEX TQ_WELL_KEY");
    Db().ExecuteSQL("DELETE FROM TQ_SYSTEM_SETUP");
    const SchemaChanges third = CreateSchema(Db(), false);
    EXPECT_EQ(third.tables, std::vector<std::string>{"TQ_BIT_RECORD"});
    std::vector<std::string> made = third.indexes;
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"TQ_BIT_RECORD_KEY", "TQ_WELL_KEY"}));
    EXPECT_TRUE(third.setupRow);
    EXPECT_EQ(Db().QueryColumn("SELECT WELL_NAME FROM TQ_WELL WHERE UWI = 'KEEP-1'").at(0), "Kept");
    EXPECT_EQ(Db().QueryColumn("SELECT COUNT(*) FROM TQ_SYSTEM_SETUP").at(0), "1");
    EXPECT_TRUE(CheckDatabaseVersion(&Db()));

    // A setup row of another version is the database's own: it stays, and the check says so.
    Db().ExecuteSQL("UPDATE TQ_SYSTEM_SETUP SET TQDM_VERSION_NO = '2016'");
    EXPECT_TRUE(CreateSchema(Db(), false).Nothing());
    EXPECT_EQ(Db().QueryColumn("SELECT TQDM_VERSION_NO FROM TQ_SYSTEM_SETUP").at(0), "2016");
}

TEST_P(StartupCheckTest, RefusesOtherVersionsMissingRowsAndMissingTables) {
    struct Case {
        const char* name;
        const char* version;  // nullptr: no row; "-": no table
        const char* text;
    } cases[] = {
        {"older", "2017", "Failed to access 2017 Database from 2018 Application.\nPlease update your Database"},
        {"empty", "", "Failed to access  Database from 2018 Application.\nPlease update your Database"},
        {"trailing blank", "2018 ", "Failed to access 2018  Database from 2018 Application.\nPlease update your Database"},
        {"no row", nullptr, "Missing Database Setup."},
        {"no table", "-", "Missing Database Setup."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Db().ExecuteSQL("DROP TABLE IF EXISTS TQ_SYSTEM_SETUP");
        if (!c.version || std::string(c.version) != "-") {
            Db().ExecuteSQL("CREATE TABLE TQ_SYSTEM_SETUP (TQDM_VERSION_NO VARCHAR(255), INSTALL_DATE TIMESTAMP, "
                            "INSTALL_SITE VARCHAR(255), INSTALL_STATUS VARCHAR(255), MEASURE_UNITS VARCHAR(255), "
                            "STATION_ID VARCHAR(255))");
            if (c.version)
                Db().ExecuteSQL("INSERT INTO TQ_SYSTEM_SETUP (TQDM_VERSION_NO) VALUES (?)",
                                {SqlValue::MakeText(c.version)});
        }
        m_boxes.Clear();
        ResetQuitRequest();
        EXPECT_FALSE(CheckDatabaseVersion(&Db()));
        ASSERT_EQ(m_boxes.Count(), 1u);
        EXPECT_EQ(m_boxes.Last().text, c.text);
        EXPECT_EQ(m_boxes.Last().caption, "Security Error");
        EXPECT_TRUE(m_boxes.Last().type & MB_TASKMODAL);
        EXPECT_TRUE(m_boxes.Last().type & MB_ICONERROR);
        EXPECT_TRUE(QuitRequested());
    }
}

TEST(StartupCheck, NoConnectionPasses) { EXPECT_TRUE(CheckDatabaseVersion(nullptr)); }

INSTANTIATE_TEST_SUITE_P(Backends, StartupCheckTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
