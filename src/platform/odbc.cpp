/*
 * Wraps the ODBC call-level interface. CDatabase owns the environment and connection handles,
 * nests transactions through savepoints, and keeps one slot for an IPendingRows writer whose
 * held-back rows go to the server before any other statement runs. CStatement owns a statement
 * handle, binds SqlValue parameters by address and reads results as text, timestamp or binary.
 * CRecordset learns its members through DoFieldExchange passes and builds a query that reads a row
 * locator (rowid or ctid) and packs texts and numbers into JSON arrays. It writes rows back by
 * locator, or by the values they had. Inserts and edits can be collected in CRowBatch objects,
 * which send many rows in one statement, and CFilter turns key terms into a WHERE clause with
 * matching parameters.
 */
#include "platform/odbc.h"

#include <algorithm>
#include <charconv>
#include <bit>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

// ---------------------------------------------------------------- values

void CLongBinary::SetData(const unsigned char* data, size_t n) {
    m_hData.assign(data, data + n);
    m_bHasBlock = true;
    m_dwDataLength = n;
}

// shrink_to_fit gives the memory back; clear alone would keep the capacity.
void CLongBinary::Release() {
    m_hData.clear();
    m_hData.shrink_to_fit();
    m_bHasBlock = false;
    m_dwDataLength = 0;
}

SqlValue SqlValue::MakeText(std::string t) {
    SqlValue v;
    v.kind = Text;
    v.text = std::move(t);
    return v;
}

// An empty number text makes a NULL value, not a Number with no digits.
SqlValue SqlValue::MakeNumber(std::string t) {
    if (t.empty()) return {};
    SqlValue v;
    v.kind = Number;
    v.text = std::move(t);
    return v;
}

SqlValue SqlValue::MakeTimestamp(const TIMESTAMP_STRUCT& t) {
    SqlValue v;
    v.kind = Timestamp;
    v.ts = t;
    return v;
}

SqlValue SqlValue::MakeBinary(std::vector<unsigned char> b) {
    SqlValue v;
    v.kind = Binary;
    v.bytes = std::move(b);
    return v;
}

// assign reuses the text's buffer when the new text fits, so a parameter bound to it often keeps
// the same address and capacity, and Bind can skip rebinding it.
void SqlValue::SetText(const std::string& t) {
    kind = Text;
    text.assign(t);
}

void SqlValue::SetNumber(const std::string& t) {
    if (t.empty()) {
        kind = Null;
        return;
    }
    kind = Number;
    text.assign(t);
}

void SqlValue::SetTimestamp(const TIMESTAMP_STRUCT& t) {
    kind = Timestamp;
    ts = t;
}

void SqlValue::SetBinary(const unsigned char* data, size_t n) {
    kind = Binary;
    bytes.assign(data, data + n);
}

// ---------------------------------------------------------------- errors

bool OdbcOk(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

namespace {

struct DiagRecords {
    std::string text, state, origin;
    long native = 0;
};

// The "[vendor][component]" groups a diagnostic message begins with.
std::string OriginOf(const std::string& message) {
    // Example: "[A][B]text" gives "[A][B]". A message that does not start with '[' gives an empty
    // origin, and an unclosed bracket ends the scan at the groups before it.
    size_t end = 0;
    while (end < message.size() && message[end] == '[') {
        size_t close = message.find(']', end);
        if (close == std::string::npos) break;
        end = close + 1;
    }
    return message.substr(0, end);
}

// Every message of the handle's diagnostics; state, native code and origin of the first.
DiagRecords Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    DiagRecords d;
    SQLCHAR st[6] = {0};
    SQLCHAR msg[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    // At most nine records are read, and the loop stops at the first one missing. Their messages
    // are joined with line breaks; state, native code and origin come from the first record only.
    for (SQLSMALLINT i = 1; i < 10; ++i) {
        if (!OdbcOk(SQLGetDiagRec(type, handle, i, st, &native, msg, sizeof msg, &len))) break;
        const std::string message = reinterpret_cast<char*>(msg);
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

// The driver error raised last on this thread.
thread_local std::optional<CDBException> t_lastError;

// A copy is kept on the thread before throwing, so LastOdbcError can still report it after a
// handler has caught it and raised something else.
[[noreturn]] void ThrowNoted(const CDBException& e) {
    t_lastError = e;
    throw e;
}

}  // namespace

void ThrowOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, const std::string& context) {
    DiagRecords d = Diagnostics(handleType, handle);
    // The context becomes the message only when the driver gave none.
    ThrowNoted(CDBException(d.text.empty() ? context : d.text, d.state, d.native, d.origin));
}

const CDBException* LastOdbcError() { return t_lastError ? &*t_lastError : nullptr; }

void ClearLastOdbcError() { t_lastError.reset(); }

// A value with none of ;{}= and no leading or trailing space is left as it is. Any other value is
// put in braces with each } doubled: a;b} gives {a;b}}}.
std::string OdbcQuoteValue(const std::string& value) {
    if (value.find_first_of(";{}=") == std::string::npos && (value.empty() || (value.front() != ' ' && value.back() != ' ')))
        return value;
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    return out + "}";
}

std::string SqlIdentifier(const std::string& name, Backend backend) {
    // Words both servers refuse as bare column names.
    static const std::set<std::string> reserved = {
        "ALL", "ANALYSE", "ANALYZE", "AND", "ANY", "ARRAY", "AS", "ASC", "ASYMMETRIC", "AUTHORIZATION", "BINARY",
        "BOTH", "CASE", "CAST", "CHECK", "COLLATE", "COLLATION", "COLUMN", "CONCURRENTLY", "CONSTRAINT", "CREATE",
        "CROSS", "CURRENT_CATALOG", "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_SCHEMA", "CURRENT_TIME",
        "CURRENT_TIMESTAMP", "CURRENT_USER", "DEFAULT", "DEFERRABLE", "DESC", "DISTINCT", "DO", "ELSE", "END",
        "EXCEPT", "FALSE", "FETCH", "FOR", "FOREIGN", "FREEZE", "FROM", "FULL", "GRANT", "GROUP", "HAVING", "ILIKE",
        "IN", "INITIALLY", "INNER", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "LATERAL", "LEADING", "LEFT", "LIKE",
        "LIMIT", "LOCALTIME", "LOCALTIMESTAMP", "NATURAL", "NOT", "NOTNULL", "NULL", "OFFSET", "ON", "ONLY", "OR",
        "ORDER", "OUTER", "OVERLAPS", "PLACING", "PRIMARY", "REFERENCES", "RETURNING", "RIGHT", "SELECT",
        "SESSION_USER", "SIMILAR", "SOME", "SYMMETRIC", "TABLE", "TABLESAMPLE", "THEN", "TO", "TRAILING", "TRUE",
        "UNION", "UNIQUE", "USER", "USING", "VARIADIC", "VERBOSE", "WHEN", "WHERE", "WINDOW", "WITH"};
    // The comparison ignores case. Any name not on the list is returned bare, whatever it
    // contains.
    if (!reserved.count(ToUpper(name))) return name;
    // The server folds bare names to lower case; a quoted name must match that folding.
    return "\"" + (backend == Backend::PostgreSQL ? ToLower(name) : name) + "\"";
}

// ---------------------------------------------------------------- connection

CDatabase::CDatabase() = default;

// Close runs first, then the connection values kept for Reopen are overwritten with NUL bytes.
CDatabase::~CDatabase() {
    Close();
    if (m_connectArgs) m_connectArgs->Wipe();
}

void CDatabase::ConnectArgs::Wipe() {
    for (std::string* s : {&connectionString, &dsn, &uid, &pwd}) std::fill(s->begin(), s->end(), '\0');
}

namespace {
// "KEY=value;KEY={va;lue}" into its pairs; false when the text does not parse.
bool ParseConnectAttributes(const std::string& text, std::vector<std::pair<std::string, std::string>>& out) {
    // Keys are upper-cased and values kept as written. A braced value runs to the first single },
    // and }} inside it stands for one }. Example: uid=a;PWD={x;}}y} gives UID=a and PWD=x;}y.
    // Empty segments between semicolons are skipped. A segment without '=', or a brace that never
    // closes, fails the whole text.
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ';') {
            ++i;
            continue;
        }
        size_t eq = text.find('=', i);
        if (eq == std::string::npos) return false;
        std::string key = ToUpper(text.substr(i, eq - i));
        std::string value;
        i = eq + 1;
        if (i < text.size() && text[i] == '{') {
            ++i;
            for (;;) {
                if (i >= text.size()) return false;
                if (text[i] == '}') {
                    if (i + 1 < text.size() && text[i + 1] == '}') {
                        value += '}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
        } else {
            size_t end = text.find(';', i);
            if (end == std::string::npos) end = text.size();
            value = text.substr(i, end - i);
            i = end;
        }
        out.emplace_back(key, value);
    }
    return true;
}
}  // namespace

// A leading "ODBC;" is dropped. When the rest holds only UID and PWD, or nothing, the connection
// is made by name with SQLConnect, so the password never passes through brace quoting. Any other
// attribute, or text that does not parse, goes to SQLDriverConnect with the data source name put
// in front.
bool CDatabase::Open(const CString& dsn, bool /*exclusive*/, bool /*readOnly*/, const CString& connect, bool useCursorLib) {
    std::string rest = connect;
    if (rest.rfind("ODBC;", 0) == 0) rest = rest.substr(5);
    m_bUseCursorLib = useCursorLib;
    m_strDataSource = dsn;
    // The user ID and password go to the driver as separate values where possible: not every
    // driver honours braces in a connection string.
    std::vector<std::pair<std::string, std::string>> attrs;
    if (ParseConnectAttributes(rest, attrs)) {
        std::string uid, pwd;
        bool plain = true;
        for (const auto& [key, value] : attrs) {
            if (key == "UID")
                uid = value;
            else if (key == "PWD")
                pwd = value;
            else
                plain = false;
        }
        if (plain) {
            Connect({}, &dsn, &uid, &pwd);
            return IsOpen();
        }
    }
    Connect("DSN=" + OdbcQuoteValue(dsn) + ";" + rest);
    return IsOpen();
}

bool CDatabase::OpenEx(const CString& connectionString) {
    Connect(connectionString);
    return IsOpen();
}

// The answer is cached in m_json until Close. Only SQLite is probed; every other backend answers
// false here, while SelectText turns on JSON for PostgreSQL by itself.
bool CDatabase::HasJsonFunctions() {
    if (!m_json) {
        // false is stored before the probe, so a probe that throws leaves false cached and is not
        // tried again.
        m_json = false;
        if (m_backend == Backend::SQLite) {
            try {
                m_json = !QueryColumn("SELECT json_extract('[1]', '$[0]')").empty();
            } catch (const CDBException&) {
                // Built without them.
            }
        }
    }
    return *m_json;
}

// A closed connection counts as not dead, and so does one whose driver cannot answer.
bool CDatabase::IsConnectionDead() const {
    if (!IsOpen()) return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    return OdbcOk(SQLGetConnectAttr(m_hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
}

// Connects again with the values of the last successful Connect, by name or by connection string
// as that connect was made. Returns false when there has been none.
bool CDatabase::Reopen() {
    if (!m_connectArgs) return false;
    // Connect keeps its own copy of the values before it wipes these.
    const ConnectArgs& args = *m_connectArgs;
    if (args.byName)
        Connect({}, &args.dsn, &args.uid, &args.pwd);
    else
        Connect(args.connectionString);
    return IsOpen();
}

// Closes any previous connection first, which rolls back an open transaction and drops held-back
// rows. On every failure both handles are freed again, so a failed Connect leaves the object
// closed. On success the arguments are kept for Reopen, the backend is recognised from the DBMS
// name, and transaction support is read.
void CDatabase::Connect(const std::string& connectionString, const std::string* dsn, const std::string* uid,
                        const std::string* pwd) {
    Close();
    if (!OdbcOk(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_henv))) throw CMemoryException();
    SQLSetEnvAttr(m_henv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!OdbcOk(SQLAllocHandle(SQL_HANDLE_DBC, m_henv, &m_hdbc))) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_henv);
        m_henv = SQL_NULL_HENV;
        throw CMemoryException();
    }
    // The login timeout is set before the connect call, which is when the driver uses it.
    SQLSetConnectAttr(m_hdbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_dwLoginTimeout)), 0);
    SQLRETURN rc;
    if (dsn) {
        rc = SQLConnect(m_hdbc, (SQLCHAR*)dsn->c_str(), SQL_NTS, (SQLCHAR*)uid->c_str(), SQL_NTS,
                        (SQLCHAR*)pwd->c_str(), SQL_NTS);
    } else {
        SQLCHAR out[1024];
        SQLSMALLINT outLen = 0;
        rc = SQLDriverConnect(m_hdbc, nullptr, (SQLCHAR*)connectionString.c_str(), SQL_NTS, out, sizeof out, &outLen,
                              SQL_DRIVER_NOPROMPT);
    }
    if (rc == SQL_NO_DATA) {  // the user cancelled the driver's own prompt
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
        m_hdbc = SQL_NULL_HDBC;
        SQLFreeHandle(SQL_HANDLE_ENV, m_henv);
        m_henv = SQL_NULL_HENV;
        return;
    }
    if (!OdbcOk(rc)) {
        DiagRecords d = Diagnostics(SQL_HANDLE_DBC, m_hdbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
        m_hdbc = SQL_NULL_HDBC;
        SQLFreeHandle(SQL_HANDLE_ENV, m_henv);
        m_henv = SQL_NULL_HENV;
        ThrowNoted(CDBException(d.text.empty() ? "Connection failed." : d.text, d.state, d.native, d.origin));
    }
    // The values are copied into the local args before m_connectArgs is wiped. This order matters
    // because Reopen passes pointers into m_connectArgs itself, and the wipe would otherwise clear
    // the source before it is copied.
    ConnectArgs args;
    args.byName = dsn != nullptr;
    if (dsn) {
        args.dsn = *dsn;
        args.uid = *uid;
        args.pwd = *pwd;
    } else {
        args.connectionString = connectionString;
    }
    if (m_connectArgs) m_connectArgs->Wipe();
    m_connectArgs = args;
    args.Wipe();
    char name[128] = {0};
    SQLSMALLINT len = 0;
    SQLGetInfo(m_hdbc, SQL_DBMS_NAME, name, sizeof name, &len);
    std::string dbms = ToUpper(name);
    // Example: a DBMS name of PostgreSQL upper-cases to POSTGRESQL and gives Backend::PostgreSQL.
    // A name with neither word gives Other.
    m_backend = Contains(dbms, "SQLITE") ? Backend::SQLite : Contains(dbms, "POSTGRES") ? Backend::PostgreSQL : Backend::Other;
    SQLUSMALLINT txn = SQL_TC_NONE;
    SQLGetInfo(m_hdbc, SQL_TXN_CAPABLE, &txn, sizeof txn, nullptr);
    m_bTransactions = txn != SQL_TC_NONE;
    if (m_backend == Backend::PostgreSQL) LimitLockWait();
}

void CDatabase::LimitLockWait() {
    // A lock held by another session would otherwise block the unattended station for good; a
    // wait configured for the server, role or data source is kept.
    try {
        // The WHERE leaves any lock_timeout already set untouched. set_config with false makes the
        // value last for the whole session, not just a transaction.
        QueryColumn("SELECT set_config('lock_timeout', '5s', false) WHERE current_setting('lock_timeout') = '0'");
    } catch (const CDBException&) {
        // A server without the setting waits as it always did.
    }
}

void CDatabase::Close() {
    // Rows held back are discarded, not sent: closing never writes them.
    if (IPendingRows* rows = std::exchange(m_pending, nullptr)) rows->Discard();
    m_json.reset();
    if (m_hdbc != SQL_NULL_HDBC) {
        if (m_bInTrans) {
            // The whole transaction goes, however many savepoints deep.
            m_nTransDepth = 1;
            Rollback();
        }
        SQLDisconnect(m_hdbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
        m_hdbc = SQL_NULL_HDBC;
    }
    if (m_henv != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_henv);
        m_henv = SQL_NULL_HENV;
    }
    // These are reset even without a connection, so the object always ends in the closed state.
    m_bInTrans = false;
    m_bTransLost = false;
    m_nTransDepth = 0;
}

// Another writer's rows go out before the new writer takes the slot, so at most one writer holds
// rows back at a time. The same writer again changes nothing.
void CDatabase::SetPending(IPendingRows* rows) {
    if (m_pending == rows) return;
    SendPending();
    m_pending = rows;
}

// Only the writer that holds the slot clears it; a call from another writer leaves it alone.
void CDatabase::ClearPending(const IPendingRows* rows) {
    if (m_pending == rows) m_pending = nullptr;
}

// The slot is emptied before sending, so the statements Send runs do not try to send again. A
// database error comes out as CPendingRowsException, so the statement that set off the send can
// tell it from its own failure.
void CDatabase::SendPending() {
    IPendingRows* rows = std::exchange(m_pending, nullptr);
    if (rows == nullptr) return;
    try {
        rows->Send();
    } catch (const CDBException& e) {
        throw CPendingRowsException(e);
    }
}

namespace {
// The savepoint an inner transaction at a depth (1 or more) begins.
std::string SavepointName(int depth) { return "s" + std::to_string(depth); }
}  // namespace

// Depth 1 is the real transaction, with autocommit off; each deeper level is a savepoint named
// after the depth below it. For example, a second BeginTrans creates s1 and raises the depth to 2.
// Held-back rows are sent first, so they belong to the level that wrote them.
bool CDatabase::BeginTrans() {
    if (!IsOpen() || !m_bTransactions) return false;
    SendPending();
    if (m_nTransDepth > 0) {
        ExecuteControl("SAVEPOINT " + SavepointName(m_nTransDepth));
        ++m_nTransDepth;
        return true;
    }
    SQLRETURN rc = SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    if (!OdbcOk(rc)) ThrowOdbcError(SQL_HANDLE_DBC, m_hdbc, "Cannot begin a transaction.");
    m_bInTrans = true;
    m_bTransLost = false;
    m_nTransDepth = 1;
    return true;
}

// Held-back rows are sent even when there is nothing to commit.
bool CDatabase::CommitTrans() {
    SendPending();
    if (!IsOpen() || !m_bTransactions || m_nTransDepth == 0) return false;
    // At depth 2, s1 is released and the depth drops to 1. Only depth 1 ends the transaction and
    // turns autocommit back on.
    if (m_nTransDepth > 1) {
        ExecuteControl("RELEASE SAVEPOINT " + SavepointName(m_nTransDepth - 1));
        --m_nTransDepth;
        return true;
    }
    // Part of the work may be gone with a savepoint that could not be returned to: the rest
    // alone must not be kept.
    if (m_bTransLost)
        throw CDBException("The transaction could not return to a savepoint; none of its changes were kept.", "25000");
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_COMMIT);
    if (!OdbcOk(rc)) ThrowOdbcError(SQL_HANDLE_DBC, m_hdbc, "Commit failed.");
    m_bInTrans = false;
    m_nTransDepth = 0;
    SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    return true;
}

// Never throws. At an inner level it rolls back to that level's savepoint and releases it. If
// either statement fails, the transaction is marked lost, so the outer CommitTrans refuses and
// only an outer Rollback ends it.
bool CDatabase::Rollback() noexcept {
    if (!IsOpen() || !m_bTransactions || m_nTransDepth == 0) return false;
    // A rollback clears up after a failure: its own errors must not hide what failed.
    struct KeepCause {
        std::optional<CDBException> cause = t_lastError;
        ~KeepCause() { t_lastError = std::move(cause); }
    } keepCause;
    // Rows held back belong to the work being undone, so they are discarded.
    if (IPendingRows* rows = std::exchange(m_pending, nullptr)) rows->Discard();
    // The depth drops before the statements run, so it stays down even when they fail.
    if (m_nTransDepth > 1) {
        const std::string name = SavepointName(--m_nTransDepth);
        try {
            ExecuteControl("ROLLBACK TO SAVEPOINT " + name);
            ExecuteControl("RELEASE SAVEPOINT " + name);
            return true;
        } catch (...) {
            m_bTransLost = true;
            return false;
        }
    }
    // The flags are reset even when the driver's rollback failed, so the object no longer counts
    // itself in a transaction.
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_ROLLBACK);
    m_bInTrans = false;
    m_bTransLost = false;
    m_nTransDepth = 0;
    SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    return OdbcOk(rc);
}

// The SQL runs without being prepared, on a fresh statement freed when the call returns.
// ExecuteDirect sends held-back rows first.
void CDatabase::ExecuteControl(const std::string& sql) {
    CStatement st(*this);
    st.ExecuteDirect(sql);
}

void CDatabase::ExecuteSQL(const CString& sql) { ExecuteSQL(sql, {}); }

void CDatabase::ExecuteSQL(const CString& sql, const std::vector<SqlValue>& params) {
    CStatement st(*this);
    st.Prepare(sql);
    st.Execute(params);
}

// Only the first column of each row is read, as text. NULL becomes nullopt, so an empty string and
// NULL stay distinct.
std::vector<std::optional<std::string>> CDatabase::QueryColumn(const CString& sql, const std::vector<SqlValue>& params) {
    CStatement st(*this);
    st.Prepare(sql);
    st.Execute(params);
    std::vector<std::optional<std::string>> out;
    while (st.Fetch()) {
        SqlValue v = st.GetText(1);
        if (v.kind == SqlValue::Null)
            out.emplace_back(std::nullopt);
        else
            out.emplace_back(v.text);
    }
    return out;
}

// ---------------------------------------------------------------- statements

CStatement::CStatement(CDatabase& db) : m_db(db) {
    // 08003 is the SQLSTATE for a connection that does not exist.
    if (!db.IsOpen()) throw CDBException("The database is not open.", "08003");
    if (!OdbcOk(SQLAllocHandle(SQL_HANDLE_STMT, db.m_hdbc, &m_hstmt)))
        ThrowOdbcError(SQL_HANDLE_DBC, db.m_hdbc, "Cannot allocate a statement.");
}

CStatement::~CStatement() {
    if (m_hstmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, m_hstmt);
}

// The text is kept in m_sql, which later errors use as their context when the driver gives no
// message.
void CStatement::Prepare(const std::string& sql) {
    m_sql = sql;
    if (!OdbcOk(SQLPrepare(m_hstmt, (SQLCHAR*)m_sql.c_str(), SQL_NTS))) ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, sql);
}

// SQL_NO_DATA, a statement that touched no rows, is not an error. m_noData then makes Fetch answer
// false without calling the driver.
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

// Binds parameter i, counted from 0 here and from 1 by ODBC. The driver reads the value from the
// SqlValue's own buffer when SQLExecute runs, so params must stay where they are until then. A
// Binding is built and compared with the last one, and SQLBindParameter is called only when it
// changed. m_lengths[i] is written every time, because the driver reads it through its address.
void CStatement::Bind(size_t i, const SqlValue& p) {
    // A NULL or zero-length value still needs a valid buffer address, and these statics provide
    // one.
    static char dummy[1] = {0};
    static TIMESTAMP_STRUCT dummyTs{};
    Binding b;
    SqlValue::Kind kind = p.kind;
    bool null = kind == SqlValue::Null;
    // A NULL is declared with its column's kind. The kinds repeat per row, so one list covers
    // every row of a multi-row statement: with three kinds, parameter 7 takes the second. Without
    // kinds, a NULL goes as text.
    if (null) kind = m_nullKinds.empty() ? SqlValue::Text : m_nullKinds[i % m_nullKinds.size()];
    switch (kind) {
    case SqlValue::Null:
    case SqlValue::Text:
        // Example: a 300-byte text is declared with size 512 and a 10-byte one with 255, so rows
        // of similar sizes keep their binding.
        b = {SQL_C_CHAR, SQL_VARCHAR, 0, SizeClass(p.text.size()), null || p.text.empty() ? dummy : p.text.data(),
             static_cast<SQLLEN>(p.text.capacity())};
        m_lengths[i] = static_cast<SQLLEN>(p.text.size());
        break;
    case SqlValue::Number:
        // A number is sent as its text and declared NUMERIC with size 38 and 10 decimal digits.
        b = {SQL_C_CHAR, SQL_NUMERIC, 10, 38, null ? dummy : p.text.data(), static_cast<SQLLEN>(p.text.capacity())};
        m_lengths[i] = static_cast<SQLLEN>(p.text.size());
        break;
    case SqlValue::Timestamp:
        // Size 23 with 3 decimal digits is a timestamp down to milliseconds.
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
    // For NULL only the indicator counts. Buffer, length and size are set to fixed values so that
    // two NULLs of one kind compare equal and need no rebinding.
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
        // The failed binding is forgotten, so the next call binds again.
        m_bound[i] = Binding{};
        ThrowOdbcError(SQL_HANDLE_STMT, m_hstmt, m_sql);
    }
    m_bound[i] = b;
}

// unaffected names a writer whose held-back rows this statement may run ahead of; any other holder
// is sent first.
void CStatement::Execute(const SqlValue* params, size_t count, const IPendingRows* unaffected) {
    // Whatever the connection holds back goes first, so this statement sees it.
    if (unaffected == nullptr || m_db.Pending() != unaffected) m_db.SendPending();
    // A cursor left open by the last run is closed, so the statement can run again.
    SQLFreeStmt(m_hstmt, SQL_CLOSE);
    if (m_bound.size() != count) {
        // The length array moves: every parameter is bound afresh.
        SQLFreeStmt(m_hstmt, SQL_RESET_PARAMS);
        m_bound.assign(count, Binding{});
        m_lengths.assign(count, 0);
    }
    for (size_t i = 0; i < count; ++i) Bind(i, params[i]);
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

// Reads the column in pieces until the driver reports it complete; SQL_SUCCESS_WITH_INFO means the
// piece was cut and more follows. out keeps its buffer but starts empty.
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
        // A cut piece holds sizeof buf - 1 bytes and then a NUL. Example: a 5000-byte text arrives
        // as 4095 bytes, then the remaining 905.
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

// Binary pieces carry no terminator, so a full piece is the whole buffer: 40000 bytes arrive as
// 32768, then 7232.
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

// ---------------------------------------------------------------- filters

CFilter& CFilter::Clear() {
    m_terms.clear();
    m_none = false;
    return *this;
}

CFilter& CFilter::AddText(const std::string& column, const std::string& value) {
    m_terms.push_back({column, Text, value, {}, {}});
    return *this;
}

CFilter& CFilter::AddNumber(const std::string& column, const std::string& value) {
    m_terms.push_back({column, Number, value, {}, {}});
    return *this;
}

CFilter& CFilter::AddNumberText(const std::string& column, const std::string& value) {
    m_terms.push_back({column, NumberText, value, {}, {}});
    return *this;
}

CFilter& CFilter::AddTimestamp(const std::string& column, const TIMESTAMP_STRUCT& ts, const std::string& display) {
    m_terms.push_back({column, Timestamp, {}, ts, display});
    return *this;
}

// A filter that matches no row: "1 = 2" in every text form, with no parameters.
CFilter CFilter::None() {
    CFilter f;
    f.m_none = true;
    return f;
}

// The readable form, with values inline: texts and numbers-as-text in quotes, numbers bare,
// timestamps by their display text. Example: NAME Ann and ID 7 give NAME = 'Ann' AND ID = 7. ToSql
// and Params give the form with placeholders.
std::string CFilter::ToString() const {
    if (m_none) return "1 = 2";
    std::string out;
    for (const Term& t : m_terms) {
        if (!out.empty()) out += " AND ";
        out += t.column + " = ";
        switch (t.kind) {
        case Text:
        case NumberText: out += "'" + t.value + "'"; break;
        case Number: out += t.value; break;
        case Timestamp: out += t.display; break;
        }
    }
    return out;
}

static bool IsZero(const TIMESTAMP_STRUCT& t);

// An empty value is stored as NULL: a term for it is no comparison with a bound value.
static bool EmptyTerm(const CFilter::Term& t) {
    return t.kind == CFilter::Timestamp ? IsZero(t.ts) : t.value.empty();
}

// An empty text term matches NULL or ''; any other empty term matches NULL only. Example: NAME
// empty and ID 7 give (NAME IS NULL OR NAME = '') AND ID = ?.
std::string CFilter::ToSql(Backend backend) const {
    if (m_none) return "1 = 2";
    std::string out;
    for (const Term& t : m_terms) {
        if (!out.empty()) out += " AND ";
        std::string id = SqlIdentifier(t.column, backend);
        if (!EmptyTerm(t))
            out += id + " = ?";
        else if (t.kind == Text)
            out += "(" + id + " IS NULL OR " + id + " = '')";
        else
            out += id + " IS NULL";
    }
    return out;
}

// Records for each term its column and whether it compares with a parameter (=), an empty text (e)
// or NULL (n). Two filters with the same shape give the same ToSql text, which lets Open reuse its
// prepared query. Example: NAME empty and ID 7 give NAMEeID=.
std::string CFilter::Shape() const {
    if (m_none) return "-";
    std::string out;
    for (const Term& t : m_terms) {
        out += t.column;
        out += !EmptyTerm(t) ? '=' : t.kind == Text ? 'e' : 'n';
    }
    return out;
}

// Empty terms are left out, matching the placeholders ToSql writes for the other terms, in the
// same order. Numbers and numbers-as-text both go as Number.
std::vector<SqlValue> CFilter::Params() const {
    std::vector<SqlValue> out;
    if (m_none) return out;
    for (const Term& t : m_terms) {
        if (EmptyTerm(t)) continue;
        switch (t.kind) {
        case Text: out.push_back(SqlValue::MakeText(t.value)); break;
        case Number:
        case NumberText: out.push_back(SqlValue::MakeNumber(t.value)); break;
        case Timestamp: out.push_back(SqlValue::MakeTimestamp(t.ts)); break;
        }
    }
    return out;
}

// ---------------------------------------------------------------- field exchange

void RFX_Text(CFieldExchange* pFX, const char* column, CString& value, int maxLength, int, short) {
    // Each RFX call takes the next field index, so DoFieldExchange must name its members in the
    // same order on every pass. The index ties a member to its column, its fetched value and its
    // null flag.
    int idx = pFX->m_nField++;
    switch (pFX->m_op) {
    case CFieldExchange::Describe:
        // The member's address is recorded; ColumnOf later finds the column by it.
        pFX->m_columns.push_back({column, CFieldExchange::kText, maxLength, &value});
        break;
    case CFieldExchange::Fetch: {
        SqlValue& v = (*pFX->m_pValues)[idx];
        bool null = v.kind == SqlValue::Null;
        pFX->m_prs->SetFieldNullFlag(idx, null);
        if (null) {
            value.clear();
        } else {
            // Into the member's own buffer, which the last row already sized.
            value.assign(v.text);
            Utf8Cut(value, static_cast<size_t>(maxLength));
        }
        break;
    }
    case CFieldExchange::Store:
        // An empty text is written as NULL.
        if (value.empty())
            pFX->m_pOut[idx].SetNull();
        else
            pFX->m_pOut[idx].SetText(value);
        break;
    case CFieldExchange::Reset:
        // ResetsField decides, for the target the pass was run with, whether this field is
        // cleared.
        if (pFX->m_prs->ResetsField(pFX, idx)) value.clear();
        break;
    }
}

static bool IsZero(const TIMESTAMP_STRUCT& t) {
    return t.year == 0 && t.month == 0 && t.day == 0 && t.hour == 0 && t.minute == 0 && t.second == 0 && t.fraction == 0;
}

void RFX_Date(CFieldExchange* pFX, const char* column, TIMESTAMP_STRUCT& value) {
    int idx = pFX->m_nField++;
    switch (pFX->m_op) {
    case CFieldExchange::Describe: pFX->m_columns.push_back({column, CFieldExchange::kTimestamp, 0, &value}); break;
    case CFieldExchange::Fetch: {
        SqlValue& v = (*pFX->m_pValues)[idx];
        bool null = v.kind == SqlValue::Null;
        pFX->m_prs->SetFieldNullFlag(idx, null);
        // A NULL date reads back as all zeros, which Store writes back as NULL.
        value = null ? TIMESTAMP_STRUCT{} : v.ts;
        break;
    }
    case CFieldExchange::Store:
        // An all-zero timestamp is the empty value of a new row.
        if (IsZero(value))
            pFX->m_pOut[idx].SetNull();
        else
            pFX->m_pOut[idx].SetTimestamp(value);
        break;
    case CFieldExchange::Reset:
        if (pFX->m_prs->ResetsField(pFX, idx)) value = TIMESTAMP_STRUCT{};
        break;
    }
}

void RFX_LongBinary(CFieldExchange* pFX, const char* column, CLongBinary& value, long) {
    int idx = pFX->m_nField++;
    switch (pFX->m_op) {
    case CFieldExchange::Describe: pFX->m_columns.push_back({column, CFieldExchange::kLongBinary, 0, &value}); break;
    case CFieldExchange::Fetch: {
        SqlValue& v = (*pFX->m_pValues)[idx];
        bool null = v.kind == SqlValue::Null;
        pFX->m_prs->SetFieldNullFlag(idx, null);
        if (null)
            value.Release();
        else
            value.SetData(v.bytes.data(), v.bytes.size());
        break;
    }
    case CFieldExchange::Store:
        // A block that was never set, or holds no bytes, is written as NULL.
        if (!value.HasBlock() || value.m_dwDataLength == 0)
            pFX->m_pOut[idx].SetNull();
        else
            pFX->m_pOut[idx].SetBinary(value.m_hData.data(), std::min(value.m_dwDataLength, value.m_hData.size()));
        break;
    case CFieldExchange::Reset:
        if (pFX->m_prs->ResetsField(pFX, idx)) value.Release();
        break;
    }
}

// ---------------------------------------------------------------- held-back inserts

SqlValue::Kind ValueKind(CFieldExchange::ColumnKind kind) {
    switch (kind) {
    case CFieldExchange::kText: return SqlValue::Text;
    case CFieldExchange::kNumber:
    case CFieldExchange::kNumberAsText: return SqlValue::Number;
    case CFieldExchange::kTimestamp: return SqlValue::Timestamp;
    case CFieldExchange::kLongBinary: return SqlValue::Binary;
    }
    return SqlValue::Text;
}

// Holds rows for one multi-row statement made of head, one parenthesised row per row held, and
// tail. The capacity is kMaxParameters divided by the column count, kept between 1 and the number
// of rows asked for.
CRowBatch::CRowBatch(CDatabase& db, std::string head, std::vector<SqlValue::Kind> kinds, size_t rows, std::string tail,
                     ResultRow onResult)
    : m_db(db), m_head(std::move(head)), m_tail(std::move(tail)), m_kinds(std::move(kinds)), m_onResult(std::move(onResult)) {
    // A batch with no columns counts as one, so the division always has a divisor.
    size_t columns = std::max<size_t>(1, m_kinds.size());
    m_capacity = std::clamp<size_t>(kMaxParameters / columns, 1, std::max<size_t>(rows, 1));
    // All rows share one flat array, with row r starting at r × columns.
    m_values.resize(m_capacity * columns);
}

// Destroying a batch does not send its rows; the owners call Send before they let a batch go.
CRowBatch::~CRowBatch() { m_db.ClearPending(this); }

// Takes the connection's pending slot, which sends another writer's rows first, and hands out the
// slots of the next row. RowStored must follow for the row to count.
SqlValue* CRowBatch::NextRow() {
    m_db.SetPending(this);
    return &m_values[m_rows * m_kinds.size()];
}

void CRowBatch::RowStored() {
    // A full batch goes at once. A partial one waits for Send, or for another statement to send it
    // through the pending slot.
    if (++m_rows == m_capacity) Send();
}

// The rows held are dropped unsent; their values stay in the array until overwritten.
void CRowBatch::Discard() {
    m_db.ClearPending(this);
    m_rows = 0;
}

// One prepared statement is kept per row count, so a full batch and a shorter remainder each
// prepare only once. Example with 2 columns and 3 rows: head, then (?, ?), (?, ?), (?, ?), then
// tail. m_firstRow, when set, takes the place of the first row.
CStatement& CRowBatch::StatementFor(size_t rows) {
    std::unique_ptr<CStatement>& st = m_statements[rows];
    if (!st) {
        std::string row = "(";
        for (size_t c = 0; c < m_kinds.size(); ++c) row += c ? ", ?" : "?";
        row += ")";
        std::string sql = m_head;
        sql.reserve(m_head.size() + m_firstRow.size() + rows * (row.size() + 2) + m_tail.size());
        for (size_t r = 0; r < rows; ++r) sql += (r ? ", " : "") + (r == 0 && !m_firstRow.empty() ? m_firstRow : row);
        sql += m_tail;
        st = std::make_unique<CStatement>(m_db);
        st->Prepare(sql);
        // NULLs take the column kinds, which Bind repeats for each row.
        st->SetNullKinds(m_kinds);
    }
    return *st;
}

// Runs rows rows whose values start at first, and tells m_afterRun how many were added. With a
// result callback, each row returned goes to it in order.
void CRowBatch::Run(size_t rows, const SqlValue* first) {
    CStatement& st = StatementFor(rows);
    // Send has already left the pending slot, so this Execute does not send the batch again.
    st.Execute(first, rows * m_kinds.size());
    if (m_afterRun) m_afterRun(rows);
    if (!m_onResult) return;
    size_t answered = 0;
    for (; st.Fetch(); ++answered) m_onResult(st);
    st.CloseCursor();
    // Every row answers for itself: one that another session changed or deleted meanwhile does not.
    if (answered < rows) ThrowNoted(CDBException(kTextChangedMeanwhile, kStateChangedMeanwhile));
}

// The slot is left and the count emptied first, so a failure cannot send the same rows a second
// time. The rows then go in chunks of capacity. If every row of a failed chunk then goes through
// on its own, the chunk counts as done.
void CRowBatch::Send() {
    m_db.ClearPending(this);
    size_t rows = std::exchange(m_rows, 0);
    size_t columns = m_kinds.size();
    for (size_t done = 0; done < rows;) {
        size_t n = std::min(m_capacity, rows - done);
        const SqlValue* first = &m_values[done * columns];
        try {
            Run(n, first);
        } catch (const CDBException& batch) {
            // A single row's error is already its own.
            if (n == 1) throw;
            // The rows one by one, so the error is the failing row's own, as the driver words it.
            for (size_t r = 0; r < n; ++r) {
                try {
                    Run(1, first + r * columns);
                } catch (const CDBException& row) {
                    // After an error some servers refuse every statement until the rollback.
                    if (row.m_strSqlState == "25P02") throw batch;
                    throw;
                }
            }
        }
        done += n;
    }
}

// ---------------------------------------------------------------- recordset

CRecordset::CRecordset(CDatabase* db) : m_pDatabase(db) {}

// Close may send held rows and fail; the error is dropped here so the destructor does not throw.
CRecordset::~CRecordset() {
    try {
        Close();
    } catch (...) {
    }
}

// Runs a Describe pass, so every RFX call records its column, then maps each member's address to
// its column for ColumnOf.
const std::vector<CFieldExchange::Column>& CRecordset::DescribeColumns() {
    CFieldExchange fx(CFieldExchange::Describe, this);
    DoFieldExchange(&fx);
    m_columns = std::move(fx.m_columns);
    m_columnOf.clear();
    for (size_t i = 0; i < m_columns.size(); ++i) m_columnOf.emplace(m_columns[i].member, static_cast<int>(i));
    // Describing an open set must not forget which of the current row's fields are NULL.
    if (m_nullFlags.size() != m_columns.size()) m_nullFlags.assign(m_columns.size(), true);
    return m_columns;
}

int CRecordset::ColumnOf(const void* member) const {
    // Records read their columns mostly in order: the one after the last found comes first.
    size_t next = m_lastColumn + 1;
    // Example: right after column 3 was found, a lookup of column 4's member hits without
    // searching the map.
    if (next < m_columns.size() && m_columns[next].member == member) return static_cast<int>(m_lastColumn = next);
    auto it = m_columnOf.find(member);
    if (it == m_columnOf.end()) return -1;
    m_lastColumn = static_cast<size_t>(it->second);
    return it->second;
}

// The width a text read into this member is cut to: the text column's size, 255 for numbers, and 0
// (no cut) for other kinds and for members that are no column.
int CRecordset::BoundWidth(const void* member) const {
    int i = ColumnOf(member);
    if (i < 0) return 0;
    const auto& c = m_columns[static_cast<size_t>(i)];
    switch (c.kind) {
    case CFieldExchange::kText: return c.size;
    case CFieldExchange::kNumberAsText:
    case CFieldExchange::kNumber: return 255;
    default: return 0;
    }
}

void CRecordset::RunFieldExchange(CFieldExchange::Operation op, std::vector<SqlValue>* values, int target) {
    CFieldExchange fx(op, this);
    fx.m_pValues = values;
    fx.m_nTarget = target;
    DoFieldExchange(&fx);
}

void CRecordset::StoreFields(SqlValue* out) {
    CFieldExchange fx(CFieldExchange::Store, this);
    fx.m_pOut = out;
    DoFieldExchange(&fx);
}

// Only the first seven characters are looked at. A source that starts with SELECT in any case is a
// full query; anything else is a table name.
static bool IsSelect(const std::string& sql) {
    std::string u = ToUpper(sql.substr(0, 7));
    return u.rfind("SELECT", 0) == 0;
}

// Byte order for texts and NULLs first, as SQLite orders by default.
static std::string StableOrder(const std::vector<CFieldExchange::Column>& columns, const std::vector<std::string>& ids,
                               Backend backend) {
    // Example on PostgreSQL: NAME text and ID number give ORDER BY NAME COLLATE "C" NULLS FIRST,
    // ID NULLS FIRST. Binaries are left out of the order.
    std::string order;
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i];
        if (c.kind == CFieldExchange::kLongBinary) continue;
        order += order.empty() ? " ORDER BY " : ", ";
        order += ids[i];
        if (backend == Backend::PostgreSQL)
            order += c.kind == CFieldExchange::kText ? " COLLATE \"C\" NULLS FIRST" : " NULLS FIRST";
    }
    return order;
}

// The locator arrives as text; PostgreSQL casts it back to tid.
static std::string LocatorCondition(Backend backend) {
    return backend == Backend::SQLite ? "rowid = ?" : "ctid = CAST(? AS tid)";
}

// The locator of the row a statement just wrote: the row it returned on PostgreSQL, the last
// rowid on SQLite.
static SqlValue WrittenLocator(CDatabase& db, CStatement& st) {
    // On PostgreSQL the row the statement returned is read and its cursor closed; no row gives
    // NULL. On SQLite the connection's last rowid is asked for, and a missing answer gives NULL.
    if (db.GetBackend() == Backend::PostgreSQL) {
        SqlValue v = st.Fetch() ? st.GetText(1) : SqlValue{};
        st.CloseCursor();
        return v;
    }
    auto id = db.QueryColumn("SELECT last_insert_rowid()");
    return !id.empty() && id[0] ? SqlValue::MakeText(*id[0]) : SqlValue{};
}

// Builds the query text and fills m_ids, m_fetchAt, m_fetchJson and m_fetchArrays, which
// FetchCurrent reads by. For a table it selects the locator first when the backend has one, then
// JSON arrays of the text and number columns, then the other columns one by one. Example on SQLite
// with JSON, kJsonRead at least 2, and columns NAME text, ID number, D date: SELECT rowid,
// json_array(NAME, ID), D FROM T. The array is column 2, and D is read at 3. The filter is then
// appended, and the stable order when asked for.
std::string CRecordset::SelectText(const std::string& source, bool& locator, bool ordered) {
    Backend backend = m_pDatabase->GetBackend();
    std::string text;
    locator = false;
    m_ids.clear();
    for (const auto& c : m_columns) m_ids.push_back(SqlIdentifier(c.name, backend));
    m_fetchAt.clear();
    m_fetchJson.clear();
    m_fetchArrays.clear();
    if (IsSelect(source)) {
        text = source;
        m_table.clear();
    } else {
        m_table = source;
        // A set over an aggregate ("MAX(ID)") has no rows of its own to locate.
        bool aggregate = std::any_of(m_columns.begin(), m_columns.end(),
                                     [](const CFieldExchange::Column& c) { return Contains(c.name, "("); });
        std::string cols;
        bool json = false;
        auto InJson = [this](size_t i) {
            SqlValue::Kind kind = ValueKind(m_columns[i].kind);
            return kind == SqlValue::Text || kind == SqlValue::Number;
        };
        if (!aggregate && backend == Backend::SQLite) {
            cols = "rowid";
            locator = true;
            json = m_pDatabase->HasJsonFunctions();
        } else if (!aggregate && backend == Backend::PostgreSQL) {
            cols = "CAST(ctid AS VARCHAR)";
            locator = true;
            json = true;
        }
        // Column 1 is the locator when there is one, so data starts at 2.
        SQLUSMALLINT next = locator ? 2 : 1;
        m_fetchAt.assign(m_columns.size(), 0);
        if (json) {
            // Both drivers spend more on each column of a row than on its value (the SQLite one
            // copies each, psqlODBC describes each on every run): texts and numbers come in JSON
            // arrays, with the same text each column gives on its own.
            for (size_t i = 0; i < m_columns.size(); ++i)
                if (InJson(i)) m_fetchJson.push_back(i);
            for (size_t at = 0; at < m_fetchJson.size(); at += kJsonRead) {
                std::string array;
                for (size_t k = at; k < std::min(at + kJsonRead, m_fetchJson.size()); ++k)
                    array += (k > at ? ", " : "") + m_ids[m_fetchJson[k]];
                cols += backend == Backend::SQLite ? ", json_array(" + array + ")"
                                                   : ", CAST(json_build_array(" + array + ") AS TEXT)";
                m_fetchArrays.push_back(next++);
            }
        }
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (json && InJson(i)) continue;
            cols += (cols.empty() ? "" : ", ") + m_ids[i];
            m_fetchAt[i] = next++;
        }
        text = "SELECT " + cols + " FROM " + m_table;
    }
    // For a full SELECT, m_fetchAt is still empty here, and its columns are read at 1, 2, 3 and
    // on, in member order.
    if (m_fetchAt.empty())
        for (size_t i = 0; i < m_columns.size(); ++i) m_fetchAt.push_back(static_cast<SQLUSMALLINT>(i + 1));
    if (!m_strFilter.IsEmpty())
        text += (Contains(ToUpper(text), " WHERE ") ? " AND (" : " WHERE (") + m_strFilter.ToSql(backend) + ")";
    // Only table sources are ordered; a full SELECT keeps its own order.
    if (ordered && !m_table.empty()) text += StableOrder(m_columns, m_ids, backend);
    return text;
}

namespace {
// The values of a JSON array as json_array (SQLite) or json_build_array (PostgreSQL) writes them:
// strings (escaped), null, and numbers as their text. Each goes to the next of the targets.
void ReadJsonRow(const std::string& json, const std::vector<SqlValue*>& targets) {
    // Parses one flat array. A different shape, or a value count that differs from the targets in
    // either direction, raises.
    auto bad = [] { throw CDBException("The database returned a row that cannot be read.", "HY000"); };
    size_t p = 0, n = json.size(), k = 0;
    if (n < 2 || json[0] != '[') bad();
    ++p;
    while (p < n && json[p] != ']') {
        if (k == targets.size()) bad();
        SqlValue& v = *targets[k++];
        v.text.clear();
        if (json[p] == '"') {
            v.kind = SqlValue::Text;
            bool cut = false;  // the driver reads a text up to a NUL
            for (++p; p < n && json[p] != '"'; ++p) {
                char c = json[p];
                if (c == '\\') {
                    if (++p >= n) bad();
                    switch (json[p]) {
                    case 'b': c = '\b'; break;
                    case 't': c = '\t'; break;
                    case 'n': c = '\n'; break;
                    case 'f': c = '\f'; break;
                    case 'r': c = '\r'; break;
                    case 'u': {
                        if (p + 4 >= n) bad();
                        unsigned code = 0;
                        auto res = std::from_chars(json.data() + p + 1, json.data() + p + 5, code, 16);
                        if (res.ptr != json.data() + p + 5 || code > 0x7F) bad();
                        c = static_cast<char>(code);
                        p += 4;
                        break;
                    }
                    default: c = json[p]; break;
                    }
                }
                if (c == '\0') cut = true;
                if (!cut) v.text += c;
            }
            if (p >= n) bad();
            ++p;
        } else {
            // An unquoted value runs to the next comma or bracket. null gives NULL; anything else,
            // such as 12.50, is kept as its text.
            size_t end = json.find_first_of(",]", p);
            if (end == std::string::npos) bad();
            if (json.compare(p, end - p, "null") == 0) {
                v.kind = SqlValue::Null;
            } else {
                v.kind = SqlValue::Text;
                v.text.assign(json, p, end - p);
            }
            p = end;
        }
        if (p < n && json[p] == ',') ++p;
        while (p < n && json[p] == ' ') ++p;  // the server writes ", " between values
    }
    // Fewer values than targets raises as well.
    if (k != targets.size()) bad();
}
}  // namespace

// Reuses the prepared query when the set is open on the same source, with the same filter shape
// and ordering: only the new parameters run. Otherwise it closes the query, describes the columns,
// and builds and prepares the query again. An ordered twin is prepared alongside when stable order
// is wanted over a located table.
bool CRecordset::Open(unsigned openType, const char* sql, unsigned) {
    std::string source = sql && *sql ? std::string(sql) : GetDefaultSQL();
    std::string shape = m_strFilter.Shape();
    bool locator = m_hasLocator;
    // Opened again for rows of the same shape (another key over the same columns): the prepared
    // query runs with the new values, without describing the columns or preparing it anew.
    bool again = m_bOpen && m_select && m_pDatabase && m_pDatabase->IsOpen() && source == m_selectSource &&
                 shape == m_selectShape && m_bStableOrder == m_selectOrdered;
    if (again) {
        // Until the query has run again the set has no rows, as after closing it.
        m_bOpen = false;
        m_bBOF = m_bEOF = true;
        m_nEditMode = noMode;
        // Held-back rows go first, as closing the set sends them.
        if (m_insert) m_insert->Send();
    } else {
        if (source != m_selectSource) {
            // The statements that write rows name the table: another source needs its own.
            m_update.reset();
            m_at.reset();
            // Edits held for the old table go out before the statements that name it are dropped.
            if (std::unique_ptr<CRowBatch> edits = std::move(m_edits)) edits->Send();
        }
        CloseQuery();
        if (!m_pDatabase || !m_pDatabase->IsOpen()) throw CDBException("The database is not open.", "08003");
        DescribeColumns();
        std::string text = SelectText(source, locator, m_bStableOrder && !locator);
        m_select = std::make_unique<CStatement>(*m_pDatabase);
        m_select->Prepare(text);
        // The ordered twin exists only when the new query reads a locator.
        if (m_bStableOrder && locator) {
            m_ordered = std::make_unique<CStatement>(*m_pDatabase);
            m_ordered->Prepare(SelectText(source, locator, true));
        }
        m_orderNeeded = false;
        m_selectSource = source;
        m_selectShape = shape;
        m_selectOrdered = m_bStableOrder;
    }
    // useDefault opens the set as a snapshot.
    m_nOpenType = openType == useDefault ? static_cast<unsigned>(snapshot) : openType;
    std::vector<SqlValue> params = m_strFilter.IsEmpty() ? std::vector<SqlValue>{} : m_strFilter.Params();
    // Each run points the cursor at the query and reads its first row. Afterwards m_bBOF follows
    // m_bEOF, so an empty result is both.
    auto run = [&](CStatement& query) {
        // Held-back edits only touch rows the lookups pass over, so they may wait (SkipRows).
        query.Execute(params.data(), params.size(), m_skip ? m_edits.get() : nullptr);
        m_cursor = &query;
        m_exhausted = false;
        m_bBOF = m_bEOF = false;
        MoveNext();
    };
    m_bOpen = true;
    m_locator = SqlValue{};
    m_hasLocator = locator;
    // The order shows only when two rows are read: a key that finds one row (the common case) is
    // read without sorting, and once a key of this shape finds more, the ordered query runs.
    if (m_ordered && !m_orderNeeded) {
        run(*m_select);
        if (!m_bEOF) {
            SqlValue next;
            // A second row means keys of this shape can find several rows. The ordered query then
            // runs from the start, and m_orderNeeded keeps it for later opens until the query is
            // rebuilt. With a single row, that row stays current and the query is marked
            // exhausted.
            if (NextLocator(next)) {
                m_orderNeeded = true;
                run(*m_ordered);
            } else {
                m_exhausted = true;
            }
        }
    } else {
        run(m_ordered ? *m_ordered : *m_select);
    }
    m_bBOF = m_bEOF;
    return true;
}

// Reads only the locator column of the next row, passing over rows that m_skip picks; the rest of
// the row is read later by FetchCurrent. Once the cursor runs out it stays exhausted, so Fetch is
// not called past the end.
bool CRecordset::NextLocator(SqlValue& locator) {
    while (!m_exhausted && m_cursor->Fetch()) {
        m_cursor->GetText(1, locator);
        if (!(m_skip && m_skip(locator))) return true;
    }
    m_exhausted = true;
    return false;
}

// Spreads each JSON array over its columns in m_fetched, reads the other columns by kind, then
// runs a Fetch pass into the members. Columns are read in rising order, as SQLGetData requires of
// drivers that do not allow any order.
void CRecordset::FetchCurrent() {
    m_fetched.resize(m_columns.size());
    for (size_t a = 0; a < m_fetchArrays.size(); ++a) {
        m_cursor->GetText(m_fetchArrays[a], m_fetchedJson);
        m_jsonTargets.clear();
        for (size_t k = a * kJsonRead; k < std::min((a + 1) * kJsonRead, m_fetchJson.size()); ++k)
            m_jsonTargets.push_back(&m_fetched[m_fetchJson[k]]);
        ReadJsonRow(m_fetchedJson.text, m_jsonTargets);
    }
    for (size_t i = 0; i < m_columns.size(); ++i) {
        // The locator, when there is one, is the first column and has been read already.
        SQLUSMALLINT col = m_fetchAt[i];
        if (col == 0) continue;
        switch (m_columns[i].kind) {
        case CFieldExchange::kTimestamp: m_fetched[i] = m_cursor->GetTimestamp(col); break;
        case CFieldExchange::kLongBinary: m_fetched[i] = m_cursor->GetBinary(col); break;
        default: m_cursor->GetText(col, m_fetched[i]); break;
        }
    }
    // Without a locator an edit finds its row by the values it had.
    if (!m_hasLocator) m_original = m_fetched;
    RunFieldExchange(CFieldExchange::Fetch, &m_fetched);
}

// When the set runs out, m_bEOF is set and the members keep the last row's values.
void CRecordset::MoveNext() {
    if (!m_bOpen) throw CDBException("The recordset is not open.", "HY010");
    if (m_bEOF) throw CDBException("Attempt to move past the end of the recordset.", "HY109");
    if (m_hasLocator) {
        if (NextLocator(m_locator)) {
            FetchCurrent();
            return;
        }
    } else if (!m_exhausted && m_cursor->Fetch()) {
        FetchCurrent();
        return;
    }
    m_exhausted = true;
    m_bEOF = true;
}

// Hands each of up to most further locators to each. Returns true only when another row remains
// beyond them. Example: with most 2, three more rows call each twice and return true; two more
// rows return false.
bool CRecordset::RestLocators(const std::function<void(const SqlValue&)>& each, size_t most) {
    if (!m_bOpen || m_bEOF || !m_hasLocator) return false;
    SqlValue locator;
    for (size_t n = 0; n < most; ++n) {
        if (!NextLocator(locator)) return false;
        each(locator);
    }
    if (!NextLocator(locator)) return false;
    // The query is left unread; the current row stays current.
    m_exhausted = true;
    return true;
}

// Reads the one row at a locator, with a statement prepared once for the set. It has the same
// column list as the set's query, with the filter taken out and the locator condition appended.
// Returns whether the row exists.
bool CRecordset::OpenAt(const SqlValue& locator) {
    if (!m_bOpen && !m_select) throw CDBException("The recordset is not open.", "HY010");
    if (!m_hasLocator || m_table.empty()) throw CDBException("The recordset cannot locate rows.", "HY000");
    if (!m_at.statement) {
        // The same columns as the set's query, so the row is read the same way.
        CFilter filter = std::exchange(m_strFilter, CFilter());
        bool located = false;
        std::string text = SelectText(m_table, located, false);
        m_strFilter = std::move(filter);
        Prepared(m_at, text + " WHERE " + LocatorCondition(m_pDatabase->GetBackend()));
    }
    m_bOpen = true;
    m_nEditMode = noMode;
    // Held-back rows are rows the section wrote, never the one asked for.
    m_at.statement->Execute(&locator, 1, m_skip ? m_edits.get() : nullptr);
    m_cursor = m_at.statement.get();
    m_exhausted = false;
    m_bBOF = m_bEOF = false;
    MoveNext();
    m_bBOF = m_bEOF;
    return !m_bEOF;
}

// Edits held in the current batch are sent before the mode or the callback changes, so they never
// mix with rows written the other way.
void CRecordset::SetBatchedEdits(bool on, std::function<void(const SqlValue&)> moved) {
    if (m_edits) {
        std::unique_ptr<CRowBatch> edits = std::move(m_edits);
        edits->Send();
    }
    m_bBatchEdits = on;
    m_moved = std::move(moved);
}

namespace {
// A text or number value as a JSON string (NULL as null), for SQLite's json_extract to give back.
void AppendJson(std::string& out, const SqlValue& v) {
    if (v.kind == SqlValue::Null) {
        out += "null";
        return;
    }
    out += '"';
    for (char ch : v.text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    out += '"';
}
}  // namespace

// A row of held-back edits is the locator, then the values. The SQLite driver prepares every
// statement again each time it runs, at a cost that grows with its parameters: there the texts
// and numbers of a row travel as short JSON arrays, and only dates and binaries as parameters.
// Each json_extract parses its whole array for every row, so an array holds only a few values.
std::unique_ptr<CRowBatch> CRecordset::MakeEditBatch() {
    // Parameter 1 is the locator. Each further parameter is either a JSON array of up to
    // kJsonValues texts and numbers, or a date or binary of its own. m_editSlot gives each column
    // its parameter, and m_editInJson says whether that parameter is an array. Example with
    // kJsonValues at least 2 and columns A text, B date, C number: A becomes
    // json_extract(v.column2, '$[0]'), B becomes v.column3, and C becomes json_extract(v.column2,
    // '$[1]').
    Backend backend = m_pDatabase->GetBackend();
    const bool pg = backend == Backend::PostgreSQL;
    // A library without the JSON functions: every value is a parameter.
    const bool json = m_pDatabase->HasJsonFunctions();
    std::vector<SqlValue::Kind> kinds = {SqlValue::Text};
    // The server types a VALUES list by its first row: there each value is cast to its column's
    // kind, so that every parameter reaches the server as it would for the column itself.
    std::string firstRow = "(CAST(? AS tid)";
    m_editSlot.assign(m_columns.size(), -1);
    m_editInJson.assign(m_columns.size(), false);
    m_editArrays.clear();
    std::string sets;
    // Starting at the limit makes the first JSON column open a new array.
    size_t inArray = kJsonValues;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        SqlValue::Kind kind = ValueKind(m_columns[i].kind);
        std::string value;
        if (json && (kind == SqlValue::Text || kind == SqlValue::Number)) {
            if (inArray == kJsonValues) {
                m_editArrays.push_back(static_cast<int>(kinds.size()));
                kinds.push_back(SqlValue::Text);
                inArray = 0;
            }
            m_editSlot[i] = m_editArrays.back();
            m_editInJson[i] = true;
            value = "json_extract(v.column" + std::to_string(m_editArrays.back() + 1) + ", '$[" + std::to_string(inArray++) + "]')";
        } else {
            m_editSlot[i] = static_cast<int>(kinds.size());
            kinds.push_back(kind);
            value = "v.column" + std::to_string(kinds.size());
        }
        // The first row with casts is built on every backend but is set only on PostgreSQL.
        firstRow += kind == SqlValue::Number      ? ", CAST(? AS NUMERIC)"
                    : kind == SqlValue::Timestamp ? ", CAST(? AS TIMESTAMP)"
                    : kind == SqlValue::Binary    ? ", CAST(? AS BYTEA)"
                                                  : ", CAST(? AS VARCHAR)";
        sets += (i ? ", " : "") + m_ids[i] + " = " + value;
    }
    // v.column1 is the first column of the VALUES list, the locator, so each row updates the table
    // row it names.
    std::string tail = ") AS v WHERE " + m_table + (pg ? ".ctid = v.column1" : ".rowid = v.column1");
    CRowBatch::ResultRow onResult;
    if (pg) {
        tail += " RETURNING CAST(" + m_table + ".ctid AS VARCHAR)";
        onResult = [this](CStatement& st) {
            SqlValue moved = st.GetText(1);
            if (m_moved) m_moved(moved);
        };
    }
    // JSON rows cost the statement few parameters: more rows share one preparation.
    auto batch = std::make_unique<CRowBatch>(*m_pDatabase, "UPDATE " + m_table + " SET " + sets + " FROM (VALUES ",
                                             std::move(kinds), json ? 4 * CRowBatch::kRows : CRowBatch::kRows,
                                             std::move(tail), std::move(onResult));
    // SQLite keeps plain placeholders in its first row.
    if (pg) batch->SetFirstRow(firstRow + ")");
    return batch;
}

// Fills one batch row: the locator, then each column in its slot. The JSON arrays are built from
// the stored values, for example ["Ann","7"] for a text Ann and a number 7.
void CRecordset::StoreEdit(SqlValue* row) {
    m_stored.resize(m_columns.size());
    StoreFields(m_stored.data());
    row[0] = m_locator;
    for (int slot : m_editArrays) {
        row[slot].kind = SqlValue::Text;
        row[slot].text.assign("[");
    }
    for (size_t i = 0; i < m_columns.size(); ++i) {
        SqlValue& param = row[m_editSlot[i]];
        if (!m_editInJson[i]) {
            param = m_stored[i];
            continue;
        }
        // A text longer than the opening bracket already holds a value, so a comma goes first.
        if (param.text.size() > 1) param.text += ',';
        AppendJson(param.text, m_stored[i]);
    }
    for (int slot : m_editArrays) row[slot].text += ']';
}

void CRecordset::Close() {
    m_update.reset();
    m_at.reset();
    CloseQuery();
    // Held-back edits go last: nothing read after them depends on them but what comes next.
    if (std::unique_ptr<CRowBatch> edits = std::move(m_edits)) edits->Send();
}

void CRecordset::CloseQuery() {
    // The insert batch is moved out before anything else is reset, so a Send that fails cannot
    // leave it in the set.
    std::unique_ptr<CRowBatch> insert = std::move(m_insert);
    m_cursor = nullptr;
    m_select.reset();
    m_ordered.reset();
    m_selectSource.clear();
    m_selectShape.clear();
    m_bOpen = false;
    m_bBOF = m_bEOF = true;
    m_nEditMode = noMode;
    // Rows still held back go now; the set is closed whether or not they arrive.
    if (insert) insert->Send();
}

// The members are reset and every field is marked NULL; Update then inserts the row.
void CRecordset::AddNew() {
    if (!m_bOpen) throw CDBException("The recordset is not open.", "HY010");
    RunFieldExchange(CFieldExchange::Reset, nullptr);
    m_nullFlags.assign(m_columns.size(), true);
    m_nEditMode = addnew;
}

// An edit needs a current row.
void CRecordset::Edit() {
    if (!m_bOpen) throw CDBException("The recordset is not open.", "HY010");
    if (m_bEOF || m_bBOF) throw CDBException("No current record.", "HY109");
    m_nEditMode = edit;
}

// Keeps one prepared statement per use and prepares it again only when the SQL changes. The update
// by values changes whenever a different set of originals is NULL.
CStatement& CRecordset::Prepared(PreparedStatement& kept, const std::string& sql) {
    if (!kept.statement || kept.sql != sql) {
        kept.statement.reset();
        auto st = std::make_unique<CStatement>(*m_pDatabase);
        st->Prepare(sql);
        kept = {std::move(st), sql};
    }
    return *kept.statement;
}

// An added row goes into the insert batch. An edit goes into the edit batch when the set has a
// locator and batched edits are on; otherwise it is written at once, by locator or by the values
// it had. m_written ends as the written row's locator, and stays NULL for added rows and for edits
// found by values.
bool CRecordset::Update() {
    if (m_nEditMode == noMode) throw CDBException("Update without AddNew or Edit.", "HY010");
    if (m_table.empty()) throw CDBException("The recordset cannot be updated.", "HY000");
    Backend backend = m_pDatabase->GetBackend();
    m_written = SqlValue{};
    if (m_nEditMode == addnew) {
        auto head = [this] {
            std::string text = "INSERT INTO " + m_table + " (";
            for (size_t i = 0; i < m_ids.size(); ++i) text += (i ? ", " : "") + m_ids[i];
            return text + ") VALUES ";
        };
        const bool located = m_bLocateAdded && m_hasLocator;
        // A batch built for the other locating mode is sent and replaced.
        if (m_insert && m_insertLocated != located) std::exchange(m_insert, nullptr)->Send();
        if (!m_insert) {
            std::vector<SqlValue::Kind> kinds;
            for (const auto& c : m_columns) kinds.push_back(ValueKind(c.kind));
            size_t rows = m_bBatchInserts ? CRowBatch::kRows : 1;
            if (located && backend == Backend::PostgreSQL) {
                // Each row the statement adds answers with its locator.
                m_insert = std::make_unique<CRowBatch>(*m_pDatabase, head(), std::move(kinds), rows,
                                                       " RETURNING CAST(ctid AS VARCHAR)", [this](CStatement& st) {
                                                           if (m_moved) m_moved(st.GetText(1));
                                                       });
            } else if (located) {
                // A statement's rows take the rowids after the highest one, in order, unless the
                // highest is at the end of the range, where SQLite picks them at random, or a column
                // of the table's own is the rowid. Otherwise each row goes alone.
                auto highest = m_pDatabase->QueryColumn("SELECT max(rowid) FROM " + m_table);
                // True only for a single key column of type INTEGER.
                auto alias = m_pDatabase->QueryColumn(
                    "SELECT count(*) = 1 AND max(upper(type)) = 'INTEGER' FROM pragma_table_info(?) WHERE pk > 0",
                    {SqlValue::MakeText(m_table)});
                // Example: with max(rowid) 41 and no INTEGER key, a batch of 3 takes 42, 43 and
                // 44, which the after-run callback reports from last_insert_rowid 44.
                if ((!highest.empty() && highest[0] && std::strtoll(highest[0]->c_str(), nullptr, 10) >= (1LL << 62)) ||
                    (!alias.empty() && alias[0] && *alias[0] == "1"))
                    rows = 1;
                m_insert = std::make_unique<CRowBatch>(*m_pDatabase, head(), std::move(kinds), rows);
                m_insert->SetAfterRun([this](size_t added) {
                    auto last = m_pDatabase->QueryColumn("SELECT last_insert_rowid()");
                    if (last.empty() || !last[0] || !m_moved) return;
                    const long long end = std::strtoll(last[0]->c_str(), nullptr, 10);
                    for (long long id = end - static_cast<long long>(added) + 1; id <= end; ++id)
                        m_moved(SqlValue::MakeText(std::to_string(id)));
                });
            } else {
                m_insert = std::make_unique<CRowBatch>(*m_pDatabase, head(), std::move(kinds), rows);
            }
            m_insertLocated = located;
        }
        // The values go straight into the batch's slots; the row may be sent now or later.
        StoreFields(m_insert->NextRow());
        m_insert->RowStored();
        m_nEditMode = noMode;
        return true;
    }
    if (m_hasLocator && m_bBatchEdits) {
        if (!m_edits) m_edits = MakeEditBatch();
        StoreEdit(m_edits->NextRow());
        m_edits->RowStored();
        // The locator recorded is the one read; on PostgreSQL the row's new locator comes later
        // through m_moved.
        m_written = m_locator;
        m_nEditMode = noMode;
        return true;
    }
    std::vector<SqlValue>& values = m_stored;
    values.resize(m_columns.size());
    StoreFields(values.data());
    // An updated row moves on PostgreSQL: its new locator comes back from the statement.
    const bool moves = m_hasLocator && backend == Backend::PostgreSQL;
    // By locator the statement is the same every time; by values it depends on which were NULL.
    if (!m_hasLocator || !m_update.statement) {
        std::string sets;
        for (size_t i = 0; i < m_columns.size(); ++i) sets += (i ? ", " : "") + m_ids[i] + " = ?";
        // Example: an original NAME that was NULL and an ID of 7 give NAME IS NULL AND ID = ?,
        // with only 7 added after the SET values.
        std::string where;
        if (m_hasLocator) {
            where = LocatorCondition(backend);
        } else {
            // No row locator: the row is the one whose every value is still what was fetched.
            for (size_t i = 0; i < m_columns.size(); ++i)
                where += (i ? " AND " : "") + m_ids[i] + (m_original[i].kind == SqlValue::Null ? " IS NULL" : " = ?");
        }
        Prepared(m_update, "UPDATE " + m_table + " SET " + sets + " WHERE " + where + (moves ? " RETURNING CAST(ctid AS VARCHAR)" : ""));
    }
    if (m_hasLocator) {
        // values is m_stored itself; these extra entries are trimmed by the resize at the next
        // Update.
        values.push_back(m_locator);
    } else {
        for (const SqlValue& original : m_original)
            if (original.kind != SqlValue::Null) values.push_back(original);
    }
    CStatement& st = *m_update.statement;
    st.Execute(values);
    if (moves) {
        m_locator = WrittenLocator(*m_pDatabase, st);
        // No row returned means no row with that locator was updated.
        if (m_locator.kind == SqlValue::Null) ThrowNoted(CDBException(kTextChangedMeanwhile, kStateChangedMeanwhile));
        m_written = m_locator;
    } else if (m_hasLocator) {
        m_written = m_locator;
    }
    m_nEditMode = noMode;
    return true;
}

// nullptr stands for every field. Setting NULL also resets the member, or all members, to the
// empty value through a Reset pass; clearing the flag leaves the value as it is.
void CRecordset::SetFieldNull(void* field, bool null) {
    if (m_columns.empty()) DescribeColumns();
    if (field == nullptr) {
        m_nullFlags.assign(m_columns.size(), null);
        if (null) RunFieldExchange(CFieldExchange::Reset, nullptr, -1);
        return;
    }
    int i = ColumnOf(field);
    // A member that is not a column is ignored.
    if (i < 0) return;
    m_nullFlags[static_cast<size_t>(i)] = null;
    // A NULL field holds its empty value, which is what gets written.
    if (null) RunFieldExchange(CFieldExchange::Reset, nullptr, i);
}

// A member that is not a column reads as not NULL.
bool CRecordset::IsFieldNull(const void* field) const {
    int i = ColumnOf(field);
    return i >= 0 && m_nullFlags[static_cast<size_t>(i)];
}
