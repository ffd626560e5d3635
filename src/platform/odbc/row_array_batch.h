#pragma once
// Rows of values as one array of the table's own row type, for servers that read that form.
#include "platform/odbc/batch_text.h"
#include "platform/odbc/dialect.h"

#include <string>
#include <vector>

class CDatabase;

// A batch of rows as the server's text of an array of the table's row type: each row a record of
// every column of the table in the table's order, its own values quoted, NULL and the columns it
// does not bind left empty. The server reads each value with its column's own input, as it reads
// a parameter for the column, and in one pass over the text rather than once per column.
class CRowArrayBatch : public CBatchText {
public:
    // kinds: one per column.
    CRowArrayBatch(const CDialect& dialect, std::vector<SqlValue::Kind> kinds);

    // Learns the table's columns and answers the query that gives the rows back (in their order
    // where asked), one column per column (as the table names them, and as SQL text in `ids`);
    // empty where the dialect has no such form or a column is not the table's.
    std::string Source(CDatabase& db, const std::string& table, const std::vector<std::string>& columns,
                       const std::vector<std::string>& ids, bool inOrder);
    // Places the batch's columns in the table's (as the dialect names them, in the table's order);
    // false where one of them is not the table's or the table's own takes the rows' number's name.
    bool Place(const std::vector<std::string>& tableColumns, const std::vector<std::string>& columns);

private:
    bool AppendRow(std::string& text, const SqlValue* row) override;

    const CDialect& m_dialect;
    std::vector<SqlValue::Kind> m_kinds;
    std::vector<int> m_columnAt;  // for each of the table's columns, the batch's column there, or -1
};
