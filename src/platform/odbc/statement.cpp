/*
 * Wraps an ODBC statement handle of one connection, whose number is noted at construction so that
 * a handle is not used or freed once that connection was replaced. Prepare takes a kept handle for
 * the same text where the connection has one, else prepares afresh. Execute and ExecuteArrays send
 * the connection's held rows, wait for it to be idle, bind and run, preparing once more where a
 * kept plan is outdated. Release gives a handle whose last run went well back to the kept
 * statements and frees any other.
 */
#include "platform/odbc/statement.h"

#include "platform/odbc/column_arrays.h"
#include "platform/odbc/database.h"
#include "platform/odbc/errors.h"
#include "platform/odbc/odbc_internal.h"

#include <algorithm>
#include <bit>
#include <utility>

CStatement::CStatement(CDatabase& db) : m_db(db), m_connection(db.ConnectionNumber()) {
    if (!db.IsOpen()) throw CDBException("The database is not open.", "08003");
}

CStatement::~CStatement() {
    // The connection is used by one thread at a time: a batch on its way first.
    m_db.WaitIdleQuietly();
    Release();
}

void CStatement::Allocate() {
    if (m_hstmt != SQL_NULL_HSTMT) return;
    // A statement made before the connection was reopened cannot allocate a handle on the new one.
    if (!m_db.IsOpen() || m_db.ConnectionNumber() != m_connection)
        throw CDBException("The database is not open.", "08003");
    if (!OdbcOk(SQLAllocHandle(SQL_HANDLE_STMT, m_db.m_hdbc, &m_hstmt))) {
        m_hstmt = SQL_NULL_HSTMT;
        ThrowOdbcError(SQL_HANDLE_DBC, m_db.m_hdbc, "Cannot allocate a statement.");
    }
}

void CStatement::Release() {
    // The member is cleared before anything else, so a second Release finds nothing to free.
    const SQLHSTMT h = m_hstmt;
    m_hstmt = SQL_NULL_HSTMT;
    // A handle of a connection that is gone went with it.
    if (h == SQL_NULL_HSTMT || !m_db.IsOpen() || m_db.ConnectionNumber() != m_connection) return;
    // Kept only where the cursor is closed and the parameters reset, so the next taker finds
    // neither an open cursor nor old bindings.
    if (m_keep && OdbcOk(SQLFreeStmt(h, SQL_CLOSE)) && OdbcOk(SQLFreeStmt(h, SQL_RESET_PARAMS)))
        m_db.KeptStatements().Keep(m_sql, h);
    else
        SQLFreeHandle(SQL_HANDLE_STMT, h);
}

void CStatement::Prepare(const std::string& sql) {
    // As in the destructor, a batch on its way ends before the handle is released.
    m_db.WaitIdle();
    Release();
    m_sql = sql;
    m_bound.clear();
    m_lengths.clear();
    m_keep = m_taken = false;
    if (m_db.IsOpen() && m_db.ConnectionNumber() == m_connection) {
        m_hstmt = m_db.KeptStatements().Take(sql);
        // A taken handle counts as kept, and its first run may find its plan outdated and prepare
        // again.
        m_keep = m_taken = m_hstmt != SQL_NULL_HSTMT;
        if (m_taken) return;
    }
    PrepareAfresh();
}

void CStatement::PrepareAfresh() {
    Allocate();
    if (!OdbcOk(SQLPrepare(m_hstmt, (SQLCHAR*)m_sql.c_str(), SQL_NTS))) ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, m_sql);
    m_keep = true;
}

void CStatement::ExecuteDirect(const std::string& sql) {
    m_db.SendPending();
    m_db.WaitIdle();
    m_sql = sql;
    // Run unprepared, the handle holds no statement to keep.
    m_keep = m_taken = false;
    Allocate();
    m_db.CountStatementRun();
    SQLRETURN rc = SQLExecDirect(m_hstmt, (SQLCHAR*)m_sql.c_str(), SQL_NTS);
    // SQL_NO_DATA, as for an UPDATE that matched no row, is no failure; it is remembered so Fetch
    // answers false without the driver.
    if (!OdbcOk(rc) && rc != SQL_NO_DATA) ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, sql);
    m_noData = rc == SQL_NO_DATA;
}

bool CStatement::PlanOutdated() const {
    // PostgreSQL: "cached plan must not change result type", after the table was altered or replaced.
    return Diagnostics(SQL_HANDLE_STMT, m_hstmt).state == "0A000";
}

// Text and binary sizes round up to a power of two, at least 255, so lengths that vary keep the
// same binding: 10 bytes gives 255, 300 gives 512, 5000 gives 8192.
ParameterType ParameterTypeOf(SqlValue::Kind kind, size_t length) {
    const SQLULEN size = std::max<SQLULEN>(255, std::bit_ceil(std::max<size_t>(length, 1)));
    switch (kind) {
    case SqlValue::Number: return {SQL_C_CHAR, SQL_NUMERIC, 10, 38};
    case SqlValue::Timestamp: return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 3, 23};
    case SqlValue::Binary: return {SQL_C_BINARY, SQL_VARBINARY, 0, size};
    case SqlValue::Null:
    case SqlValue::Text: break;
    }
    return {SQL_C_CHAR, SQL_VARCHAR, 0, size};
}

void CStatement::Bind(size_t i, const SqlValue& p) {
    static char dummy[1] = {0};
    static TIMESTAMP_STRUCT dummyTs{};
    SqlValue::Kind kind = p.kind;
    const bool null = kind == SqlValue::Null;
    // A NULL takes the kind of its column: with 3 null kinds, parameter 7 takes kind 7 % 3 = 1,
    // the second column's, so all rows of a multi-row statement agree.
    if (null) kind = m_nullKinds.empty() ? SqlValue::Text : m_nullKinds[i % m_nullKinds.size()];
    const void* buffer = dummy;
    SQLLEN bufferLength = 0;
    size_t length = 0;
    if (!null) {
        switch (kind) {
        case SqlValue::Null:
        case SqlValue::Text:
        case SqlValue::Number:
            // Empty text or bytes bind the static dummy instead of the value's own data; a Number
            // binds its text even when empty.
            if (!p.text.empty() || kind == SqlValue::Number) buffer = p.text.data();
            // The capacity, not the size, goes in the binding, so text rewritten in the same
            // buffer at another length keeps the binding; the length goes in m_lengths.
            bufferLength = static_cast<SQLLEN>(p.text.capacity());
            length = p.text.size();
            break;
        case SqlValue::Timestamp:
            buffer = &p.ts;
            bufferLength = length = sizeof(TIMESTAMP_STRUCT);
            break;
        case SqlValue::Binary:
            if (!p.bytes.empty()) buffer = p.bytes.data();
            bufferLength = static_cast<SQLLEN>(p.bytes.capacity());
            length = p.bytes.size();
            break;
        }
    } else if (kind == SqlValue::Timestamp) {
        buffer = &dummyTs;
    }
    const ParameterType t = ParameterTypeOf(kind, length);
    const Binding b{t.cType, t.sqlType, t.digits, t.size, buffer, bufferLength};
    // Written every run, even where the binding is skipped, since the driver reads it through the
    // pointer bound before.
    m_lengths[i] = null ? SQL_NULL_DATA : static_cast<SQLLEN>(length);
    if (b == m_bound[i]) return;
    SQLRETURN rc = SQLBindParameter(m_hstmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, b.cType, b.sqlType, b.size,
                                    b.digits, const_cast<void*>(b.buffer), b.bufferLength, &m_lengths[i]);
    if (!OdbcOk(rc)) {
        m_bound[i] = Binding{};
        ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, m_sql);
    }
    m_bound[i] = b;
}

void CStatement::BindAll(const SqlValue* params, size_t count) {
    // Last to first: a driver that grows its parameter array to the highest number bound so far
    // then makes it once, not once a parameter (the SQLite driver copies it each time).
    for (size_t i = count; i-- > 0;) Bind(i, params[i]);
}

void CStatement::Execute(const SqlValue* params, size_t count, const IPendingRows* unaffected) {
    // Whatever the connection holds back goes first, so this statement sees it.
    if (unaffected == nullptr || m_db.Pending() != unaffected) m_db.SendPending();
    m_db.WaitIdle();
    Allocate();
    // Closes the last run's cursor so the handle can run again.
    SQLFreeStmt(m_hstmt, SQL_CLOSE);
    if (m_bound.size() != count) {
        // The length array moves: every parameter is bound afresh.
        SQLFreeStmt(m_hstmt, SQL_RESET_PARAMS);
        m_bound.assign(count, Binding{});
        m_lengths.assign(count, 0);
    }
    // After preparing again the driver holds no bindings, so every one is forgotten and bound
    // afresh.
    Run([&](bool fresh) {
        if (fresh) m_bound.assign(count, Binding{});
        BindAll(params, count);
    });
}

void CStatement::ExecuteArrays(const CColumnArrays& rows) {
    m_db.SendPending();
    m_db.WaitIdle();
    Allocate();
    SQLFreeStmt(m_hstmt, SQL_CLOSE);
    // The arrays are bound in place of any values; the next run of values binds them all again.
    SQLFreeStmt(m_hstmt, SQL_RESET_PARAMS);
    m_bound.clear();
    m_lengths.clear();
    // The driver counts the sets it processed here; the variable lives only for this call, so
    // single unbinds it before returning.
    SQLULEN processed = 0;
    auto single = [this] {
        // A kept handle runs one set of values again; its diagnostics are read by then.
        SQLSetStmtAttr(m_hstmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
        SQLSetStmtAttr(m_hstmt, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
        SQLFreeStmt(m_hstmt, SQL_RESET_PARAMS);
    };
    try {
        Run([&](bool) {
            if (!rows.Bind(m_hstmt) ||
                !OdbcOk(SQLSetStmtAttr(m_hstmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(rows.Rows()), 0)) ||
                !OdbcOk(SQLSetStmtAttr(m_hstmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0)))
                ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, m_sql);
        });
    } catch (...) {
        // The handle may be gone where preparing afresh failed.
        if (m_hstmt != SQL_NULL_HSTMT) single();
        throw;
    }
    single();
}

template <class BindValues>
void CStatement::Run(BindValues bind) {
    bind(false);
    // Cleared before the run, so only a taken handle's first run retries, and only once.
    const bool taken = std::exchange(m_taken, false);
    m_db.CountStatementRun();
    SQLRETURN rc = SQLExecute(m_hstmt);
    if (taken && !OdbcOk(rc) && rc != SQL_NO_DATA && PlanOutdated()) {
        // The tables changed since the kept statement was prepared: once more, prepared now.
        m_keep = false;
        Release();
        PrepareAfresh();
        bind(true);
        rc = SQLExecute(m_hstmt);
    }
    // A statement whose run failed is not kept: its next use prepares it afresh.
    m_keep = OdbcOk(rc) || rc == SQL_NO_DATA;
    if (!m_keep) ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, m_sql);
    m_noData = rc == SQL_NO_DATA;
}

bool CStatement::Fetch() {
    m_db.WaitIdle();
    // A run that reported no data has no cursor to fetch from.
    if (m_noData) return false;
    SQLRETURN rc = SQLFetch(m_hstmt);
    if (rc == SQL_NO_DATA) return false;
    if (!OdbcOk(rc)) ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, m_sql);
    return true;
}

SQLSMALLINT CStatement::ColumnCount() {
    m_db.WaitIdle();
    SQLSMALLINT n = 0;
    SQLNumResultCols(m_hstmt, &n);
    return n;
}

SqlValue CStatement::GetText(SQLUSMALLINT col) {
    SqlValue v;
    GetText(col, v);
    return v;
}

void CStatement::GetText(SQLUSMALLINT col, SqlValue& out) {
    m_db.WaitIdle();
    out.kind = SqlValue::Text;
    out.text.clear();
    char buf[4096];
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc = SQLGetData(m_hstmt, col, SQL_C_CHAR, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) break;
        if (!OdbcOk(rc)) ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, m_sql);
        if (ind == SQL_NULL_DATA) {
            out.kind = SqlValue::Null;
            return;
        }
        // SQLGetData ends text with a zero, so a full or unknown piece holds sizeof buf - 1
        // characters: 10000 characters come as 4095, 4095, then 1810.
        size_t got = (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf)) ? sizeof buf - 1 : static_cast<size_t>(ind);
        out.text.append(buf, got);
        // SQL_SUCCESS_WITH_INFO means the text was cut and more remains; SQL_SUCCESS ends it.
        if (rc == SQL_SUCCESS) break;
    }
}

SqlValue CStatement::GetTimestamp(SQLUSMALLINT col) {
    m_db.WaitIdle();
    TIMESTAMP_STRUCT ts{};
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(m_hstmt, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
    if (!OdbcOk(rc)) ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, m_sql);
    if (ind == SQL_NULL_DATA) return SqlValue::MakeNull();
    return SqlValue::MakeTimestamp(ts);
}

SqlValue CStatement::GetBinary(SQLUSMALLINT col) {
    m_db.WaitIdle();
    std::vector<unsigned char> out;
    unsigned char buf[32768];
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc = SQLGetData(m_hstmt, col, SQL_C_BINARY, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) break;
        if (!OdbcOk(rc)) ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, m_sql);
        if (ind == SQL_NULL_DATA) return SqlValue::MakeNull();
        // Binary data has no terminator, so a full piece fills the whole buffer.
        size_t got = (ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(sizeof buf)) ? sizeof buf : static_cast<size_t>(ind);
        out.insert(out.end(), buf, buf + got);
        if (rc == SQL_SUCCESS) break;
    }
    return SqlValue::MakeBinary(std::move(out));
}

void CStatement::CloseCursor() {
    m_db.WaitIdle();
    SQLFreeStmt(m_hstmt, SQL_CLOSE);
}

SQLLEN CStatement::RowCount() {
    m_db.WaitIdle();
    SQLLEN n = 0;
    SQLRowCount(m_hstmt, &n);
    return n;
}
