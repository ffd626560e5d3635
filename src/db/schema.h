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
std::vector<std::string> SchemaStatements(Backend backend);
// Creates the tables (dropping existing ones first when asked) and the setup row of this version.
void CreateSchema(CDatabase& db, bool dropFirst);
