#pragma once
// A table's rows read and written through the field exchange.
#include "platform/odbc/database.h"
#include "platform/odbc/field_exchange.h"
#include "platform/odbc/filter.h"
#include "platform/odbc/json_batch.h"
#include "platform/odbc/row_batch.h"
#include "platform/odbc/statement.h"
#include "platform/odbc/value.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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
    // Sends the held-back edits on the connection's own thread where their rows are wide, so that
    // what comes next without the database goes on meanwhile; any use of the database waits for them.
    void SendEditsAhead() {
        if (m_edits) m_edits->SendHeldAhead(m_columns.size());
    }
    // Rows whose locator the test accepts are passed over without reading their values.
    void SkipRows(std::function<bool(const SqlValue&)> test) { m_skip = std::move(test); }
    // The locators of the rows after the current one that are not passed over, at most `most` of
    // them; true when more rows follow. The current row stays current, and no later row can be
    // reached until the set is opened again.
    bool RestLocators(const std::function<void(const SqlValue&)>& each, size_t most);
    // Opens the set on the row of a locator that a query of the set read; false when it is gone.
    bool OpenAt(const SqlValue& locator);

    // Reads with one statement the rows of several keys of one shape, each key's in the stable
    // order, passing over the rows SkipRows names: `each` hears the key's index and the row's
    // locator, and answers whether to keep the row for OpenKept. Without `values` only the rows'
    // locators are read and kept. False, having read nothing, where such keys are looked up one at
    // a time (no locators, a date among the values). The current row is lost.
    bool LookUpKeys(const std::vector<const CFilter*>& keys, const std::function<bool(size_t, const SqlValue&)>& each,
                    bool values = true);
    // Makes current, as OpenAt does, a row LookUpKeys kept, without a statement; false when it
    // kept none for the locator. A kept row is handed out once. A row kept without its values
    // leaves the fields as they are (RowRead is false).
    bool OpenKept(const SqlValue& locator);
    // Keeps, for OpenKept, the rows of these locators that a query of the set read, with one
    // statement; rows SkipRows names, or gone, are not kept. Nothing where rows are read one at a time.
    void KeepRows(const std::vector<std::string>& locators, bool values = true);
    // Whether the fields hold the current row's values: false on a row kept without them.
    bool RowRead() const { return m_rowRead; }
    // Reads the current row's values into the fields, as OpenAt does; a row gone meanwhile is the
    // change of another session.
    void ReadCurrentRow();
    void DropKept() { m_kept.clear(); }
    // Whether a row of the set's table matches the filter, by a statement that reads no row and
    // stays prepared until the set closes; rows held back are sent first, as before any query.
    bool AnyRowMatches(const CFilter& filter);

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
    // Keys looked up together: the dialect's FROM item of their rows, and the SQL texts its
    // columns are compared with in place of the filter's markers.
    struct KeyJoin {
        std::string from;
        std::vector<std::string> values;
        std::string condition;  // in place of the filter's, when given
    };
    // The SELECT for the set's columns and filter; sets m_table. A row locator comes first; with
    // keys, the index of the key a row answers comes last (m_keyAt) and leads the order.
    std::string SelectText(const std::string& source, bool& locator, bool ordered, const KeyJoin* keys = nullptr);
    // The query of the keys' rows that reads their locators and key indexes alone (the index the
    // second column), with the condition of the filter `shape`; the set's own query has described
    // its columns.
    std::string KeyLocatorsText(const KeyJoin& keys, const CFilter& shape, bool ordered) const;
    static constexpr SQLUSMALLINT kLocatorsKeyAt = 2;
    // Reads the current row of m_cursor into m_fetched.
    void ReadRow();
    // Runs the query of LookUpKeys for the keys, handing each row's key index and locator on;
    // without `values` the query reads the locators alone.
    void RunKeyQuery(const KeyJoin& join, const std::vector<const CFilter*>& keys, bool ordered, bool values,
                     const std::function<void(size_t, const SqlValue&)>& each);
    // Reads on to the next row not passed over and answers its locator; false at the end.
    bool NextLocator(SqlValue& locator);
    // The write paths of Update: a row added, an edit held back, an edit sent at once.
    void UpdateInsert();
    void UpdateBatchedEdit();
    void UpdateEdit();
    // The statement that sends added rows (their locators to m_moved when `located`).
    std::unique_ptr<CRowBatch> MakeInsertBatch(bool located);
    void SetRowsText(CRowBatch& batch, const std::string& head, const std::vector<SqlValue::Kind>& kinds,
                     const std::string& returning);
    // The statement that sends held-back edits (its form over parameter arrays apart), and a row
    // of it from the fields.
    std::unique_ptr<CRowBatch> MakeEditBatch();
    std::unique_ptr<CRowBatch> MakeEditArrays();
    std::string JsonEditStatement(const CJsonBatch& json);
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
    int m_editLocator = 0;             // the locator's
    std::vector<bool> m_editInJson;    // the column's value is in a JSON array
    std::vector<int> m_editArrays;     // the parameters that hold JSON arrays
    std::function<void(const SqlValue&)> m_moved;
    std::function<bool(const SqlValue&)> m_skip;
    PreparedStatement m_update;         // edits of the current row
    PreparedStatement m_at;             // the row of one locator (OpenAt)
    PreparedStatement m_exists;         // AnyRowMatches
    // The queries of LookUpKeys by their text: one for each shape of key the section has.
    std::unordered_map<std::string, std::unique_ptr<CStatement>> m_keyQueries;
    SQLUSMALLINT m_keyAt = 0;
    // Rows LookUpKeys kept, by locator; no values where it read the locators alone.
    std::unordered_map<std::string, std::vector<SqlValue>> m_kept;
    bool m_rowRead = true;
    bool m_bBatchInserts = false;
    // Row locator of the current row (rowid or ctid), or its original values where there is none.
    bool m_hasLocator = false;
    SqlValue m_locator;
    SqlValue m_written;
    std::vector<SqlValue> m_original;
    std::string m_table;
};
