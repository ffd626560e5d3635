#pragma once
// The delete statement of a table section comes from the export file. It runs only when it is a
// plain "DELETE FROM <table> [WHERE <condition> {AND <condition>}]" on the section's own table,
// and every literal in it travels as a bound parameter.
#include "platform/odbc.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

struct SafeDelete {
    bool ok = false;
    std::string error;             // why it was refused
    std::string sql;               // with "?" markers
    std::vector<SqlValue> params;  // the literals, in order
};

// allowedTables: upper-case names the statement may name (the table and a section's older alias);
// whichever it names, the delete runs on targetTable.
SafeDelete ParseDeleteStatement(const std::string& statement, const std::set<std::string>& allowedTables,
                                const std::string& targetTable, const CDialect& dialect);

// A date literal in one of the forms the delete statements use ("Jan 05, 2020", "05-Jan-2020",
// with blanks around tolerated); false when the text is none of them.
bool ParseDateLiteral(std::string_view text, TIMESTAMP_STRUCT& ts);
