#pragma once
// The station's database tables, as the table classes declare them.
#include "platform/odbc.h"

#include <string>
#include <vector>

class CExtRecordset;

// The columns the set's key builder names, in its order: what the schema indexes.
std::vector<std::string> KeyColumns(CExtRecordset& set);
// CREATE TABLE statements for every registered table and the tables written only by SQL, and an
// index on each table's key columns.
std::vector<std::string> SchemaStatements(const CDialect& dialect);
// The version the setup row of a new database carries.
inline constexpr char kSetupVersion[] = "2018";

// What CreateSchema found missing and made, and how much the schema holds.
struct SchemaChanges {
    std::vector<std::string> tables, indexes;
    bool setupRow = false;
    size_t tableCount = 0, indexCount = 0;
    bool Nothing() const { return tables.empty() && indexes.empty() && !setupRow; }
};
// Creates the tables and key indexes that are missing (every one, after dropping the tables
// first when asked) and the setup row of this version when the setup table has no row.
SchemaChanges CreateSchema(CDatabase& db, bool dropFirst);
