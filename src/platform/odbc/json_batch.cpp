/*
 * Packs rows into one JSON text parameter and builds the query that unpacks it. Carries checks
 * each column kind against the dialect; Source gathers column types for JsonRowsSource; AppendRow,
 * the CBatchText override, writes one row as an inner array.
 */
#include "platform/odbc/json_batch.h"

#include "platform/odbc/database.h"
#include "platform/odbc/odbc_internal.h"

#include <map>
#include <utility>

CJsonBatch::CJsonBatch(const CDialect& dialect, std::vector<SqlValue::Kind> kinds)
    : CBatchText("[", "]"), m_dialect(dialect), m_kinds(std::move(kinds)) {}

bool CJsonBatch::Carries() const {
    for (SqlValue::Kind kind : m_kinds)
        if (!m_dialect.JsonCarries(kind)) return false;
    return true;
}

std::string CJsonBatch::Source(CDatabase& db, const std::string& table, const std::vector<std::string>& columns,
                               const std::vector<std::string>& ids) const {
    std::vector<std::string> types(columns.size());
    if (const std::string query = m_dialect.ColumnTypesQuery(); !query.empty()) {
        std::map<std::string, std::string> typeOf;
        for (const auto& row : db.QueryColumn(query, {SqlValue::MakeText(table)})) {
            // Each row reads "name type" and is split at its first space; NULL rows and rows
            // without a space are skipped.
            const size_t space = row ? row->find(' ') : std::string::npos;
            if (space != std::string::npos) typeOf[row->substr(0, space)] = row->substr(space + 1);
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            auto it = typeOf.find(m_dialect.JsonColumnName(columns[i]));
            // A column the table does not report makes the whole source empty.
            if (it == typeOf.end()) return {};
            types[i] = it->second;
        }
    }
    return m_dialect.JsonRowsSource(ids, types);
}

bool CJsonBatch::AppendRow(std::string& text, const SqlValue* row) {
    text += '[';
    for (size_t c = 0; c < m_kinds.size(); ++c) {
        if (c) text += ',';
        if (!AppendValue(text, row[c], m_dialect, "null", m_dialect.JsonCarries(SqlValue::Binary), AppendJsonString))
            return false;
    }
    text += ']';
    return true;
}
