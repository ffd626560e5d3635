/*
 * Builds the database schema from the registered table classes. Each class's bound columns become
 * a CREATE TABLE statement, and the columns its key builder names become an index. SchemaTables is
 * the one list that both SchemaStatements (text only) and CreateSchema (run against a database)
 * read. CreateSchema compares that list with the names the catalogue held before it created
 * anything, runs only the statements for what is missing, and adds a setup row when the setup
 * table is empty.
 */
#include "db/schema.h"

#include "db/ext_recordset.h"
#include "db/table_registry.h"

#include <algorithm>
#include <set>

namespace {

// Text of 40000 or more becomes TEXT; shorter text becomes VARCHAR of its width, so size 255 gives
// VARCHAR(255). Both number kinds are NUMERIC, and long binaries take the dialect's type.
std::string ColumnType(const CFieldExchange::Column& c, const CDialect& dialect) {
    switch (c.kind) {
    case CFieldExchange::kText: return c.size >= 40000 ? "TEXT" : "VARCHAR(" + std::to_string(c.size) + ")";
    case CFieldExchange::kNumber:
    case CFieldExchange::kNumberAsText: return "NUMERIC";
    case CFieldExchange::kTimestamp: return "TIMESTAMP";
    case CFieldExchange::kLongBinary: return dialect.LongBinaryType();
    }
    // A kind the switch does not name falls through to TEXT.
    return "TEXT";
}

// Tables that only statements of the archive reader write.
const struct {
    const char* name;
    const char* columns;
} kSqlOnlyTables[] = {
    {"TQ_WELL_CHOICE_LIST",
     "UWI VARCHAR(255), CATEGORY VARCHAR(255), SHORT_FORM VARCHAR(255), LONG_FORM VARCHAR(255), SEQ_NO NUMERIC"},
    {"TQ_WELL_SYMBOL_REFERENCE", "UWI VARCHAR(255), REF_SHORT_FORM VARCHAR(255), REF_CATEGORY VARCHAR(255), "
                                 "CATEGORY VARCHAR(255), SHORT_FORM VARCHAR(255)"},
};

// Every column holds a value, so a key builder adds each term it can.
void FillWithPlaceholders(CExtRecordset& set) {
    // Each write goes through the untyped member pointer, so the cast must match the kind
    // DescribeColumns reports; other kinds are left as they are.
    for (const auto& c : set.DescribeColumns()) {
        switch (c.kind) {
        case CFieldExchange::kText: *static_cast<CString*>(c.member) = "K"; break;
        case CFieldExchange::kNumber:
        case CFieldExchange::kNumberAsText: static_cast<CFixedNumber*>(c.member)->SetText("1"); break;
        case CFieldExchange::kTimestamp: *static_cast<TIMESTAMP_STRUCT*>(c.member) = {2018, 1, 1, 0, 0, 0, 0}; break;
        default: break;
        }
    }
    // The UWI members and the version are set as well as the bound columns.
    set.m_strUWI = set.m_strWellUWI = "K";
    set.m_strVersion = FERRUND_VERSION_TEXT;
}

}  // namespace

// This overwrites the set's fields, so SchemaTables passes a set it made only for this. A column
// named by several terms is kept once, at its first place: terms UWI, DEPTH, UWI give UWI, DEPTH.
std::vector<std::string> KeyColumns(CExtRecordset& set) {
    FillWithPlaceholders(set);
    set.BuildKeyFilter();
    std::vector<std::string> columns;
    for (const auto& term : set.m_strKeyFilter.Terms())
        if (std::find(columns.begin(), columns.end(), term.column) == columns.end()) columns.push_back(term.column);
    return columns;
}

namespace {

// One table of the schema: its statement, and its key index when it has a key.
struct SchemaTable {
    std::string name, create, index, createIndex;
};

// Each registry entry marked as a table is built without a database, only so its columns can be
// described; query sets are skipped. The SQL-only tables are added last and get no index.
std::vector<SchemaTable> SchemaTables(const CDialect& dialect) {
    std::vector<SchemaTable> out;
    for (const auto& e : CTableRegistry::All()) {
        if (!e.isTable) continue;
        auto set = e.create(nullptr);
        std::string cols;
        for (const auto& c : set->DescribeColumns()) {
            if (!cols.empty()) cols += ", ";
            cols += SqlIdentifier(c.name, dialect) + " " + ColumnType(c, dialect);
        }
        // index and createIndex stay empty unless the key names at least one column; both callers
        // then skip the index.
        SchemaTable t{e.tableName, "CREATE TABLE " + e.tableName + " (" + cols + ")", "", ""};
        // The merge finds a record's row by its key; without an index every lookup reads the table.
        std::string keys;
        for (const auto& k : KeyColumns(*set)) keys += (keys.empty() ? "" : ", ") + SqlIdentifier(k, dialect);
        if (!keys.empty()) {
            // The index takes the table's name plus _KEY, so TQ_WELL_2 gives TQ_WELL_2_KEY;
            // CreateSchema looks for that name among the existing indexes.
            t.index = e.tableName + "_KEY";
            t.createIndex = "CREATE INDEX " + t.index + " ON " + e.tableName + " (" + keys + ")";
        }
        out.push_back(std::move(t));
    }
    for (const auto& t : kSqlOnlyTables)
        out.push_back({t.name, std::string("CREATE TABLE ") + t.name + " (" + t.columns + ")", "", ""});
    return out;
}

// The upper-cased names of the tables or indexes the database has (both backends fold names).
std::set<std::string> Existing(CDatabase& db, bool indexes) {
    const std::string sql = db.Dialect().CatalogueQuery(indexes);
    if (sql.empty()) return {};  // nothing known: every statement runs
    std::set<std::string> names;
    // A NULL name becomes an empty string before it is upper-cased.
    for (const auto& n : db.QueryColumn(sql)) names.insert(ToUpper(n.value_or("")));
    return names;
}

}  // namespace

std::vector<std::string> SchemaStatements(const CDialect& dialect) {
    std::vector<std::string> out;
    for (const SchemaTable& t : SchemaTables(dialect)) {
        out.push_back(t.create);
        if (!t.createIndex.empty()) out.push_back(t.createIndex);
    }
    return out;
}

SchemaChanges CreateSchema(CDatabase& db, bool dropFirst) {
    const std::vector<SchemaTable> schema = SchemaTables(db.Dialect());
    if (dropFirst) {
        // Every table of the schema is dropped, the SQL-only ones included, before the catalogue
        // is read, so the loop below creates all of them again.
        for (const SchemaTable& t : schema) db.ExecuteSQL("DROP TABLE IF EXISTS " + t.name);
    }
    SchemaChanges done;
    // The catalogue is read once, before any statement runs, so tables created inside the loop are
    // never looked up.
    const std::set<std::string> tables = Existing(db, false);
    const std::set<std::string> indexes = Existing(db, true);
    for (const SchemaTable& t : schema) {
        // tableCount and indexCount count the whole schema, while the tables and indexes lists
        // hold only what this call created.
        done.tableCount++;
        if (!tables.count(t.name)) {
            db.ExecuteSQL(t.create);
            done.tables.push_back(t.name);
        }
        if (t.index.empty()) continue;
        done.indexCount++;
        if (!indexes.count(t.index)) {
            db.ExecuteSQL(t.createIndex);
            done.indexes.push_back(t.index);
        }
    }
    // The start-up check reads the first row: one that is there, of whatever version, stays.
    const auto rows = db.QueryColumn("SELECT COUNT(*) FROM TQ_SYSTEM_SETUP");
    // Both a count query that returns no row and a count of 0 lead to one setup row being
    // inserted; a NULL count reads as 0.
    if (rows.empty() || rows[0].value_or("0") == "0") {
        TIMESTAMP_STRUCT installed{2018, 1, 1, 0, 0, 0, 0};
        db.ExecuteSQL("INSERT INTO TQ_SYSTEM_SETUP (TQDM_VERSION_NO, INSTALL_DATE, INSTALL_STATUS) VALUES (?, ?, ?)",
                      {SqlValue::MakeText(kSetupVersion), SqlValue::MakeTimestamp(installed),
                       SqlValue::MakeText("INSTALLED")});
        done.setupRow = true;
    }
    return done;
}
