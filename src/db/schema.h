#pragma once
// The station's database tables, as the table classes declare them.
#include "platform/odbc.h"

#include <string>
#include <vector>

// CREATE TABLE statements for every registered table and the tables written only by SQL.
std::vector<std::string> SchemaStatements(Backend backend);
// Creates the tables (dropping existing ones first when asked) and the setup row of this version.
void CreateSchema(CDatabase& db, bool dropFirst);
