#include "platform/odbc/row_array_batch.h"

#include "platform/odbc/database.h"

#include <utility>

namespace {
// A value as a quoted field of a record that is itself a quoted element of an array: within the
// record a quote doubles and a backslash is escaped; within the array each quote and backslash
// of that is escaped again.
void AppendQuoted(std::string& text, const std::string& value) {
    text += "\\\"";
    size_t plain = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '"' && c != '\\') continue;
        text.append(value, plain, i - plain);
        plain = i + 1;
        text += c == '"' ? "\\\"\\\"" : "\\\\\\\\";
    }
    text.append(value, plain);
    text += "\\\"";
}
}  // namespace

CRowArrayBatch::CRowArrayBatch(const CDialect& dialect, std::vector<SqlValue::Kind> kinds)
    : CBatchText("{", "}"), m_dialect(dialect), m_kinds(std::move(kinds)) {}

std::string CRowArrayBatch::Source(CDatabase& db, const std::string& table, const std::vector<std::string>& columns,
                                   const std::vector<std::string>& ids, bool inOrder) {
    const std::string query = m_dialect.TableColumnsQuery();
    if (query.empty() || columns.size() != m_kinds.size()) return {};
    std::vector<std::string> tableColumns;
    for (const auto& name : db.QueryColumn(query, {SqlValue::MakeText(table)}))
        if (name) tableColumns.push_back(*name);
    return Place(tableColumns, columns) ? m_dialect.RowArraySource(table, ids, inOrder) : std::string();
}

bool CRowArrayBatch::Place(const std::vector<std::string>& tableColumns, const std::vector<std::string>& columns) {
    m_columnAt.clear();
    // Named once, not once for each of the table's columns.
    std::vector<std::string> named;
    named.reserve(columns.size());
    for (const std::string& column : columns) named.push_back(m_dialect.JsonColumnName(column));
    size_t found = 0;
    for (const std::string& name : tableColumns) {
        // The row's number goes under this name beside the table's columns.
        if (name == "ordinality") return false;
        int at = -1;
        for (size_t c = 0; c < named.size(); ++c)
            if (named[c] == name) at = static_cast<int>(c);
        found += at >= 0;
        m_columnAt.push_back(at);
    }
    return found == columns.size() && columns.size() == m_kinds.size();
}

bool CRowArrayBatch::AppendRow(std::string& text, const SqlValue* row) {
    text += "\"(";
    for (size_t p = 0; p < m_columnAt.size(); ++p) {
        if (p) text += ',';
        if (m_columnAt[p] >= 0 && !AppendValue(text, row[m_columnAt[p]], m_dialect, "", true, AppendQuoted)) return false;
    }
    text += ")\"";
    return true;
}
