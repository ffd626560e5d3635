/*
 * Turns ODBC diagnostics into CDBException and remembers the last one thrown on each thread.
 * ThrowOdbcError reads the handle's records through Diagnostics and builds the exception from
 * their joined text, or from the caller's context when the driver gave none. ThrowNoted stores a
 * copy in a thread_local before throwing, and LastOdbcError exposes it until ClearLastOdbcError.
 * KeepLastOdbcError saves that copy when it is built and puts it back when destroyed, so errors
 * raised within its scope do not replace it.
 */
#include "platform/odbc/errors.h"

#include "platform/odbc/odbc_internal.h"

#include <optional>
#include <utility>

bool OdbcOk(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

namespace {

// The "[vendor][component]" groups a diagnostic message begins with.
std::string OriginOf(const std::string& message) {
    // Skips bracketed groups at the start: "[A][B] msg" gives end 6 and "[A][B]"; a "[" with no
    // "]" stops the walk at the groups already closed.
    size_t end = 0;
    while (end < message.size() && message[end] == '[') {
        size_t close = message.find(']', end);
        if (close == std::string::npos) break;
        end = close + 1;
    }
    return message.substr(0, end);
}

// The driver error raised last on this thread.
thread_local std::optional<CDBException> t_lastError;

}  // namespace

// Every message of the handle's diagnostics; state, native code and origin of the first.
DiagRecords Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    DiagRecords d;
    SQLCHAR st[6] = {0};
    SQLCHAR msg[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    // Records are numbered from 1; the loop stops at the first one the driver does not return and
    // reads nine at most.
    for (SQLSMALLINT i = 1; i < 10; ++i) {
        if (!OdbcOk(SQLGetDiagRec(type, handle, i, st, &native, msg, sizeof msg, &len))) break;
        const std::string message = reinterpret_cast<char*>(msg);
        // Only the first record supplies state, native code and origin; the others add text,
        // joined by newlines.
        if (i == 1) {
            d.state = reinterpret_cast<char*>(st);
            d.native = native;
            d.origin = OriginOf(message);
        }
        if (!d.text.empty()) d.text += "\n";
        d.text += message;
    }
    return d;
}

void ThrowNoted(const CDBException& e) {
    t_lastError = e;
    throw e;
}

KeepLastOdbcError::KeepLastOdbcError() : m_cause(t_lastError) {}

// Anything stored by ThrowNoted since construction is dropped here.
KeepLastOdbcError::~KeepLastOdbcError() { t_lastError = std::move(m_cause); }

void ThrowOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, const std::string& context) {
    DiagRecords d = Diagnostics(handleType, handle);
    ThrowNoted(CDBException(d.text.empty() ? context : d.text, d.state, d.native, d.origin));
}

const CDBException* LastOdbcError() { return t_lastError ? &*t_lastError : nullptr; }

void ClearLastOdbcError() { t_lastError.reset(); }
