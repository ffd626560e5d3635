#pragma once
// Our database layer over the ODBC C API: a connection, bound-parameter statements,
// filters made of terms, and a recordset with field exchange.
#include "platform/exceptions.h"
#include "platform/types.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>

class CFixedNumber;

// Long binary column value.
class CLongBinary {
public:
    CLongBinary() = default;
    virtual ~CLongBinary() = default;
    bool HasBlock() const { return m_bHasBlock; }
    void SetData(const unsigned char* data, size_t n);
    void Release();  // no block, length 0

    std::vector<unsigned char> m_hData;  // the block; its size may exceed the data length
    bool m_bHasBlock = false;
    size_t m_dwDataLength = 0;
};

// A value bound as a statement parameter or read from a result column.
struct SqlValue {
    enum Kind { Null, Text, Number, Timestamp, Binary };
    Kind kind = Null;
    std::string text;                 // Text and Number (a number travels as its text)
    TIMESTAMP_STRUCT ts{};            // Timestamp
    std::vector<unsigned char> bytes; // Binary

    static SqlValue MakeNull() { return {}; }
    static SqlValue MakeText(std::string t);
    static SqlValue MakeNumber(std::string t);  // empty text: NULL
    static SqlValue MakeTimestamp(const TIMESTAMP_STRUCT& t);
    static SqlValue MakeBinary(std::vector<unsigned char> b);

    // In place, keeping the buffers a statement may still have bound.
    void SetNull() { kind = Null; }
    void SetText(const std::string& t);
    void SetNumber(const std::string& t);  // empty text: NULL
    void SetTimestamp(const TIMESTAMP_STRUCT& t);
    void SetBinary(const unsigned char* data, size_t n);
};

// Rows held back to go to the server together; the connection sends them before any other
// statement runs on it, so every reader of the table sees them.
class IPendingRows {
public:
    virtual ~IPendingRows() = default;
    virtual void Send() = 0;
    virtual void Discard() = 0;
};

enum class Backend { SQLite, PostgreSQL, Other };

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
    // SQLite only: the library has the JSON functions (asked once per connection).
    bool HasJsonFunctions();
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
    const CString& GetDataSourceName() const { return m_strDataSource; }

    // Held-back rows: one holder at a time; a new holder has the previous one's rows sent first.
    // Every statement, BeginTrans and CommitTrans send them; Rollback and Close drop them. A
    // failure in rows sent ahead of another statement raises CPendingRowsException.
    void SetPending(IPendingRows* rows);
    void ClearPending(const IPendingRows* rows);
    void SendPending();
    const IPendingRows* Pending() const { return m_pending; }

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
    CString m_strDataSource;
    IPendingRows* m_pending = nullptr;

private:
    // How the connection was made, kept in memory only (for Reopen) and wiped with the object.
    struct ConnectArgs {
        bool byName = false;
        std::string connectionString, dsn, uid, pwd;
        void Wipe();
    };
    std::optional<ConnectArgs> m_connectArgs;
    // PostgreSQL: a lock held elsewhere fails a statement after 5 s, as SQLite's busy timeout does.
    void LimitLockWait();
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
// A column name as SQL text for the backend (reserved words quoted).
std::string SqlIdentifier(const std::string& name, Backend backend);

// A row to be written by its locator was changed or deleted by another session since it was read:
// the work lost to a concurrent change (the SQLSTATE of such a transaction).
inline constexpr char kStateChangedMeanwhile[] = "40001";
inline constexpr char kTextChangedMeanwhile[] = "A row was changed or deleted by another session meanwhile.";

// Raises CDBException with the diagnostics of a handle.
[[noreturn]] void ThrowOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, const std::string& context);
// The driver error raised last on this thread (as errno is), so that a caller can tell what stopped
// work whose own handlers turned the error into text; null when none since the last clear.
const CDBException* LastOdbcError();
void ClearLastOdbcError();
bool OdbcOk(SQLRETURN rc);

// A prepared statement with bound parameters.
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

    CDatabase& m_db;
    SQLHSTMT m_hstmt = SQL_NULL_HSTMT;
    std::string m_sql;
    std::vector<Binding> m_bound;
    std::vector<SQLLEN> m_lengths;
    std::vector<SqlValue::Kind> m_nullKinds;
    bool m_noData = false;  // the last run wrote no row and has no result to fetch
};

// A WHERE condition built from terms; values always travel as bound parameters.
// Its text form is what a person reads: column, " = ", the value (quoted for text), joined by " AND ".
// A term with an empty value matches what the station stores for it: NULL (and, for a text, the
// empty text another writer may have left), so no empty value is ever bound.
class CFilter {
public:
    // NumberText: a number column whose key term is written quoted like a text.
    enum Kind { Text, Number, NumberText, Timestamp };
    struct Term {
        std::string column;
        Kind kind;
        std::string value;        // as written in the text form
        TIMESTAMP_STRUCT ts{};    // Timestamp terms
        std::string display;      // Timestamp terms: the text form of the value
    };

    CFilter() = default;
    CFilter& Clear();
    CFilter& AddText(const std::string& column, const std::string& value);
    CFilter& AddNumber(const std::string& column, const std::string& value);
    CFilter& AddNumberText(const std::string& column, const std::string& value);
    CFilter& AddTimestamp(const std::string& column, const TIMESTAMP_STRUCT& ts, const std::string& display);
    // A filter that matches no row ("1 = 2").
    static CFilter None();

    bool IsEmpty() const { return m_terms.empty() && !m_none; }
    bool MatchesNothing() const { return m_none; }
    const std::vector<Term>& Terms() const { return m_terms; }

    std::string ToString() const;  // the text form
    // SQL condition with "?" markers and the values to bind, in order.
    std::string ToSql(Backend backend) const;
    // Equal for filters whose ToSql is the same text (on any backend).
    std::string Shape() const;
    std::vector<SqlValue> Params() const;

    bool operator==(const std::string& text) const { return ToString() == text; }

private:
    std::vector<Term> m_terms;
    bool m_none = false;
};

class CRecordset;
class CRowBatch;

// One pass of a recordset's DoFieldExchange over its columns.
class CFieldExchange {
public:
    enum FieldType { noFieldType, outputColumn, param };
    enum Operation {
        Describe,   // collect the column descriptions
        Fetch,      // current row's values into the members
        Store,      // members into values to write
        Reset,      // members to their empty state (a new row); only m_nTarget when it is 0 or more
    };
    enum ColumnKind { kText, kNumber, kNumberAsText, kTimestamp, kLongBinary };

    struct Column {
        std::string name;
        ColumnKind kind;
        int size;        // text: bound width; number: decimals
        void* member;
    };

    CFieldExchange(Operation op, CRecordset* rs) : m_op(op), m_prs(rs) {}
    void SetFieldType(FieldType t) { m_fieldType = t; }

    Operation m_op;
    CRecordset* m_prs;
    FieldType m_fieldType = noFieldType;
    int m_nField = 0;                  // index of the column being exchanged
    int m_nTarget = -1;                // Reset: the one column to reset, or -1 for all
    std::vector<Column> m_columns;     // Describe
    std::vector<SqlValue>* m_pValues = nullptr;  // Fetch: input
    SqlValue* m_pOut = nullptr;                  // Store: one value per column, written in place
};

// Column bindings; the number bindings (RFX_Number, RFX_Text of a CFixedNumber) live with CFixedNumber in db/.
void RFX_Text(CFieldExchange* pFX, const char* column, CString& value, int maxLength = 255,
              int columnType = SQL_VARCHAR, short scale = 0);
void RFX_Date(CFieldExchange* pFX, const char* column, TIMESTAMP_STRUCT& value);
void RFX_LongBinary(CFieldExchange* pFX, const char* column, CLongBinary& value, long maxSize = 16384);

// The column kind's value kind (a number column travels as a number).
SqlValue::Kind ValueKind(CFieldExchange::ColumnKind kind);

// Rows for one table held back and sent together in multi-row statements: head, the rows'
// "(?, ...)" groups joined by ", ", tail; each prepared once per row count. The connection sends
// them before any other statement; a failed statement is repeated row by row, so the error raised
// is the failing row's own. Rows the statements answer go to the result callback.
class CRowBatch : public IPendingRows {
public:
    // Rows per statement: measured on both drivers (bench/bench_merge.cpp).
    static constexpr size_t kRows = 64;
    // Parameters per statement: psqlODBC loses the connection when the server describes more
    // than about 8000 (the widest table, 97 columns, still sends 61 rows at a time).
    static constexpr size_t kMaxParameters = 6000;
    using ResultRow = std::function<void(CStatement&)>;

    // head: "INSERT INTO T (A, B) VALUES "; kinds: one per value of a row; rows: per statement, at most.
    CRowBatch(CDatabase& db, std::string head, std::vector<SqlValue::Kind> kinds, size_t rows, std::string tail = {},
              ResultRow onResult = {});
    ~CRowBatch() override;
    CRowBatch(const CRowBatch&) = delete;
    CRowBatch& operator=(const CRowBatch&) = delete;

    // The values of the next row, to be written in place; then RowStored, which sends a full batch.
    SqlValue* NextRow();
    void RowStored();
    void Send() override;
    void Discard() override;
    // The first row's text, when it is to differ from "(?, ...)" (casts that type the rows).
    void SetFirstRow(std::string text) { m_firstRow = std::move(text); }
    // Called after each statement that went through, with its number of rows.
    void SetAfterRun(std::function<void(size_t)> afterRun) { m_afterRun = std::move(afterRun); }

private:
    CStatement& StatementFor(size_t rows);
    void Run(size_t rows, const SqlValue* first);

    CDatabase& m_db;
    std::string m_head, m_tail, m_firstRow;
    std::vector<SqlValue::Kind> m_kinds;
    ResultRow m_onResult;
    std::function<void(size_t)> m_afterRun;
    size_t m_capacity = 1;
    size_t m_rows = 0;
    std::vector<SqlValue> m_values;  // m_capacity rows, reused
    std::map<size_t, std::unique_ptr<CStatement>> m_statements;
};

class CRecordset {
public:
    enum OpenType { dynaset = 0, snapshot = 2, forwardOnly = 3 };
    enum { useDefault = 0xFFFF };
    enum EditMode { noMode = 0, edit = 1, addnew = 2 };

    explicit CRecordset(CDatabase* db = nullptr);
    virtual ~CRecordset();
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;

    // Selects the bound columns from the table GetDefaultSQL names, restricted by m_strFilter.
    virtual bool Open(unsigned openType = useDefault, const char* sql = nullptr, unsigned options = 0);
    virtual void Close();
    bool IsOpen() const { return m_bOpen; }
    bool IsBOF() const { return m_bBOF; }
    bool IsEOF() const { return m_bEOF; }
    void MoveNext();
    unsigned GetOpenType() const { return m_nOpenType; }

    virtual void AddNew();
    virtual void Edit();
    virtual bool Update();
    int GetEditMode() const { return m_nEditMode; }

    // nullptr: every field.
    virtual void SetFieldNull(void* field, bool null = true);
    bool IsFieldNull(const void* field) const;

    virtual CString GetDefaultSQL() { return {}; }
    virtual CString GetDefaultConnect() { return {}; }
    virtual void DoFieldExchange(CFieldExchange*) {}

    // The bound width of a text member while the set is open (0 when the member is not bound).
    int BoundWidth(const void* member) const;
    // Records that take the insert path go to the server in multi-row statements; a held-back
    // row is sent before any other statement runs on the connection, and by Close.
    void SetInsertBatching(bool on) { m_bBatchInserts = on; }
    // Column descriptions from DoFieldExchange (works without a connection; afterwards
    // BoundWidth answers for the described members even when the set is not open).
    const std::vector<CFieldExchange::Column>& DescribeColumns();

    CDatabase* m_pDatabase = nullptr;
    CFilter m_strFilter;
    int m_nFields = 0;
    // Rows come ordered by their values (binaries aside), the same way on every backend.
    bool m_bStableOrder = false;
    // Rows added are located too: their locators go to the `moved` of SetBatchedEdits when sent.
    bool m_bLocateAdded = false;

    // Edits of located rows are held back and sent in multi-row statements, as inserts are; an
    // edited row moves on PostgreSQL, and `moved` hears its new locator when the edit is sent, as
    // it hears the locator of each row added while m_bLocateAdded is set.
    void SetBatchedEdits(bool on, std::function<void(const SqlValue&)> moved = {});
    // Rows whose locator the test accepts are passed over without reading their values.
    void SkipRows(std::function<bool(const SqlValue&)> test) { m_skip = std::move(test); }
    // The locators of the rows after the current one that are not passed over, at most `most` of
    // them; true when more rows follow. The current row stays current, and no later row can be
    // reached until the set is opened again.
    bool RestLocators(const std::function<void(const SqlValue&)>& each, size_t most);
    // Opens the set on the row of a locator that a query of the set read; false when it is gone.
    bool OpenAt(const SqlValue& locator);

    // Row locators (rowid or ctid as text); none where the backend has none.
    bool HasLocator() const { return m_hasLocator; }
    // The current row's locator, and the one of the row the last Update wrote.
    const SqlValue& Locator() const { return m_locator; }
    const SqlValue& LastWritten() const { return m_written; }

    // Used by the field exchange functions.
    bool ResetsField(const CFieldExchange* pFX, int index) const { return pFX->m_nTarget < 0 || pFX->m_nTarget == index; }
    bool FieldNullFlag(int index) const { return m_nullFlags[index]; }
    void SetFieldNullFlag(int index, bool null) { m_nullFlags[index] = null; }

protected:
    void FetchCurrent();
    void RunFieldExchange(CFieldExchange::Operation op, std::vector<SqlValue>* values, int target = -1);
    void StoreFields(SqlValue* out);
    // Index of a bound member, or -1.
    int ColumnOf(const void* member) const;

    bool m_bOpen = false;
    bool m_bBOF = true;
    bool m_bEOF = true;
    unsigned m_nOpenType = snapshot;
    int m_nEditMode = noMode;
    std::vector<CFieldExchange::Column> m_columns;
    std::unordered_map<const void*, int> m_columnOf;
    mutable size_t m_lastColumn = static_cast<size_t>(-1);  // the column ColumnOf found last
    std::vector<bool> m_nullFlags;
    // A statement kept with its text, so the same text is prepared once while the set is open.
    struct PreparedStatement {
        std::unique_ptr<CStatement> statement;
        std::string sql;
        void reset() { statement.reset(); }
    };
    CStatement& Prepared(PreparedStatement& kept, const std::string& sql);
    // The SELECT for the set's columns and filter; sets m_table. A row locator comes first.
    std::string SelectText(const std::string& source, bool& locator, bool ordered);
    // Reads on to the next row not passed over and answers its locator; false at the end.
    bool NextLocator(SqlValue& locator);
    // The statement that sends held-back edits, and a row of it from the fields.
    std::unique_ptr<CRowBatch> MakeEditBatch();
    void StoreEdit(SqlValue* row);
    // Ends the query, keeping the statements that write rows.
    void CloseQuery();

    std::unique_ptr<CStatement> m_select;
    // With a stable order asked for: the ordered query, and whether keys of this shape have
    // found more than one row (then it runs at once).
    std::unique_ptr<CStatement> m_ordered;
    bool m_orderNeeded = false;
    CStatement* m_cursor = nullptr;  // the query being read
    bool m_exhausted = false;        // it has no more rows
    // What the prepared query was made from: source, filter shape, order.
    std::string m_selectSource, m_selectShape;
    bool m_selectOrdered = false;
    std::vector<std::string> m_ids;  // the columns' names as SQL text
    std::vector<SqlValue> m_fetched;  // the current row's values, buffers reused
    // Where each column's value comes from: its column in the query, or 0 when it comes in one of
    // the JSON arrays (m_fetchArrays, columns of the query) that hold the m_fetchJson columns in order.
    static constexpr size_t kJsonRead = 64;
    std::vector<SQLUSMALLINT> m_fetchAt;
    std::vector<size_t> m_fetchJson;
    std::vector<SQLUSMALLINT> m_fetchArrays;
    SqlValue m_fetchedJson;
    std::vector<SqlValue*> m_jsonTargets;
    std::vector<SqlValue> m_stored;   // values of a row written at once, buffers reused
    std::unique_ptr<CRowBatch> m_insert;
    bool m_insertLocated = false;  // m_insert reports the locators of the rows it adds
    std::unique_ptr<CRowBatch> m_edits;
    bool m_bBatchEdits = false;
    // Texts and numbers of an edit travel in JSON arrays of at most this many values.
    static constexpr size_t kJsonValues = 16;
    std::vector<int> m_editSlot;       // each column's parameter in an edit's row (its array's)
    std::vector<bool> m_editInJson;    // the column's value is in a JSON array
    std::vector<int> m_editArrays;     // the parameters that hold JSON arrays
    std::function<void(const SqlValue&)> m_moved;
    std::function<bool(const SqlValue&)> m_skip;
    PreparedStatement m_update;         // edits of the current row
    PreparedStatement m_at;             // the row of one locator (OpenAt)
    bool m_bBatchInserts = false;
    // Row locator of the current row (rowid or ctid), or its original values where there is none.
    bool m_hasLocator = false;
    SqlValue m_locator;
    SqlValue m_written;
    std::vector<SqlValue> m_original;
    std::string m_table;
};
