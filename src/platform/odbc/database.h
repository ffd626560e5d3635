#pragma once
// The connection: transactions and savepoints, rows held back for it, and the transaction scope.
#include "platform/odbc/dialect.h"
#include "platform/odbc/statement_pool.h"
#include "platform/odbc/value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Rows held back to go to the server together; the connection sends them before any other
// statement runs on it, so every reader of the table sees them.
class IPendingRows {
public:
    virtual ~IPendingRows() = default;
    virtual void Send() = 0;
    virtual void Discard() = 0;
};

class CSendAhead;

class CDatabase {
public:
    CDatabase();
    virtual ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Opens the data source with a connect text "ODBC;UID=...;PWD=..." (the "ODBC;" prefix is optional).
    // Answers false when the driver reports that the user cancelled its logon prompt;
    // raises CDBException on any other failure.
    virtual bool Open(const CString& dsn, bool exclusive = false, bool readOnly = false,
                      const CString& connect = "ODBC;", bool useCursorLib = true);
    // Opens with a complete ODBC connection string ("DSN=...;UID=..." or "DRIVER=...").
    bool OpenEx(const CString& connectionString);
    // Opens again with what the last successful Open or OpenEx used (after a lost connection).
    // False when it was never open; raises CDBException as Open does.
    bool Reopen();
    virtual void Close();
    bool IsOpen() const { return m_hdbc != SQL_NULL_HDBC; }
    // The library has the JSON functions, where the dialect must ask (once per connection).
    bool HasJsonFunctions();
    // The form of batches of rows to insert and of held-back edits: the dialect's, unless one is
    // set for the connection (to compare the forms).
    RowsForm InsertForm(const std::vector<SqlValue::Kind>& kinds) const {
        return m_rowsForm ? *m_rowsForm : Dialect().InsertForm(kinds);
    }
    RowsForm EditForm(const std::vector<SqlValue::Kind>& kinds) const {
        return m_rowsForm ? *m_rowsForm : Dialect().EditForm(kinds);
    }
    void SetRowsForm(std::optional<RowsForm> form) { m_rowsForm = form; }
    // The driver knows the open connection is gone (not every error that loses it says so by its state).
    bool IsConnectionDead() const;

    // Transactions; where the driver supports none they do nothing. They nest: the outermost
    // BeginTrans starts the transaction, an inner one a savepoint that its CommitTrans releases
    // and its Rollback returns to, so an inner part stays all-or-nothing while only the
    // outermost CommitTrans makes anything lasting. Rollback never raises (it runs on the way
    // out of failures, when the connection may be gone).
    bool CanTransact() const { return m_bTransactions; }
    bool BeginTrans();
    bool CommitTrans();
    bool Rollback() noexcept;
    bool InTransaction() const { return m_bInTrans; }
    // 0 outside a transaction, 1 in it, more inside savepoints.
    int TransactionDepth() const { return m_nTransDepth; }

    // Runs a statement; every value travels as a bound parameter.
    void ExecuteSQL(const CString& sql);
    void ExecuteSQL(const CString& sql, const std::vector<SqlValue>& params);
    // Runs a query and answers the first column of every row (NULL as nullopt).
    std::vector<std::optional<std::string>> QueryColumn(const CString& sql, const std::vector<SqlValue>& params = {});

    Backend GetBackend() const { return m_backend; }
    // The SQL texts of this kind of database.
    const CDialect& Dialect() const { return CDialect::Of(m_backend); }
    const CString& GetDataSourceName() const { return m_strDataSource; }

    // Held-back rows: one holder at a time; a new holder has the previous one's rows sent first.
    // Every statement, BeginTrans and CommitTrans send them; Rollback and Close drop them. A
    // failure in rows sent ahead of another statement raises CPendingRowsException.
    void SetPending(IPendingRows* rows);
    void ClearPending(const IPendingRows* rows);
    void SendPending();
    const IPendingRows* Pending() const { return m_pending; }

    // Where a batch of rows (`values` values in all) holds nothing that waits for its answer, it
    // may go on a thread of the connection's own while the next one is read, where the dialect
    // sends such a batch ahead or it is set for the connection (to compare). Every other use of
    // the connection waits for it first; a failure it met is raised there, as
    // CPendingRowsException, unless the batch takes it first. Null when batches go in line.
    CSendAhead* SendAhead(size_t values);
    void SetSendAhead(std::optional<bool> on) { m_sendsAhead = on; }
    // Waits for a batch on its way; raises what it met.
    void WaitIdle();
    // The same for the batch itself: raises what it met as it is.
    void WaitSentAhead();
    // Waits for it and keeps what it met for the next WaitIdle (for clean-up that cannot raise).
    void WaitIdleQuietly() const noexcept;
    // Prepared statements kept for the next statement of their text while the connection lasts;
    // each connection made has its own number.
    CStatementPool& KeptStatements() { return m_kept; }
    unsigned ConnectionNumber() const { return m_connection; }
    // Statements run on this object's connections so far.
    unsigned long long StatementsRun() const { return m_statementsRun; }
    void CountStatementRun() { ++m_statementsRun; }

    SQLHDBC m_hdbc = SQL_NULL_HDBC;
    DWORD m_dwLoginTimeout = 15;
    bool m_bUseCursorLib = false;

protected:
    // Savepoint statements go unprepared: psqlODBC wraps a prepared statement in a savepoint of
    // its own whose release also ends any savepoint the statement made.
    void ExecuteControl(const std::string& sql);
    // With dsn set, connects by name with the user ID and password; else by the connection string.
    void Connect(const std::string& connectionString, const std::string* dsn = nullptr, const std::string* uid = nullptr,
                 const std::string* pwd = nullptr);
    SQLHENV m_henv = SQL_NULL_HENV;
    Backend m_backend = Backend::Other;
    bool m_bTransactions = false;
    bool m_bInTrans = false;
    int m_nTransDepth = 0;
    bool m_bTransLost = false;  // a savepoint could not be returned to: the commit must fail
    std::optional<bool> m_json;  // HasJsonFunctions, once asked
    std::optional<RowsForm> m_rowsForm;
    CString m_strDataSource;
    IPendingRows* m_pending = nullptr;

private:
    // Waits for a batch on its way and forgets what it met: the rows are dropped anyway.
    void DropSentAhead() noexcept;
    std::optional<bool> m_sendsAhead;
    std::unique_ptr<CSendAhead> m_sendAhead;
    CStatementPool m_kept;
    unsigned m_connection = 0;
    unsigned long long m_statementsRun = 0;
    // How the connection was made, kept in memory only (for Reopen) and wiped with the object.
    struct ConnectArgs {
        bool byName = false;
        std::string connectionString, dsn, uid, pwd;
        void Wipe();
    };
    std::optional<ConnectArgs> m_connectArgs;
    // The dialect's settings of a new session: a limit on lock waits, since a lock held by another
    // session would otherwise block the unattended station for good, and the page cache's size.
    void SetUpSession();
};

// A transaction (a savepoint inside another) that rolls back unless committed, whichever way
// its scope is left. Without a connection it does nothing.
class CTransactionScope {
public:
    explicit CTransactionScope(CDatabase* db) : m_db(db), m_open(db && db->BeginTrans()) {}
    ~CTransactionScope() {
        if (m_open) m_db->Rollback();
    }
    CTransactionScope(const CTransactionScope&) = delete;
    CTransactionScope& operator=(const CTransactionScope&) = delete;
    // A commit that fails raises, and the scope still rolls back.
    void Commit() {
        if (m_open) m_db->CommitTrans();
        m_open = false;
    }

private:
    CDatabase* m_db;
    bool m_open;
};

// A connection-string value, braced when it holds characters that would end it early.
std::string OdbcQuoteValue(const std::string& value);
