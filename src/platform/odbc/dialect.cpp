#include "platform/odbc/dialect.h"

#include "platform/types.h"

#include <set>

namespace {

// Primary result codes of SQLite.
constexpr long kSqliteBusy = 5;
constexpr long kSqliteLocked = 6;
constexpr long kSqliteReadOnly = 8;
constexpr long kSqliteIoErr = 10;
constexpr long kSqliteFull = 13;

class CSqliteDialect : public CDialect {
public:
    std::string LocatorName() const override { return "rowid"; }
    std::string LocatorColumn() const override { return "rowid"; }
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
    // A key index soon outgrows the default 2 MB: where a section's keys fall between the rows
    // already stored, every insert then reads an index page back and writes one out early. 32 MB
    // keeps the index of about a 1 GB stream's rows, and a merge's peak memory under 64 MB.
    std::string PageCacheSize() const override { return "PRAGMA cache_size = -32768"; }
};

class CPostgresDialect : public CDialect {
public:
    // The server folds bare names to lower case; a quoted name must match that folding.
    std::string QuotedName(const std::string& name) const override { return "\"" + ToLower(name) + "\""; }
    std::string LocatorName() const override { return "ctid"; }
    std::string LocatorColumn() const override { return "CAST(ctid AS VARCHAR)"; }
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
    bool JsonRowsAlways() const override { return true; }
    std::string JsonArray(const std::string& values) const override {
        return "CAST(json_build_array(" + values + ") AS TEXT)";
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

std::string SqlIdentifier(const std::string& name, const CDialect& dialect) {
    // Words both servers refuse as bare column names.
    static const std::set<std::string> reserved = {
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
    if (!reserved.count(ToUpper(name))) return name;
    return dialect.QuotedName(name);
}
