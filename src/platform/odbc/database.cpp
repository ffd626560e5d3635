/*
 * Manages one ODBC connection: it connects by data source name or by connection string, keeps the
 * connect values in memory for Reopen, runs the dialect's session settings on each new connection,
 * and closes. Transactions nest by depth. Depth 1 is the driver's manual-commit mode, and deeper
 * levels are savepoints named after their depth. A savepoint that cannot be returned to marks the
 * transaction so that its outermost commit raises. Held-back rows and a batch sent ahead on
 * another thread are settled before BeginTrans and CommitTrans go on, while Rollback and Close
 * discard them.
 */
#include "platform/odbc/database.h"

#include "platform/odbc/errors.h"
#include "platform/odbc/odbc_internal.h"
#include "platform/odbc/send_ahead.h"
#include "platform/odbc/statement.h"

#include <algorithm>
#include <functional>
#include <utility>

// An empty value, or one with none of ";{}=" and no space at either end, comes back unchanged. Any
// other value is braced with each '}' doubled, so "a}b" becomes "{a}}b}" and "x;y" becomes
// "{x;y}".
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

CDatabase::CDatabase() = default;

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
    // Semicolons between pairs are skipped, so empty pairs and a trailing ';' parse. Keys are
    // upper-cased but values keep their case. A key with no '=' after it fails the whole text.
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
        // A braced value ends at a single '}', and "}}" inside it stands for one '}'. For example,
        // "PWD={a}}b}" gives "a}b". Reaching the end before the closing brace fails.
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
            // An unbraced value runs to the next ';' or to the end of the text, and i stops on
            // that ';' for the loop to skip.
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

bool CDatabase::Open(const CString& dsn, bool /*exclusive*/, bool /*readOnly*/, const CString& connect, bool useCursorLib) {
    std::string rest = connect;
    // The prefix is stripped only at the very start, so the default "ODBC;" leaves an empty text
    // that parses to no pairs.
    if (rest.rfind("ODBC;", 0) == 0) rest = rest.substr(5);
    m_bUseCursorLib = useCursorLib;
    m_strDataSource = dsn;
    // The user ID and password go to the driver as separate values where possible: not every
    // driver honours braces in a connection string.
    std::vector<std::pair<std::string, std::string>> attrs;
    // When the text parses and holds only UID and PWD (or nothing), the connection is made by
    // name, with a missing key becoming an empty string and a repeated key keeping its last value.
    // Any other key, or text that does not parse, falls back to a connection string with the
    // quoted DSN in front. For example, "ODBC;UID=a;PWD={x;y}" connects by name with the password
    // "x;y".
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
            // False only when Connect returned without a handle (the cancelled prompt); every
            // other failure has already raised.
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

bool CDatabase::HasJsonFunctions() {
    // The cache is set to false before the probe, so a dialect with no probe, or a probe that
    // raises, is answered false until Close resets the cache. Any row at all, even one holding
    // NULL, counts as having the functions.
    if (!m_json) {
        m_json = false;
        if (const std::string probe = Dialect().JsonProbe(); !probe.empty()) {
            try {
                m_json = !QueryColumn(probe).empty();
            } catch (const CDBException&) {
                // Built without them.
            }
        }
    }
    return *m_json;
}

bool CDatabase::IsConnectionDead() const {
    if (!IsOpen()) return false;
    // Any batch sent ahead is waited for without raising before the handle is asked. A closed
    // connection, or a driver that cannot answer, reads as not dead.
    WaitIdleQuietly();
    SQLUINTEGER dead = SQL_CD_FALSE;
    return OdbcOk(SQLGetConnectAttr(m_hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
}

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

void CDatabase::Connect(const std::string& connectionString, const std::string* dsn, const std::string* uid,
                        const std::string* pwd) {
    // Closing first drops pending rows, rolls back an open transaction and advances the connection
    // number before anything new is allocated.
    Close();
    CDialect::PrepareLibraries();
    if (!OdbcOk(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_henv))) throw CMemoryException();
    // The ODBC version is set on the environment before the connection handle is allocated from
    // it.
    SQLSetEnvAttr(m_henv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!OdbcOk(SQLAllocHandle(SQL_HANDLE_DBC, m_henv, &m_hdbc))) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_henv);
        m_henv = SQL_NULL_HENV;
        throw CMemoryException();
    }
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
    // Diagnostics are read while the connection handle still exists, and freed only after. A
    // driver that gives no message yields "Connection failed.".
    if (!OdbcOk(rc)) {
        DiagRecords d = Diagnostics(SQL_HANDLE_DBC, m_hdbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
        m_hdbc = SQL_NULL_HDBC;
        SQLFreeHandle(SQL_HANDLE_ENV, m_henv);
        m_henv = SQL_NULL_HENV;
        ThrowNoted(CDBException(d.text.empty() ? "Connection failed." : d.text, d.state, d.native, d.origin));
    }
    // The values are copied into a local before the old m_connectArgs is wiped, because on Reopen
    // dsn, uid and pwd point into it. The local is wiped once it has been copied, so only
    // m_connectArgs holds the values afterwards. Values are kept only after a successful connect.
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
    // If the call fails, the name stays zeroed and the backend is Other, which selects the base
    // dialect.
    SQLGetInfo(m_hdbc, SQL_DBMS_NAME, name, sizeof name, &len);
    std::string dbms = ToUpper(name);
    m_backend = Contains(dbms, "SQLITE") ? Backend::SQLite : Contains(dbms, "POSTGRES") ? Backend::PostgreSQL : Backend::Other;
    SQLUSMALLINT txn = SQL_TC_NONE;
    // If the call fails, txn stays SQL_TC_NONE, and every transaction call then returns false.
    SQLGetInfo(m_hdbc, SQL_TXN_CAPABLE, &txn, sizeof txn, nullptr);
    m_bTransactions = txn != SQL_TC_NONE;
    SetUpSession();
}

void CDatabase::SetUpSession() {
    // Each setting runs on its own: an empty one, as a dialect without it gives, is skipped, and a
    // refused one does not stop the next.
    for (const std::string& setting : {Dialect().LockWaitLimit(), Dialect().PageCacheSize()}) {
        if (setting.empty()) continue;
        try {
            ExecuteControl(setting);
        } catch (const CDBException&) {
            // A server without the setting works as it always did.
        }
    }
    // Settings that follow what the database holds: the statement is chosen by the query's answer.
    const CDialect& d = Dialect();
    const std::pair<std::string, std::function<std::string(const std::string&)>> adjustments[] = {
        {d.JournalModeQuery(), [&d](const std::string& mode) { return d.KeptJournal(mode); }},
        {d.SyncLevelQuery(), [&d](const std::string& level) { return d.DurableCommits(level); }},
    };
    for (const auto& [query, statementFor] : adjustments) {
        if (query.empty()) continue;
        try {
            std::string answer;
            {
                // The block ends the query's CStatement before the adjusting statement runs on the
                // connection.
                CStatement st(*this);
                st.ExecuteDirect(query);
                if (st.Fetch()) answer = st.GetText(1).text;
            }
            const std::string statement = statementFor(answer);
            if (!statement.empty()) ExecuteControl(statement);
        } catch (const CDBException&) {
            // A database that refuses the change works as before.
        }
    }
}

void CDatabase::Close() {
    // Held-back rows are discarded, not sent. This also runs when nothing is open (from the
    // destructor and from Connect), and it advances the connection number every time.
    if (IPendingRows* rows = std::exchange(m_pending, nullptr)) rows->Discard();
    DropSentAhead();
    m_json.reset();
    m_kept.Clear();
    ++m_connection;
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
    m_bInTrans = false;
    m_bTransLost = false;
    m_nTransDepth = 0;
}

CSendAhead* CDatabase::SendAhead(size_t values) {
    // The connection's own setting overrides the dialect's. For example, on SQLite 30 rows of 78
    // values (2340) go ahead, while 30 rows of 5 do not. On the sending thread itself the answer
    // is null, so a batch there runs in line. The thread object is made on first use and then
    // reused.
    if (!m_sendsAhead.value_or(Dialect().SendsAhead(values)) || CSendAhead::OnThread()) return nullptr;
    if (!m_sendAhead) m_sendAhead = std::make_unique<CSendAhead>();
    return m_sendAhead.get();
}

void CDatabase::WaitSentAhead() {
    if (!m_sendAhead || CSendAhead::OnThread()) return;
    m_sendAhead->Wait();
    if (std::exception_ptr error = m_sendAhead->TakeError()) {
        try {
            // An error other than CDBException leaves this call as it was thrown.
            std::rethrow_exception(error);
        } catch (const CDBException& e) {
            // Noted as this thread's last error, as if the rows had gone in line.
            ThrowNoted(e);
        }
    }
}

void CDatabase::WaitIdle() {
    try {
        WaitSentAhead();
    } catch (const CDBException& e) {
        // Wrapping tells the caller that the failure belongs to earlier rows, not to the statement
        // it was running.
        throw CPendingRowsException(e);
    }
}

void CDatabase::WaitIdleQuietly() const noexcept {
    if (m_sendAhead && !CSendAhead::OnThread()) m_sendAhead->Wait();
}

void CDatabase::DropSentAhead() noexcept {
    if (!m_sendAhead || CSendAhead::OnThread()) return;
    m_sendAhead->Wait();
    m_sendAhead->TakeError();
}

void CDatabase::SetPending(IPendingRows* rows) {
    // The previous holder's rows are sent first. If that send raises, nothing is pending and the
    // new holder is not set.
    if (m_pending == rows) return;
    SendPending();
    m_pending = rows;
}

void CDatabase::ClearPending(const IPendingRows* rows) {
    // Only the current holder clears, so a replaced holder cannot drop its successor.
    if (m_pending == rows) m_pending = nullptr;
}

void CDatabase::SendPending() {
    // A batch on its way sends only its own rows.
    if (CSendAhead::OnThread()) return;
    // The holder is taken before Send, so statements that Send runs find nothing pending, and a
    // failed send is not tried again.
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

bool CDatabase::BeginTrans() {
    if (!IsOpen() || !m_bTransactions) return false;
    // Rows held back beforehand go before the new transaction or savepoint, so rolling it back
    // does not drop them.
    SendPending();
    WaitIdle();
    if (m_nTransDepth > 0) {
        ExecuteControl("SAVEPOINT " + SavepointName(m_nTransDepth));
        ++m_nTransDepth;
        return true;
    }
    // Only the outermost level switches autocommit off, and the driver then keeps work uncommitted
    // until SQLEndTran.
    SQLRETURN rc = SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    if (!OdbcOk(rc)) ThrowOdbcError(SQL_HANDLE_DBC, m_hdbc, "Cannot begin a transaction.");
    m_bInTrans = true;
    m_bTransLost = false;
    m_nTransDepth = 1;
    return true;
}

bool CDatabase::CommitTrans() {
    // The rows are sent before the checks, so they go even when the call then returns false.
    SendPending();
    WaitIdle();
    if (!IsOpen() || !m_bTransactions || m_nTransDepth == 0) return false;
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
    // Autocommit returns only after a successful commit, and its result is not checked.
    SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    return true;
}

bool CDatabase::Rollback() noexcept {
    if (!IsOpen() || !m_bTransactions || m_nTransDepth == 0) return false;
    // A rollback clears up after a failure: its own errors must not hide what failed.
    KeepLastOdbcError keepCause;
    // Rows held back and a batch sent ahead are dropped, since their work is undone with the
    // transaction or savepoint anyway.
    if (IPendingRows* rows = std::exchange(m_pending, nullptr)) rows->Discard();
    DropSentAhead();
    if (m_nTransDepth > 1) {
        // The depth falls before the statements run, so a failed return still closes that level.
        // It then marks the transaction lost and answers false.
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
    // The flags and autocommit are reset even when the driver's rollback fails, and only the
    // answer reports the failure.
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_ROLLBACK);
    m_bInTrans = false;
    m_bTransLost = false;
    m_nTransDepth = 0;
    SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    return OdbcOk(rc);
}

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

std::vector<std::optional<std::string>> CDatabase::QueryColumn(const CString& sql, const std::vector<SqlValue>& params) {
    CStatement st(*this);
    st.Prepare(sql);
    st.Execute(params);
    std::vector<std::optional<std::string>> out;
    // A query with no rows gives an empty vector, and only column 1 of each row is read, as text.
    while (st.Fetch()) {
        SqlValue v = st.GetText(1);
        if (v.kind == SqlValue::Null)
            out.emplace_back(std::nullopt);
        else
            out.emplace_back(v.text);
    }
    return out;
}
