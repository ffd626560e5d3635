/*
 * Builds a batch's text in one reusable value. Clear resets it to the opening. Add reopens a
 * closed text, then appends a comma and the row, and undoes both if the row fails or leaves no
 * room. Value appends the closing once. SwapValue hands out the closed text and keeps the caller's
 * string for the next batch.
 */
#include "platform/odbc/batch_text.h"

#include "platform/odbc/dialect.h"

#include <utility>

CBatchText::CBatchText(std::string open, std::string close) : m_open(std::move(open)), m_close(std::move(close)) {
    Clear();
}

void CBatchText::Clear() {
    m_value.kind = SqlValue::Text;
    m_value.text.assign(m_open);
    m_rows = 0;
    m_closed = false;
}

bool CBatchText::Add(const SqlValue* row, size_t limit) {
    std::string& text = m_value.text;
    // Value may have closed the text already, so the closing is cut off before the row goes on.
    if (std::exchange(m_closed, false)) text.resize(text.size() - m_close.size());
    const size_t before = text.size();
    if (m_rows) text += ',';
    // Room for the closing.
    if (!AppendRow(text, row) || text.size() + m_close.size() > limit) {
        // Cutting back to the size before the comma undoes both the comma and any part of the row
        // already written.
        text.resize(before);
        return false;
    }
    ++m_rows;
    return true;
}

const SqlValue& CBatchText::Value() {
    // The closing goes on only once, however often this is called, until Add reopens the text.
    if (!std::exchange(m_closed, true)) m_value.text += m_close;
    return m_value;
}

void CBatchText::SwapValue(SqlValue& value) {
    Value();
    std::swap(m_value, value);
    // Clear writes the opening into the string swapped in, so the next batch reuses its room.
    Clear();
}

bool CBatchText::AppendValue(std::string& text, const SqlValue& v, const CDialect& dialect, const char* null,
                             bool binaries, Quote quote) {
    switch (v.kind) {
    case SqlValue::Null: text += null; return true;
    case SqlValue::Text:
    case SqlValue::Number:
        // A text with a NUL refuses the whole row, and Add then returns false.
        if (v.text.find('\0') != std::string::npos) return false;
        quote(text, v.text);
        return true;
    case SqlValue::Timestamp: quote(text, dialect.TimestampText(v.ts)); return true;
    case SqlValue::Binary:
        if (!binaries) return false;
        quote(text, dialect.BinaryText(v.bytes));
        return true;
    }
    return false;
}
