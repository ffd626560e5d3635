#include "platform/odbc/json_batch.h"

#include "platform/odbc/database.h"
#include "platform/odbc/odbc_internal.h"

#include <map>
#include <utility>

CJsonBatch::CJsonBatch(const CDialect& dialect, std::vector<SqlValue::Kind> kinds)
    : m_dialect(dialect), m_kinds(std::move(kinds)) {
    Clear();
}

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
            const size_t space = row ? row->find(' ') : std::string::npos;
            if (space != std::string::npos) typeOf[row->substr(0, space)] = row->substr(space + 1);
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            auto it = typeOf.find(m_dialect.JsonColumnName(columns[i]));
            if (it == typeOf.end()) return {};
            types[i] = it->second;
        }
    }
    return m_dialect.JsonRowsSource(ids, types);
}

void CJsonBatch::Clear() {
    m_value.kind = SqlValue::Text;
    m_value.text.assign("[");
    m_rows = 0;
    m_closed = false;
}

bool CJsonBatch::Add(const SqlValue* row, size_t limit) {
    std::string& text = m_value.text;
    if (std::exchange(m_closed, false)) text.pop_back();
    const size_t before = text.size();
    text += m_rows ? "," : "";
    text += '[';
    bool exact = true;
    for (size_t c = 0; c < m_kinds.size() && exact; ++c) {
        if (c) text += ',';
        exact = AppendValue(row[c]);
    }
    text += ']';
    // Room for the closing bracket.
    if (!exact || text.size() + 1 > limit) {
        text.resize(before);
        return false;
    }
    ++m_rows;
    return true;
}

bool CJsonBatch::AppendValue(const SqlValue& v) {
    std::string& text = m_value.text;
    switch (v.kind) {
    case SqlValue::Null: text += "null"; return true;
    case SqlValue::Text:
    case SqlValue::Number:
        // A text with a NUL goes in a statement of its own, as the driver takes it.
        if (v.text.find('\0') != std::string::npos) return false;
        AppendJsonString(text, v.text);
        return true;
    case SqlValue::Timestamp: AppendJsonString(text, m_dialect.TimestampText(v.ts)); return true;
    case SqlValue::Binary:
        if (!m_dialect.JsonCarries(SqlValue::Binary)) return false;
        AppendJsonString(text, m_dialect.BinaryText(v.bytes));
        return true;
    }
    return false;
}

const SqlValue& CJsonBatch::Value() {
    if (!std::exchange(m_closed, true)) m_value.text += ']';
    return m_value;
}
