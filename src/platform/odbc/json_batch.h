#pragma once
// Rows of values as one JSON text, for statements that take a whole batch as one parameter.
#include "platform/odbc/batch_text.h"
#include "platform/odbc/dialect.h"
#include "platform/odbc/value.h"

#include <string>
#include <vector>

class CDatabase;

// A batch of rows as one JSON array, each row an array of its values. Texts and numbers travel as
// JSON strings (a number's exact text), dates as the text the driver would send, binaries as the
// dialect's text for them, NULL as null. The dialect's JsonRowsSource expands the parameter into
// the rows again.
class CJsonBatch : public CBatchText {
public:
    // kinds: one per column.
    CJsonBatch(const CDialect& dialect, std::vector<SqlValue::Kind> kinds);

    // Every column's kind can travel this way on the backend.
    bool Carries() const;
    // The query that gives the rows back, in order, one column per column of the table's (as it
    // names them, and as SQL text in `ids`), reading the batch from its one parameter; empty
    // where the table does not say what the dialect needs to know of its columns.
    std::string Source(CDatabase& db, const std::string& table, const std::vector<std::string>& columns,
                       const std::vector<std::string>& ids) const;

private:
    bool AppendRow(std::string& text, const SqlValue* row) override;

    const CDialect& m_dialect;
    std::vector<SqlValue::Kind> m_kinds;
};
