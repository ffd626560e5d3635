#include "db/schema.h"

#include "db/ext_recordset.h"
#include "db/table_registry.h"

#include <algorithm>

namespace {

std::string ColumnType(const CFieldExchange::Column& c, Backend backend) {
    switch (c.kind) {
    case CFieldExchange::kText: return c.size >= 40000 ? "TEXT" : "VARCHAR(" + std::to_string(c.size) + ")";
    case CFieldExchange::kNumber:
    case CFieldExchange::kNumberAsText: return "NUMERIC";
    case CFieldExchange::kTimestamp: return "TIMESTAMP";
    case CFieldExchange::kLongBinary: return backend == Backend::PostgreSQL ? "BYTEA" : "BLOB";
    }
    return "TEXT";
}

// Tables that only statements of the archive reader write.
const char* const kSqlOnlyTables[] = {
    "CREATE TABLE TQ_WELL_CHOICE_LIST (UWI VARCHAR(255), CATEGORY VARCHAR(255), SHORT_FORM VARCHAR(255), "
    "LONG_FORM VARCHAR(255), SEQ_NO NUMERIC)",
    "CREATE TABLE TQ_WELL_SYMBOL_REFERENCE (UWI VARCHAR(255), REF_SHORT_FORM VARCHAR(255), REF_CATEGORY VARCHAR(255), "
    "CATEGORY VARCHAR(255), SHORT_FORM VARCHAR(255))",
};

// Every column holds a value, so a key builder adds each term it can.
void FillWithPlaceholders(CExtRecordset& set) {
    for (const auto& c : set.DescribeColumns()) {
        switch (c.kind) {
        case CFieldExchange::kText: *static_cast<CString*>(c.member) = "K"; break;
        case CFieldExchange::kNumber:
        case CFieldExchange::kNumberAsText: static_cast<CFixedNumber*>(c.member)->SetText("1"); break;
        case CFieldExchange::kTimestamp: *static_cast<TIMESTAMP_STRUCT*>(c.member) = {2018, 1, 1, 0, 0, 0, 0}; break;
        default: break;
        }
    }
    set.m_strUWI = set.m_strWellUWI = "K";
    set.m_strVersion = FERRUND_VERSION_TEXT;
}

std::vector<std::string> TableNames() {
    std::vector<std::string> names;
    for (const auto& e : CTableRegistry::All())
        if (e.isTable) names.push_back(e.tableName);
    names.push_back("TQ_WELL_CHOICE_LIST");
    names.push_back("TQ_WELL_SYMBOL_REFERENCE");
    return names;
}

}  // namespace

std::vector<std::string> KeyColumns(CExtRecordset& set) {
    FillWithPlaceholders(set);
    set.BuildKeyFilter();
    std::vector<std::string> columns;
    for (const auto& term : set.m_strKeyFilter.Terms())
        if (std::find(columns.begin(), columns.end(), term.column) == columns.end()) columns.push_back(term.column);
    return columns;
}

std::vector<std::string> SchemaStatements(Backend backend) {
    std::vector<std::string> out;
    for (const auto& e : CTableRegistry::All()) {
        if (!e.isTable) continue;
        auto set = e.create(nullptr);
        std::string cols;
        for (const auto& c : set->DescribeColumns()) {
            if (!cols.empty()) cols += ", ";
            cols += SqlIdentifier(c.name, backend) + " " + ColumnType(c, backend);
        }
        out.push_back("CREATE TABLE " + e.tableName + " (" + cols + ")");
        // The merge finds a record's row by its key; without an index every lookup reads the table.
        std::string keys;
        for (const auto& k : KeyColumns(*set)) keys += (keys.empty() ? "" : ", ") + SqlIdentifier(k, backend);
        if (!keys.empty()) out.push_back("CREATE INDEX " + e.tableName + "_KEY ON " + e.tableName + " (" + keys + ")");
    }
    for (const char* sql : kSqlOnlyTables) out.emplace_back(sql);
    return out;
}

void CreateSchema(CDatabase& db, bool dropFirst) {
    if (dropFirst) {
        for (const auto& name : TableNames()) db.ExecuteSQL("DROP TABLE IF EXISTS " + name);
    }
    for (const auto& sql : SchemaStatements(db.GetBackend())) db.ExecuteSQL(sql);
    TIMESTAMP_STRUCT installed{2018, 1, 1, 0, 0, 0, 0};
    db.ExecuteSQL("INSERT INTO TQ_SYSTEM_SETUP (TQDM_VERSION_NO, INSTALL_DATE, INSTALL_STATUS) VALUES (?, ?, ?)",
                  {SqlValue::MakeText("2018"), SqlValue::MakeTimestamp(installed), SqlValue::MakeText("INSTALLED")});
}
