#pragma once
// Rows of values as one JSON text, for statements that take a whole batch as one parameter.
#include "platform/odbc/dialect.h"
#include "platform/odbc/value.h"

#include <string>
#include <vector>

// A batch of rows as one JSON array: each row an array of its values, or an object keyed by the
// columns' names where the dialect wants those. Texts and numbers travel as JSON strings (a
// number's exact text), dates as the text the driver would send, binaries as the dialect's text
// for them, NULL as null. The dialect's JsonRowsSource expands the parameter into the rows again,
// so a statement holds one expression per column, not one parameter per value.
class CJsonBatch {
public:
    // columns: the names as the table defines them; kinds: one per column.
    CJsonBatch(const CDialect& dialect, std::vector<std::string> columns, std::vector<SqlValue::Kind> kinds);

    // Every column's kind can travel this way on the backend.
    bool Carries() const;
    // The query that gives the rows back, in order, one column per column (ids: the columns as
    // SQL text), reading the batch from its one parameter.
    std::string Source(const std::string& table, const std::vector<std::string>& ids) const;

    // Adds the row (one value per column) unless the text would then exceed `limit` bytes or a
    // value cannot travel this way exactly; false leaves the batch as it was.
    bool Add(const SqlValue* row, size_t limit);
    void Clear();
    size_t Rows() const { return m_rows; }
    // The batch as the statement's parameter.
    const SqlValue& Value();

private:
    bool AppendValue(const SqlValue& v);

    const CDialect& m_dialect;
    std::vector<std::string> m_keys;  // each column's key, as JSON text with its colon; empty: arrays
    std::vector<SqlValue::Kind> m_kinds;
    SqlValue m_value;  // the rows' text
    size_t m_rows = 0;
    bool m_closed = false;  // the text has its closing bracket
};
