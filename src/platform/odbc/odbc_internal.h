#pragma once
// Helpers the pieces of the database layer share; not for its users.
#include "platform/odbc/database.h"
#include "platform/odbc/errors.h"
#include "platform/odbc/statement.h"
#include "platform/odbc/value.h"

#include <optional>
#include <string>
#include <vector>

struct DiagRecords {
    std::string text, state, origin;
    long native = 0;
};

// Every message of the handle's diagnostics; state, native code and origin of the first.
DiagRecords Diagnostics(SQLSMALLINT type, SQLHANDLE handle);
// Raises the error, noting it as the thread's last.
[[noreturn]] void ThrowNoted(const CDBException& e);

// Keeps the thread's last error as it was while clean-up runs whose own errors must not hide it.
class KeepLastOdbcError {
public:
    KeepLastOdbcError();
    ~KeepLastOdbcError();
    KeepLastOdbcError(const KeepLastOdbcError&) = delete;
    KeepLastOdbcError& operator=(const KeepLastOdbcError&) = delete;

private:
    std::optional<CDBException> m_cause;
};

// How a value of a kind, `length` bytes long, is bound as a parameter. A text or binary is declared
// with a size of at least 255 that grows in powers of two, so most values fit the size a parameter
// is already bound with.
struct ParameterType {
    SQLSMALLINT cType = 0, sqlType = 0, digits = 0;
    SQLULEN size = 0;
};
ParameterType ParameterTypeOf(SqlValue::Kind kind, size_t length);

// The all-zero timestamp: the empty value of a date, stored as NULL.
inline bool IsZeroTimestamp(const TIMESTAMP_STRUCT& t) {
    return t.year == 0 && t.month == 0 && t.day == 0 && t.hour == 0 && t.minute == 0 && t.second == 0 && t.fraction == 0;
}

// The values of a JSON array as json_array (SQLite) or json_build_array (PostgreSQL) writes them:
// strings (escaped), null, and numbers as their text. Each goes to the next of the targets.
void ReadJsonRow(const std::string& json, const std::vector<SqlValue*>& targets);
// A text as a JSON string: quotes, backslashes and control characters escaped, the rest as it stands.
void AppendJsonString(std::string& out, const std::string& text);
// A text or number value as a JSON string (NULL as null), for SQLite's json_extract to give back.
void AppendJson(std::string& out, const SqlValue& v);
