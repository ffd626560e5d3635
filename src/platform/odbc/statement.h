#pragma once
// A prepared statement with bound parameters. Its handle is kept by the connection when the
// statement goes, for the next statement of the same text.
#include "platform/odbc/statement_pool.h"
#include "platform/odbc/value.h"

#include <string>
#include <vector>

class CColumnArrays;
class CDatabase;
class IPendingRows;

class CStatement {
public:
    explicit CStatement(CDatabase& db);
    ~CStatement();
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    void Prepare(const std::string& sql);
    // Runs a statement without parameters at once, unprepared.
    void ExecuteDirect(const std::string& sql);
    // Binds and runs; results, if any, are read with Fetch/Get. The values are read only during
    // the call; a parameter whose buffer and type are unchanged since the last run is not bound again.
    // Rows the connection holds back are sent first, except those of `unaffected`: a caller that
    // knows they cannot change what this statement does may leave them waiting.
    void Execute(const std::vector<SqlValue>& params = {}) { Execute(params.data(), params.size()); }
    void Execute(const SqlValue* params, size_t count, const IPendingRows* unaffected = nullptr);
    // Runs a one-row statement once for each row of the arrays, in order, stopping at the first
    // that fails, whose error it raises (the rows before it may stay written until the rollback).
    // Sends held rows first.
    void ExecuteArrays(const CColumnArrays& rows);
    // The types NULL parameters are bound with, by position (repeating), so that the rows of a
    // multi-row statement agree on each column's type; without them a NULL is bound as text.
    void SetNullKinds(std::vector<SqlValue::Kind> kinds) { m_nullKinds = std::move(kinds); }
    bool Fetch();
    SQLSMALLINT ColumnCount();
    // Column value of the current row (1-based); NULL as Kind::Null. Text kinds are read as text.
    SqlValue GetText(SQLUSMALLINT col);
    // The same into a value whose buffer is reused.
    void GetText(SQLUSMALLINT col, SqlValue& out);
    SqlValue GetTimestamp(SQLUSMALLINT col);
    SqlValue GetBinary(SQLUSMALLINT col);
    void CloseCursor();
    SQLLEN RowCount();
    SQLHSTMT Handle() const { return m_hstmt; }

private:
    struct Binding {
        SQLSMALLINT cType = 0, sqlType = 0, digits = 0;
        SQLULEN size = 0;
        const void* buffer = nullptr;
        SQLLEN bufferLength = 0;
        bool operator==(const Binding&) const = default;
    };
    void Bind(size_t index, const SqlValue& value);
    void BindAll(const SqlValue* params, size_t count);
    // Binds (bind(fresh): fresh after the statement was prepared again) and runs the prepared
    // statement, once more prepared afresh where a kept one's plan is outdated.
    template <class BindValues>
    void Run(BindValues bind);
    void Allocate();
    // The handle goes back to the connection's kept statements when it is prepared and its last
    // run went well; else it is freed.
    void Release();
    // Prepares the text on a handle of its own, not a kept one.
    void PrepareAfresh();
    // The server reports that the plan of a kept statement no longer fits its tables.
    bool PlanOutdated() const;

    CDatabase& m_db;
    unsigned m_connection;  // the connection's number when the statement was made
    SQLHSTMT m_hstmt = SQL_NULL_HSTMT;
    bool m_keep = false;  // prepared, and its last run went well
    bool m_taken = false;  // taken from the kept statements, and not yet run
    std::string m_sql;
    std::vector<Binding> m_bound;
    std::vector<SQLLEN> m_lengths;
    std::vector<SqlValue::Kind> m_nullKinds;
    bool m_noData = false;  // the last run wrote no row and has no result to fetch
};
