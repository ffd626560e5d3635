#include "platform/odbc/dialect.h"

#include "platform/types.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>
#include <utility>

namespace {

// At least `width` decimal digits of v, zeros in front.
void AppendDigits(std::string& out, unsigned long v, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n < width) digits[n++] = '0';
    while (n > 0) out += digits[--n];
}

// A date as "YYYY-MM-DD HH:MM:SS" and the first `digits` (1 to 9) of its fraction of a second, cut
// (as printf's "%04d-%02u-%02u %02u:%02u:%02u.%0*lu" writes it: every row's dates go this way).
std::string DateText(const TIMESTAMP_STRUCT& ts, int digits) {
    unsigned long fraction = ts.fraction;
    for (int d = digits; d < 9; ++d) fraction /= 10;
    std::string text;
    text.reserve(32);
    if (ts.year < 0) {
        text += '-';
        AppendDigits(text, static_cast<unsigned long>(-static_cast<long>(ts.year)), 3);
    } else {
        AppendDigits(text, static_cast<unsigned long>(ts.year), 4);
    }
    const std::pair<char, unsigned> parts[] = {{'-', ts.month}, {'-', ts.day},    {' ', ts.hour},
                                               {':', ts.minute}, {':', ts.second}};
    for (const auto& [separator, value] : parts) {
        text += separator;
        AppendDigits(text, value, 2);
    }
    text += '.';
    AppendDigits(text, fraction, digits);
    return text;
}

// Primary result codes of SQLite.
constexpr long kSqliteBusy = 5;
constexpr long kSqliteLocked = 6;
constexpr long kSqliteReadOnly = 8;
constexpr long kSqliteIoErr = 10;
constexpr long kSqliteFull = 13;

class CSqliteDialect : public CDialect {
public:
    // The library works inside the driver's call: a thread of its own pays where a statement's
    // rows are wide (78-97 columns, statements kept prepared: medians 1.02-1.12x; with the driver
    // parsing each run it measured no gain), not where they are narrow (4-7 columns: up to 0.5x).
    bool SendsAhead(size_t values) const override { return values >= 2048; }
    // The driver prepares a statement that writes again on every run, parsing all its text (most
    // of a prepared 87-column UPDATE's time), but keeps one it takes for a query, as it takes one
    // that begins with WITH. An unused common table expression, which the library leaves out of
    // the plan, makes a writing statement one of those.
    std::string KeptWriteLead() const override { return "WITH kept_prepared AS (SELECT 1) "; }
    std::string LocatorName() const override { return "rowid"; }
    std::string LocatorColumn(const std::string& table) const override {
        // A query that joins the table to another source must name whose rowid it reads.
        return table.empty() ? "rowid" : table + ".rowid";
    }
    // A statement's rows take the rowids after the highest one, in order, unless the highest is at
    // the end of the range, where SQLite picks them at random, or a column of the table's own is
    // the rowid.
    std::string HighestLocatorQuery(const std::string& table) const override { return "SELECT max(rowid) FROM " + table; }
    std::string OwnLocatorQuery() const override {
        return "SELECT count(*) = 1 AND max(upper(type)) = 'INTEGER' FROM pragma_table_info(?) WHERE pk > 0";
    }
    std::string LastLocatorQuery() const override { return "SELECT last_insert_rowid()"; }
    std::string CatalogueQuery(bool indexes) const override {
        return indexes ? "SELECT name FROM sqlite_master WHERE type = 'index'"
                       : "SELECT name FROM sqlite_master WHERE type = 'table'";
    }
    // The driver reports SQLite's result code as the native code under HY000 (an extended code
    // keeps the primary one in its low byte).
    DbFault Fault(const std::string& state, long native) const override {
        if (state != "HY000") return DbFault::None;
        switch (native & 0xff) {
        case kSqliteBusy:
        case kSqliteLocked: return DbFault::Busy;
        case kSqliteReadOnly: return DbFault::ReadOnly;
        case kSqliteIoErr: return DbFault::Io;
        case kSqliteFull: return DbFault::Full;
        default: return DbFault::None;
        }
    }
    // A library may be built without them.
    std::string JsonProbe() const override { return "SELECT json_extract('[1]', '$[0]')"; }
    std::string JsonArray(const std::string& values) const override { return "json_array(" + values + ")"; }
    std::string JsonElement(const std::string& array, size_t index) const override {
        return "json_extract(" + array + ", '$[" + std::to_string(index) + "]')";
    }
    // Measured side by side (bench/bench_merge.cpp, --profile): inserted rows of a wide table go
    // as parameter arrays of one row's statement, which the driver runs once per row, kept
    // prepared (78 and 97 columns: 1.15-1.25x the 64-row VALUES statements); narrower ones go in
    // the VALUES statements, which lose less to the driver's work per run (4-7 columns: arrays
    // 0.7x; 15-35 columns: no gain, and a table of long texts 0.6x). As one JSON text each value
    // costs a json_extract that looks the whole row's text up in the library's cache and copies
    // it out of the subquery: a cost per value that grows with the row's width. Held-back edits
    // go as parameter arrays of one row's UPDATE by rowid, for every shape: 1.1-1.7x the VALUES
    // rows of short JSON arrays (4-97 columns), which beat one parameter per value and one JSON
    // text.
    RowsForm InsertForm(const std::vector<SqlValue::Kind>& kinds) const override {
        return kinds.size() >= 48 ? RowsForm::Arrays : RowsForm::Parameters;
    }
    RowsForm EditForm(const std::vector<SqlValue::Kind>&) const override { return RowsForm::Arrays; }
    // The library has no function that turns a text into a binary before 3.41.
    bool JsonCarries(SqlValue::Kind kind) const override { return kind != SqlValue::Binary; }
    // The driver stores a date as its text to the millisecond.
    std::string TimestampText(const TIMESTAMP_STRUCT& ts) const override { return DateText(ts, 3); }
    // The values of each row come out as texts, each converted by its column's affinity as a
    // bound text is. The rows are read in a subquery of their own (OFFSET keeps the library from
    // merging it into the outer one), so that each row's text is made once, not once per column.
    std::string JsonRowsSource(const std::vector<std::string>& ids, const std::vector<std::string>&) const override {
        std::string sql = "SELECT ";
        for (size_t i = 0; i < ids.size(); ++i) sql += (i ? ", " : "") + JsonElement("r.value", i) + " AS " + ids[i];
        return sql + " FROM (SELECT key, value FROM json_each(?) ORDER BY key LIMIT -1 OFFSET 0) AS r";
    }
    // Beside the key rows the table's rowid must be named by the table; a text locator takes the
    // rowid's integer affinity.
    std::string LocatorMatches(const std::string& value, const std::string& table) const override {
        return table + ".rowid = " + value;
    }
    // A key's texts compare as bound texts do: without affinity, so the column's applies.
    std::string KeyRows(const std::vector<SqlValue::Kind>& kinds) const override {
        std::string columns = "key AS batch_key_at";
        for (size_t i = 0; i < kinds.size(); ++i)
            columns += ", " + JsonElement("value", i) + " AS batch_key_" + std::to_string(i + 1);
        return "(SELECT " + columns + " FROM json_each(?)) AS batch_keys";
    }
    // A key index soon outgrows the default 2 MB: where a section's keys fall between the rows
    // already stored, every insert then reads an index page back and writes one out early. 32 MB
    // keeps the index of about a 1 GB stream's rows, and a merge's peak memory under 64 MB.
    std::string PageCacheSize() const override { return "PRAGMA cache_size = -32768"; }
    // A journal deleted at each commit is a new file at each transaction, which on some file
    // systems costs more than the transaction's writes; one emptied instead stays the same file.
    // Only the default mode changes: WAL is the database's own lasting choice.
    std::string JournalModeQuery() const override { return "PRAGMA journal_mode"; }
    std::string KeptJournal(const std::string& mode) const override {
        return ToLower(mode) == "delete" ? "PRAGMA journal_mode = TRUNCATE" : "";
    }
    // At the driver's NORMAL the journal's emptying at a commit is never synced: after a power
    // loss it can come back and roll back an import whose file has already moved. OFF is a
    // database's own choice to sync nothing.
    std::string SyncLevelQuery() const override { return "PRAGMA synchronous"; }
    std::string DurableCommits(const std::string& level) const override {
        return level == "1" ? "PRAGMA synchronous = FULL" : "";
    }
};

class CPostgresDialect : public CDialect {
public:
    // The server folds bare names to lower case; a quoted name must match that folding.
    std::string QuotedName(const std::string& name) const override { return "\"" + ToLower(name) + "\""; }
    std::string LocatorName() const override { return "ctid"; }
    std::string LocatorColumn(const std::string& table) const override {
        return "CAST(" + (table.empty() ? "" : table + ".") + "ctid AS VARCHAR)";
    }
    std::string LocatorParameter() const override { return "CAST(? AS tid)"; }
    // An updated row moves: its new locator comes back from the statement, as an added row's does.
    std::string ReturnLocator(const std::string& table) const override {
        return " RETURNING CAST(" + (table.empty() ? "" : table + ".") + "ctid AS VARCHAR)";
    }
    // The server types a VALUES list by its first row.
    std::string TypedParameter(SqlValue::Kind kind) const override {
        return kind == SqlValue::Number      ? "CAST(? AS NUMERIC)"
               : kind == SqlValue::Timestamp ? "CAST(? AS TIMESTAMP)"
               : kind == SqlValue::Binary    ? "CAST(? AS BYTEA)"
                                             : "CAST(? AS VARCHAR)";
    }
    // The server works apart from the client.
    bool SendsAhead(size_t) const override { return true; }
    bool JsonRowsAlways() const override { return true; }
    std::string JsonArray(const std::string& values) const override {
        return "CAST(json_build_array(" + values + ") AS TEXT)";
    }
    bool JsonCarries(SqlValue::Kind) const override { return true; }
    // The driver sends a date to the microsecond.
    std::string TimestampText(const TIMESTAMP_STRUCT& ts) const override { return DateText(ts, 6); }
    std::string BinaryText(const std::vector<unsigned char>& bytes) const override {
        static const char hex[] = "0123456789abcdef";
        std::string text = "\\x";
        text.reserve(2 + 2 * bytes.size());
        for (unsigned char b : bytes) {
            text += hex[b >> 4];
            text += hex[b & 15];
        }
        return text;
    }
    // The server reads each value by its column's type, as it reads the driver's untyped
    // parameters: the statement casts each to the type the table gives its column (the row
    // locator's too, for rows joined to the table by it).
    std::string ColumnTypesQuery() const override {
        return "SELECT attname || ' ' || format_type(atttypid, NULL) FROM pg_attribute "
               "WHERE attrelid = to_regclass(?) AND (attnum > 0 OR attname = 'ctid') AND NOT attisdropped";
    }
    std::string JsonColumnName(const std::string& column) const override { return ToLower(column); }
    RowsForm InsertForm(const std::vector<SqlValue::Kind>&) const override { return RowsForm::Text; }
    RowsForm EditForm(const std::vector<SqlValue::Kind>&) const override { return RowsForm::Text; }
    std::string JsonRowsSource(const std::vector<std::string>& ids, const std::vector<std::string>& types) const override {
        std::string sql = "SELECT ";
        for (size_t i = 0; i < ids.size(); ++i)
            sql += (i ? ", CAST(e.v->>" : "CAST(e.v->>") + std::to_string(i) + " AS " + types[i] + ") AS " + ids[i];
        return sql + " FROM jsonb_array_elements(CAST(? AS jsonb)) WITH ORDINALITY AS e(v, n) ORDER BY e.n";
    }
    // Inserted rows: the server reads an array of the table's row type in one pass, each value by
    // its column's own input, faster than JSON values taken apart and cast one by one.
    std::string TableColumnsQuery() const override {
        return "SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?) AND attnum > 0 AND NOT attisdropped "
               "ORDER BY attnum";
    }
    // Rows inserted for their locators go in their order, which the locators answer in; the others
    // in the order the server reads them, which spares it a sort of every batch.
    std::string RowArraySource(const std::string& table, const std::vector<std::string>& ids, bool inOrder) const override {
        std::string sql = "SELECT ";
        for (size_t i = 0; i < ids.size(); ++i) sql += (i ? ", r." : "r.") + ids[i];
        const std::string rows = "unnest(CAST(? AS " + table + "[]))";
        return sql + (inOrder ? " FROM " + rows + " WITH ORDINALITY AS r ORDER BY r.ordinality" : " FROM " + rows + " AS r");
    }
    // Texts compare as texts, numbers as the numeric a number parameter is.
    std::string KeyRows(const std::vector<SqlValue::Kind>& kinds) const override {
        std::string columns = "e.at - 1 AS batch_key_at";
        for (size_t i = 0; i < kinds.size(); ++i) {
            std::string value = "e.v ->> " + std::to_string(i);
            if (kinds[i] == SqlValue::Number) value = "CAST(" + value + " AS NUMERIC)";
            columns += ", " + value + " AS batch_key_" + std::to_string(i + 1);
        }
        return "(SELECT " + columns + " FROM json_array_elements(CAST(? AS json)) WITH ORDINALITY AS e(v, at)) AS batch_keys";
    }
    std::string LocatorMatches(const std::string& value, const std::string& table) const override {
        return table + ".ctid = CAST(" + value + " AS tid)";
    }
    // The planner guesses a hundred keys and, in a table it has not analysed, few rows: it would
    // read the whole table for every batch. A subquery it cannot pull up runs once for each key.
    std::string KeyRowsJoin(const std::string& keys, const std::string& table, const std::string& condition) const override {
        return keys + " CROSS JOIN LATERAL (SELECT " + table + ".*, " + table + ".ctid FROM " + table + " WHERE (" +
               condition + ") OFFSET 0) AS " + table;
    }
    std::string OrderTerm(const std::string& id, bool text) const override {
        return id + (text ? " COLLATE \"C\" NULLS FIRST" : " NULLS FIRST");
    }
    std::string LongBinaryType() const override { return "BYTEA"; }
    std::string CatalogueQuery(bool indexes) const override {
        return indexes ? "SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()"
                       : "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()";
    }
    // Held per schema, so that databases sharing a server do not wait for each other.
    std::string NamedLock() const override {
        return "SELECT pg_advisory_xact_lock(hashtextextended(current_schema() || '/' || ?, 0))";
    }
    DbFault Fault(const std::string& state, long /*native*/) const override {
        // Class 08: the connection failed or was lost; 57P01-57P03: the server shut down or
        // refuses sessions for now.
        if (state.rfind("08", 0) == 0) return DbFault::ConnectionLost;
        if (state == "57P01" || state == "57P02" || state == "57P03") return DbFault::ConnectionLost;
        if (state == "55P03") return DbFault::Busy;  // lock_timeout ran out
        if (state == "25006") return DbFault::ReadOnly;
        if (state == "53100") return DbFault::Full;
        return DbFault::None;
    }
    // As SQLite's busy timeout does, a lock held elsewhere fails a statement after 5 s; a wait
    // configured for the server, role or data source is kept.
    std::string LockWaitLimit() const override {
        return "SELECT set_config('lock_timeout', '5s', false) WHERE current_setting('lock_timeout') = '0'";
    }
};

}  // namespace

void CDialect::PrepareLibraries() {
    // SQLite counts every allocation under one lock, for statistics nothing here reads, and the
    // driver allocates for each value it binds: about a sixth of an insert's time (78 columns).
    // Once the library has started, the setting is refused and the counts go on.
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)uncounted;
}

const CDialect& CDialect::Of(Backend backend) {
    static const CSqliteDialect sqlite;
    static const CPostgresDialect postgres;
    static const CDialect other;
    switch (backend) {
    case Backend::SQLite: return sqlite;
    case Backend::PostgreSQL: return postgres;
    case Backend::Other: break;
    }
    return other;
}

std::string CDialect::TimestampText(const TIMESTAMP_STRUCT& ts) const { return DateText(ts, 3); }

std::string SqlIdentifier(const std::string& name, const CDialect& dialect) {
    // Words both servers refuse as bare column names, in order for the search: a name is looked up
    // for every column of every statement, so without copying it.
    static constexpr std::string_view reserved[] = {
        "ALL", "ANALYSE", "ANALYZE", "AND", "ANY", "ARRAY", "AS", "ASC", "ASYMMETRIC", "AUTHORIZATION", "BINARY",
        "BOTH", "CASE", "CAST", "CHECK", "COLLATE", "COLLATION", "COLUMN", "CONCURRENTLY", "CONSTRAINT", "CREATE",
        "CROSS", "CURRENT_CATALOG", "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_SCHEMA", "CURRENT_TIME",
        "CURRENT_TIMESTAMP", "CURRENT_USER", "DEFAULT", "DEFERRABLE", "DESC", "DISTINCT", "DO", "ELSE", "END",
        "EXCEPT", "FALSE", "FETCH", "FOR", "FOREIGN", "FREEZE", "FROM", "FULL", "GRANT", "GROUP", "HAVING", "ILIKE",
        "IN", "INITIALLY", "INNER", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "LATERAL", "LEADING", "LEFT", "LIKE",
        "LIMIT", "LOCALTIME", "LOCALTIMESTAMP", "NATURAL", "NOT", "NOTNULL", "NULL", "OFFSET", "ON", "ONLY", "OR",
        "ORDER", "OUTER", "OVERLAPS", "PLACING", "PRIMARY", "REFERENCES", "RETURNING", "RIGHT", "SELECT",
        "SESSION_USER", "SIMILAR", "SOME", "SYMMETRIC", "TABLE", "TABLESAMPLE", "THEN", "TO", "TRAILING", "TRUE",
        "UNION", "UNIQUE", "USER", "USING", "VARIADIC", "VERBOSE", "WHEN", "WHERE", "WINDOW", "WITH"};
    static_assert(std::is_sorted(std::begin(reserved), std::end(reserved)));
    constexpr size_t longest = std::max_element(std::begin(reserved), std::end(reserved), [](auto a, auto b) {
                                   return a.size() < b.size();
                               })->size();
    if (name.size() > longest) return name;
    char upper[longest];
    for (size_t i = 0; i < name.size(); ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    if (!std::binary_search(std::begin(reserved), std::end(reserved), std::string_view(upper, name.size()))) return name;
    return dialect.QuotedName(name);
}
