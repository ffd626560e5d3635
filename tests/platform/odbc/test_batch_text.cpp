// A batch of rows as one text (JSON, or an array of the table's row type): its encoding, and rows
// sent that way against the same rows sent in multi-row statements of parameters, on both drivers.
#include "platform/odbc/json_batch.h"
#include "platform/odbc/row_array_batch.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace {

SqlValue Text(const std::string& t) { return SqlValue::MakeText(t); }
SqlValue Number(const std::string& t) { return SqlValue::MakeNumber(t); }
SqlValue Date(const TIMESTAMP_STRUCT& t) { return SqlValue::MakeTimestamp(t); }

// ------------------------------------------------------------------ the text

TEST(JsonBatchText, EncodesEveryKindAsEachBackendReadsIt) {
    const std::vector<SqlValue::Kind> kinds = {SqlValue::Text, SqlValue::Number, SqlValue::Timestamp, SqlValue::Text};
    const std::vector<SqlValue> row = {Text("a\"b\\c\n\t\x01\x1f\x7f \xc3\xa9 \\u00e9"), Number("0012.50"),
                                       Date({2021, 2, 3, 4, 5, 6, 987654321}), SqlValue::MakeNull()};
    struct Case {
        Backend backend;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {Backend::SQLite,
         "[[\"a\\\"b\\\\c\\u000a\\u0009\\u0001\\u001f\x7f \xc3\xa9 \\\\u00e9\",\"0012.50\",\"2021-02-03 04:05:06.987\",null],"
         "[\"x\",\"1\",\"0001-01-01 00:00:00.000\",\"y\"]]"},
        {Backend::PostgreSQL,
         "[[\"a\\\"b\\\\c\\u000a\\u0009\\u0001\\u001f\x7f \xc3\xa9 \\\\u00e9\",\"0012.50\",\"2021-02-03 04:05:06.987654\",null],"
         "[\"x\",\"1\",\"0001-01-01 00:00:00.000000\",\"y\"]]"},
    };
    const std::vector<SqlValue> second = {Text("x"), Number("1"), Date({1, 1, 1, 0, 0, 0, 999}), Text("y")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CJsonBatch batch(CDialect::Of(c.backend), kinds);
        EXPECT_TRUE(batch.Carries());
        ASSERT_TRUE(batch.Add(row.data(), 1 << 20));
        ASSERT_TRUE(batch.Add(second.data(), 1 << 20));
        EXPECT_EQ(batch.Rows(), 2u);
        EXPECT_EQ(batch.Value().kind, SqlValue::Text);
        EXPECT_EQ(batch.Value().text, c.expected);  // asked twice: closed once
        batch.Clear();
        EXPECT_EQ(batch.Value().text, "[]");
    }
}

TEST(JsonBatchText, BinariesTravelOnlyWhereTheBackendDecodesThem) {
    const std::vector<SqlValue> row = {SqlValue::MakeBinary({0x00, 0x7f, 0xff, 0x10})};
    CJsonBatch sqlite(CDialect::Of(Backend::SQLite), {SqlValue::Binary});
    EXPECT_FALSE(sqlite.Carries());
    EXPECT_FALSE(sqlite.Add(row.data(), 1 << 20));
    EXPECT_EQ(sqlite.Rows(), 0u);
    CJsonBatch pg(CDialect::Of(Backend::PostgreSQL), {SqlValue::Binary});
    EXPECT_TRUE(pg.Carries());
    ASSERT_TRUE(pg.Add(row.data(), 1 << 20));
    EXPECT_EQ(pg.Value().text, "[[\"\\\\x007fff10\"]]");
    // A backend of another kind takes no JSON rows at all.
    EXPECT_FALSE(CJsonBatch(CDialect::Of(Backend::Other), {SqlValue::Text}).Carries());
}

// A row refused leaves the text as it was: a text with a NUL, a row past the limit; a row added
// after the text was read continues it.
TEST(JsonBatchText, ARowRefusedLeavesTheBatchAsItWas) {
    CJsonBatch batch(CDialect::Of(Backend::SQLite), {SqlValue::Text, SqlValue::Number});
    const std::vector<SqlValue> first = {Text("one"), Number("1")};
    const std::vector<SqlValue> nul = {Text(std::string("a\0b", 3)), Number("2")};
    const std::vector<SqlValue> nulNumber = {Text("x"), Number(std::string("2\0", 2))};
    const std::vector<SqlValue> longer = {Text(std::string(100, 'x')), Number("3")};
    ASSERT_TRUE(batch.Add(first.data(), 100));
    EXPECT_EQ(batch.Value().text, "[[\"one\",\"1\"]]");
    EXPECT_FALSE(batch.Add(nul.data(), 100));
    EXPECT_FALSE(batch.Add(nulNumber.data(), 100));
    EXPECT_FALSE(batch.Add(longer.data(), 100));
    EXPECT_EQ(batch.Rows(), 1u);
    EXPECT_EQ(batch.Value().text, "[[\"one\",\"1\"]]");
    // The limit counts the closing bracket: exactly at it still fits.
    const std::string fits = "[[\"one\",\"1\"],[\"xx\",\"3\"]]";
    const std::vector<SqlValue> two = {Text("xx"), Number("3")};
    EXPECT_FALSE(batch.Add(two.data(), fits.size() - 1));
    ASSERT_TRUE(batch.Add(two.data(), fits.size()));
    EXPECT_EQ(batch.Value().text, fits);
}

// A date's text as printf writes it: the year to four digits or more (a sign counted), the rest
// to two, the fraction cut to the backend's digits; values a date should not hold come out whole.
TEST(BatchDateText, IsWhatPrintfWrites) {
    const std::vector<TIMESTAMP_STRUCT> dates = {{2021, 2, 3, 4, 5, 6, 987654321}, {1, 1, 1, 0, 0, 0, 0},
                                                 {9999, 12, 31, 23, 59, 59, 999999999}, {12345, 99, 100, 7, 8, 9, 5000},
                                                 {-5, 1, 2, 3, 4, 5, 6}, {-12345, 0, 0, 0, 0, 0, 123},
                                                 {0, 65535, 65535, 65535, 65535, 65535, 4294967295u}};
    for (const auto& [backend, digits] : {std::pair{Backend::SQLite, 3}, std::pair{Backend::PostgreSQL, 6}}) {
        for (const TIMESTAMP_STRUCT& ts : dates) {
            unsigned long fraction = ts.fraction;
            for (int d = digits; d < 9; ++d) fraction /= 10;
            char expected[64];
            std::snprintf(expected, sizeof expected, "%04d-%02u-%02u %02u:%02u:%02u.%0*lu", ts.year, ts.month, ts.day,
                          ts.hour, ts.minute, ts.second, digits, fraction);
            EXPECT_EQ(CDialect::Of(backend).TimestampText(ts), expected);
        }
    }
}

// The server's text of an array of records: each value quoted (a quote doubled and a backslash
// escaped within the record, both escaped again within the array), NULL empty.
TEST(RowArrayText, QuotesEachValueForTheRecordAndAgainForTheArray) {
    const CDialect& pg = CDialect::Of(Backend::PostgreSQL);
    CRowArrayBatch batch(pg, {SqlValue::Text, SqlValue::Number, SqlValue::Timestamp});
    // The table's order, with a column the batch leaves to its default.
    ASSERT_TRUE(batch.Place({"taken", "other", "note", "depth"}, {"NOTE", "DEPTH", "TAKEN"}));
    const std::vector<SqlValue> row = {Text("a\"b\\c, (d) {e}\n"), Number("0012.50"), Date({2021, 2, 3, 4, 5, 6, 987654321})};
    const std::vector<SqlValue> empty = {Text(""), SqlValue::MakeNull(), SqlValue::MakeNull()};
    ASSERT_TRUE(batch.Add(row.data(), 1 << 20));
    ASSERT_TRUE(batch.Add(empty.data(), 1 << 20));
    EXPECT_EQ(batch.Value().text, R"x({"(\"2021-02-03 04:05:06.987654\",,\"a\"\"b\\\\c, (d) {e})x"
                                  "\n"
                                  R"x(\",\"0012.50\")","(,,\"\",)"})x");
    const std::vector<SqlValue> nul = {Text(std::string("a\0b", 3)), Number("1"), SqlValue::MakeNull()};
    EXPECT_FALSE(batch.Add(nul.data(), 1 << 20));
    EXPECT_EQ(batch.Rows(), 2u);
    // A column the table lacks, or one of the table's under the rows' number's name: no such batch.
    EXPECT_FALSE(batch.Place({"taken", "note"}, {"NOTE", "DEPTH", "TAKEN"}));
    EXPECT_FALSE(batch.Place({"taken", "note", "depth", "ordinality"}, {"NOTE", "DEPTH", "TAKEN"}));
}

// ------------------------------------------------------------------ on the drivers

struct Column {
    std::string name, sqlType;
    SqlValue::Kind kind;
};

// How the rows travel: each value a parameter of a multi-row statement, or the batch as one text.
enum class Form { Values, Json, RowArray };

class JsonBatchTest : public BackendTest {
protected:
    bool Pg() const { return GetParam() == TestBackend::PostgreSQL; }
    // The forms of one text the backend reads.
    std::vector<Form> TextForms() const {
        return Pg() ? std::vector<Form>{Form::Json, Form::RowArray} : std::vector<Form>{Form::Json};
    }

    void Create(const std::string& table, const std::vector<Column>& columns) {
        std::string sql = "CREATE TABLE " + table + " (SEQ NUMERIC NOT NULL";
        for (const Column& c : columns) sql += ", " + SqlIdentifier(c.name, Db().Dialect()) + " " + c.sqlType;
        Db().ExecuteSQL(sql + ")");
    }

    // The rows (SEQ first) into the table in multi-row statements of parameters, or as texts;
    // answers the statements' row counts.
    std::vector<size_t> Send(const std::string& table, const std::vector<Column>& columns,
                             const std::vector<std::vector<SqlValue>>& rows, Form form) {
        std::vector<std::string> names = {"SEQ"}, ids = {"SEQ"};
        std::vector<SqlValue::Kind> kinds = {SqlValue::Number};
        std::string list = "SEQ";
        for (const Column& c : columns) {
            names.push_back(c.name);
            ids.push_back(SqlIdentifier(c.name, Db().Dialect()));
            kinds.push_back(c.kind);
            list += ", " + ids.back();
        }
        const std::string head = "INSERT INTO " + table + " (" + list + ") ";
        CRowBatch batch(Db(), head + "VALUES ", kinds, CRowBatch::kRows);
        if (form == Form::Json) {
            auto text = std::make_unique<CJsonBatch>(Db().Dialect(), kinds);
            EXPECT_TRUE(text->Carries());
            const std::string source = text->Source(Db(), table, names, ids);
            EXPECT_NE(source, "");
            batch.SetTextRows(std::move(text), head + source, CRowBatch::kTextRows);
        } else if (form == Form::RowArray) {
            auto text = std::make_unique<CRowArrayBatch>(Db().Dialect(), kinds);
            // As inserted rows go where no locator answers: in any order.
            const std::string source = text->Source(Db(), table, names, ids, false);
            EXPECT_NE(source, "");
            batch.SetTextRows(std::move(text), head + source, CRowBatch::kTextRows);
        }
        std::vector<size_t> statements;
        batch.SetAfterRun([&statements](size_t n) { statements.push_back(n); });
        for (size_t r = 0; r < rows.size(); ++r) {
            SqlValue* out = batch.NextRow();
            out[0] = Number(std::to_string(r));
            for (size_t c = 0; c < columns.size(); ++c) out[c + 1] = rows[r][c];
            batch.RowStored();
        }
        batch.Send();
        return statements;
    }

    // Every stored value with its storage class (SQLite) or as the server prints it, by SEQ.
    std::vector<std::optional<std::string>> Stored(const std::string& table, const std::vector<Column>& columns) {
        std::string row = "CAST(SEQ AS VARCHAR)";
        for (const Column& c : columns) {
            const std::string id = SqlIdentifier(c.name, Db().Dialect());
            row += " || '|' || " + (Pg() ? "COALESCE(CAST(" + id + " AS TEXT), '<null>')"
                                        : "typeof(" + id + ") || ':' || quote(" + id + ")");
        }
        return Db().QueryColumn("SELECT " + row + " FROM " + table + " ORDER BY SEQ");
    }
};

// Texts a JSON text has to escape, numbers as exact texts, NULLs, dates to the driver's
// precision, very long texts: stored as the multi-row statements store them, in one statement.
TEST_P(JsonBatchTest, RowsInOneTextStoreWhatMultiRowStatementsStore) {
    const std::vector<Column> columns = {{"NOTE", "VARCHAR(255)", SqlValue::Text},
                                         {"MEMO", "TEXT", SqlValue::Text},
                                         {"DEPTH", "NUMERIC", SqlValue::Number},
                                         {"RATIO", "REAL", SqlValue::Number},
                                         {"TAKEN", "TIMESTAMP", SqlValue::Timestamp},
                                         {"DAY_TAKEN", "DATE", SqlValue::Timestamp},
                                         {"OFFSET", "VARCHAR(20)", SqlValue::Text}};
    const SqlValue null = SqlValue::MakeNull();
    std::string longText(200000, 'z');
    longText.replace(1000, 9, "\"\\\n\xe2\x9c\x93\xf0\x9f\x98\x80");
    std::vector<std::vector<SqlValue>> cases = {
        {Text("he said \"hi\" \\ back\\\\slash"), Text("[1, 2]"), Number("1.50"), Number("1.50"),
         Date({2021, 2, 3, 4, 5, 6, 7000000}), Date({2021, 2, 3, 0, 0, 0, 0}), Text("null")},
        {Text("tab\tnew line\ncr\rcontrol\x01\x1f del\x7f end"), null, Number("-0.25"), Number("-0.0"),
         Date({1999, 12, 31, 23, 59, 59, 999999999}), null, Text("\\u0041")},
        {Text("Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93 \xf0\x9f\x98\x80"), Text(longText), Number("12345678901234567890.123456789"),
         Number("12345678901234567890.123456789"), Date({1, 1, 1, 0, 0, 0, 0}), Date({9999, 12, 31, 0, 0, 0, 0}), Text("")},
        {Text("007"), Text("  trailing  "), Number("0012"), Number("1e3"), Date({2000, 2, 29, 12, 0, 0, 123456789}), null,
         Text("1e3")},
        {null, null, null, null, null, null, null},
        {Text("'; DROP TABLE T_NEW; --"), Text("{\"a\": 1}"), Number("3.14159265358979323846264338327950288"),
         Number("0.1"), Date({2020, 6, 15, 7, 8, 9, 500}), Date({2020, 6, 15, 0, 0, 0, 0}), Text("x")},
    };
    // A byte that is no UTF-8: the SQLite library keeps it as it stands (the server refuses it).
    if (!Pg()) cases.push_back({Text("Latin-1 \xe9t\xe9"), Text("\xff\\\xfe"), null, null, null, null, null});
    // Enough rows that the multi-row statements need several, where one text takes them all.
    std::vector<std::vector<SqlValue>> rows;
    while (rows.size() < 2 * CRowBatch::kRows) rows.push_back(cases[rows.size() % cases.size()]);
    Create("T_OLD", columns);
    const auto old = Send("T_OLD", columns, rows, Form::Values);
    EXPECT_EQ(old.size(), 2u);
    const auto expected = Stored("T_OLD", columns);
    ASSERT_EQ(expected.size(), rows.size());
    for (Form form : TextForms()) {
        SCOPED_TRACE(static_cast<int>(form));
        Create("T_NEW", columns);
        EXPECT_EQ(Send("T_NEW", columns, rows, form), std::vector<size_t>{rows.size()});
        EXPECT_EQ(Stored("T_NEW", columns), expected);
        // The long text arrived whole.
        EXPECT_EQ(Db().QueryColumn("SELECT MEMO FROM T_NEW WHERE SEQ = 2").at(0), longText);
        Db().ExecuteSQL("DROP TABLE T_NEW");
    }
}

// Binaries as the server decodes them (where it can; elsewhere they take the multi-row
// statements), and rows a text cannot carry in the midst of others: the order holds.
TEST_P(JsonBatchTest, RowsTheTextCannotCarryGoAloneInTheirPlace) {
    std::vector<Column> columns = {{"NOTE", "TEXT", SqlValue::Text}};
    if (Pg()) columns.push_back({"DATA", "BYTEA", SqlValue::Binary});
    std::vector<unsigned char> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    const std::vector<SqlValue> binaries = {SqlValue::MakeBinary(bytes), SqlValue::MakeBinary({0}), SqlValue::MakeNull()};
    std::vector<std::vector<SqlValue>> rows;
    for (size_t r = 0; r < 10; ++r) {
        // A NUL, and a text longer than one statement's text may be.
        std::string note = r == 3 ? std::string("nul\0inside", 10)
                           : r == 6 ? std::string(CRowBatch::kMaxTextBytes, 'L')
                                    : "row " + std::to_string(r);
        rows.push_back({Text(note)});
        if (Pg()) rows.back().push_back(binaries[r % binaries.size()]);
    }
    for (const char* table : {"T_OLD", "T_NEW"}) Create(table, columns);
    Send("T_OLD", columns, rows, Form::Values);
    // Before the NUL, the NUL alone, to the long row, the long row alone, the rest.
    EXPECT_EQ(Send("T_NEW", columns, rows, Form::Json), (std::vector<size_t>{3, 1, 2, 1, 3}));
    const auto expected = Stored("T_OLD", columns);
    ASSERT_EQ(expected.size(), rows.size());
    EXPECT_EQ(Stored("T_NEW", columns), expected);
}

// A row the table refuses fails the batch as it fails in the multi-row statements: the same
// error, worded by the driver for that row, and the same rows stored before it.
TEST_P(JsonBatchTest, ARefusedRowRaisesItsOwnErrorAsBefore) {
    const std::vector<Column> columns = {{"NOTE", "VARCHAR(20) NOT NULL", SqlValue::Text},
                                         {"DEPTH", "NUMERIC", SqlValue::Number}};
    std::vector<std::vector<SqlValue>> rows;
    for (int r = 0; r < 20; ++r) rows.push_back({Text("row " + std::to_string(r)), Number(std::to_string(r))});
    rows[12][0] = SqlValue::MakeNull();
    // One table, so that the drivers' messages name the same one.
    std::vector<std::string> errors;
    std::vector<std::vector<std::optional<std::string>>> stored;
    std::vector<Form> forms = TextForms();
    forms.insert(forms.begin(), Form::Values);
    for (const Form form : forms) {
        Create("T_ROWS", columns);
        try {
            Send("T_ROWS", columns, rows, form);
            ADD_FAILURE() << "a NULL went into a NOT NULL column";
        } catch (const CDBException& e) {
            errors.push_back(e.m_strSqlState + " " + e.m_strError);
        }
        stored.push_back(Stored("T_ROWS", columns));
        Db().ExecuteSQL("DROP TABLE T_ROWS");
    }
    ASSERT_EQ(errors.size(), forms.size());
    EXPECT_EQ(stored[0].size(), 12u);  // the rows before the refused one
    for (size_t f = 1; f < forms.size(); ++f) {
        EXPECT_EQ(errors[f], errors[0]);
        EXPECT_EQ(stored[f], stored[0]);
    }
}

// An array of the table's row type holds every column of the table in the table's order: the
// columns a set does not bind keep their defaults, and the bound ones may come in any order. A
// table whose own column takes the name of the rows' number has its rows go as JSON instead.
TEST_P(JsonBatchTest, RowArraysHoldEveryColumnOfTheTableInItsOrder) {
    if (!Pg()) {
        EXPECT_EQ(CRowArrayBatch(Db().Dialect(), {SqlValue::Text}).Source(Db(), "T_ANY", {"A"}, {"A"}, false), "");
        return;
    }
    Db().ExecuteSQL("CREATE TABLE T_WIDE (EXTRA1 VARCHAR(10) DEFAULT 'kept', SEQ NUMERIC NOT NULL, "
                    "B VARCHAR(20), GONE INTEGER, EXTRA2 INTEGER DEFAULT 7, A NUMERIC)");
    Db().ExecuteSQL("ALTER TABLE T_WIDE DROP COLUMN GONE");
    const std::vector<Column> columns = {{"A", "", SqlValue::Number}, {"B", "", SqlValue::Text}};
    const std::vector<std::vector<SqlValue>> rows = {{Number("1.5"), Text("one, (two)")}, {SqlValue::MakeNull(), Text("")}};
    EXPECT_EQ(Send("T_WIDE", columns, rows, Form::RowArray), std::vector<size_t>{2});
    EXPECT_EQ(Db().QueryColumn("SELECT SEQ || '|' || COALESCE(CAST(A AS TEXT), '<null>') || '|' || B || '|' || EXTRA1 || "
                               "'|' || EXTRA2 FROM T_WIDE ORDER BY SEQ"),
              (std::vector<std::optional<std::string>>{"0|1.5|one, (two)|kept|7", "1|<null>||kept|7"}));
    Db().ExecuteSQL("CREATE TABLE T_ODD (SEQ NUMERIC, ORDINALITY INTEGER)");
    EXPECT_EQ(CRowArrayBatch(Db().Dialect(), {SqlValue::Number}).Source(Db(), "T_ODD", {"SEQ"}, {"SEQ"}, false), "");
    // A column the table lacks leaves the batch to JSON too.
    EXPECT_EQ(CRowArrayBatch(Db().Dialect(), {SqlValue::Number}).Source(Db(), "T_WIDE", {"NONE"}, {"NONE"}, false), "");
}

INSTANTIATE_TEST_SUITE_P(Backends, JsonBatchTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
