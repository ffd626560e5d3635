#include "platform/odbc/statement.h"

#include "platform/odbc/database.h"
#include "platform/odbc/errors.h"

#include <algorithm>
#include <bit>

CStatement::CStatement(CDatabase& db) : m_db(db) {
    if (!db.IsOpen()) throw CDBException("The database is not open.", "08003");
    if (!OdbcOk(SQLAllocHandle(SQL_HANDLE_STMT, db.m_hdbc, &m_hstmt)))
        ThrowOdbcError(SQL_HANDLE_DBC, db.m_hdbc, "Cannot allocate a statement.");
}

CStatement::~CStatement() {
    if (m_hstmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, m_hstmt);
}

void CStatement::Prepare(const std::string& sql) {
    m_sql = sql;
    if (!OdbcOk(SQLPrepare(m_hstmt, (SQLCHAR*)m_sql.c_str(), SQL_NTS))) ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, sql);
}

void CStatement::ExecuteDirect(const std::string& sql) {
    m_db.SendPending();
    m_sql = sql;
    SQLRETURN rc = SQLExecDirect(m_hstmt, (SQLCHAR*)m_sql.c_str(), SQL_NTS);
    if (!OdbcOk(rc) && rc != SQL_NO_DATA) ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, sql);
    m_noData = rc == SQL_NO_DATA;
}

namespace {
// A text or binary parameter is declared with a size of at least 255 that grows in powers of two,
// so most rows fit the size it is already bound with.
SQLULEN SizeClass(size_t n) { return std::max<SQLULEN>(255, std::bit_ceil(std::max<size_t>(n, 1))); }
}  // namespace

void CStatement::Bind(size_t i, const SqlValue& p) {
    static char dummy[1] = {0};
    static TIMESTAMP_STRUCT dummyTs{};
    Binding b;
    SqlValue::Kind kind = p.kind;
    bool null = kind == SqlValue::Null;
    if (null) kind = m_nullKinds.empty() ? SqlValue::Text : m_nullKinds[i % m_nullKinds.size()];
    switch (kind) {
    case SqlValue::Null:
    case SqlValue::Text:
        b = {SQL_C_CHAR, SQL_VARCHAR, 0, SizeClass(p.text.size()), null || p.text.empty() ? dummy : p.text.data(),
             static_cast<SQLLEN>(p.text.capacity())};
        m_lengths[i] = static_cast<SQLLEN>(p.text.size());
        break;
    case SqlValue::Number:
        b = {SQL_C_CHAR, SQL_NUMERIC, 10, 38, null ? dummy : p.text.data(), static_cast<SQLLEN>(p.text.capacity())};
        m_lengths[i] = static_cast<SQLLEN>(p.text.size());
        break;
    case SqlValue::Timestamp:
        b = {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 3, 23, null ? &dummyTs : &p.ts, sizeof(TIMESTAMP_STRUCT)};
        m_lengths[i] = sizeof(TIMESTAMP_STRUCT);
        break;
    case SqlValue::Binary:
        b = {SQL_C_BINARY, SQL_VARBINARY, 0, SizeClass(p.bytes.size()),
             null || p.bytes.empty() ? static_cast<const void*>(dummy) : p.bytes.data(),
             static_cast<SQLLEN>(p.bytes.capacity())};
        m_lengths[i] = static_cast<SQLLEN>(p.bytes.size());
        break;
    }
    if (null) {
        b.buffer = kind == SqlValue::Timestamp ? static_cast<const void*>(&dummyTs) : dummy;
        b.bufferLength = 0;
        if (kind == SqlValue::Text || kind == SqlValue::Binary) b.size = SizeClass(0);
        m_lengths[i] = SQL_NULL_DATA;
    }
    if (b == m_bound[i]) return;
    SQLRETURN rc = SQLBindParameter(m_hstmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, b.cType, b.sqlType, b.size,
                                    b.digits, const_cast<void*>(b.buffer), b.bufferLength, &m_lengths[i]);
    if (!OdbcOk(rc)) {
        m_bound[i] = Binding{};
        ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, m_sql);
    }
    m_bound[i] = b;
}

void CStatement::Execute(const SqlValue* params, size_t count, const IPendingRows* unaffected) {
    // Whatever the connection holds back goes first, so this statement sees it.
    if (unaffected == nullptr || m_db.Pending() != unaffected) m_db.SendPending();
    SQLFreeStmt(m_hstmt, SQL_CLOSE);
    if (m_bound.size() != count) {
        // The length array moves: every parameter is bound afresh.
        SQLFreeStmt(m_hstmt, SQL_RESET_PARAMS);
        m_bound.assign(count, Binding{});
        m_lengths.assign(count, 0);
    }
    // Last to first: a driver that grows its parameter array to the highest number bound so far
    // then makes it once, not once a parameter (the SQLite driver copies it each time).
    for (size_t i = count; i-- > 0;) Bind(i, params[i]);
    SQLRETURN rc = SQLExecute(m_hstmt);
    if (!OdbcOk(rc) && rc != SQL_NO_DATA) ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, m_sql);
    m_noData = rc == SQL_NO_DATA;
}

bool CStatement::Fetch() {
    if (m_noData) return false;
    SQLRETURN rc = SQLFetch(m_hstmt);
    if (rc == SQL_NO_DATA) return false;
    if (!OdbcOk(rc)) ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, m_sql);
    return true;
}

SQLSMALLINT CStatement::ColumnCount() {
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
        size_t got = (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf)) ? sizeof buf - 1 : static_cast<size_t>(ind);
        out.text.append(buf, got);
        if (rc == SQL_SUCCESS) break;
    }
}

SqlValue CStatement::GetTimestamp(SQLUSMALLINT col) {
    TIMESTAMP_STRUCT ts{};
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(m_hstmt, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
    if (!OdbcOk(rc)) ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, m_sql);
    if (ind == SQL_NULL_DATA) return SqlValue::MakeNull();
    return SqlValue::MakeTimestamp(ts);
}

SqlValue CStatement::GetBinary(SQLUSMALLINT col) {
    std::vector<unsigned char> out;
    unsigned char buf[32768];
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc = SQLGetData(m_hstmt, col, SQL_C_BINARY, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) break;
        if (!OdbcOk(rc)) ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, m_sql);
        if (ind == SQL_NULL_DATA) return SqlValue::MakeNull();
        size_t got = (ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(sizeof buf)) ? sizeof buf : static_cast<size_t>(ind);
        out.insert(out.end(), buf, buf + got);
        if (rc == SQL_SUCCESS) break;
    }
    return SqlValue::MakeBinary(std::move(out));
}

void CStatement::CloseCursor() { SQLFreeStmt(m_hstmt, SQL_CLOSE); }

SQLLEN CStatement::RowCount() {
    SQLLEN n = 0;
    SQLRowCount(m_hstmt, &n);
    return n;
}
