#pragma once
// Rows held back and sent together in multi-row statements.
#include "platform/odbc/database.h"
#include "platform/odbc/batch_text.h"
#include "platform/odbc/column_arrays.h"
#include "platform/odbc/statement.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDBException;

// Rows for one table held back and sent together in multi-row statements: head, the rows'
// "(?, ...)" groups joined by ", ", tail; each prepared once per row count. Or, where the rows
// can travel as one text (JSON, or an array of the table's row type), in one statement prepared
// once that takes them as its only parameter; a row that cannot goes alone in a multi-row
// statement's form. Or one row's statement runs over parameter arrays of the rows, column by
// column. The connection sends them before any other statement; a failed statement is
// repeated row by row, so the error raised is the failing row's own. Rows the statements answer
// go to the result callback. Where nothing waits for a statement's answer, a full batch goes on
// the connection's own thread while the next one is held in the other of two sets of values; its
// failure is raised by the next use of the batch or of the connection.
class CRowBatch : public IPendingRows {
public:
    // Rows per statement: measured on both drivers (bench/bench_merge.cpp).
    static constexpr size_t kRows = 64;
    // Parameters per statement: psqlODBC loses the connection when the server describes more
    // than about 8000 (the widest table, 97 columns, still sends 61 rows at a time).
    static constexpr size_t kMaxParameters = 6000;
    // Rows per statement and the most text of a statement when the rows travel as one text: three
    // such texts' room may be held (the one on its way, the next, and the one the rows are written in).
    static constexpr size_t kTextRows = 256;
    static constexpr size_t kMaxTextBytes = 8u << 20;
    // The most bytes of one run's parameter arrays, where each value takes its column's longest
    // one's room: two sets of them may be held at once.
    static constexpr size_t kMaxArrayBytes = 2u << 20;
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
    // Sends the rows held so far on the connection's own thread, where the database sends a
    // statement of their values (`valuesPerRow` a row) ahead; otherwise they stay held.
    void SendHeldAhead(size_t valuesPerRow);
    void Send() override;
    void Discard() override;
    // The first row's text, when it is to differ from "(?, ...)" (casts that type the rows).
    void SetFirstRow(std::string text) { m_firstRow = std::move(text); }
    // Before the first row: the rows go as one text in `sql`, its one parameter the batch, up to
    // `rows` at a time.
    void SetTextRows(std::unique_ptr<CBatchText> text, const std::string& sql, size_t rows);
    // Before the first row: the rows go as parameter arrays of the one-row statement (`rowSql`
    // where given), up to `rows` at a time. Not for rows the statement answers.
    void SetArrayRows(size_t rows, std::string rowSql = {});
    // The rows the values have room for now: as many as were held at once, rounded up to a power
    // of two, never more than a statement's.
    size_t AllocatedRows() const { return m_kinds.empty() ? 0 : m_values[m_fill].size() / m_kinds.size(); }
    // Called after each statement that went through, with its number of rows.
    void SetAfterRun(std::function<void(size_t)> afterRun) { m_afterRun = std::move(afterRun); }

private:
    // The values' set a statement binds: each set has statements of its own, so that they stay bound.
    using Set = unsigned;
    CStatement& StatementFor(Set set, size_t rows);
    void Run(Set set, size_t rows, const SqlValue* first);
    // Runs the text of `rows` rows from `first`; where it fails, the rows again one by one.
    void RunText(Set set, const SqlValue& text, const SqlValue* first, size_t rows);
    // Writes as many of `rows` rows from `first` as fit into the batch's text; answers how many.
    size_t FillText(const SqlValue* first, size_t rows);
    // Writes all the set's rows in one text for it to send; false where they do not all fit.
    bool LayText(Set set, size_t rows);
    // What follows a statement that went through: the callbacks, the rows it answered.
    void Finish(CStatement& st, size_t rows);
    // The first rows of a set of values.
    void SendRows(Set set, size_t rows);
    // Rows in multi-row statements; those of a failed statement again one by one.
    void SendValues(Set set, const SqlValue* first, size_t rows);
    void SendText(Set set, size_t rows);
    // Rows in parameter arrays; a failed run raises its failing row's own error.
    void SendArrays(Set set, size_t rows);
    void RepeatRowByRow(const CDBException& batch, Set set, const SqlValue* first, size_t rows);
    // Sends the rows held on the connection's own thread where the database sends a statement of
    // `values` values ahead; false where it does not.
    bool StartAhead(size_t values);
    // Waits for the rows sent ahead; raises their failure.
    void AwaitSentAhead();

    CDatabase& m_db;
    std::string m_head, m_tail, m_firstRow, m_rowSql;
    std::vector<SqlValue::Kind> m_kinds;
    ResultRow m_onResult;
    std::function<void(size_t)> m_afterRun;
    size_t m_capacity = 1;
    size_t m_rows = 0;
    std::vector<SqlValue> m_values[2];  // up to m_capacity rows each, reused
    Set m_fill = 0;                     // the set rows are held in; the other may be on its way
    bool m_sentAhead = false;
    std::map<size_t, std::unique_ptr<CStatement>> m_statements[2];
    std::unique_ptr<CBatchText> m_text;
    std::unique_ptr<CStatement> m_textStatement;
    // Whether the rows go in parameter arrays; each set of values' arrays, made when first laid
    // out, or its text, and whether they hold all its rows already: a set sent ahead is laid out
    // on the caller's thread, which waits less than the connection's.
    bool m_inArrays = false;
    std::unique_ptr<CColumnArrays> m_arrays[2];
    SqlValue m_laidText[2];
    bool m_laid[2] = {false, false};
    CColumnArrays& ArraysOf(Set set);
};
